/*
 * Tests FillSectionList and FillSectionCombo on a CCourseRecord parsed from a course document. The
 * list gets one row per usable section, numbered from 1 with no gaps. The combo gets a prompt and
 * one item per usable section, whose data is the section's position in the "secs" array, so
 * GetSectionFile of that data names the same file as the matching row. Each fill returns whether
 * it showed any section. An empty record leaves the list without rows and the combo with one item.
 */
#include "manager/course_editor.h"
#include "panels/course_panel.h"

#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The four column texts of one list row.
struct CRowTexts {
    std::string no, name, file, word;
};
struct CComboItem {
    std::string text;
    int data;
};

// Reads columns 0 to 3 of every row in the order the columns are declared.
std::vector<CRowTexts> ReadRows(const CListView& list) {
    std::vector<CRowTexts> rows;
    for (int r = 0; r < list.GetRowCount(); ++r)
        rows.push_back({list.GetItemText(r, 0), list.GetItemText(r, 1), list.GetItemText(r, 2),
                        list.GetItemText(r, 3)});
    return rows;
}

// Reads each item's text and data.
std::vector<CComboItem> ReadItems(const CComboBox& combo) {
    std::vector<CComboItem> items;
    for (int i = 0; i < combo.GetCount(); ++i)
        items.push_back({combo.GetItemText(i), combo.GetItemData(i)});
    return items;
}

// Four columns, headed 序号, 节名, 资料 and 教案, in the order ReadRows reads them.
CListView MakeSectionList() {
    CListView list;
    list.SetColumns(
        "0\n-1\n0\n50\n序号\n0\n-1\n1\n280\n节名\n0\n-1\n1\n280\n资料\n0\n-1\n0\n50\n教案");
    return list;
}

} // namespace

// Members missing from a section read as empty text. A section without a name still gets a combo
// item, with empty text. Entries that are not objects, such as 5 and "x", are skipped: rows stay
// numbered 1 and 2, but the combo data keeps positions 1 and 3.
TEST(CourseSectionFill, ListAndComboShowTheSectionsThatParse) {
    struct CCase {
        const char* name;
        std::string document;
        std::vector<CRowTexts> rows;
        std::vector<CComboItem> items;
    };
    const CCase cases[] = {
        {"no sections", R"({"secs":[]})", {}, {{"当前课程暂未设计内容", 0}}},
        {"no secs member", R"({"title":"x"})", {}, {{"当前课程暂未设计内容", 0}}},
        {"one section",
         R"({"secs":[{"name":"开场","file":"/m/a.png","word":"大家好"}]})",
         {{"1", "开场", "/m/a.png", "大家好"}},
         {{"请选择课程资料节点", 0}, {"开场", 0}}},
        {"missing members read empty",
         R"({"secs":[{"name":"甲"},{"file":"b.mp4"}]})",
         {{"1", "甲", "", ""}, {"2", "", "b.mp4", ""}},
         {{"请选择课程资料节点", 0}, {"甲", 0}, {"", 1}}},
        {"damaged sections are skipped without gaps",
         R"({"secs":[5,{"name":"乙","file":"b.png"},"x",{"name":"丙","file":"c.mp4"}]})",
         {{"1", "乙", "b.png", ""}, {"2", "丙", "c.mp4", ""}},
         {{"请选择课程资料节点", 0}, {"乙", 1}, {"丙", 3}}},
    };
    // The same list and combo serve every case, so each fill must replace what the case before
    // left.
    CListView list = MakeSectionList();
    CComboBox combo;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCourseRecord record;
        ASSERT_TRUE(record.ParseDocument(c.document));

        EXPECT_EQ(FillSectionList(list, record), !c.rows.empty());
        const std::vector<CRowTexts> rows = ReadRows(list);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].no, c.rows[r].no);
            EXPECT_EQ(rows[r].name, c.rows[r].name);
            EXPECT_EQ(rows[r].file, c.rows[r].file);
            EXPECT_EQ(rows[r].word, c.rows[r].word);
        }

        // FillSectionCombo reports true only when there is more than the prompt, and it always
        // leaves item 0 selected.
        EXPECT_EQ(FillSectionCombo(combo, record), c.items.size() > 1);
        EXPECT_EQ(combo.GetSelectedIndex(), 0);
        const std::vector<CComboItem> items = ReadItems(combo);
        ASSERT_EQ(items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, c.items[i].text);
            EXPECT_EQ(items[i].data, c.items[i].data);
        }
        // Every section item opens its own section's material.
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_EQ(record.GetSectionFile(items[i].data), c.rows[i - 1].file);
    }
}

// Two sections are filled in and row 1 is selected. After Clear, filling again removes the rows
// and the selection (-1) and leaves only the no-content item in the combo.
TEST(CourseSectionFill, FillingWithAnEmptyCourseEmptiesTheControls) {
    CCourseRecord record;
    ASSERT_TRUE(record.ParseDocument(R"({"secs":[{"name":"a"},{"name":"b"}]})"));
    CListView list = MakeSectionList();
    CComboBox combo;
    FillSectionList(list, record);
    FillSectionCombo(combo, record);
    list.SelectRow(1);

    record.Clear();
    EXPECT_FALSE(FillSectionList(list, record));
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_FALSE(FillSectionCombo(combo, record));
    ASSERT_EQ(combo.GetCount(), 1);
    EXPECT_EQ(combo.GetItemText(0), "当前课程暂未设计内容");
}

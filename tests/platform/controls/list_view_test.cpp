#include "platform/controls/control_internal.h"
#include "platform/controls/list_view.h"
#include "platform/forms/win_form.h"

#include <QTableWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A cell laid out its whole text at every paint: a stored text of a million characters stalled
// each one. The cell shows the start of it, cut between characters, while the row keeps the
// whole text for the program to read back.
TEST(ListViewTest, LongCellTextsAreShownCutAndKeptWhole) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    CListView list;
    list.AddColumn("节名", 200);
    list.AddColumn("教案", 200);
    ASSERT_TRUE(list.Create(host, 0, 0, 400, 200));
    struct CCase {
        const char* name;
        std::string text;
        int shownUnits;
    };
    const CCase cases[] = {
        {"short", "第一节", 3},
        {"a million Chinese characters", Repeat("教", 1000000), 1024},
        {"pair straddling the cut", std::string(1023, 'w') + "😀" + std::string(5000, 'w'), 1023},
        {"stray bytes", std::string(3000, '\xff'), 1024},
    };
    auto* table = qobject_cast<QTableWidget*>(list.GetCore().widget.data());
    ASSERT_NE(table, nullptr);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = list.AppendRow();
        ASSERT_TRUE(list.SetItemText(row, 1, c.text));
        EXPECT_EQ(list.GetItemText(row, 1), c.text);
        ASSERT_NE(table->item(row, 1), nullptr);
        const QString shown = table->item(row, 1)->text();
        EXPECT_EQ(shown.size(), c.shownUnits);
        EXPECT_TRUE(QString::fromStdString(c.text).startsWith(shown));
    }
}

} // namespace

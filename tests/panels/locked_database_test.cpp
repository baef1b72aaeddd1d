#include "mode_panel_fixture.h"

#include "data/course_record.h"
#include "data/nine_grid_round_record.h"
#include "data/product_record.h"
#include "data/quiz_question_record.h"
#include "panels/course_panel.h"
#include "panels/nine_grid_panel.h"
#include "panels/product_panel.h"
#include "panels/quiz_panel.h"
#include "support/course_panel_probe.h"
#include "support/nine_grid_panel_probe.h"
#include "support/product_panel_probe.h"
#include "support/quiz_panel_probe.h"
#include "support/sqlite_wait_meter.h"

namespace {

constexpr const char TEXT_BUSY[] = "数据库正被其他程序占用，请稍后再试";
constexpr std::int64_t STAMP_TODAY = 20261209100000;

// What differs between the panels: how one listed row is stored, which box lists it and which
// picture refreshes it.
struct CCourseTraits {
    using Panel = CCoursePanel;
    static bool AddRow(const std::string& name) { return InsertCourse(name, "{}", STAMP_TODAY); }
    static CComboBox& GetBox(Panel& panel) { return CCoursePanelProbe(panel).GetCourseBox(); }
    static CPanel& GetRefreshPicture(Panel& panel) {
        return CCoursePanelProbe(panel).GetRefreshPicture();
    }
};
struct CProductTraits {
    using Panel = CProductPanel;
    static bool AddRow(const std::string& name) {
        return InsertProduct(name, "", "9", 0, "{}", "", STAMP_TODAY);
    }
    static CComboBox& GetBox(Panel& panel) { return CProductPanelProbe(panel).GetProductBox(); }
    static CPanel& GetRefreshPicture(Panel& panel) {
        return CProductPanelProbe(panel).GetRefreshPicture();
    }
};
struct CQuizTraits {
    using Panel = CQuizPanel;
    static bool AddRow(const std::string& name) {
        return InsertQuizQuestion(name, "", "", "", STAMP_TODAY);
    }
    static CComboBox& GetBox(Panel& panel) { return CQuizPanelProbe(panel).GetQuestionBox(); }
    static CPanel& GetRefreshPicture(Panel& panel) {
        return CQuizPanelProbe(panel).GetRefreshPicture();
    }
};
struct CRoundTraits {
    using Panel = CNineGridPanel;
    static bool AddRow(const std::string& name) { return InsertRound(STAMP_TODAY, 1, name, "{}"); }
    static CComboBox& GetBox(Panel& panel) { return CNineGridPanelProbe(panel).GetRoundCombo(); }
    static CPanel& GetRefreshPicture(Panel& panel) {
        return CNineGridPanelProbe(panel).GetRefreshPicture();
    }
};

// Another program (a database browser with an unfinished write) holds live.db's lock while the
// streamer works with a mode panel.
template <class Traits>
class LockedDatabaseTest : public CModePanelFixture<typename Traits::Panel> {
protected:
    using Base = CModePanelFixture<typename Traits::Panel>;

    CComboBox& Box() { return Traits::GetBox(*this->m_panel); }
};

using PanelKinds = ::testing::Types<CCourseTraits, CProductTraits, CQuizTraits, CRoundTraits>;
TYPED_TEST_SUITE(LockedDatabaseTest, PanelKinds);

// The list read again under the lock keeps its rows and the one chosen, and a box names the
// lock; once the lock is gone the next read lists what is stored.
TYPED_TEST(LockedDatabaseTest, RefreshKeepsTheRowsAndNamesTheLock) {
    ASSERT_TRUE(TypeParam::AddRow("一号"));
    this->CreatePanel();
    const std::vector<std::string> listed = this->ComboTexts(this->Box());
    ASSERT_EQ(listed.size(), 2u);
    ptest::UserSelect(this->Box(), 1);
    ASSERT_TRUE(TypeParam::AddRow("二号"));

    testenv::CSqliteLockHolder holder(g_liveDatabase.GetPath());
    ASSERT_TRUE(holder.Lock());
    ptest::AnswerMessageBox(IDOK);
    ptest::UserDoubleClick(TypeParam::GetRefreshPicture(*this->m_panel));
    EXPECT_EQ(this->ComboTexts(this->Box()), listed);
    EXPECT_EQ(this->Box().GetSelectedIndex(), 1);
    ASSERT_FALSE(ptest::GetModalCalls().empty());
    EXPECT_EQ(ptest::GetModalCalls().back().text, TEXT_BUSY);
    EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);

    holder.Release();
    ptest::UserDoubleClick(TypeParam::GetRefreshPicture(*this->m_panel));
    EXPECT_EQ(this->ComboTexts(this->Box()).size(), 3u);
}

// A panel built while the lock is held (the controller opening) shows the lock in place of its
// prompt, without a box.
TYPED_TEST(LockedDatabaseTest, PanelBuiltUnderTheLockNamesItInItsList) {
    ASSERT_TRUE(TypeParam::AddRow("一号"));
    testenv::CSqliteLockHolder holder(g_liveDatabase.GetPath());
    ASSERT_TRUE(holder.Lock());
    const std::size_t modalsBefore = ptest::GetModalCalls().size();
    this->CreatePanel();
    EXPECT_EQ(this->ComboTexts(this->Box()), std::vector<std::string>{TEXT_BUSY});
    EXPECT_EQ(ptest::GetModalCalls().size(), modalsBefore);
}

} // namespace

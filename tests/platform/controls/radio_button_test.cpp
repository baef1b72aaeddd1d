/*
 * Tests radio buttons on a shown form: five radios spread over two panels and two group numbers,
 * so a user click must uncheck only the radios that share its parent and its group. The fixture
 * binds a click handler on the first four radios. Each handler logs the radio's index along with
 * the check marks of all five, so the tests can see the state the handler observed. Program calls
 * to SetChecked raise nothing, while Click and simulated user clicks raise EVT_CLICKED once per
 * click.
 */
#include "platform/controls/panel_base.h"
#include "platform/controls/radio_button.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

// Three radios of one group in a panel, a fourth in group 2 there, a fifth in another panel.
class RadioButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.Open(), 0);
        host.Show(); // the user acts on a shown form
        ASSERT_TRUE(panel.Create(host, 0, 0, 300, 200));
        ASSERT_TRUE(other.Create(host, 0, 200, 300, 100));
        // Set before Create, so radio 3 is made in group 2 while radios 0 to 2 keep the default
        // group, giving the panel two groups.
        radios[3].SetGroup(2);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(radios[i].Create(panel, 0, i * 20, 100, 20));
            // i is captured by value so each handler logs its own index; Marks runs inside the
            // handler, so the log shows the state at the moment of raising.
            radios[i].Bind(EVT_CLICKED, [this, i](CObjectBase&, int) {
                log.push_back("click " + std::to_string(i) + " " + Marks());
                return 0;
            });
        }
        ASSERT_TRUE(radios[4].Create(other, 0, 0, 100, 20));
    }
    // One character per radio in array order, '1' for checked; for example "01011" means radios 1,
    // 3 and 4 are checked.
    std::string Marks() const {
        std::string marks;
        for (const CRadioButton& r : radios)
            marks += r.IsChecked() ? '1' : '0';
        return marks;
    }

    CHiddenHost host;
    CPanel panel;
    CPanel other;
    CRadioButton radios[5];
    std::vector<std::string> log;
};

TEST_F(RadioButtonTest, UserClickChecksAndUnchecksOnlyItsGroup) {
    for (int i : {0, 3, 4})
        radios[i].SetChecked(true);
    EXPECT_TRUE(log.empty()) << "program checks raise nothing";

    struct CStep {
        int radio;
        const char* marks;
    };
    // Start is "10011". Clicking radio 1 unchecks radio 0, which shares its panel and group, but
    // not radio 3 (group 2) or radio 4 (the other panel), giving "01011". Clicking radio 2 then
    // gives "00111".
    const CStep steps[] = {
        {1, "01011"}, // group 1 of the panel only
        {1, "01011"}, // a checked radio stays checked and still reports the click
        {2, "00111"},
    };
    for (const CStep& s : steps) {
        ptest::UserClick(radios[s.radio]);
        EXPECT_EQ(Marks(), s.marks);
    }
    const std::vector<std::string> expected = {"click 1 01011", "click 1 01011", "click 2 00111"};
    EXPECT_EQ(log, expected) << "the state is updated before the handler runs";
}

TEST_F(RadioButtonTest, ProgramMayLeaveTheGroupEmpty) {
    // After the user click only radio 0 is checked, so unchecking it by program leaves all five at
    // 0.
    ptest::UserClick(radios[0]);
    radios[0].SetChecked(false);
    EXPECT_EQ(Marks(), "00000");
    EXPECT_FALSE(radios[0].IsChecked());
}

TEST_F(RadioButtonTest, DisabledOrWindowlessRadiosTakeNoUserClick) {
    radios[0].SetDisabled(true);
    ptest::UserClick(radios[0]);
    // Never created, so it has no window and the test click cannot reach it; the check state it
    // holds is carried into the window made by Create.
    CRadioButton loose;
    loose.SetChecked(true); // held before a window exists
    ptest::UserClick(loose);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Marks(), "00000");
    EXPECT_TRUE(loose.IsChecked());
    ASSERT_TRUE(loose.Create(panel, 0, 100, 100, 20));
    EXPECT_TRUE(loose.IsChecked());
}

TEST_F(RadioButtonTest, ProgramClickActsLikeTheUser) {
    radios[0].SetChecked(true);
    // Radio 1 shares radio 0's group, so radio 0 goes off; the single log entry shows Click raises
    // once, as a user click does.
    radios[1].Click();
    EXPECT_EQ(Marks(), "01000");
    ASSERT_EQ(log.size(), 1u);
}

} // namespace

#include "platform/controls/color_button.h"
#include "platform/core/message_loop.h"
#include "platform/forms/win_form.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/testing/platform_test.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

TEST(ColorButtonTest, ProgramValuesAndNoColour) {
    struct CCase {
        const char* name;
        std::uint32_t set;
        std::uint32_t got;
    };
    const CCase cases[] = {
        {"black", 0, 0},
        {"red", 0x0000FF, 0x0000FF},
        {"minus one is no colour", static_cast<std::uint32_t>(-1), CColorButton::COLOR_NONE},
        {"transparent entry", 0xFF000000, CColorButton::COLOR_NONE},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CColorButton button;
        button.SetColor(c.set);
        EXPECT_EQ(button.GetColor(), c.got);
    }
}

TEST(ColorButtonTest, UserChoiceGoesThroughTheColourDialog) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    host.Show(); // the user acts on a shown form
    CColorButton button;
    button.SetColor(0x123456); // held before the window
    std::vector<std::uint32_t> changes;
    button.Bind(EVT_COLOR_CHANGED, [&](CObjectBase&, int) {
        changes.push_back(button.GetColor());
        return 0;
    });
    ASSERT_TRUE(button.Create(host, 0, 0, 40, 20));
    EXPECT_EQ(button.GetColor(), 0x123456u);

    ptest::AnswerColor(0x00FF00);
    ptest::UserClick(button);
    ptest::CancelColor();
    ptest::UserClick(button);
    ptest::AnswerNoColor();
    ptest::UserClick(button);
    button.SetColor(0x0000FF);

    EXPECT_EQ(changes, (std::vector<std::uint32_t>{0x00FF00, CColorButton::COLOR_NONE}));
    EXPECT_EQ(button.GetColor(), 0x0000FFu);
    const auto& calls = ptest::GetModalCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].presetColor, 0x123456u);
    EXPECT_EQ(calls[1].presetColor, 0x00FF00u) << "the dialog starts at the current colour";

    button.SetDisabled(true);
    ptest::UserClick(button); // takes no click, asks nothing
    EXPECT_EQ(ptest::GetModalCalls().size(), 3u);
}

// Under test the seam answers for the whole choice and the small menu before the dialog is
// skipped; here the seam steps aside and a click takes the real steps: the menu's transparent
// entry, then the menu's other entry and the real colour dialog.
TEST(ColorButtonTest, RealMenuOffersNoColourBeforeTheDialog) {
    CWinForm host;
    ASSERT_NE(host.Open(), 0);
    CColorButton button;
    button.SetColor(0x123456);
    ASSERT_TRUE(button.Create(host, 10, 10, 40, 20));
    std::vector<std::uint32_t> changes;
    button.Bind(EVT_COLOR_CHANGED, [&](CObjectBase&, int) {
        changes.push_back(button.GetColor());
        return 0;
    });
    auto& hooks = GetPlatformHooks();
    auto savedModal = std::exchange(hooks.modal, nullptr);
    // Picks the menu entry at `row` with the keyboard, as a user does.
    const auto chooseFromMenu = [](int row) {
        PostToUiThread([row] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || row >= menu->actions().size())
                return;
            menu->setActiveAction(menu->actions().at(row));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &enter);
        });
    };

    chooseFromMenu(0); // "透明色"
    ptest::UserClick(button);
    chooseFromMenu(1); // "其他颜色…", then green in the dialog
    PostToUiThread([] {
        PostToUiThread([] {
            if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                dialog->setCurrentColor(QColor(0, 255, 0));
                dialog->accept();
            }
        });
    });
    ptest::UserClick(button);
    hooks.modal = std::move(savedModal);

    EXPECT_EQ(changes, (std::vector<std::uint32_t>{CColorButton::COLOR_NONE, 0x00FF00}));
    EXPECT_TRUE(ptest::GetModalCalls().empty());
}

} // namespace

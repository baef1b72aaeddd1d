#include "platform/controls/common_dialogs.h"

#include "platform/controls/control_internal.h"
#include "platform/controls/placement_internal.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/screen.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/system/vector_state.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

QWidget* OwnerWindow(const CWinControl* owner) {
    if (!owner)
        return nullptr;
    QWidget* w = owner->GetCore().widget.data();
    return w ? w->window() : nullptr;
}

// A window manager's title bar holds the window's icon and its minimise, maximise and close
// buttons, each about as wide as the bar is high, beside the caption; a box narrower than all of
// them shows its caption as dots. Until a framed window was seen, a bar of 24 pixels is assumed.
constexpr int SIZE_TITLE_BAR_DEFAULT = 24;
constexpr int COUNT_TITLE_BAR_BUTTONS = 4;
constexpr int SIZE_TITLE_PADDING = 16;

void WidenForCaption(QMessageBox& box) {
    const int bar = std::max(GetSeenTitleBarHeight(),
                             static_cast<int>(std::lround(SIZE_TITLE_BAR_DEFAULT * g_dpiScale)));
    QFont titleFont = box.font();
    titleFont.setBold(true); // title bars mostly draw their caption bold
    const int needed = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                       COUNT_TITLE_BAR_BUTTONS * bar + SIZE_TITLE_PADDING;
    // The box sizes itself from its layout when shown: the row of buttons carries the width.
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (!buttons || !box.layout())
        return;
    const QMargins margins = box.layout()->contentsMargins();
    buttons->setMinimumWidth(std::max(0, needed - margins.left() - margins.right()));
}

int RunMessageBox(const CWinControl* owner, const std::string& text, const std::string& caption,
                  int type, CModalRequest* request) {
    auto& hooks = GetPlatformHooks();
    CPlacedModal<QMessageBox> box(OwnerWindow(owner));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    // An address or a path in a box can be copied out of it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (type & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    QPointer<QPushButton> ok;
    QPointer<QPushButton> cancel;
    QPointer<QPushButton> yes;
    QPointer<QPushButton> no;
    switch (type & 0x0F) {
    case MB_YESNO:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    case MB_OKCANCEL:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    default:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    }
    WidenForCaption(box);
    if (request && hooks.modal) {
        // The box is answered from inside its own loop, the way its user clicks a button.
        QPointer<QMessageBox> alive = &box;
        request->respond = [alive, ok, cancel, yes, no](const CModalAnswer& answer) {
            if (!alive || !alive->isVisible())
                return;
            QPushButton* button = answer.button == IDYES  ? yes.data()
                                  : answer.button == IDNO ? no.data()
                                  : answer.button == IDOK ? ok.data()
                                                          : cancel.data();
            if (!button)
                button = qobject_cast<QPushButton*>(alive->escapeButton());
            if (button)
                button->click();
        };
        request->isOpen = [alive] { return alive && alive->isVisible(); };
        CModalAnswer unused;
        hooks.modal(*request, unused);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return IDYES;
    if (clicked && clicked == no)
        return IDNO;
    if (clicked && clicked == ok)
        return IDOK;
    if (clicked && clicked == cancel)
        return IDCANCEL;
    return (type & 0x0F) == MB_YESNO ? IDNO : ((type & 0x0F) == MB_OK ? IDOK : IDCANCEL);
}

} // namespace

int ShowMessageBox(const CWinControl* owner, const std::string& text, const std::string& caption,
                   int type) {
    int result = IDCANCEL;
    RunOnUiThread([&] {
        CModalRequest request;
        request.kind = CModalKind::MESSAGE_BOX;
        request.text = text;
        request.caption = caption;
        request.type = type;
        result = RunMessageBox(owner, text, caption, type, &request);
    });
    // Taking the box down leaves the CPU's vector registers slowing what the answer starts.
    ClearVectorUpperHalves();
    return result;
}

bool AskYesNo(const CWinControl* owner, const std::string& text) {
    return ShowMessageBox(owner, text, "询问:", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool ChooseColorDialog(const CWinControl* owner, std::uint32_t& colorref) {
    bool confirmed = false;
    RunOnUiThread([&] {
        auto& hooks = GetPlatformHooks();
        if (hooks.modal) {
            CModalRequest request;
            request.kind = CModalKind::COLOR;
            request.presetColor = colorref;
            CModalAnswer answer;
            if (hooks.modal(request, answer)) {
                confirmed = answer.confirmed;
                if (confirmed)
                    colorref = answer.color;
                return;
            }
        }
        CPlacedModal<QColorDialog> dialog(ColorFromColorRef(colorref), OwnerWindow(owner));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QColor c = dialog.selectedColor();
        colorref = static_cast<std::uint32_t>(c.red()) |
                   (static_cast<std::uint32_t>(c.green()) << 8) |
                   (static_cast<std::uint32_t>(c.blue()) << 16);
        confirmed = true;
    });
    ClearVectorUpperHalves(); // as after a message box
    return confirmed;
}

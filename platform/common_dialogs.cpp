/*
 * Shows modal message boxes, yes/no questions and a colour chooser on the UI thread. Each entry
 * point first offers the request to the platform hooks' modal callback. Only when there is none,
 * or it returns false, does a Qt dialog open, parented to the owner's top-level window. In a
 * message box type, the low four bits pick the buttons and the next four the icon.
 */
#include "platform/common_dialogs.h"

#include "platform/control_core.h"
#include "platform/message_loop.h"
#include "platform/picture_qt.h"
#include "platform/platform_hooks.h"

#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget* OwnerWindow(const CWinControl* owner) {
    if (!owner)
        return nullptr;
    QWidget* w = owner->GetCore().widget.data();
    return w ? w->window() : nullptr;
}

int RunMessageBox(const CWinControl* owner, const std::string& text, const std::string& caption,
                  int type) {
    QMessageBox box(OwnerWindow(owner));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // Plain text, so markup characters in the message are shown as typed.
    box.setTextFormat(Qt::PlainText);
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
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (type & 0x0F) {
    case MB_YESNO:
        yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        // Escape maps to the no or cancel button, and to ok when it is the only button.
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
    // Reached when no added button was clicked: a yes/no box counts as no, MB_OK as ok, and
    // anything else as cancel.
    return (type & 0x0F) == MB_YESNO ? IDNO : ((type & 0x0F) == MB_OK ? IDOK : IDCANCEL);
}

} // namespace

int ShowMessageBox(const CWinControl* owner, const std::string& text, const std::string& caption,
                   int type) {
    int result = IDCANCEL;
    RunOnUiThread([&] {
        auto& hooks = GetPlatformHooks();
        if (hooks.modal) {
            CModalRequest request;
            request.kind = CModalKind::MESSAGE_BOX;
            request.text = text;
            request.caption = caption;
            request.type = type;
            CModalAnswer answer;
            // A hook that returns false falls through to the real box below.
            if (hooks.modal(request, answer)) {
                result = answer.button;
                return;
            }
        }
        result = RunMessageBox(owner, text, caption, type);
    });
    return result;
}

bool AskYesNo(const CWinControl* owner, const std::string& text) {
    // True only for IDYES, so closing the box counts as no.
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
        QColorDialog dialog(ColorFromColorRef(colorref), OwnerWindow(owner));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        // A cancelled dialog leaves colorref unchanged and returns false.
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QColor c = dialog.selectedColor();
        // Packs red into the low byte, then green, then blue: red 255, green 128, blue 0 gives
        // 0x0080FF.
        colorref = static_cast<std::uint32_t>(c.red()) |
                   (static_cast<std::uint32_t>(c.green()) << 8) |
                   (static_cast<std::uint32_t>(c.blue()) << 16);
        confirmed = true;
    });
    return confirmed;
}

/*
 * Runs an open-file or font dialog for CFileDialogBase on the UI thread and copies the confirmed
 * result back into its fields. Show first offers the request to a modal hook. Only when no hook is
 * set, or the hook declines, does it build a non-native Qt dialog parented to the owner's
 * top-level window. The filter string is rewritten into Qt's name-filter form. The font dialog is
 * preset from the description's font, and bold and italic are guarded where the chosen family
 * offers no such style.
 */
#include "platform/file_dialog_base.h"

#include "platform/control_core.h"
#include "platform/font_qt.h"
#include "platform/message_loop.h"
#include "platform/platform_hooks.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QStringList>

namespace {

// "desc|a;b|desc|c|" -> "desc (a b);;desc (c)".
QString ToQtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList entries;
    // Example: "Images|*.png;*.jpg|" splits into three parts; only the pair at 0 is read, giving
    // "Images (*.png *.jpg)", and a lone trailing part is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

QWidget* OwnerWindow(const CWinControl* owner) {
    if (!owner)
        return nullptr;
    QWidget* w = owner->GetCore().widget.data();
    // Null for no owner or an owner without a widget, so the dialog opens without a parent.
    return w ? w->window() : nullptr;
}

bool RunOpenFile(CFileDialogBase& d, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only the folder must exist: a typed name of a missing file comes back as typed.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!d.title.empty())
        dialog.setWindowTitle(QString::fromStdString(d.title));
    if (!d.initialFolder.empty())
        dialog.setDirectory(QString::fromStdString(d.initialFolder));
    const QString filter = ToQtFilter(d.filter);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    d.path = dialog.selectedFiles().front().toStdString();
    return true;
}

bool RunFont(CFileDialogBase& d, QWidget* parent) {
    QFont preset;
    if (!d.font.face.empty())
        preset.setFamily(ToInstalledFamily(d.font.face));
    // Size is set only when positive; otherwise Qt's default size stands.
    if (d.font.sizePt > 0)
        preset.setPointSize(d.font.sizePt);
    preset.setBold(d.font.bold);
    preset.setItalic(d.font.italic);
    preset.setUnderline(d.font.underline);
    preset.setStrikeOut(d.font.strikeout);
    QFontDialog dialog(preset, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (!d.title.empty())
        dialog.setWindowTitle(QString::fromStdString(d.title));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    const std::string face = FromInstalledFamily(chosen.family());
    // A family without a bold or italic style offers no way to change it in the dialog, so the
    // preset's flag stands (the Song-style face has a single style; bold is drawn synthetically).
    const QStringList styles = QFontDatabase::styles(chosen.family());
    const bool sameFace = face == d.font.face;
    const auto offers = [&styles](const char* word) {
        return styles.filter(QLatin1String(word), Qt::CaseInsensitive).size() > 0;
    };
    // Example: preset bold true, same face chosen, and its styles lack "bold": bold stays true
    // whatever the dialog reports, while choosing another face takes the dialog's flag.
    d.font.bold = sameFace && !offers("bold") ? d.font.bold : chosen.bold();
    d.font.italic =
        sameFace && !offers("italic") && !offers("oblique") ? d.font.italic : chosen.italic();
    d.font.face = face;
    d.font.sizePt = chosen.pointSize();
    d.font.underline = chosen.underline();
    d.font.strikeout = chosen.strikeOut();
    return true;
}

} // namespace

bool CFileDialogBase::Show(const CWinControl* owner) {
    bool confirmed = false;
    RunOnUiThread([&] {
        auto& hooks = GetPlatformHooks();
        if (hooks.modal) {
            CModalRequest request;
            request.kind = kind == KIND_FONT ? CModalKind::FONT : CModalKind::OPEN_FILE;
            request.caption = title;
            request.filter = filter;
            request.initialFolder = initialFolder;
            request.presetFont = font;
            CModalAnswer answer;
            // A hook that returns false declines, and the real dialog runs below; path or font
            // change only on confirmation, and the other fields stay.
            if (hooks.modal(request, answer)) {
                confirmed = answer.confirmed;
                if (confirmed && kind == KIND_FONT)
                    font = answer.font;
                else if (confirmed)
                    path = answer.path;
                return;
            }
        }
        QWidget* parent = OwnerWindow(owner);
        // Any kind other than KIND_FONT runs the open-file dialog.
        confirmed = kind == KIND_FONT ? RunFont(*this, parent) : RunOpenFile(*this, parent);
    });
    return confirmed;
}

#include "platform/forms/file_dialog_base.h"

#include "platform/controls/common_dialogs.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/placement_internal.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/font_internal.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/system/vector_state.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

namespace {

// "desc|a;b|desc|c|" -> "desc (a b);;desc (c)". The dialog hides the pattern part it matches
// with, so each entry reads exactly as its description ("GIF文件(*.gif)" stays that, not
// "GIF文件(*.gif) (*.gif)").
QString ToQtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList entries;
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
    return w ? w->window() : nullptr;
}

// The open-file dialog with the path-must-exist rule: a typed name in a folder that does not
// exist is refused with a warning and the dialog stays open; a missing file in an existing
// folder comes back as typed.
class COpenFileDialog : public CPlacedModal<QFileDialog> {
public:
    COpenFileDialog(QWidget* parent, bool pathMustExist)
        : CPlacedModal<QFileDialog>(parent), m_pathMustExist(pathMustExist) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (m_pathMustExist && !files.isEmpty()) {
            const QFileInfo chosen(files.front());
            if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
                const std::string text =
                    chosen.absolutePath().toStdString() + "\n路径不存在。\n请检查路径是否正确。";
                ShowMessageBox(nullptr, text, windowTitle().toStdString(), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        CPlacedModal<QFileDialog>::accept();
    }

private:
    bool m_pathMustExist = false;
};

bool RunOpenFile(CFileDialogBase& d, QWidget* parent, CModalRequest* request) {
    COpenFileDialog dialog(parent, d.pathMustExist);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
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
    auto& hooks = GetPlatformHooks();
    if (request && hooks.modal) {
        // Answered from inside the dialog's loop: the name typed into its name box, then Open
        // (or Cancel), as its user would.
        QPointer<QFileDialog> alive = &dialog;
        request->respond = [alive](const CModalAnswer& answer) {
            if (!alive || !alive->isVisible())
                return;
            if (!answer.confirmed) {
                alive->reject();
                return;
            }
            if (auto* name = alive->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QString::fromStdString(answer.path));
            else
                alive->selectFile(QString::fromStdString(answer.path));
            auto* buttons = alive->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            if (open && open->isEnabled())
                open->click();
        };
        request->isOpen = [alive] { return alive && alive->isVisible(); };
        CModalAnswer unused;
        hooks.modal(*request, unused);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    d.path = dialog.selectedFiles().front().toStdString();
    return true;
}

bool RunFont(CFileDialogBase& d, QWidget* parent) {
    QFont preset;
    if (!d.font.face.empty())
        preset.setFamily(ToInstalledFamily(d.font.face));
    if (d.font.sizePt > 0)
        preset.setPointSize(d.font.sizePt);
    preset.setBold(d.font.bold);
    preset.setItalic(d.font.italic);
    preset.setUnderline(d.font.underline);
    preset.setStrikeOut(d.font.strikeout);
    CPlacedModal<QFontDialog> dialog(preset, parent);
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
        CModalRequest request;
        request.kind = kind == KIND_FONT ? CModalKind::FONT : CModalKind::OPEN_FILE;
        request.caption = title;
        request.filter = filter;
        request.initialFolder = initialFolder;
        request.presetFont = font;
        // Under test the font dialog is answered in its place: the faces tests choose need not
        // be installed here.
        if (hooks.modal && kind == KIND_FONT) {
            CModalAnswer answer;
            if (hooks.modal(request, answer)) {
                confirmed = answer.confirmed;
                if (confirmed)
                    font = answer.font;
                return;
            }
        }
        QWidget* parent = OwnerWindow(owner);
        confirmed =
            kind == KIND_FONT ? RunFont(*this, parent) : RunOpenFile(*this, parent, &request);
    });
    // Taking the dialog down leaves the CPU's vector registers slowing what the answer starts
    // (reading the picture or the video chosen).
    ClearVectorUpperHalves();
    return confirmed;
}

/*
 * Backs CEditBox with a Qt line edit or plain-text edit, chosen when the window is made, and keeps
 * the core's text copy in step with the widget while raising EVT_TEXT_CHANGED for user edits.
 * CreateWidget reads the option fields on CEditCore, so multi-line must be set before the window
 * exists. Read-only is also pushed to a live widget on the UI thread, and so is the length limit
 * for a line edit. Single-line boxes enforce the limit through Qt, while multi-line boxes cut text
 * back in OnMultiLineChanged. The programSet flag is raised only around WriteText's multi-line
 * write, and it keeps program writes from counting as changes.
 */
#include "platform/edit_box.h"

#include "platform/control_core.h"
#include "platform/message_loop.h"
#include "platform/platform_hooks.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

namespace {

class CEditCore : public CCoreOf<CEditCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        // The signal handlers hold only a weak reference, so a change arriving after the core is
        // gone does nothing instead of touching a destroyed core.
        std::weak_ptr<CControlCore> weak = shared_from_this();
        if (multiLine) {
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly(readOnly);
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [weak, edit] {
                if (auto core = weak.lock())
                    static_cast<CEditCore&>(*core).OnMultiLineChanged(edit);
            });
            return edit;
        }
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(readOnly);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        QObject::connect(edit, &QLineEdit::textChanged, edit, [weak](const QString& now) {
            if (auto core = weak.lock())
                static_cast<CEditCore&>(*core).OnChanged(now);
        });
        return edit;
    }
    void WriteText(QWidget* w, const std::string& t) override {
        const QString value = QString::fromStdString(t);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setText(value); // raises through textChanged, as a single-line box does
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            // Set around the write so OnMultiLineChanged neither truncates the program's text nor
            // raises EVT_TEXT_CHANGED; a program text longer than the limit is kept whole.
            programSet = true;
            plain->setPlainText(value);
            programSet = false;
        }
    }
    std::string ReadText(QWidget* w) const override {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text().toStdString();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return plain->toPlainText().toStdString();
        return CControlCore::ReadText(w);
    }

    void OnChanged(const QString& now) {
        {
            std::lock_guard guard(lock);
            text = now.toStdString();
        }
        // The text a window is made with is not a change.
        if (!attaching)
            Raise(EVT_TEXT_CHANGED);
    }
    void OnMultiLineChanged(QPlainTextEdit* edit) {
        QString now = edit->toPlainText();
        if (maxLength > 0 && now.size() > maxLength && !programSet) {
            // A paste or keystroke beyond the limit is cut back, caret kept at the end.
            const bool split = now.at(maxLength - 1).isHighSurrogate();
            now.truncate(split ? maxLength - 1 : maxLength);
            // Blocked so the shortened write does not re-enter this handler.
            const QSignalBlocker block(edit);
            edit->setPlainText(now);
            edit->moveCursor(QTextCursor::End);
        }
        {
            std::lock_guard guard(lock);
            text = now.toStdString();
        }
        if (!programSet)
            Raise(EVT_TEXT_CHANGED);
    }

    bool multiLine = false;
    bool readOnly = false;
    int maxLength = 0;
    bool programSet = false;
};

// The cast holds because CEditBox always constructs its control with a CEditCore.
CEditCore& Core(const CWinControl& c) {
    return static_cast<CEditCore&>(c.GetCore());
}

} // namespace

CEditBox::CEditBox() : CWinControl(std::make_shared<CEditCore>()) {}

void CEditBox::SetMultiLine(bool on) {
    Core(*this).multiLine = on;
}

bool CEditBox::IsMultiLine() const {
    return Core(*this).multiLine;
}

void CEditBox::SetReadOnly(bool on) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.readOnly = on;
        if (auto* line = qobject_cast<QLineEdit*>(core.widget.data()))
            line->setReadOnly(on);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(core.widget.data()))
            plain->setReadOnly(on);
    });
}

bool CEditBox::IsReadOnly() const {
    return Core(*this).readOnly;
}

void CEditBox::SetMaxLength(int units) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        // Zero or negative both mean no limit; a line edit then gets 32767, Qt's own default
        // maximum.
        core.maxLength = units > 0 ? units : 0;
        if (auto* line = qobject_cast<QLineEdit*>(core.widget.data()))
            line->setMaxLength(core.maxLength > 0 ? core.maxLength : 32767);
    });
}

int CEditBox::GetMaxLength() const {
    return Core(*this).maxLength;
}

void CEditBox::MoveCaretToEnd() {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (auto* line = qobject_cast<QLineEdit*>(core.widget.data()))
            line->end(false);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(core.widget.data()))
            plain->moveCursor(QTextCursor::End);
    });
}

void CEditBox::ShowBalloonTip(const std::string& title, const std::string& text) {
    RunOnUiThread([&] {
        auto& hooks = GetPlatformHooks();
        // An installed hook takes the tip in place of the widget.
        if (hooks.balloon) {
            hooks.balloon(*this, title, text);
            return;
        }
        QWidget* w = GetCore().widget.data();
        if (!w)
            return;
        // Title and text are HTML-escaped so markup in them shows literally; the tip appears at
        // the widget's bottom edge, horizontally centred.
        const QString shown = QStringLiteral("<b>%1</b><br>%2")
                                  .arg(QString::fromStdString(title).toHtmlEscaped(),
                                       QString::fromStdString(text).toHtmlEscaped());
        QToolTip::showText(w->mapToGlobal(QPoint(w->width() / 2, w->height())), shown, w);
    });
}

/*
 * Implements the edit box on Qt. Its core makes a single-line QLineEdit or, when multiLine is set
 * at creation, a QPlainTextEdit, copies every text change into the bag under `lock`, and raises
 * EVT_TEXT_CHANGED except while a window is being attached or the program writes multi-line text.
 * Key presses pass through FilterEvent: it dismisses the balloon, steps the spin range on Up and
 * Down, and beeps at characters the input mode refuses, while CDigitsValidator cleans typed and
 * pasted text and holds it to the spin range. The CEditBox setters run on the UI thread, store the
 * value in the core, and apply it to a window that already exists. Balloon tips are a separate
 * frameless window that follows the box until a timer, typing, a hide or the window's destruction
 * ends it.
 */
#include "platform/controls/edit_box.h"

#include "platform/controls/control_internal.h"
#include "platform/controls/edit_box_internal.h"
#include "platform/core/message_loop.h"
#include "platform/core/timer_queue.h"
#include "platform/hooks/platform_hooks.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <climits>

namespace {

// FilterEvent uses this for the line edit; the multi-line view's clicks land on its viewport and
// reach the core through RaiseViewportDoubleClicks instead.
bool IsLeftDoubleClick(QEvent* event) {
    return event->type() == QEvent::MouseButtonDblClick &&
           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// The keys INPUT_NUMBER accepts. Each character is checked on its own, not the text it would make,
// and isDigit also accepts digits of other scripts.
bool IsNumberKey(QChar c) {
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// An ASCII digit, or the full-width one a Chinese input method gives, as ASCII; 0 for any other.
char16_t AsDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u;
    // Full-width digits start at U+FF10, so '３' maps to '3' by the same offset.
    if (u >= u'０' && u <= u'９')
        return static_cast<char16_t>(u - u'０' + u'0');
    return 0;
}

// The number at the start of the text ("12abc" reads 12), as the spin arrows see it.
bool ReadLeadingNumber(const QString& text, long long& number) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    const qsizetype digitsStart = end;
    // At most 12 digits are read, so toLongLong cannot overflow; "1234567890123456" reads as
    // 123456789012.
    while (end < t.size() && t[end] >= QLatin1Char('0') && t[end] <= QLatin1Char('9') &&
           end - digitsStart < 12)
        ++end;
    if (end == digitsStart)
        return false;
    bool ok = false;
    number = t.left(end).toLongLong(&ok);
    return ok;
}

constexpr int TIME_BALLOON_SHOWN_MS = 10000;
constexpr int SIZE_BALLOON_INDENT = 16;

// A balloon tip beside its edit box. Unlike a tool tip it ignores focus changes, activation and
// clicks elsewhere (the program moves the focus to the box right after showing it): only its
// time running out, typing in the box, a new balloon or the box's window going away end it.
class CBalloonTip : public QFrame {
public:
    // The box is the parent, so Qt deletes the balloon with the box, yet the ToolTip flag makes it
    // a window of its own above the others.
    explicit CBalloonTip(QWidget* box)
        : QFrame(box, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_box(box) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::Box);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(4);
        m_title = new QLabel(this);
        m_text = new QLabel(this);
        m_title->setTextFormat(Qt::PlainText);
        m_text->setTextFormat(Qt::PlainText);
        QFont bold = m_title->font();
        bold.setBold(true);
        m_title->setFont(bold);
        layout->addWidget(m_title);
        layout->addWidget(m_text);
        // The box's window moves or hides: the balloon follows it.
        m_window = box->window();
        // Filters on both the window and the box let the balloon follow moves and resizes of
        // either and vanish when either hides.
        m_window->installEventFilter(this);
        box->installEventFilter(this);
    }
    // The QPointers are null once those widgets are gone, so filters are removed only from widgets
    // that still exist.
    ~CBalloonTip() override {
        StopClock();
        if (m_window)
            m_window->removeEventFilter(this);
        if (m_box)
            m_box->removeEventFilter(this);
    }

    // Nothing to point at while the box itself is not on screen.
    void Present(const QString& title, const QString& text) {
        if (!m_box || !m_box->isVisible())
            return;
        m_title->setText(title);
        m_title->setVisible(!title.isEmpty());
        m_text->setText(text);
        // Sizes the frame to the new texts first, because Place decides above or below and clamps
        // by the balloon's own width and height.
        adjustSize();
        Place();
        show();
        // A new balloon restarts the full ten seconds instead of ending at the old deadline.
        StopClock();
        // The timer may fire after the balloon was deleted. Clearing m_clock first keeps Dismiss
        // from removing the very timer that is running.
        QPointer<CBalloonTip> self(this);
        m_clock = CTimerQueue::AddTimer(TIME_BALLOON_SHOWN_MS, false, [self] {
            if (self) {
                self->m_clock = 0;
                self->Dismiss();
            }
        });
    }
    void Dismiss() {
        StopClock();
        hide();
    }
    QString GetTitle() const { return m_title->text(); }
    QString GetText() const { return m_text->text(); }

protected:
    // Acts only while the balloon is shown, and always hands on to the base filter, so the box and
    // its window still get every event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == m_window || watched == m_box) && isVisible()) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                Place();
                break;
            case QEvent::Hide:
                Dismiss();
                break;
            default:
                break;
            }
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    // Below the box, slightly indented; above it where the screen ends below.
    void Place() {
        QWidget* box = m_box.data();
        if (!box)
            return;
        const int indent = std::min(SIZE_BALLOON_INDENT, box->width() / 2);
        QPoint at = box->mapToGlobal(QPoint(indent, box->height()));
        if (QScreen* screen = box->screen()) {
            const QRect area = screen->availableGeometry();
            if (at.y() + height() > area.bottom() + 1)
                at.setY(box->mapToGlobal(QPoint(0, 0)).y() - height());
            at.setX(
                std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        }
        move(at);
    }
    void StopClock() {
        if (m_clock)
            CTimerQueue::RemoveTimer(m_clock);
        m_clock = 0;
    }

    QPointer<QWidget> m_box;
    QPointer<QWidget> m_window;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    // 0 means no timer is pending.
    CTimerQueue::CTimerId m_clock = 0;
};

// The text of a digits-only box. Typing and pasting keep the digits (a paste of "a1b2" gives
// "12", one of "abc" changes nothing); with a spin range a number above it becomes the maximum at
// once, so the box never shows a value other than the one the program reads. Empty or below the
// range is allowed while the user types (the next digit may lift it) and mended to the nearest end
// when editing ends.
class CDigitsValidator : public QValidator {
public:
    CDigitsValidator(std::weak_ptr<CControlCore> core, QObject* parent)
        : QValidator(parent), m_core(std::move(core)) {}

    // Example: "a1b2" with pos 4 keeps "12". The caret loses one for each dropped character before
    // it ('a' and 'b'), so it ends at 2, after the "2".
    State validate(QString& input, int& pos) const override {
        QString digits;
        int caret = pos;
        for (qsizetype i = 0; i < input.size(); ++i)
            if (const char16_t digit = AsDigit(input[i]))
                digits += QChar(digit);
            else if (i < pos)
                --caret;
        // Nothing but other characters (a paste of "abc"): refused, the text stays.
        if (digits.isEmpty() && !input.isEmpty())
            return Invalid;
        qsizetype zeros = 0;
        // Strips leading zeros but leaves one digit: "007" becomes "7" and "000" becomes "0".
        while (zeros + 1 < digits.size() && digits[zeros] == QLatin1Char('0'))
            ++zeros;
        digits.remove(0, zeros);
        caret = std::clamp(caret - static_cast<int>(zeros), 0, static_cast<int>(digits.size()));
        State state = digits.isEmpty() ? Intermediate : Acceptable;
        int minimum = 0;
        int maximum = 0;
        // With range 0..100, "250" becomes "100" with the caret at its end and counts as
        // Acceptable. With range 10..50, "3" stays as typed but Intermediate, so the next digit
        // can make "35".
        if (!digits.isEmpty() && ReadRange(minimum, maximum)) {
            const long long number = ReadDigits(digits);
            if (number > maximum) {
                digits = QString::number(maximum);
                caret = static_cast<int>(digits.size());
            } else if (number < minimum) {
                state = Intermediate;
            }
        }
        input = digits;
        pos = caret;
        return state;
    }

    // QLineEdit calls this when editing ends on an Intermediate text. With range 10..50, "3"
    // becomes "10", and an empty text reads as 0 and also becomes "10". Without a spin range the
    // text is left as it is.
    void fixup(QString& input) const override {
        int minimum = 0;
        int maximum = 0;
        if (!ReadRange(minimum, maximum))
            return;
        const long long number = ReadDigits(input);
        input = QString::number(
            std::clamp(number, static_cast<long long>(minimum), static_cast<long long>(maximum)));
    }

private:
    // Reads the range from the core on each call, so a later SetSpinRange applies to the next
    // keystroke with the same validator.
    bool ReadRange(int& minimum, int& maximum) const;

    // The number of a text of digits; one too long for any range reads as the largest number.
    static long long ReadDigits(const QString& digits) {
        // Over 12 digits no int range can hold the value, so LLONG_MAX makes any such text clamp
        // to the maximum.
        return digits.size() > 12 ? LLONG_MAX : digits.toLongLong();
    }

    // Weak because the edit widget owns the validator, and the validator must not keep the core
    // alive.
    std::weak_ptr<CControlCore> m_core;
};

class CEditCore : public CCoreOf<CEditCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        std::weak_ptr<CControlCore> weak = shared_from_this();
        // Read only when a window is made, which is why SetMultiLine changes nothing for an
        // existing window.
        if (multiLine) {
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly(readOnly);
            RaiseViewportDoubleClicks(edit, weak);
            // This textChanged signal carries no text, so the edit is captured to read it.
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
        // textChanged fires for program and user changes alike, while textEdited fires only for
        // user edits, so only the user's typing dismisses the balloon.
        QObject::connect(
            edit, &QLineEdit::textChanged, edit,
            [weak](const QString& now) {
                if (auto core = weak.lock())
                    static_cast<CEditCore&>(*core).OnChanged(now);
            });
        QObject::connect(edit, &QLineEdit::textEdited, edit, [weak] {
            if (auto core = weak.lock())
                static_cast<CEditCore&>(*core).DismissBalloon();
        });
        if (hasSpin)
            AddSpinArrows(edit);
        ApplyInputMode(edit);
        return edit;
    }

    // An existing digits validator is kept rather than replaced. Leaving digits mode detaches the
    // old validator before deleting it, so the edit never holds a dangling one.
    void ApplyInputMode(QLineEdit* edit) {
        if (inputMode == CEditBox::INPUT_DIGITS) {
            if (!dynamic_cast<const CDigitsValidator*>(edit->validator()))
                edit->setValidator(new CDigitsValidator(weak_from_this(), edit));
        } else if (const QValidator* old = edit->validator()) {
            edit->setValidator(nullptr);
            delete old;
        }
    }

    // A resize re-places the spin arrows. Any key press, navigation keys included, dismisses the
    // balloon. With a spin range, Up and Down step it and are swallowed.
    bool FilterEvent(QWidget* w, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            PlaceSpinArrows(w);
            return false;
        }
        if (IsLeftDoubleClick(event)) {
            Raise(EVT_LBUTTON_DBLCLK);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        DismissBalloon(); // the user types in the box
        auto* key = static_cast<QKeyEvent*>(event);
        if (hasSpin && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            Spin(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (inputMode != CEditBox::INPUT_NUMBER && inputMode != CEditBox::INPUT_DIGITS)
            return false;
        // In the two number modes, a printable character the mode refuses tells the beep hook,
        // beeps and swallows the whole key. Control characters, such as those of shortcuts, pass.
        // Only key presses are checked here; in INPUT_DIGITS the validator also catches pastes.
        for (QChar c : key->text()) {
            const bool allowed =
                inputMode == CEditBox::INPUT_DIGITS ? AsDigit(c) != 0 : IsNumberKey(c);
            if (c.isPrint() && !allowed) {
                if (const auto& heard = GetPlatformHooks().beeped)
                    heard();
                QApplication::beep();
                return true;
            }
        }
        return false;
    }

    // The arrows live inside the line edit at its right end, so the edit keeps its geometry.
    void AddSpinArrows(QLineEdit* edit) {
        // SetSpinRange calls this on every change, and the object-name check keeps it from adding
        // a second pair.
        if (edit->findChild<QToolButton*>(QStringLiteral("spinUp")))
            return;
        std::weak_ptr<CControlCore> weak = shared_from_this();
        for (int step : {1, -1}) {
            auto* arrow = new QToolButton(edit);
            arrow->setObjectName(step > 0 ? QStringLiteral("spinUp") : QStringLiteral("spinDown"));
            arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
            // Holding an arrow repeats its click, and NoFocus keeps the focus in the text.
            arrow->setAutoRepeat(true);
            arrow->setFocusPolicy(Qt::NoFocus);
            arrow->setCursor(Qt::ArrowCursor);
            QObject::connect(arrow, &QToolButton::clicked, arrow, [weak, step] {
                if (auto core = weak.lock())
                    static_cast<CEditCore&>(*core).Spin(step);
            });
            arrow->show();
        }
        PlaceSpinArrows(edit);
    }
    // Example: on a 22-pixel-high edit the arrows are 16 wide, the up arrow covers rows 0..10 and
    // the down arrow rows 11..21. A right text margin of 16 keeps the text out from under them.
    // max(h, 1) keeps the width above zero on a collapsed edit.
    static void PlaceSpinArrows(QWidget* w) {
        auto* up = w->findChild<QToolButton*>(QStringLiteral("spinUp"));
        auto* down = w->findChild<QToolButton*>(QStringLiteral("spinDown"));
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!up || !down || !edit)
            return;
        const int arrowWidth = std::min(16, std::max(w->height(), 1));
        const int half = w->height() / 2;
        up->setGeometry(w->width() - arrowWidth, 0, arrowWidth, half);
        down->setGeometry(w->width() - arrowWidth, half, arrowWidth, w->height() - half);
        edit->setTextMargins(0, 0, arrowWidth, 0);
    }

    // One arrow step: the text's number (the last step's value when the text holds none)
    // moves by one and is clamped into the range; an unchanged value writes nothing.
    void Spin(int step) {
        auto* edit = qobject_cast<QLineEdit*>(widget.data());
        if (!edit || !edit->isEnabled())
            return;
        long long current = spinPosition;
        ReadLeadingNumber(edit->text(), current);
        const long long next = std::clamp(current + step, static_cast<long long>(spinMin),
                                          static_cast<long long>(spinMax));
        spinPosition = static_cast<int>(next);
        const QString shown = QString::number(next);
        if (edit->text() != shown)
            edit->setText(shown); // raises EVT_TEXT_CHANGED through textChanged
    }
    // programSet tells OnMultiLineChanged that the program wrote the text, so it neither cuts the
    // text to maxLength nor dismisses the balloon or raises.
    void WriteText(QWidget* w, const std::string& t) override {
        const QString value = QString::fromStdString(t);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setText(value); // raises through textChanged, as a single-line box does
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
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

    // The text is stored under `lock` because other threads may read the bag's text fields.
    void OnChanged(const QString& now) {
        {
            std::lock_guard guard(lock);
            text = now.toStdString();
        }
        // The text a window is made with is not a change.
        if (!attaching)
            Raise(EVT_TEXT_CHANGED);
    }
    // Example: with maxLength 5, a paste that makes "abcd" plus an emoji (two UTF-16 units, six in
    // all) has a high surrogate at index 4. The text is cut to "abcd" so the pair is not split.
    void OnMultiLineChanged(QPlainTextEdit* edit) {
        QString now = edit->toPlainText();
        if (maxLength > 0 && now.size() > maxLength && !programSet) {
            // A paste or keystroke beyond the limit is cut back, caret kept at the end.
            const bool split = now.at(maxLength - 1).isHighSurrogate();
            now.truncate(split ? maxLength - 1 : maxLength);
            // The blocker keeps setPlainText from re-entering this handler. The caret is moved to
            // the end because resetting the text drops its position.
            const QSignalBlocker block(edit);
            edit->setPlainText(now);
            edit->moveCursor(QTextCursor::End);
        }
        {
            std::lock_guard guard(lock);
            text = now.toStdString();
        }
        if (!programSet) {
            DismissBalloon();
            Raise(EVT_TEXT_CHANGED);
        }
    }

    // One balloon is made per window and reused; after the window's destruction the QPointer is
    // null and the next call makes a new one.
    void ShowBalloon(const std::string& title, const std::string& message) {
        QWidget* w = widget.data();
        if (!w)
            return;
        if (!balloon)
            balloon = new CBalloonTip(w);
        balloon->Present(QString::fromStdString(title), QString::fromStdString(message));
    }
    void DismissBalloon() {
        if (balloon)
            balloon->Dismiss();
    }
    // Hidden at once but deleted later, because this runs while the window is going away.
    void OnWidgetDestroying(QWidget*) override {
        if (balloon) {
            balloon->Dismiss();
            balloon->deleteLater();
        }
        balloon = nullptr;
    }

    bool multiLine = false;
    bool readOnly = false;
    // A limit in UTF-16 units; 0 means none.
    int maxLength = 0;
    bool programSet = false;
    int inputMode = CEditBox::INPUT_ANY;
    bool hasSpin = false;
    int spinMin = 0;
    int spinMax = 100;
    // The value the last spin step reached; Spin starts from it when the text holds no number.
    int spinPosition = 0;
    QPointer<CBalloonTip> balloon;
};

// The cast holds because only CEditCore::ApplyInputMode makes this validator, with its own core.
bool CDigitsValidator::ReadRange(int& minimum, int& maximum) const {
    const auto core = std::static_pointer_cast<CEditCore>(m_core.lock());
    if (!core || !core->hasSpin)
        return false;
    minimum = core->spinMin;
    maximum = core->spinMax;
    return true;
}

CEditCore& Core(const CWinControl& c) {
    return static_cast<CEditCore&>(c.GetCore());
}

} // namespace

CEditBox::CEditBox() : CWinControl(std::make_shared<CEditCore>()) {}

// Only stores the flag, not on the UI thread; it takes effect when a window is next made.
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

// Negative limits become 0, which gives the line edit Qt's default maximum of 32767. A multi-line
// box's text is not cut now, only at its next change.
void CEditBox::SetMaxLength(int units) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.maxLength = units > 0 ? units : 0;
        if (auto* line = qobject_cast<QLineEdit*>(core.widget.data()))
            line->setMaxLength(core.maxLength > 0 ? core.maxLength : 32767);
    });
}

int CEditBox::GetMaxLength() const {
    return Core(*this).maxLength;
}

void CEditBox::SetInputMode(int mode) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.inputMode = mode;
        if (auto* line = qobject_cast<QLineEdit*>(core.widget.data()))
            core.ApplyInputMode(line);
    });
}

int CEditBox::GetInputMode() const {
    return Core(*this).inputMode;
}

// Swapped bounds are accepted: (10, 1) gives 1..10. The first call starts the position at the
// minimum, and later calls clamp the old position into the new range. Only a line edit gets
// arrows.
void CEditBox::SetSpinRange(int minimum, int maximum) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.spinMin = std::min(minimum, maximum);
        core.spinMax = std::max(minimum, maximum);
        core.spinPosition = std::clamp(core.spinPosition, core.spinMin, core.spinMax);
        if (!core.hasSpin)
            core.spinPosition = core.spinMin;
        core.hasSpin = true;
        if (auto* line = qobject_cast<QLineEdit*>(core.widget.data()))
            core.AddSpinArrows(line);
    });
}

int CEditBox::GetTextFitWidth(const std::string& text, int height) const {
    int width = 0;
    RunOnUiThread([&] {
        auto* edit = qobject_cast<QLineEdit*>(GetCore().widget.data());
        if (!edit)
            return;
        // The line edit's own inner margin, two pixels each side, and one for the caret.
        constexpr int INNER_MARGIN = 2;
        // The same arrow width as PlaceSpinArrows, but for the height asked about rather than the
        // widget's current one.
        const int arrows = Core(*this).hasSpin ? std::min(16, std::max(height, 1)) : 0;
        const QMargins contents = edit->contentsMargins();
        const QSize inner(edit->fontMetrics().horizontalAdvance(QString::fromStdString(text)) +
                              2 * INNER_MARGIN + 1 + arrows + contents.left() + contents.right(),
                          height);
        // The style adds its frame around the inner size, as it does for the line edit's own size
        // hint.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        width = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, edit).width();
    });
    return width;
}

bool CEditBox::HasSpin() const {
    return Core(*this).hasSpin;
}

int CEditBox::GetSpinMinimum() const {
    return Core(*this).spinMin;
}

int CEditBox::GetSpinMaximum() const {
    return Core(*this).spinMax;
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

void CEditBox::MoveCaretToStart() {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (auto* line = qobject_cast<QLineEdit*>(core.widget.data()))
            line->home(false);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(core.widget.data()))
            plain->moveCursor(QTextCursor::Start);
    });
}

// The hook hears of every balloon, even one that does not appear because the box is not visible.
void CEditBox::ShowBalloonTip(const std::string& title, const std::string& text) {
    RunOnUiThread([&] {
        auto& hooks = GetPlatformHooks();
        if (hooks.balloon)
            hooks.balloon(*this, title, text);
        Core(*this).ShowBalloon(title, text);
    });
}

// A default view, with shown false, when there is no balloon or it is hidden. For a window of its
// own, frameGeometry is in screen coordinates.
CEditBalloonView ReadEditBalloon(const CEditBox& edit) {
    CEditBalloonView view;
    const CBalloonTip* balloon = Core(edit).balloon.data();
    if (!balloon || !balloon->isVisible())
        return view;
    view.shown = true;
    view.title = balloon->GetTitle().toStdString();
    view.text = balloon->GetText().toStdString();
    const QRect outer = balloon->frameGeometry();
    view.left = outer.x();
    view.top = outer.y();
    view.width = outer.width();
    view.height = outer.height();
    return view;
}

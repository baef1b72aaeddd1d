#include "platform/controls/date_picker.h"

#include "platform/controls/control_internal.h"
#include "platform/controls/date_picker_internal.h"
#include "platform/core/clock.h"
#include "platform/core/message_loop.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace {

constexpr qint64 MS_PER_DAY = 24LL * 60 * 60 * 1000;

QDate OleEpoch() {
    return QDate(1899, 12, 30);
}

QDate FirstDate() {
    return QDate(1753, 1, 1);
}

QDate LastDate() {
    return QDate(9999, 12, 31);
}

// The whole part counts days (backwards for negative values); the fraction is always the time
// after midnight, to the millisecond.
bool FromOleDate(double oleDate, QDate& date, qint64& msOfDay) {
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3.0e6)
        return false;
    const double whole = std::trunc(oleDate);
    qint64 days = static_cast<qint64>(whole);
    qint64 ms = std::llround(std::fabs(oleDate - whole) * static_cast<double>(MS_PER_DAY));
    if (ms >= MS_PER_DAY) {
        ms -= MS_PER_DAY;
        days += 1;
    }
    date = OleEpoch().addDays(days);
    msOfDay = ms;
    return date.isValid() && date >= FirstDate() && date <= LastDate();
}

double NowAsOleDate() {
    const CLocalDateTime now = GetCurrentDateTime();
    const qint64 ms = ((now.hour * 60LL + now.minute) * 60 + now.second) * 1000 + now.millisecond;
    return ToOleDate(QDate(now.year, now.month, now.day), ms);
}

QDateTime ToQDateTime(double oleDate) {
    QDate date;
    qint64 ms = 0;
    if (!FromOleDate(oleDate, date, ms))
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// A click into the date's text picks the part under the pointer (year, month or day) so that the
// digits typed next replace it, as in any date box. Without it the caret sits between digits,
// where every digit makes an invalid date and is dropped.
class CClickPicksPart : public QObject {
public:
    CClickPicksPart(QDateTimeEdit* picker, QLineEdit* text) : QObject(text), m_picker(picker) {
        text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* text = qobject_cast<QLineEdit*>(watched);
        if (!text || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton ||
            text->hasSelectedText())
            return false;
        const QDateTimeEdit::Section part = m_picker->currentSection();
        if (part != QDateTimeEdit::NoSection)
            m_picker->setSelectedSection(part);
        return false;
    }

private:
    QDateTimeEdit* m_picker;
};

class CDatePickerCore : public CCoreOf<CDatePickerCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* edit = new QDateTimeEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        edit->setDateRange(FirstDate(), LastDate());
        if (auto* shown = edit->findChild<QLineEdit*>())
            new CClickPicksPart(edit, shown);
        // A window shows the program's value when it set one, else the moment it was made.
        if (!hasValue) {
            value = NowAsOleDate();
            hasValue = true;
        }
        edit->setDateTime(ToQDateTime(value));
        std::weak_ptr<CControlCore> weak = shared_from_this();
        QObject::connect(edit, &QDateTimeEdit::dateChanged, edit, [weak](QDate date) {
            if (auto core = weak.lock())
                static_cast<CDatePickerCore&>(*core).OnUserDate(date);
        });
        return edit;
    }
    void OnWidgetDestroying(QWidget*) override { hasValue = false; }

    void OnUserDate(QDate date) {
        QDate before;
        qint64 msOfDay = 0;
        if (!FromOleDate(value, before, msOfDay) || before == date)
            return;
        // The user picks a day only; the time of day stays what the value held.
        value = ToOleDate(date, msOfDay);
        Raise(EVT_DATE_CHANGED);
    }

    bool hasValue = false;
    double value = 0;
};

CDatePickerCore& Core(const CWinControl& c) {
    return static_cast<CDatePickerCore&>(c.GetCore());
}

} // namespace

double ToOleDate(const QDate& date, qint64 msOfDay) {
    const qint64 days = OleEpoch().daysTo(date);
    const double fraction = static_cast<double>(msOfDay) / static_cast<double>(MS_PER_DAY);
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

CDatePicker::CDatePicker() : CWinControl(std::make_shared<CDatePickerCore>()) {}

void CDatePicker::SetValue(double oleDate) {
    RunOnUiThread([&] {
        const QDateTime shown = ToQDateTime(oleDate);
        if (!shown.isValid())
            return;
        auto& core = Core(*this);
        core.value = oleDate;
        core.hasValue = true;
        if (auto* edit = qobject_cast<QDateTimeEdit*>(core.widget.data())) {
            const QSignalBlocker block(edit);
            edit->setDateTime(shown);
        }
    });
}

double CDatePicker::GetValue() const {
    const auto& core = Core(*this);
    return core.hasValue ? core.value : NowAsOleDate();
}

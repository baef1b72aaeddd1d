#pragma once

#include "platform/controls/win_control.h"

// A date box with a drop-down calendar. It shows the date and keeps the time of day of its
// value. Values are OLE dates: days since 30 December 1899 as a double, the fraction being the
// time of day. A new window starts at the current local date and time unless the program set
// a value before it was made. SetValue raises nothing; the user's change of the date raises
// EVT_DATE_CHANGED.
class CDatePicker : public CWinControl {
public:
    CDatePicker();
    CDatePicker(const CDatePicker& other) = default;
    CDatePicker& operator=(const CDatePicker& other) = default;

    // Values outside the years 1753..9999 (and NaN) are ignored.
    void SetValue(double oleDate);
    // The current local date and time when neither the window nor the program gave a value.
    double GetValue() const;
};

#pragma once

#include <QDate>

namespace vendara {

// A page that shows the appointments of one day and can be told which day (the month
// calendar opens the day page on the day selected).
class DayReceiver {
public:
    virtual ~DayReceiver() = default;
    virtual void showDay(const QDate &day) = 0;
};

} // namespace vendara

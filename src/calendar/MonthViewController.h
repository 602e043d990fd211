#pragma once

#include "CalendarContext.h"
#include "platform/Calendar.h"
#include "platform/CollectionView.h"
#include "platform/DateFormatter.h"
#include "platform/ViewController.h"

#include <QHash>

class QLabel;
class QPushButton;

namespace vendara {

// The month page: the days of one month, Monday first, filled up to five or six whole weeks
// with the last days of the month before and the first of the month after (drawn paler). A
// day with appointments shows their number. Buttons move a month back or on.
class MonthViewController : public ViewController,
                            public CollectionViewDataSource,
                            public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit MonthViewController(CalendarContext context = {}, QWidget *parent = nullptr);

    // Appointments per day: "dd/MM/yy" to the count as written.
    const QHash<QString, QString> datasForMonthView;

    CollectionView *calendarCV() const { return m_calendarCV; }
    QLabel *monthNameLabel() const { return m_monthNameLabel; }
    QPushButton *previousMonthButton() const { return m_previousButton; }
    QPushButton *nextMonthButton() const { return m_nextButton; }

    int numberOfDays() const { return m_numberOfDays; }
    QDateTime monthStartDate() const { return m_monthStartDate; }
    int monthStartIndex() const { return m_monthStartIndex; }
    int previousmonthNumberOfDates() const { return m_previousmonthNumberOfDates; }
    int currentMonth() const { return m_currentMonth; }
    int currentyear() const { return m_currentyear; }

    // Moves by the sender's tag, in months (-1 back, 1 on).
    void changeMonthWithSender(QObject *sender);

    int numberOfItemsInSection(CollectionView &, int section) override;
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &indexPath) override;
    // Writes the day's date to the console.
    void didSelectItem(CollectionView &view, const ItemIndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    // Day `day` of the month `monthOffset` months from `from`'s, at the current hour and
    // minute; months past December or before January roll into the next or previous year.
    QDateTime buildDate(int day, int monthOffset, const QDateTime &from);
    void showMonth(const QDateTime &date);

    CalendarContext m_context;
    Calendar m_currentCalendar;
    DateFormatter m_keyFormat;
    DateFormatter m_monthFormat;
    Calendar::Components m_dateComponents;
    CollectionView *m_calendarCV;
    QLabel *m_monthNameLabel;
    QPushButton *m_previousButton;
    QPushButton *m_nextButton;
    int m_numberOfDays = 0;
    QDateTime m_monthStartDate;
    int m_monthStartIndex = 0;
    int m_previousmonthNumberOfDates = 0;
    int m_currentMonth = 0;
    int m_currentyear = 0;
};

} // namespace vendara

#pragma once

#include "calendar/CalendarContext.h"
#include "calendar/DayCounts.h"
#include "model/DocumentStore.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

#include <QHash>

class QLabel;
class QPushButton;

namespace vendara {

// The month page: the days of one month, Monday first, filled up to five or six whole weeks
// with the last days of the month before and the first of the month after (drawn paler). A
// day with appointments shows their number: the store's, live, on every day of the grid, and
// the built-in count of a day of the month where the store has none. Buttons move a month
// back or on; selecting a day opens the day page on it.
class MonthViewController : public ViewController,
                            public CollectionViewDataSource,
                            public CollectionViewDelegate {
    Q_OBJECT
public:
    // Without a store the page shows the built-in counts alone.
    explicit MonthViewController(CalendarContext context = {}, DocumentStore *store = nullptr,
                                 QWidget *parent = nullptr);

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
    // Writes the day's date to the console and opens the day page of the home on that day.
    void didSelectItem(CollectionView &view, const ItemIndexPath &indexPath) override;

    // The store's appointments per day of the grid shown.
    const DayCounts &storeCounts() const { return m_storeCounts; }
    // The grid's count listener callback: one count per day of the grid.
    void handleGridCounts(const std::vector<qint64> *counts, const StoreError *error);

protected:
    void viewDidLoad() override;

private:
    // Day `day` of the month `monthOffset` months from `from`'s, at the current hour and
    // minute; months past December or before January roll into the next or previous year.
    QDateTime buildDate(int day, int monthOffset, const QDateTime &from);
    void showMonth(const QDateTime &date);
    // Listens to the appointments of the days the grid shows, instead of the grid before.
    void listenToGrid();
    QDate dayOfItem(int item) const;

    CalendarContext m_context;
    DocumentStore *m_store;
    QTimeZone m_zone;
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
    DayCounts m_storeCounts;
    ListenerRegistration m_listener;
};

} // namespace vendara

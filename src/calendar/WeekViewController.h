#pragma once

#include "calendar/CalendarContext.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekBookings.h"
#include "calendar/WeekSchedule.h"
#include "model/DocumentStore.h"
#include "model/SampleRecords.h"
#include "platform/i18n/Calendar.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

#include <QPointer>
#include <QTimeZone>

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace vendara {

class CustomCollectionViewLayout;

// The week page: the clinic's time slots down the side, Monday to Saturday of one week across
// the top, and in each cell the patients booked for that day and slot: the built-in sample
// bookings, and, live, the store's appointments of the week shown. The header row and column
// stay in view while the grid scrolls. Tapping a name opens the options popover; its options
// open their screens for that appointment (the sample's for a sample booking).
class WeekViewController : public ViewController,
                           public CollectionViewDataSource,
                           public CollectionViewDelegate,
                           public optionSelectionDelegate,
                           public PopoverPresentationControllerDelegate {
    Q_OBJECT
public:
    // The segue the "Case Sheet" option performs, and what it opens.
    static inline const QString CaseSheetSegue = QStringLiteral("Case Sheet");

    // Without a store the page shows the sample bookings alone.
    explicit WeekViewController(CalendarContext context = {}, DocumentStore *store = nullptr,
                                QWidget *parent = nullptr);
    ~WeekViewController() override;

    CollectionView *weekCollectionView() const { return m_weekCollectionView; }
    CustomCollectionViewLayout *gridLayout() const;
    QLabel *weekNumberLabel() const { return m_weekNumberLabel; }
    QPushButton *previousWeekButton() const { return m_previousButton; }
    QPushButton *nextWeekButton() const { return m_nextButton; }

    const QStringList timeSlotArray;
    const std::vector<weeklyDataObject> dataArray;
    appointmentObjectRef staticAppointmentData() const { return m_staticAppointmentData; }
    // Monday 00:00 (device time zone) of the week shown, once loaded.
    QDateTime selectedDate() const { return m_selectedDate; }
    // The store's appointments of the week shown, as placed in the grid.
    const WeekBookings &storeBookings() const { return m_bookings; }

    // One name as a cell shows it, and what its options act on.
    struct ShownBooking {
        QString name;
        QString outOfHoursTime;              // empty unless the booking lies outside the slots
        CloudAppointmentDataRef appointment; // none for a sample booking
    };
    // Sample bookings first, then the store's, earliest first.
    std::vector<ShownBooking> bookingsAt(int section, int item) const;

    // Tag 0 goes to the previous week, any other tag to the next.
    void changeWeek(QObject *sender);
    // Opens the options popover at a patient's name.
    void shopOptions(QAbstractButton *sender);
    void didSelectOption(const QString &title) override;
    void prepare(const StoryboardSegue &segue, QObject *sender) override;

    // The week's listener callback (public so that a benchmark can feed it a week).
    void handleWeekSnapshot(const QuerySnapshot *snapshot, const StoreError *error);

    // The grid: section 0 is the day row, section r the slot timeSlotArray[r - 1]; item 0 is
    // the slot column, item c the day selectedDate + (c - 1) days.
    int numberOfSections(CollectionView &) override;
    int numberOfItemsInSection(CollectionView &, int section) override;
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void startOfWeek();
    // Listens to the appointments of the week shown, instead of the week before.
    void listenToWeek();
    QDateTime dayOfColumn(int item) const;
    QString dayCountText(int item) const;
    void presentOptions(QAbstractButton *sender, const std::vector<ShownBooking> &listed);

    CalendarContext m_context;
    DocumentStore *m_store;
    QTimeZone m_zone;
    Calendar m_calendar;
    DateFormatter m_headerFormat;
    DateFormatter m_dayFormat;
    DateFormatter m_timeFormat;
    DateFormatter m_otherDayFormat;
    CollectionView *m_weekCollectionView;
    appointmentObjectRef m_staticAppointmentData;
    QLabel *m_weekNumberLabel;
    QPushButton *m_previousButton;
    QPushButton *m_nextButton;
    QDateTime m_selectedDate;
    WeekBookings m_bookings;
    ListenerRegistration m_listener;
    // What the options popover shown acts on.
    std::optional<ShownBooking> m_optionsFor;
};

} // namespace vendara

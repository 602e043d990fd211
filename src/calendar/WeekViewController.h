#pragma once

#include "CalendarContext.h"
#include "PopOverOptionsController.h"
#include "WeekSchedule.h"
#include "model/SampleRecords.h"
#include "platform/Calendar.h"
#include "platform/CollectionView.h"
#include "platform/DateFormatter.h"
#include "platform/PopoverPresentationController.h"
#include "platform/ViewController.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace vendara {

class CustomCollectionViewLayout;

// The week page: the clinic's time slots down the side, Monday to Saturday of one week across
// the top, and in each cell the patients booked for that day and slot. The header row and
// column stay in view while the grid scrolls. Tapping a name opens the options popover;
// "Case Sheet" there opens the patient details of the sample appointment.
class WeekViewController : public ViewController,
                           public CollectionViewDataSource,
                           public CollectionViewDelegate,
                           public optionSelectionDelegate,
                           public PopoverPresentationControllerDelegate {
    Q_OBJECT
public:
    // The segue the "Case Sheet" option performs, and what it opens.
    static inline const QString CaseSheetSegue = QStringLiteral("Case Sheet");

    explicit WeekViewController(CalendarContext context = {}, QWidget *parent = nullptr);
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

    // Tag 0 goes to the previous week, any other tag to the next.
    void changeWeek(QObject *sender);
    // Opens the options popover at a patient's name.
    void shopOptions(QAbstractButton *sender);
    void didSelectOption(const QString &title) override;
    void prepare(const StoryboardSegue &segue, QObject *sender) override;

    // The grid: section 0 is the day row, section r the slot timeSlotArray[r - 1]; item 0 is
    // the slot column, item c the day selectedDate + (c - 1) days.
    int numberOfSections(CollectionView &) override;
    int numberOfItemsInSection(CollectionView &, int section) override;
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void startOfWeek();
    QDateTime dayOfColumn(int item) const;

    CalendarContext m_context;
    Calendar m_calendar;
    DateFormatter m_headerFormat;
    DateFormatter m_dayFormat;
    CollectionView *m_weekCollectionView;
    appointmentObjectRef m_staticAppointmentData;
    QLabel *m_weekNumberLabel;
    QPushButton *m_previousButton;
    QPushButton *m_nextButton;
    QDateTime m_selectedDate;
};

} // namespace vendara

#pragma once

#include "appointments/DayAppointmentList.h"
#include "appointments/DayViewControllerAsDelegate.h"
#include "model/DocumentStore.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "views/DayReceiver.h"

#include <QDateTime>
#include <QPointer>

#include <optional>

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace vendara {

class DocumentStore;
struct StoreError;

// Today's appointments of the clinic, live: filters by state, the waiting count, and swipe
// actions that open the clinical screens and the appointment's popovers. Told another day
// (from the month calendar), it shows that day's, live too, until "Today" brings it back.
class DayViewController : public ViewController,
                          public TableViewDataSource,
                          public TableViewDelegate,
                          public PopoverPresentationControllerDelegate,
                          public DayViewControllerAsDelegate,
                          public DayReceiver {
    Q_OBJECT
    Q_PROPERTY(int selectorLeadingConstraint READ selectorLeadingConstraint WRITE
                   setSelectorLeadingConstraint)
public:
    explicit DayViewController(DocumentStore &dataBase, QWidget *parent = nullptr);

    DocumentStore &dataBase;
    // The screen's title and, under it, the day it shows in the device's language.
    QLabel *titleLabel;
    QLabel *dateLabel;
    QPushButton *allButton;
    QPushButton *checkdInButton;
    QPushButton *noShowButton;
    QPushButton *completedButton;
    TableView *dataTableView;
    QPushButton *countButton;
    // Shown while another day than today is shown; returns to today.
    QPushButton *todayButton;

    const QList<CloudAppointmentDataRef> &allAppointmentsArray() const {
        return m_list.allAppointmentsArray();
    }
    const QList<CloudAppointmentDataRef> &dataSourceArray() const {
        return m_list.dataSourceArray();
    }
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    qint64 selectedPage() const { return m_list.selectedPage(); }
    CloudAppointmentDataRef selectedObject;

    int selectorLeadingConstraint() const { return m_selectorLeading; }
    void setSelectorLeadingConstraint(int x);
    QPropertyAnimation *selectorAnimation() const { return m_selectorAnimation; }
    // Table reloads so far (filters that change nothing do not reload).
    int reloadCount() const { return m_reloads; }

    // The day shown (today unless told another), in the device's time zone.
    QDate shownDay() const;
    void showDay(const QDate &day) override;
    // The action of "Today".
    void showToday();

    // Actions.
    void navigateBetweenAppointments(QAbstractButton *sender);
    void showWaitingPatients();
    void showPreviousHistory(QAbstractButton *sender);
    void showAppointmentNotes(QAbstractButton *sender);
    void showCategoryEditor(const CloudAppointmentDataRef &appointment);
    void showEstimatePopover(const CloudAppointmentDataRef &appointment);
    void openEstimation(qint64 amount, qint64 discount) override;

    void prepare(const StoryboardSegue &segue, QObject *sender) override;
    bool
    popoverPresentationControllerShouldDismissPopover(PopoverPresentationController *) override {
        return false;
    }

    // The listener's callback (public so that a benchmark can feed it a day).
    void handleAppointmentsSnapshot(const QuerySnapshot *snapshot, const StoreError *error);

    // Table.
    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;
    void didSelectRow(const IndexPath &indexPath) override;
    std::optional<SwipeActionsConfiguration> trailingSwipeActions(const IndexPath &) override;
    std::optional<SwipeActionsConfiguration> leadingSwipeActions(const IndexPath &) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void computeDayRange();
    void listenToAppointments();
    void showOverlayWhileLoading();
    // Shows the list; `shown` is what the table showed before, when only records changed.
    void reloadTable(const std::optional<QList<CloudAppointmentDataRef>> &shown = std::nullopt);
    void placeSelector(QAbstractButton *button, bool animated);
    qint64 filterCode(const QAbstractButton *button) const;
    void presentEditor(ViewController *popover, const QSize &size);

    DayAppointmentList m_list;
    std::optional<QDate> m_day; // none: today
    ListenerRegistration m_listener;
    QWidget *m_filterBar;
    QWidget *m_selector;
    QPropertyAnimation *m_selectorAnimation;
    QPointer<QWidget> m_popoverSource;
    QPointer<QWidget> m_overlayHost;
    bool m_awaitingFirstSnapshot = false;
    int m_selectorLeading = 0;
    int m_reloads = 0;
};

} // namespace vendara

/*
 * The day's appointments page. It has a heading with the date and a Today button, a bar of four
 * status filters with a sliding selector and a waiting-patients count, and a table of
 * AppointmentTableViewCell rows. It computes the day's range, listens to the document store for
 * that range, and feeds each snapshot into a DayAppointmentList whose filtered list backs the
 * table. A loading overlay covers the window until the first snapshot arrives. Row taps, swipe
 * actions and row buttons open other screens through segues or popovers, and prepare hands each
 * destination the appointment carried by its SegueSender.
 */
#include "appointments/DayViewController.h"

#include "appointments/AppointmentTableViewCell.h"
#include "appointments/EditCategoryTableViewController.h"
#include "appointments/EstimatePopOverController.h"
#include "appointments/NotesViewController.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "appointments/PatientListViewController.h"
#include "appointments/PreviousHistoryViewController.h"
#include "model/AppointmentMapping.h"
#include "model/DocumentStore.h"
#include "platform/base/Console.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegueSender.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Window.h"
#include "views/AppointmentReceiver.h"
#include "views/EstimationInput.h"
#include "views/LoadingOverlay.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace vendara {

namespace {
using AppointmentSender = SegueSender<CloudAppointmentDataRef>;
using AppointmentListSender = SegueSender<QList<CloudAppointmentDataRef>>;

QPushButton *filterButton(const QString &title, QWidget *parent) {
    auto *button = new QPushButton(title, parent);
    button->setCheckable(true);
    // Exclusivity is handled by navigateBetweenAppointments, which sets each button's checked
    // state itself.
    button->setAutoExclusive(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(16, QFont::DemiBold));
    button->setMinimumWidth(130);
    button->setFixedHeight(52);
    Style::setLook(button, "dayFilterButton");
    return button;
}

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}
} // namespace

DayViewController::DayViewController(DocumentStore &store, QWidget *parent)
    : ViewController(parent)
    , dataBase(store)
    , titleLabel(new QLabel(tr("Appointments")))
    , dateLabel(new QLabel)
    , todayButton(new QPushButton(tr("Today")))
    , m_filterBar(new QWidget(this)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::groupedBackground());
    setPalette(palette);

    m_filterBar->setAutoFillBackground(true);
    QPalette bar = m_filterBar->palette();
    bar.setColor(QPalette::Window, Theme::barBackground());
    m_filterBar->setPalette(bar);
    allButton = filterButton(tr("All"), m_filterBar);
    checkdInButton = filterButton(tr("Checked In"), m_filterBar);
    noShowButton = filterButton(tr("No Show"), m_filterBar);
    completedButton = filterButton(tr("Completed"), m_filterBar);
    allButton->setChecked(true);

    countButton = new QPushButton(m_filterBar);
    countButton->setFocusPolicy(Qt::NoFocus);
    countButton->setCursor(Qt::PointingHandCursor);
    countButton->setFont(Theme::font(15, QFont::DemiBold));
    countButton->setFixedHeight(36);
    Style::setLook(countButton, "waitingCountButton");
    // Shows 0 until the first snapshot has been counted.
    countButton->setText(QStringLiteral("Waiting Patients : 0"));

    auto *filters = new QHBoxLayout(m_filterBar);
    filters->setContentsMargins(8, 0, 16, 0);
    filters->setSpacing(0);
    for (QPushButton *button : {allButton, checkdInButton, noShowButton, completedButton}) {
        filters->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, button] { navigateBetweenAppointments(button); });
    }
    filters->addStretch();
    filters->addWidget(countButton);
    connect(countButton, &QPushButton::clicked, this, [this] { showWaitingPatients(); });

    m_selector = new QWidget(m_filterBar);
    m_selector->setAutoFillBackground(true);
    QPalette selector = m_selector->palette();
    selector.setColor(QPalette::Window, Theme::tint());
    m_selector->setPalette(selector);
    // Animates the selectorLeadingConstraint property, which sets the selector's x. Over 2000 ms
    // the OutCubic curve slows as the selector nears its target.
    m_selectorAnimation = new QPropertyAnimation(this, "selectorLeadingConstraint", this);
    m_selectorAnimation->setDuration(2000);
    m_selectorAnimation->setEasingCurve(QEasingCurve::OutCubic);

    dataTableView = new TableView(TableView::Style::Plain, this);
    // The page is both data source and delegate for the table: numberOfRows, cellForRow,
    // heightForRow, didSelectRow and the swipe-action methods below.
    dataTableView->setDataSource(this);
    dataTableView->setDelegate(this);
    dataTableView->setFrameShape(QFrame::NoFrame);

    auto *heading = new QWidget(this);
    heading->setAutoFillBackground(true);
    heading->setPalette(bar);
    auto *titles = new QVBoxLayout(heading);
    titles->setContentsMargins(26, 12, 26, 2);
    titles->setSpacing(1);
    titleLabel->setFont(Theme::font(24, QFont::Bold));
    Style::setLook(titleLabel, "labelText");
    dateLabel->setFont(Theme::font(15, QFont::Normal));
    Style::setLook(dateLabel, "secondaryText");
    titles->addWidget(titleLabel);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(12);
    dateRow->addWidget(dateLabel);
    todayButton->setObjectName(QStringLiteral("todayButton"));
    todayButton->setFocusPolicy(Qt::NoFocus);
    todayButton->setCursor(Qt::PointingHandCursor);
    todayButton->setFont(Theme::font(14, QFont::DemiBold));
    todayButton->setFixedHeight(28);
    Style::setLook(todayButton, "todayButton");
    // Stays hidden until computeDayRange finds that the shown day is not today.
    todayButton->hide();
    connect(todayButton, &QPushButton::clicked, this, [this] { showToday(); });
    dateRow->addWidget(todayButton);
    dateRow->addStretch();
    titles->addLayout(dateRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addWidget(m_filterBar);
    auto *rule = new QWidget(this);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette line = rule->palette();
    line.setColor(QPalette::Window, Theme::separator());
    rule->setPalette(line);
    layout->addWidget(rule);
    layout->addWidget(dataTableView, 1);
}

void DayViewController::viewDidLoad() {
    // The range has to exist before listenToAppointments, which dereferences startDate and
    // endDate.
    computeDayRange();
    listenToAppointments();
    dataTableView->setTableFooterView(new QWidget);
}

void DayViewController::computeDayRange() {
    // With no chosen day, today's range is used. Otherwise the range starts at that day's start in
    // the system time zone.
    const DayRange today = m_day ? dayRange(m_day->startOfDay(QTimeZone::systemTimeZone()),
                                            QTimeZone::systemTimeZone())
                                 : todayRange();
    startDate = today.start;
    endDate = today.end;
    // The list keeps this day until told another or loaded again; so does its date.
    const DateFormatter format(DateFormatter::datePattern(DateFormatter::Style::Full));
    dateLabel->setText(format.string(*startDate));
    // Example: after showDay for yesterday the button shows. showToday brings back today's date
    // and hides it again.
    todayButton->setVisible(shownDay() != QDateTime::currentDateTime().date());
}

QDate DayViewController::shownDay() const {
    // Once a range exists, the day is its start in local time. Before that, it is the requested
    // day or else today.
    return startDate ? startDate->toLocalTime().date()
                     : m_day.value_or(QDateTime::currentDateTime().date());
}

void DayViewController::showDay(const QDate &day) {
    m_day = day;
    // Before the view has loaded, only m_day is stored, and viewDidLoad's computeDayRange picks it
    // up. A request for the day already shown does nothing.
    if (!isViewLoaded() || (startDate && shownDay() == day)) {
        return; // loading shows it
    }
    // Another day: its own listener, and the list starts again under the same filter.
    m_listener.remove();
    const qint64 filter = m_list.selectedPage();
    // The new list keeps the filter. Example: with No Show selected, the new day opens filtered to
    // no-shows, and the buttons and selector need no change.
    m_list = DayAppointmentList();
    m_list.setSelectedPage(filter);
    // The previous day's swiped appointment is dropped so that no later estimate or category
    // action can open it.
    selectedObject.reset();
    countButton->setText(QStringLiteral("Waiting Patients : 0"));
    computeDayRange();
    // No earlier list is passed, so the whole table reloads and stays empty until the new snapshot
    // arrives.
    reloadTable();
    listenToAppointments();
}

void DayViewController::showToday() {
    showDay(QDateTime::currentDateTime().date());
}

void DayViewController::listenToAppointments() {
    // The flag is set before the overlay is requested so that showOverlayWhileLoading will show
    // it. The first callback, with a snapshot or an error, clears it.
    m_awaitingFirstSnapshot = true;
    showOverlayWhileLoading();
    m_listener = dataBase.listen(this, appointmentsQuery({*startDate, *endDate}),
                                 [this](const QuerySnapshot *snapshot, const StoreError *error) {
                                     handleAppointmentsSnapshot(snapshot, error);
                                 });
}

void DayViewController::showOverlayWhileLoading() {
    // Over the whole window. A page made before its window shows gets it when it appears.
    QWidget *host = qobject_cast<Window *>(window());
    // Skips when nothing is pending, when an overlay is already up (m_overlayHost is set), or when
    // the window is not a visible Window. viewWillAppear tries again.
    if (!m_awaitingFirstSnapshot || m_overlayHost || !host || !host->isVisible()) {
        return;
    }
    m_overlayHost = host;
    showLoadingOverlay(host);
}

void DayViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    showOverlayWhileLoading();
}

void DayViewController::handleAppointmentsSnapshot(const QuerySnapshot *snapshot,
                                                   const StoreError *error) {
    // Any callback ends the loading state, even one with an error, so the overlay never stays up
    // once the store has answered.
    m_awaitingFirstSnapshot = false;
    if (m_overlayHost) {
        hideLoadingOverlay(m_overlayHost);
        m_overlayHost = nullptr;
    }
    if (error) {
        // On an error, the list, the count and the table stay as they were.
        Console::line(QStringLiteral("Error getting document:") + error->description);
        return;
    }
    for (const DocumentChange &change : snapshot->documentChanges()) {
        m_list.applyChange(change);
    }
    // Counted over the full list, so the count ignores the filter.
    countButton->setText(QStringLiteral("Waiting Patients : ") +
                         QString::number(m_list.waitingCount()));
    // The rows shown before refiltering are kept so that reloadTable can compare old and new rows
    // one by one.
    const QList<CloudAppointmentDataRef> shown = m_list.dataSourceArray();
    m_list.rebuildDataSource();
    reloadTable(shown);
}

void DayViewController::reloadTable(const std::optional<QList<CloudAppointmentDataRef>> &shown) {
    ++m_reloads;
    const QList<CloudAppointmentDataRef> &now = m_list.dataSourceArray();
    // With no earlier list, or with a different number of rows, the whole table reloads.
    if (!shown || shown->size() != now.size()) {
        dataTableView->reloadData();
        return;
    }
    // Same rows: only those whose record was replaced are configured again, so a check-in
    // elsewhere in a long day costs no more than the rows it touches.
    QList<IndexPath> changed;
    for (int row = 0; row < now.size(); ++row) {
        // Example: under All, modifying one record of 40 keeps 40 rows and reloads one. Under
        // Checked In, the same check-in adds a row, so the counts differ and the whole table
        // reloads.
        if (now[row] != (*shown)[row]) {
            changed.append({0, row});
        }
    }
    dataTableView->reloadRows(changed);
}

// Maps a filter button to the state it shows. Any other button, allButton included, maps to All.
qint64 DayViewController::filterCode(const QAbstractButton *button) const {
    if (button == checkdInButton) {
        return AppointmentStatus::CheckedIn;
    }
    if (button == noShowButton) {
        return AppointmentStatus::NoShow;
    }
    if (button == completedButton) {
        return AppointmentStatus::Completed;
    }
    return DayAppointmentList::All;
}

void DayViewController::navigateBetweenAppointments(QAbstractButton *sender) {
    // A checkable button has toggled itself by now; the filter code tells what was selected.
    const bool alreadySelected = filterCode(sender) == m_list.selectedPage();
    for (QPushButton *button : {allButton, checkdInButton, noShowButton, completedButton}) {
        // Re-checks the tapped button and unchecks the others.
        button->setChecked(button == sender);
    }
    if (alreadySelected) {
        return;
    }
    m_list.setSelectedPage(filterCode(sender));
    placeSelector(sender, true);
    reloadTable();
}

void DayViewController::setSelectorLeadingConstraint(int x) {
    m_selectorLeading = x;
    const QAbstractButton *selected = nullptr;
    for (QPushButton *button : {allButton, checkdInButton, noShowButton, completedButton}) {
        // The selector takes the width of the checked button. With none checked, it takes
        // allButton's width.
        if (button->isChecked()) {
            selected = button;
        }
    }
    const int width = selected ? selected->width() : allButton->width();
    // A 3-pixel bar along the bottom edge of the filter bar.
    m_selector->setGeometry(x, m_filterBar->height() - 3, width, 3);
}

void DayViewController::placeSelector(QAbstractButton *button, bool animated) {
    // Stopping first means a quick second tap starts a fresh animation from wherever the selector
    // is now.
    m_selectorAnimation->stop();
    if (!animated) {
        setSelectorLeadingConstraint(button->x());
        return;
    }
    // Starts from the selector's current x, which may be partway through an earlier animation.
    m_selectorAnimation->setStartValue(m_selectorLeading);
    m_selectorAnimation->setEndValue(button->x());
    m_selectorAnimation->start();
}

void DayViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    // While an animation runs, resizing leaves the selector alone. Otherwise it jumps to the
    // checked button's x. The layout is activated first so that x already reflects the new width.
    if (m_selectorAnimation->state() != QAbstractAnimation::Running) {
        for (QPushButton *button : {allButton, checkdInButton, noShowButton, completedButton}) {
            if (button->isChecked()) {
                m_filterBar->layout()->activate();
                setSelectorLeadingConstraint(button->x());
            }
        }
    }
}

int DayViewController::numberOfRows(int) {
    return int(m_list.dataSourceArray().size());
}

QWidget *DayViewController::cellForRow(const IndexPath &indexPath) {
    auto *cell = static_cast<AppointmentTableViewCell *>(
        dataTableView->dequeueReusableCell(QStringLiteral("appointmentCell")));
    // Connections are made only when a cell is created. A reused cell keeps its connections and is
    // only configured again.
    if (!cell) {
        cell = new AppointmentTableViewCell;
        TableView::setReuseIdentifier(cell, QStringLiteral("appointmentCell"));
        connect(cell->previousHistoryButton, &QPushButton::clicked, this,
                [this, button = cell->previousHistoryButton] { showPreviousHistory(button); });
        connect(cell->showNoteButton, &QPushButton::clicked, this,
                [this, button = cell->showNoteButton] { showAppointmentNotes(button); });
    }
    cell->configure(*m_list.dataSourceArray().at(indexPath.row));
    // Tags are rewritten on every configure, so they always hold the row the cell currently shows.
    cell->previousHistoryButton->setProperty("tag", indexPath.row);
    cell->showNoteButton->setProperty("tag", indexPath.row);
    return cell;
}

qreal DayViewController::heightForRow(const IndexPath &) {
    return AppointmentTableViewCell::RowHeight;
}

void DayViewController::didSelectRow(const IndexPath &indexPath) {
    // The timeline receives the row's appointment through the sender, and prepare passes it on.
    AppointmentSender sender(m_list.dataSourceArray().at(indexPath.row));
    performSegue(QStringLiteral("timeline"), &sender);
}

std::optional<SwipeActionsConfiguration>
DayViewController::trailingSwipeActions(const IndexPath &indexPath) {
    const CloudAppointmentDataRef appointment = m_list.dataSourceArray().at(indexPath.row);
    // A QPointer guard means a handler that fires after the page is gone still calls done but
    // opens nothing.
    QPointer<DayViewController> self(this);
    // Builds a handler for a segue. withAppointment decides whether the sender carries the row's
    // appointment or the page itself, and performed is the value passed to done.
    auto perform = [self, appointment](const QString &segue, bool withAppointment, bool performed) {
        return [self, appointment, segue, withAppointment,
                performed](const ContextualAction &, QWidget *, std::function<void(bool)> done) {
            if (self) {
                if (withAppointment) {
                    AppointmentSender sender(appointment);
                    self->performSegue(segue, &sender);
                } else {
                    self->performSegue(segue, self);
                }
            }
            done(performed);
        };
    };
    SwipeActionsConfiguration configuration;
    // A full swipe does not trigger the first action; each action needs a tap.
    configuration.performsFirstActionWithFullSwipe = false;
    configuration.actions.append({ContextualAction::Style::Normal, QStringLiteral("Case Sheet"),
                                  perform(QStringLiteral("patientDetails"), true, true),
                                  rgb(34, 184, 39), QStringLiteral("caseSheet")});
    // Prescription, Exercise and Lab Request are offered only while the appointment is in the
    // Consulting state. Other states offer only Case Sheet.
    if (appointment->appointmentStatus == AppointmentStatus::Consulting) {
        configuration.actions.append({ContextualAction::Style::Normal,
                                      QStringLiteral("Prescription"),
                                      perform(QStringLiteral("tamsel"), true, false),
                                      rgb(246, 181, 0), QStringLiteral("prescription")});
        configuration.actions.append({ContextualAction::Style::Normal, QStringLiteral("Exercise"),
                                      perform(QStringLiteral("exercise"), true, false),
                                      rgb(0, 145, 255), QStringLiteral("exercise")});
        configuration.actions.append({ContextualAction::Style::Normal,
                                      QStringLiteral("Lab Request"),
                                      perform(QStringLiteral("labRequest"), true, false),
                                      rgb(141, 19, 191), QStringLiteral("labRequest")});
    }
    return configuration;
}

std::optional<SwipeActionsConfiguration>
DayViewController::leadingSwipeActions(const IndexPath &indexPath) {
    // Stored here because the leading actions read selectedObject when they are tapped, and
    // openEstimation reads it later.
    selectedObject = m_list.dataSourceArray().at(indexPath.row);
    QPointer<DayViewController> self(this);
    // Used by Letters and Billing: each reports done(false) and does nothing else.
    auto nothing = [](const ContextualAction &, QWidget *, std::function<void(bool)> done) {
        done(false);
    };
    SwipeActionsConfiguration configuration;
    configuration.performsFirstActionWithFullSwipe = false;
    configuration.actions.append({ContextualAction::Style::Normal, QStringLiteral("Letters"),
                                  nothing, rgb(8, 171, 177), QStringLiteral("letters")});
    configuration.actions.append({ContextualAction::Style::Normal, QStringLiteral("Billing"),
                                  nothing, rgb(255, 8, 8), QStringLiteral("billing")});
    // Estimate is offered only when a diagnosis list is present and not empty.
    if (!selectedObject->diagnosis.value_or(std::vector<Diagnosis>{}).empty()) {
        configuration.actions.append(
            {ContextualAction::Style::Normal, QStringLiteral("Estimate"),
             [self](const ContextualAction &, QWidget *, std::function<void(bool)> done) {
                 // Reports done(false) before the popover opens. Category, below, reports
                 // done(true).
                 done(false);
                 if (self && self->selectedObject) {
                     self->showEstimatePopover(self->selectedObject);
                 }
             },
             rgb(203, 83, 8), QStringLiteral("estimate")});
    }
    configuration.actions.append(
        {ContextualAction::Style::Normal, QStringLiteral("Category"),
         [self](const ContextualAction &, QWidget *, std::function<void(bool)> done) {
             done(true);
             if (self && self->selectedObject) {
                 self->showCategoryEditor(self->selectedObject);
             }
         },
         rgb(69, 83, 200), QStringLiteral("editCategory")});
    return configuration;
}

void DayViewController::showWaitingPatients() {
    // Anchors the popover to the count button; prepare reads m_popoverSource.
    m_popoverSource = countButton;
    // The waiting list is taken at tap time and assigned to the popover in prepare. Nothing here
    // updates it afterwards.
    AppointmentListSender sender(m_list.waitingAppointments());
    performSegue(QStringLiteral("waitingPatients"), &sender);
}

void DayViewController::showPreviousHistory(QAbstractButton *sender) {
    const int row = sender->property("tag").toInt();
    // A tag outside the current list is ignored.
    if (row < 0 || row >= m_list.dataSourceArray().size()) {
        return;
    }
    m_popoverSource = sender;
    AppointmentSender appointment(m_list.dataSourceArray().at(row));
    performSegue(QStringLiteral("previousHistory"), &appointment);
}

void DayViewController::presentEditor(ViewController *popover, const QSize &size) {
    // Every editor is a popover from this page, anchored to the page's whole rect.
    presentAsPopover(this, popover, size, QRectF(rect()), this);
}

void DayViewController::showAppointmentNotes(QAbstractButton *sender) {
    const int row = sender->property("tag").toInt();
    if (row < 0 || row >= m_list.dataSourceArray().size()) {
        return;
    }
    const CloudAppointmentDataRef appointment = m_list.dataSourceArray().at(row);
    ViewController *screen =
        storyboard()->instantiateViewController(QStringLiteral("NotesController"));
    auto *notes = qobject_cast<NotesViewController *>(screen);
    // If the storyboard returns something other than the expected screen, it is deleted and
    // nothing is shown.
    if (!notes) {
        delete screen;
        return;
    }
    notes->appointmentId = appointment->appointmentId;
    notes->notes = appointment->appointmentNotes;
    // Example: a 1200x800 page gives an 800x400 popover, since 1200 / 3 * 2 is 800 in integer
    // arithmetic.
    presentEditor(notes, QSize(width() / 3 * 2, int(height() * 0.5)));
}

void DayViewController::showCategoryEditor(const CloudAppointmentDataRef &appointment) {
    ViewController *screen =
        storyboard()->instantiateViewController(QStringLiteral("editCategory"));
    auto *editor = qobject_cast<EditCategoryTableViewController *>(screen);
    if (!editor) {
        delete screen;
        return;
    }
    editor->selectedObject = appointment;
    // Half the page's width and a fixed 830 pixels high. The estimate popover uses the same width
    // and a fixed 414.
    presentEditor(editor, QSize(int(width() * 0.5), 830));
}

void DayViewController::showEstimatePopover(const CloudAppointmentDataRef &appointment) {
    ViewController *screen =
        storyboard()->instantiateViewController(QStringLiteral("estimatePopup"));
    auto *estimate = qobject_cast<EstimatePopOverController *>(screen);
    if (!estimate) {
        delete screen;
        return;
    }
    estimate->dayViewController = this;
    estimate->selectedObject = appointment;
    presentEditor(estimate, QSize(int(width() * 0.5), 414));
}

void DayViewController::openEstimation(qint64 amount, qint64 discount) {
    ViewController *screen =
        storyboard()->instantiateViewController(QStringLiteral("estimationController"));
    auto *estimation = dynamic_cast<EstimationInput *>(screen);
    if (!estimation) {
        delete screen;
        return;
    }
    // With no swiped appointment, the estimation starts with no diagnoses but still receives the
    // amount and the discount.
    estimation->setEstimate(selectedObject
                                ? selectedObject->diagnosis.value_or(std::vector<Diagnosis>{})
                                : std::vector<Diagnosis>{},
                            amount, discount);
    // The sheet names the patient and is filed with the appointment.
    if (auto *receiver = dynamic_cast<AppointmentReceiver *>(screen); receiver && selectedObject) {
        receiver->setAppointment(*selectedObject);
    }
    // The screen is pushed only when the page sits in a navigation controller.
    if (NavigationController *navigation = navigationController()) {
        navigation->pushViewController(screen, true);
    }
}

void DayViewController::prepare(const StoryboardSegue &segue, QObject *sender) {
    const QString &id = segue.identifier();
    // Null when the sender holds something else, such as the waiting-patients list.
    const CloudAppointmentDataRef *appointment = segueSenderValue<CloudAppointmentDataRef>(sender);
    if (id == QLatin1String("patientDetails")) {
        if (auto *details = qobject_cast<PatientDetailsTableViewController *>(segue.destination());
            details && appointment) {
            details->appointmentDetails = *appointment;
        }
    } else if (id == QLatin1String("timeline")) {
        // The timeline shows the row's patient (and keeps the notes written there with it).
        if (auto *timeline = dynamic_cast<AppointmentReceiver *>(segue.destination());
            timeline && appointment) {
            timeline->setAppointment(**appointment);
        }
    } else if (id == QLatin1String("waitingPatients")) {
        auto *list = qobject_cast<PatientListViewController *>(segue.destination());
        if (const auto *waiting = segueSenderValue<QList<CloudAppointmentDataRef>>(sender);
            list && waiting) {
            list->dataSourceArray = *waiting;
            QPointer<DayViewController> self(this);
            // Choosing a patient in the popover opens that patient's case sheet through this page,
            // unless the page is gone.
            list->patientChosen = [self](const CloudAppointmentDataRef &patient) {
                if (self) {
                    AppointmentSender details(patient);
                    self->performSegue(QStringLiteral("patientDetails"), &details);
                }
            };
            // Anchored to the source that showWaitingPatients recorded just before performing the
            // segue.
            if (auto *popover = list->popoverPresentationController(); popover && m_popoverSource) {
                popover->setSourceView(m_popoverSource);
                popover->setSourceRect(QRectF(m_popoverSource->rect()));
            }
        }
    } else if (id == QLatin1String("tamsel") || id == QLatin1String("exercise") ||
               id == QLatin1String("labRequest")) {
        // The general examination form and the therapy plans are kept on the row's appointment.
        if (auto *receiver = dynamic_cast<AppointmentReceiver *>(segue.destination());
            receiver && appointment) {
            receiver->setAppointment(**appointment);
        }
    } else if (id == QLatin1String("previousHistory")) {
        auto *history = qobject_cast<PreviousHistoryViewController *>(segue.destination());
        if (history && appointment) {
            history->setAppointment(**appointment);
            // Anchored to the history button of the row that was clicked, recorded in
            // showPreviousHistory.
            if (auto *popover = history->popoverPresentationController();
                popover && m_popoverSource) {
                popover->setSourceView(m_popoverSource);
                popover->setSourceRect(QRectF(m_popoverSource->rect()));
            }
        }
    }
}

} // namespace vendara

/*
 * Drives the week page: it builds the paging bar and the grid, answers the grid's data-source
 * calls by merging two sources per cell, and opens the options popover for a tapped name.
 * viewDidLoad snaps the selected date to Monday, sets seven columns, reloads the grid and starts a
 * store listener; changeWeek moves a week, relabels, listens again and reloads. Each snapshot
 * replaces the placed bookings in m_bookings and reloads the grid. A tap records the chosen
 * booking in m_optionsFor; didSelectOption either performs the segue at once or first fetches the
 * whole appointment, and prepare hands it to the destination screen.
 */
#include "calendar/WeekViewController.h"

#include "calendar/CalendarControls.h"
#include "calendar/CustomCollectionViewLayout.h"
#include "calendar/SampleAppointment.h"
#include "calendar/WeekGridCells.h"
#include "model/AppointmentMapping.h"
#include "model/SampleFile.h"
#include "platform/base/Console.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "views/AppointmentReceiver.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

namespace {
// A page without the clinic's store shows the design's count on every day.
const QString SampleDayCount = QStringLiteral("(12)");
// Popover size for the options of a single name; a "+N more" list asks the options controller for
// its size instead.
const QSize OptionsSize(180, 240);

// The week's appointments with only what the grid shows: the time and the name. An option
// reads the whole appointment when it is chosen.
Query weekQuery(const DayRange &range) {
    // Keeps whatever filter appointmentsQuery builds for the range and only narrows the returned
    // fields.
    Query query = appointmentsQuery(range);
    query.fields = {QStringLiteral("appointment_date"), QStringLiteral("patient_first_name"),
                    QStringLiteral("patient_last_name"), QStringLiteral("patient_viewable_id")};
    return query;
}
} // namespace

// The calendar and formatters read m_context, which is declared before them, so it has already
// been moved in when they are built. m_selectedDate starts at the current instant and becomes a
// Monday only in viewDidLoad.
WeekViewController::WeekViewController(CalendarContext context, DocumentStore *store,
                                       QWidget *parent)
    : ViewController(parent)
    , timeSlotArray(weekTimeSlots())
    , dataArray(sampleWeekBookings())
    , m_context(std::move(context))
    , m_store(store)
    , m_zone(m_context.zone())
    , m_calendar(m_context.timeZone)
    , m_headerFormat(QStringLiteral("dd, EEEE"), m_context.locale, m_context.timeZone)
    , m_dayFormat(QStringLiteral("dd/MM/yyyy"), m_context.locale, m_context.timeZone)
    , m_timeFormat(QStringLiteral("hh:mma"), m_context.locale, m_context.timeZone)
    , m_otherDayFormat(QStringLiteral("EEE hh:mma"), m_context.locale, m_context.timeZone)
    , m_weekCollectionView(new CollectionView(std::make_unique<CustomCollectionViewLayout>(), this))
    , m_weekNumberLabel(pagingTitleLabel(this))
    , m_previousButton(pagingButton(QStringLiteral("‹  Previous"), this))
    , m_nextButton(pagingButton(QStringLiteral("Next  ›"), this))
    , m_selectedDate(m_context.currentInstant()) {
    setObjectName(QStringLiteral("WeekViewController"));
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::groupedBackground());
    setPalette(background);
    setAutoFillBackground(true);
    m_weekNumberLabel->setObjectName(QStringLiteral("weekNumberLabel"));
    m_previousButton->setObjectName(QStringLiteral("previousWeek"));
    m_nextButton->setObjectName(QStringLiteral("nextWeek"));
    // changeWeek reads these tags to pick the direction: 0 goes back a week, 1 goes forward.
    setViewTag(m_previousButton, 0);
    setViewTag(m_nextButton, 1);
    // Each button passes itself, so one handler serves both directions through the tag.
    connect(m_previousButton, &QPushButton::clicked, this,
            [this] { changeWeek(m_previousButton); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { changeWeek(m_nextButton); });

    auto *bar = new QHBoxLayout;
    bar->setSpacing(16);
    bar->addStretch();
    bar->addWidget(m_previousButton);
    bar->addWidget(m_weekNumberLabel);
    bar->addWidget(m_nextButton);
    bar->addStretch();

    m_weekCollectionView->setObjectName(QStringLiteral("weekCollectionView"));
    m_weekCollectionView->setBackgroundColor(Qt::white);
    m_weekCollectionView->setBorder(1, Theme::separator());
    // cellForItem dequeues by these same identifiers and static_casts the result, so each factory
    // must build the type its identifier names.
    m_weekCollectionView->registerCell(DateHeaderCell::ReuseIdentifier,
                                       [] { return new DateHeaderCell; });
    m_weekCollectionView->registerCell(TimeHeaderCell::ReuseIdentifier,
                                       [] { return new TimeHeaderCell; });
    // The name buttons are connected only here, when a cell is created. For that reason
    // shopOptions looks up the cell's index path at tap time instead of capturing a position.
    m_weekCollectionView->registerCell(ContentCollectionViewCell::ReuseIdentifier, [this] {
        auto *cell = new ContentCollectionViewCell;
        for (QPushButton *name : {cell->name1, cell->name2, cell->name3}) {
            connect(name, &QPushButton::clicked, this, [this, name] { shopOptions(name); });
        }
        return cell;
    });
    m_weekCollectionView->setDataSource(this);
    m_weekCollectionView->setDelegate(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(14);
    layout->addLayout(bar);
    layout->addWidget(m_weekCollectionView, 1);
}

WeekViewController::~WeekViewController() {
    // A popover still up must not call back into a screen that is gone.
    if (auto *options = qobject_cast<PopOverOptionsController *>(presentedViewController())) {
        options->optionDelegate = nullptr;
        if (PopoverPresentationController *popover = options->popoverPresentationController()) {
            popover->setDelegate(nullptr);
        }
    }
}

CustomCollectionViewLayout *WeekViewController::gridLayout() const {
    // The constructor gives the view a CustomCollectionViewLayout, and this cast relies on it.
    return static_cast<CustomCollectionViewLayout *>(m_weekCollectionView->collectionViewLayout());
}

void WeekViewController::viewDidLoad() {
    // The appointment the options hand on: the first of the sample file, when there is one.
    if (auto appointments = SampleFile::loadAppointments();
        appointments && !appointments->empty()) {
        m_staticAppointmentData = appointments->front();
    }
    // Must run before the reload, so the header row and dayOfColumn count from Monday.
    // listenToWeek comes after it because its range is built from that Monday.
    startOfWeek();
    // Seven columns: the slot column plus Monday to Saturday, matching numberOfItemsInSection.
    gridLayout()->numberOfColumns = 7;
    m_weekCollectionView->reloadData();
    listenToWeek();
}

void WeekViewController::startOfWeek() {
    // Monday 00:00 in the device's time zone, so that every zone sees the same days.
    m_selectedDate = m_calendar.startOfWeek(m_selectedDate);
    // The number is the week within its month (Calendar's WeekOfMonth unit), not within the year.
    m_weekNumberLabel->setText(
        QStringLiteral("Week ") +
        QString::number(m_calendar.component(Calendar::Unit::WeekOfMonth, m_selectedDate)));
}

void WeekViewController::changeWeek(QObject *sender) {
    // From a Monday, -6 days is the Tuesday before: its week starts one week earlier.
    const int days = viewTag(sender) != 0 ? 7 : -6;
    // From a Monday, +7 lands on the next Monday; -6 lands on the Tuesday before, which
    // startOfWeek snaps back to the previous Monday.
    m_selectedDate = m_calendar.dateByAdding(Calendar::Unit::Day, days, m_selectedDate);
    // Relabel, then replace the listener, then reload, so the reload already reads the new week's
    // m_bookings rather than the old week's.
    startOfWeek();
    listenToWeek();
    m_weekCollectionView->reloadData();
}

void WeekViewController::listenToWeek() {
    // Dropped first, so only the new week's listener feeds handleWeekSnapshot.
    m_listener.remove();
    // Rebuilt even without a store, so bookingsAt and dayCountText always read the week shown. The
    // Monday is taken as a calendar date in m_zone.
    m_bookings = WeekBookings(m_selectedDate.toTimeZone(m_zone).date(), m_zone);
    if (!m_store) {
        return;
    }
    m_listener = m_store->listen(this, weekQuery(m_bookings.range()),
                                 [this](const QuerySnapshot *snapshot, const StoreError *error) {
                                     handleWeekSnapshot(snapshot, error);
                                 });
}

void WeekViewController::handleWeekSnapshot(const QuerySnapshot *snapshot,
                                            const StoreError *error) {
    if (error) {
        // The grid keeps what it showed.
        Console::line(QStringLiteral("Error getting document:") + error->description);
        return;
    }
    // The whole snapshot is converted and handed to setAppointments; the reload then lets each
    // cell read the new placement.
    std::vector<CloudAppointmentDataRef> appointments;
    appointments.reserve(snapshot->documents.size());
    for (const DocumentSnapshot &document : snapshot->documents) {
        appointments.push_back(appointmentFromDocument(document));
    }
    m_bookings.setAppointments(appointments);
    m_weekCollectionView->reloadData();
}

std::vector<WeekViewController::ShownBooking> WeekViewController::bookingsAt(int section,
                                                                             int item) const {
    std::vector<ShownBooking> shown;
    // The header row and the slot column hold no bookings.
    if (section < 1 || item < 1) {
        return shown;
    }
    // Samples match on the column's day in "dd/MM/yyyy" form and on the slot's exact label.
    // QStringList::value returns an empty string past the end, and no sample has an empty slot, so
    // such a section matches none of them.
    for (const weeklyDataObject &sample : bookingsIn(
             dataArray, m_dayFormat.string(dayOfColumn(item)), timeSlotArray.value(section - 1))) {
        // Sample rows carry no appointment, so their options fall back to the static appointment.
        shown.push_back({sample.patientName.value_or(QString()), QString(), nullptr});
    }
    for (const WeekBooking &booking : m_bookings.at(section, item)) {
        QString when;
        if (booking.outOfHours) {
            // Sunday's bookings sit on Saturday: they name their day.
            const bool otherDay =
                m_bookings.monday().daysTo(booking.start.toTimeZone(m_zone).date()) == item;
            when = (otherDay ? m_otherDayFormat : m_timeFormat).string(booking.start);
        }
        shown.push_back({bookingName(*booking.appointment), when, booking.appointment});
    }
    return shown;
}

// Without a store the header shows the fixed count. With one, the store's bookings on that day are
// added to the samples whose date text equals the column's day.
QString WeekViewController::dayCountText(int item) const {
    if (!m_store) {
        return SampleDayCount;
    }
    const QString day = m_dayFormat.string(dayOfColumn(item));
    int count = m_bookings.dayCount(item);
    for (const weeklyDataObject &sample : dataArray) {
        // An empty optional compares unequal to any QString, so undated samples are not counted.
        count += sample.date == day ? 1 : 0;
    }
    return QStringLiteral("(%1)").arg(count);
}

QDateTime WeekViewController::dayOfColumn(int item) const {
    // Column 1 is m_selectedDate itself and column 6 is five days later, which is Saturday when
    // m_selectedDate is Monday 00:00.
    return m_calendar.dateByAdding(Calendar::Unit::Day, item - 1, m_selectedDate);
}

int WeekViewController::numberOfSections(CollectionView &) {
    // One row per slot plus the date header row: 26 + 1 = 27 sections.
    return int(timeSlotArray.size()) + 1;
}

int WeekViewController::numberOfItemsInSection(CollectionView &, int) {
    return 7;
}

CollectionViewCell *WeekViewController::cellForItem(CollectionView &view,
                                                    const ItemIndexPath &indexPath) {
    const int s = indexPath.section;
    const int c = indexPath.item;
    if (s == 0) {
        auto *cell = static_cast<DateHeaderCell *>(
            view.dequeueReusableCell(DateHeaderCell::ReuseIdentifier, indexPath));
        // Column 0 of the header row is the corner above the slot column.
        if (c == 0) {
            cell->titleLabel->setText(QStringLiteral("Time"));
            cell->subTitleLabel->setText(QString());
        } else {
            cell->titleLabel->setText(m_headerFormat.string(dayOfColumn(c)));
            cell->subTitleLabel->setText(dayCountText(c));
        }
        return cell;
    }
    // The section maps to slot index s - 1. The label is computed before the column check because
    // both the slot column and the content cells use it.
    const QString slot = timeSlotArray.value(s - 1);
    if (c == 0) {
        auto *cell = static_cast<TimeHeaderCell *>(
            view.dequeueReusableCell(TimeHeaderCell::ReuseIdentifier, indexPath));
        cell->timeSlotLabel->setText(slot);
        return cell;
    }
    auto *cell = static_cast<ContentCollectionViewCell *>(
        view.dequeueReusableCell(ContentCollectionViewCell::ReuseIdentifier, indexPath));
    // Rebuilt on every cell request, so each reload reflects the latest m_bookings and samples.
    const std::vector<ShownBooking> bookings = bookingsAt(s, c);
    const CellNames names = cellNames(int(bookings.size()));
    const QList<QPushButton *> buttons = {cell->name1, cell->name2, cell->name3};
    // The first names.shown buttons get one booking each. When names.more is positive, the next
    // button shows the "+N more" count, and the rest are hidden. All three buttons are set on
    // every call, so none keeps text from an earlier use of the cell.
    for (int i = 0; i < buttons.size(); ++i) {
        if (i < names.shown) {
            const ShownBooking &booking = bookings[size_t(i)];
            cell->showName(buttons[i], booking.name, booking.outOfHoursTime);
        } else if (i == names.shown && names.more > 0) {
            cell->showMore(buttons[i], names.more);
        } else {
            cell->hideName(buttons[i]);
        }
    }
    return cell;
}

void WeekViewController::shopOptions(QAbstractButton *sender) {
    // The booking behind the name: the cell's bookings as it shows them now.
    std::vector<ShownBooking> bookings;
    // With no cell parent, bookings stay empty; indexOf gives -1 for a sender that is not one of
    // the cell's three buttons.
    int index = 0;
    if (auto *cell =
            sender ? qobject_cast<ContentCollectionViewCell *>(sender->parentWidget()) : nullptr) {
        bookings = bookingsAt(cell->indexPath().section, cell->indexPath().item);
        index =
            int(QList<QAbstractButton *>{cell->name1, cell->name2, cell->name3}.indexOf(sender));
    }
    const CellNames names = cellNames(int(bookings.size()));
    // The button right after the shown names, when a "+N more" is present, lists every booking of
    // the cell, the shown ones included, and nothing is chosen until a row is picked.
    if (names.more > 0 && index == names.shown) {
        // "+N more": every booking of the cell, to choose from.
        m_optionsFor.reset();
        presentOptions(sender, bookings);
        return;
    }
    // Otherwise the index picks the booking directly. An index outside the list, such as -1,
    // clears the choice, and the popover opens with no booking.
    if (index >= 0 && index < int(bookings.size())) {
        m_optionsFor = bookings[size_t(index)];
    } else {
        m_optionsFor.reset();
    }
    // An empty list opens the options alone, at OptionsSize.
    presentOptions(sender, {});
}

void WeekViewController::presentOptions(QAbstractButton *sender,
                                        const std::vector<ShownBooking> &listed) {
    Storyboard *board = storyboard();
    // With no storyboard, or a scene of another type, nothing is presented; a scene of the wrong
    // type is deleted here.
    ViewController *scene =
        board ? board->instantiateViewController(QStringLiteral("popoverOptions")) : nullptr;
    auto *options = qobject_cast<PopOverOptionsController *>(scene);
    if (!options) {
        delete scene;
        return;
    }
    options->optionDelegate = this;
    QSize size = OptionsSize;
    if (!listed.empty()) {
        QStringList names;
        for (const ShownBooking &booking : listed) {
            names << (booking.outOfHoursTime.isEmpty()
                          ? booking.name
                          : booking.name + QStringLiteral(" · ") + booking.outOfHoursTime);
        }
        // The choice callback can run after this page is gone, so it holds a QPointer and checks
        // it. It also checks the index against the copy of listed it captured.
        QPointer<WeekViewController> self(this);
        options->setBookings(names, [self, listed](int chosen) {
            if (self && chosen >= 0 && chosen < int(listed.size())) {
                self->m_optionsFor = listed[size_t(chosen)];
            }
        });
        size = options->preferredSizeForBookings();
    }
    options->setModalPresentationStyle(ModalPresentationStyle::Popover);
    PopoverPresentationController *popover = options->popoverPresentationController();
    popover->setBackgroundColor(Qt::white);
    options->setPreferredContentSize(size);
    popover->setPermittedArrowDirections(PopoverPresentationController::ArrowUp |
                                         PopoverPresentationController::ArrowDown);
    // Anchors the popover to the tapped button, using the button's own rect in its own
    // coordinates.
    popover->setSourceView(sender);
    popover->setSourceRect(sender ? QRectF(sender->rect()) : QRectF());
    // The destructor clears this delegate link and optionDelegate if the popover is still up.
    popover->setDelegate(this);
    present(options, true);
}

void WeekViewController::didSelectOption(const QString &title) {
    // Only a chosen booking with an appointment reference counts as a store booking. Sample
    // bookings, and taps that chose nothing, rely on the static appointment.
    const bool storeBooking = m_optionsFor && m_optionsFor->appointment;
    if (title == CaseSheetSegue && !storeBooking && !m_staticAppointmentData) {
        // The patient details cannot open without an appointment.
        Console::line(QStringLiteral("error:no sample appointment to open in \"%1\"").arg(title));
        return;
    }
    // Performs the segue at once when there is nothing to fetch: a sample booking, no store, or an
    // appointment without an id. prepare then uses m_optionsFor or the sample.
    if (!storeBooking || !m_store || !m_optionsFor->appointment->appointmentId) {
        performSegue(title, this);
        return;
    }
    // The grid holds the name and time only: the screen gets the whole appointment as the
    // store has it now.
    QPointer<WeekViewController> self(this);
    // Copied before the fetch, so a later tap that changes m_optionsFor does not change which
    // booking this fetch completes.
    const ShownBooking booking = *m_optionsFor;
    m_store->getDocument(
        m_store->document(QStringLiteral("appointments"), *booking.appointment->appointmentId),
        [self, booking, title](const DocumentSnapshot *document, const StoreError *error) {
            // The page may have closed while the fetch was running.
            if (!self) {
                return;
            }
            if (error) {
                Console::line(QStringLiteral("Error getting document:") + error->description);
                return;
            }
            if (!document->exists()) {
                Console::line(QStringLiteral("Error getting document:") +
                              QStringLiteral("appointments/%1 is no longer in the store")
                                  .arg(document->id()));
                return;
            }
            // Restores the booking this fetch was for, since m_optionsFor may have moved on, and
            // swaps in the fetched appointment before prepare reads it.
            self->m_optionsFor = booking;
            self->m_optionsFor->appointment = appointmentFromDocument(*document);
            self->performSegue(title, self);
        });
}

void WeekViewController::prepare(const StoryboardSegue &segue, QObject *) {
    // Only destinations that accept an appointment are prepared; any other destination performs
    // the segue without one.
    auto *receiver = dynamic_cast<AppointmentReceiver *>(segue.destination());
    if (!receiver) {
        return;
    }
    if (m_optionsFor && m_optionsFor->appointment) {
        // A booking of the store: every option's screen is for that appointment.
        receiver->setAppointment(*m_optionsFor->appointment);
    } else if (segue.identifier() == CaseSheetSegue && m_staticAppointmentData) {
        // Only the case sheet gets the sample appointment; other screens opened for a sample
        // booking receive none.
        receiver->setAppointment(appointmentFromSample(*m_staticAppointmentData));
    }
}

} // namespace vendara

#include "WeekViewController.h"

#include "CalendarControls.h"
#include "CustomCollectionViewLayout.h"
#include "SampleAppointment.h"
#include "WeekGridCells.h"
#include "model/SampleFile.h"
#include "platform/Console.h"
#include "platform/Storyboard.h"
#include "platform/Theme.h"
#include "platform/ViewTag.h"
#include "views/AppointmentReceiver.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

namespace {
// Every day header shows the same count.
const QString DayCount = QStringLiteral("(12)");
const QSize OptionsSize(180, 240);
} // namespace

WeekViewController::WeekViewController(CalendarContext context, QWidget *parent)
    : ViewController(parent)
    , timeSlotArray(weekTimeSlots())
    , dataArray(sampleWeekBookings())
    , m_context(std::move(context))
    , m_calendar(m_context.timeZone)
    , m_headerFormat(QStringLiteral("dd, EEEE"), m_context.locale, m_context.timeZone)
    , m_dayFormat(QStringLiteral("dd/MM/yyyy"), m_context.locale, m_context.timeZone)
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
    setViewTag(m_previousButton, 0);
    setViewTag(m_nextButton, 1);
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
    m_weekCollectionView->registerCell(DateHeaderCell::ReuseIdentifier,
                                       [] { return new DateHeaderCell; });
    m_weekCollectionView->registerCell(TimeHeaderCell::ReuseIdentifier,
                                       [] { return new TimeHeaderCell; });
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
    return static_cast<CustomCollectionViewLayout *>(m_weekCollectionView->collectionViewLayout());
}

void WeekViewController::viewDidLoad() {
    // The appointment the options hand on: the first of the sample file, when there is one.
    if (auto appointments = SampleFile::loadAppointments();
        appointments && !appointments->empty()) {
        m_staticAppointmentData = appointments->front();
    }
    startOfWeek();
    gridLayout()->numberOfColumns = 7;
    m_weekCollectionView->reloadData();
}

void WeekViewController::startOfWeek() {
    // Monday 00:00 in the device's time zone, so that every zone sees the same days.
    m_selectedDate = m_calendar.startOfWeek(m_selectedDate);
    m_weekNumberLabel->setText(
        QStringLiteral("Week ") +
        QString::number(m_calendar.component(Calendar::Unit::WeekOfMonth, m_selectedDate)));
}

void WeekViewController::changeWeek(QObject *sender) {
    // From a Monday, -6 days is the Tuesday before: its week starts one week earlier.
    const int days = viewTag(sender) != 0 ? 7 : -6;
    m_selectedDate = m_calendar.dateByAdding(Calendar::Unit::Day, days, m_selectedDate);
    startOfWeek();
    m_weekCollectionView->reloadData();
}

QDateTime WeekViewController::dayOfColumn(int item) const {
    return m_calendar.dateByAdding(Calendar::Unit::Day, item - 1, m_selectedDate);
}

int WeekViewController::numberOfSections(CollectionView &) {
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
        if (c == 0) {
            cell->titleLabel->setText(QStringLiteral("Time"));
            cell->subTitleLabel->setText(QString());
        } else {
            cell->titleLabel->setText(m_headerFormat.string(dayOfColumn(c)));
            cell->subTitleLabel->setText(DayCount);
        }
        return cell;
    }
    const QString slot = timeSlotArray.value(s - 1);
    if (c == 0) {
        auto *cell = static_cast<TimeHeaderCell *>(
            view.dequeueReusableCell(TimeHeaderCell::ReuseIdentifier, indexPath));
        cell->timeSlotLabel->setText(slot);
        return cell;
    }
    auto *cell = static_cast<ContentCollectionViewCell *>(
        view.dequeueReusableCell(ContentCollectionViewCell::ReuseIdentifier, indexPath));
    const std::vector<weeklyDataObject> matches =
        bookingsIn(dataArray, m_dayFormat.string(dayOfColumn(c)), slot);
    const QList<QPushButton *> names = {cell->name1, cell->name2, cell->name3};
    // More than three bookings show the first three.
    for (int i = 0; i < names.size(); ++i) {
        const bool shown = i < int(matches.size());
        names[i]->setText(shown ? matches[size_t(i)].patientName.value_or(QString()) : QString());
        names[i]->setHidden(!shown);
    }
    return cell;
}

void WeekViewController::shopOptions(QAbstractButton *sender) {
    Storyboard *board = storyboard();
    ViewController *scene =
        board ? board->instantiateViewController(QStringLiteral("popoverOptions")) : nullptr;
    auto *options = qobject_cast<PopOverOptionsController *>(scene);
    if (!options) {
        delete scene;
        return;
    }
    options->optionDelegate = this;
    options->setModalPresentationStyle(ModalPresentationStyle::Popover);
    PopoverPresentationController *popover = options->popoverPresentationController();
    popover->setBackgroundColor(Qt::white);
    options->setPreferredContentSize(OptionsSize);
    popover->setPermittedArrowDirections(PopoverPresentationController::ArrowUp |
                                         PopoverPresentationController::ArrowDown);
    popover->setSourceView(sender);
    popover->setSourceRect(sender ? QRectF(sender->rect()) : QRectF());
    popover->setDelegate(this);
    present(options, true);
}

void WeekViewController::didSelectOption(const QString &title) {
    if (title == CaseSheetSegue && !m_staticAppointmentData) {
        // The patient details cannot open without an appointment.
        Console::line(QStringLiteral("error:no sample appointment to open in \"%1\"").arg(title));
        return;
    }
    performSegue(title, this);
}

void WeekViewController::prepare(const StoryboardSegue &segue, QObject *) {
    if (segue.identifier() != CaseSheetSegue || !m_staticAppointmentData) {
        return;
    }
    if (auto *details = dynamic_cast<AppointmentReceiver *>(segue.destination())) {
        details->setAppointment(appointmentFromSample(*m_staticAppointmentData));
    }
}

} // namespace vendara

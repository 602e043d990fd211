/*
 * Builds the month page as a grid of 35 or 42 day cells, Monday first, and keeps it in step with
 * the appointment store. From one date, showMonth derives the month's length, its first day, its
 * start column and the previous month's length. It then relabels the title, listens to the store
 * for the grid's days and reloads. cellForItem reads those fields to number, colour and count each
 * cell. The paging buttons carry a tag of -1 or 1, which changeMonthWithSender reads back to move
 * the month.
 */
#include "calendar/MonthViewController.h"

#include "calendar/CalendarControls.h"
#include "calendar/DateCollectionViewCell.h"
#include "model/AppointmentMapping.h"
#include "platform/base/Console.h"
#include "platform/ui/Style.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "views/DayReceiver.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vendara {

namespace {
// Used both for the collection view's background and, once the view is loaded, for its border.
const QColor GridColor(219, 219, 219);
const QColor MonthDayColor(0, 0, 0, int(0.8 * 255));
const QColor OtherMonthDayColor(0, 0, 0, int(0.4 * 255));

// Keyed by "dd/MM/yy", the same pattern as m_keyFormat, so cellForItem can look a day up by
// formatting its date; a missing day gets an empty string from QHash::value.
QHash<QString, QString> appointmentCounts() {
    return {
        {QStringLiteral("11/10/19"), QStringLiteral("11")},
        {QStringLiteral("09/10/19"), QStringLiteral("10")},
        {QStringLiteral("02/10/19"), QStringLiteral("08")},
        {QStringLiteral("16/10/19"), QStringLiteral("18")},
        {QStringLiteral("05/04/19"), QStringLiteral("19")},
        {QStringLiteral("19/10/19"), QStringLiteral("28")},
    };
}

// Short weekday names in the device's language, Monday first.
QWidget *weekdayRow(const CalendarContext &context, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(2);
    const DateFormatter weekday(QStringLiteral("ccc"), context.locale, QStringLiteral("UTC"));
    // 1 January 2024 fell on a Monday, so adding 0 to 6 days walks Monday to Sunday; the noon UTC
    // time keeps the formatted day from shifting.
    const QDate monday(2024, 1, 1);
    for (int i = 0; i < 7; ++i) {
        auto *label =
            new QLabel(weekday.string(QDateTime(monday.addDays(i), QTime(12, 0), Qt::UTC)), row);
        label->setObjectName(QStringLiteral("weekday%1").arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(Theme::font(14, QFont::DemiBold));
        Style::setLook(label, "secondaryText");
        layout->addWidget(label, 1);
    }
    return row;
}

// A day without appointments in the store shows none.
QString storeCount(int count) {
    return count > 0 ? QString::number(count) : QString();
}

QString twoDigits(int day) {
    // Pads to two digits: day 5 gives "05", which cellForItem reads back with toInt as 5.
    return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

void setDayColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

MonthViewController::MonthViewController(CalendarContext context, DocumentStore *store,
                                         QWidget *parent)
    : ViewController(parent)
    , datasForMonthView(appointmentCounts())
    , m_context(std::move(context))
    , m_store(store)
    , m_zone(m_context.zone())
    , m_currentCalendar(m_context.timeZone)
    , m_keyFormat(QStringLiteral("dd/MM/yy"), m_context.locale, m_context.timeZone)
    , m_monthFormat(QStringLiteral("LLLL"), m_context.locale, m_context.timeZone)
    , m_calendarCV(new CollectionView(std::make_unique<CollectionViewFlowLayout>(), this))
    , m_monthNameLabel(pagingTitleLabel(this))
    , m_previousButton(pagingButton(QStringLiteral("‹  Previous"), this))
    , m_nextButton(pagingButton(QStringLiteral("Next  ›"), this))
    , m_monthStartDate(m_context.currentInstant()) {
    setObjectName(QStringLiteral("MonthViewController"));
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::groupedBackground());
    setPalette(background);
    setAutoFillBackground(true);
    m_monthNameLabel->setObjectName(QStringLiteral("monthNameLabel"));
    m_previousButton->setObjectName(QStringLiteral("previousMonth"));
    m_nextButton->setObjectName(QStringLiteral("nextMonth"));
    setViewTag(m_previousButton, -1);
    setViewTag(m_nextButton, 1);
    connect(m_previousButton, &QPushButton::clicked, this,
            [this] { changeMonthWithSender(m_previousButton); });
    connect(m_nextButton, &QPushButton::clicked, this,
            [this] { changeMonthWithSender(m_nextButton); });

    auto *bar = new QHBoxLayout;
    bar->setSpacing(16);
    bar->addStretch();
    bar->addWidget(m_previousButton);
    bar->addWidget(m_monthNameLabel);
    bar->addWidget(m_nextButton);
    bar->addStretch();

    // Seven days of W / 7 - 2 fill a row with 2 points between them and 1 at each edge; five
    // weeks of H / 5 - 2 fill the height the same way, and a sixth week scrolls.
    auto *flow = static_cast<CollectionViewFlowLayout *>(m_calendarCV->collectionViewLayout());
    flow->minimumInteritemSpacing = 2;
    flow->minimumLineSpacing = 2;
    flow->sectionInset = QMarginsF(1, 1, 1, 1);
    // Called per item with the current frame, so sizes follow resizes: a 707 by 510 frame gives
    // items of 99 by 100.
    flow->sizeForItem = [this](const ItemIndexPath &) {
        const QSizeF frame = m_calendarCV->frame().size();
        return QSizeF(frame.width() / 7 - 2, frame.height() / 5 - 2);
    };
    m_calendarCV->setObjectName(QStringLiteral("calendarCV"));
    m_calendarCV->setBackgroundColor(GridColor);
    m_calendarCV->registerCell(DateCollectionViewCell::ReuseIdentifier,
                               [] { return new DateCollectionViewCell; });
    m_calendarCV->setDataSource(this);
    m_calendarCV->setDelegate(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(10);
    layout->addLayout(bar);
    layout->addSpacing(4);
    layout->addWidget(weekdayRow(m_context, this));
    layout->addWidget(m_calendarCV, 1);
}

void MonthViewController::viewDidLoad() {
    showMonth(m_monthStartDate);
    m_calendarCV->setBorder(1, GridColor);
}

// Overwrites the shared m_dateComponents on each call, so every built date takes the current hour
// and minute. For `from` in January with monthOffset -1, the month component handed to
// Calendar::date is 0.
QDateTime MonthViewController::buildDate(int day, int monthOffset, const QDateTime &from) {
    const QDateTime now = m_context.currentInstant();
    m_dateComponents.day = day;
    m_dateComponents.minute = m_currentCalendar.component(Calendar::Unit::Minute, now);
    m_dateComponents.hour = m_currentCalendar.component(Calendar::Unit::Hour, now);
    m_dateComponents.year = m_currentCalendar.component(Calendar::Unit::Year, from);
    m_dateComponents.month = m_currentCalendar.component(Calendar::Unit::Month, from) + monthOffset;
    return m_currentCalendar.date(m_dateComponents);
}

void MonthViewController::showMonth(const QDateTime &date) {
    // The day count comes from `date` itself, before the month start is rebuilt from it.
    m_numberOfDays = m_currentCalendar.numberOfDaysInMonth(date);
    m_monthStartDate = buildDate(1, 0, date);
    m_currentMonth = m_currentCalendar.component(Calendar::Unit::Month, m_monthStartDate);
    m_currentyear = m_currentCalendar.component(Calendar::Unit::Year, m_monthStartDate);
    // Monday first: Sunday is the last column.
    const int weekday = m_currentCalendar.component(Calendar::Unit::Weekday, m_monthStartDate);
    // Weekday 1 maps to the last column and 2 to 7 map to columns 0 to 5: a month starting on
    // weekday 4 starts at column 2, on weekday 1 at column 6; any other value falls back to 0.
    m_monthStartIndex = weekday == 1 ? 6 : (weekday >= 2 && weekday <= 7 ? weekday - 2 : 0);
    // Built from `date` with an offset of -1, to know how many days the grid shows before the 1st.
    m_previousmonthNumberOfDates = m_currentCalendar.numberOfDaysInMonth(buildDate(1, -1, date));
    m_monthNameLabel->setText(m_monthFormat.string(m_monthStartDate) + QLatin1Char(' ') +
                              QString::number(m_currentyear));
    // Must follow the fields above, because the listener's day range uses dayOfItem and
    // numberOfItemsInSection, which read m_monthStartIndex and m_numberOfDays.
    listenToGrid();
    m_calendarCV->reloadData();
}

QDate MonthViewController::dayOfItem(int item) const {
    // Item 0 lies m_monthStartIndex days before the 1st: with a start index of 2, item 0 is two
    // days before it and item 2 is the 1st. The date is read in m_zone, the zone the store counts
    // were built with.
    return m_monthStartDate.toTimeZone(m_zone).date().addDays(item - m_monthStartIndex);
}

void MonthViewController::listenToGrid() {
    // Drops the previous grid's listener before m_storeCounts is replaced, so only the new grid's
    // days are listened to.
    m_listener.remove();
    m_storeCounts = DayCounts(dayOfItem(0), numberOfItemsInSection(*m_calendarCV, 0), m_zone);
    if (!m_store) {
        return;
    }
    // The store counts the grid's days in one query and counts again on every change of the
    // appointments; no appointment is read.
    m_listener =
        m_store->listenCounts(this, m_storeCounts.countQuery(),
                              [this](const std::vector<qint64> *counts, const StoreError *error) {
                                  handleGridCounts(counts, error);
                              });
}

void MonthViewController::handleGridCounts(const std::vector<qint64> *counts,
                                           const StoreError *error) {
    if (error) {
        // The grid keeps the counts it showed.
        Console::line(QStringLiteral("Error getting document:") + error->description);
        return;
    }
    // The grid reloads only when setCounts returns true; `counts` is dereferenced whenever `error`
    // is null.
    if (m_storeCounts.setCounts(*counts)) {
        m_calendarCV->reloadData();
    }
}

void MonthViewController::changeMonthWithSender(QObject *sender) {
    // Moves from the current month start: with tag 1 on a month start in March, buildDate(1, 1, …)
    // gives 1 April, which showMonth then rebuilds again.
    m_monthStartDate = buildDate(1, viewTag(sender), m_monthStartDate);
    showMonth(m_monthStartDate);
}

int MonthViewController::numberOfItemsInSection(CollectionView &, int) {
    // Five weeks suffice while the month ends within 35 cells: start column 6 plus 31 days is 37,
    // so such a month takes 42 cells.
    return m_monthStartIndex + m_numberOfDays <= 35 ? 35 : 42;
}

CollectionViewCell *MonthViewController::cellForItem(CollectionView &view,
                                                     const ItemIndexPath &indexPath) {
    auto *cell = static_cast<DateCollectionViewCell *>(
        view.dequeueReusableCell(DateCollectionViewCell::ReuseIdentifier, indexPath));
    const int i = indexPath.item;
    const int s = m_monthStartIndex;
    const int n = m_numberOfDays;
    const int p = m_previousmonthNumberOfDates;
    // The label's text comes first; the cell's date is read back from it.
    if (i < s) {
        // Previous month's tail: with p = 30 and s = 2, items 0 and 1 read 29 and 30.
        cell->dateLabel->setText(QString::number(p - s + i + 1));
        setDayColor(cell->dateLabel, OtherMonthDayColor);
        // The number is read back one month before the month start, so the cell date lands in the
        // previous month.
        cell->dateForCell = buildDate(cell->dateLabel->text().toInt(), -1, m_monthStartDate);
        cell->setAppointmentCount(storeCount(m_storeCounts.on(dayOfItem(i))));
    } else if (i < s + n) {
        cell->dateLabel->setText(twoDigits(i - s + 1));
        setDayColor(cell->dateLabel, MonthDayColor);
        cell->dateForCell = buildDate(cell->dateLabel->text().toInt(), 0, m_monthStartDate);
        // The store's count; the built-in one only where the store has none.
        const QString stored = storeCount(m_storeCounts.on(dayOfItem(i)));
        cell->setAppointmentCount(
            stored.isEmpty() ? datasForMonthView.value(m_keyFormat.string(*cell->dateForCell))
                             : stored);
    } else {
        // Next month's head: with s = 2 and n = 31, item 33 reads "01" and item 41 reads "09".
        cell->dateLabel->setText(twoDigits(i - s - n + 1));
        setDayColor(cell->dateLabel, OtherMonthDayColor);
        cell->dateForCell = buildDate(cell->dateLabel->text().toInt(), 1, m_monthStartDate);
        cell->setAppointmentCount(storeCount(m_storeCounts.on(dayOfItem(i))));
    }
    return cell;
}

void MonthViewController::didSelectItem(CollectionView &view, const ItemIndexPath &indexPath) {
    auto *cell = static_cast<DateCollectionViewCell *>(view.cellForItem(indexPath));
    if (!cell) {
        return;
    }
    // Logs the date in UTC with a fixed "+0000" suffix, or "nil" when the cell has no date.
    Console::line(cell->dateForCell
                      ? cell->dateForCell->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                            QStringLiteral(" +0000")
                      : QStringLiteral("nil"));
    // The home's day page, brought forward on that day.
    TabBarController *home = tabBarController();
    if (!home || !cell->dateForCell) {
        return;
    }
    const QList<ViewController *> pages = home->viewControllers();
    // The first page that implements DayReceiver is told the day, read in m_zone, and is then
    // selected; if no page does, the selected tab stays as it was.
    for (int index = 0; index < pages.size(); ++index) {
        if (auto *day = dynamic_cast<DayReceiver *>(pages[index])) {
            day->showDay(cell->dateForCell->toTimeZone(m_zone).date());
            home->setSelectedIndex(index);
            return;
        }
    }
}

} // namespace vendara

// The week and month pages over a real store, SQLite and PostgreSQL (when scripts/test started
// its server): what the store holds shows on the pages, and a write through a second client
// of the same store (another tablet, vendara-admin) shows on the open page without touching it.
#include "CalendarTestSupport.h"
#include "calendar/CalendarStoryboard.h"
#include "calendar/DateCollectionViewCell.h"
#include "calendar/MonthViewController.h"
#include "calendar/PopOverOptionsController.h"
#include "calendar/WeekGridCells.h"
#include "calendar/WeekViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "store/PostgresTestDatabase.h"
#include "store/sqlite/SqliteDocumentStore.h"
#include "views/AppointmentReceiver.h"
#include "views/DayReceiver.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>

using namespace vendara;
using namespace vendara::test;

namespace {
// Stands in for the screens the options open: takes the appointment it is handed.
class Receiver : public ViewController, public AppointmentReceiver {
public:
    // Set only by setAppointment, so a value here shows that the chosen option handed over an
    // appointment.
    std::optional<CloudAppointmentData> appointment;
    void setAppointment(const CloudAppointmentData &data) override { appointment = data; }
};

// Stands in for the day page of the home.
class DayPage : public ViewController, public DayReceiver {
public:
    // Keeps every day that showDay receives, in order, so a test can also check that exactly one
    // call arrived.
    QList<QDate> shown;
    void showDay(const QDate &day) override { shown.append(day); }
};

// Parameterised on the backend name, so each test runs once on SQLite and once on PostgreSQL.
class LiveCalendar : public ::testing::TestWithParam<std::string> {
protected:
    // Tests that loop over zones call this again after their own TearDown, so each pass gets an
    // empty store.
    void SetUp() override {
        // A new store each time a test starts over.
        if (GetParam() == "postgres") {
            if (!PostgresTestDatabase::available()) {
                // Skips rather than fails when no PostgreSQL server is configured for the run.
                GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
            }
            m_database = std::make_unique<PostgresTestDatabase>();
            ASSERT_TRUE(m_database->ready());
            store = m_database->open();
            ASSERT_TRUE(store);
            // A second connection to the same database, tagged by application_name, acts as the
            // other tablet.
            tablet = m_database->open(QStringLiteral("application_name=tablet-b"));
            ASSERT_TRUE(tablet);
            return;
        }
        QString error;
        // A new file name per SetUp (store0, store1, and so on) in one temporary directory gives
        // each pass an empty database. Both handles open that same file.
        const QString file = m_dir.filePath(QStringLiteral("store%1.sqlite").arg(m_files++));
        store = SqliteDocumentStore::open(file, &error);
        ASSERT_TRUE(store) << error.toStdString();
        tablet = SqliteDocumentStore::open(file, &error);
        ASSERT_TRUE(tablet) << error.toStdString();
    }
    void TearDown() override {
        // Releases the window before the stores, and the stores before the PostgreSQL database
        // they connect to.
        window.reset();
        store.reset();
        tablet.reset();
        m_database.reset();
    }

    // An appointment at a wall-clock time in `zone`, written through `through`.
    void put(DocumentStore *through, const QString &id, const QDateTime &local,
             const QString &first, const QString &last = QStringLiteral("Rao")) {
        // Replace mode writes the whole document, so writing an existing id moves that
        // appointment. The callback expects no error, and the wait blocks until the store has
        // answered.
        bool done = false;
        through->set({QStringLiteral("appointments"), id},
                     {{QStringLiteral("appointment_date"), Value(Timestamp::fromDateTime(local))},
                      {QStringLiteral("patient_first_name"), Value(first)},
                      {QStringLiteral("patient_last_name"), Value(last)},
                      {QStringLiteral("appointment_status"), Value(3)}},
                     DocumentStore::SetMode::Replace, [&](const StoreError *e) {
                         EXPECT_EQ(e, nullptr);
                         done = true;
                     });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    void showWeek(const QDateTime &now, const char *zone) {
        // Registers the calendar scenes around a context fixed at now in zone. It then registers
        // Receiver for patientDetails and timeline and adds the weekView Timeline segue, so every
        // option opens a screen the test can inspect.
        addCalendarScenes(board, fixedContext(now, zone), store.get());
        for (const QString &scene :
             {QStringLiteral("patientDetails"), QStringLiteral("timeline")}) {
            board.registerScene(scene, [] { return new Receiver; });
        }
        board.registerSegue(QStringLiteral("weekView"), QStringLiteral("Timeline"),
                            QStringLiteral("timeline"), Storyboard::SegueKind::Show);
        window = std::make_unique<Window>();
        week = showWeekPage(board, *window);
    }

    // Every body cell's names as shown, by (slot row, day column).
    std::map<std::pair<int, int>, QStringList> namesShown() const {
        return weekNamesShown(week, true);
    }
    QStringList dayCounts() const {
        QStringList counts;
        visitAllCells(week->weekCollectionView(),
                      [&](const ItemIndexPath &path, CollectionViewCell *cell) {
                          // Section 0 is the header row and item 0 is its corner, so items 1
                          // onward give one subtitle per day column, Monday first.
                          if (path.section == 0 && path.item > 0) {
                              counts << static_cast<DateHeaderCell *>(cell)->subTitleLabel->text();
                          }
                      });
        return counts;
    }
    ContentCollectionViewCell *contentCell(int section, int item) const {
        CollectionView *grid = week->weekCollectionView();
        grid->layoutIfNeeded();
        // A cell exists only once it is in view. Scrolling so that its frame lands 200 by 100
        // points inside the viewport creates it before the cast.
        if (!grid->cellForItem({section, item})) {
            const QRectF frame = grid->collectionViewLayout()
                                     ->layoutAttributesForItemAtIndexPath({section, item})
                                     ->frame;
            grid->setContentOffset(frame.topLeft() - QPointF(200, 100));
            grid->layoutIfNeeded();
        }
        return qobject_cast<ContentCollectionViewCell *>(grid->cellForItem({section, item}));
    }
    PopOverOptionsController *waitForOptions() const {
        PopOverOptionsController *options = nullptr;
        // Waits for a presented PopOverOptionsController that has appeared. If the wait times out,
        // the last value seen is returned, which may be null.
        waitUntil([&] {
            options = qobject_cast<PopOverOptionsController *>(week->presentedViewController());
            return options && options->isAppeared();
        });
        return options;
    }
    Receiver *chooseOption(PopOverOptionsController *options, const QString &title) {
        NavigationController *navigation = week->navigationController();
        // Records the navigation depth first, so the wait ends only when the chosen option has
        // pushed one screen. The cast yields null if the pushed screen is not a Receiver.
        const int before = int(navigation->viewControllers().size());
        tap(buttonWithText(options, title));
        waitUntil([&] { return int(navigation->viewControllers().size()) == before + 1; });
        return dynamic_cast<Receiver *>(navigation->topViewController());
    }

    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<PostgresTestDatabase> m_database;
    std::unique_ptr<DocumentStore> store;
    std::unique_ptr<DocumentStore> tablet;
    Storyboard board{QStringLiteral("Main")};
    WeekViewController *week = nullptr;
    std::unique_ptr<Window> window;
};

// Builds a wall-clock time in the named zone, so the same arguments mean different instants east
// and west of GMT.
QDateTime wall(const char *zone, int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(QByteArray(zone)));
}
} // namespace

TEST_P(LiveCalendar, TheWeekShowsTheStoresAppointmentsInTheirSlotsEastAndWestOfGmt) {
    for (const char *zone : {"Asia/Kolkata", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        // Each zone runs against a fresh store and storyboard. TearDown and SetUp are called by
        // hand, and the board is rebuilt because showWeek registers scenes on it.
        TearDown();
        SetUp();
        board = Storyboard(QStringLiteral("Main"));
        // Wednesday 6 November 2024; the week of Monday 4 November.
        put(store.get(), "a1", wall(zone, 2024, 11, 4, 8, 30), "Asha", "Menon");
        put(store.get(), "a2", wall(zone, 2024, 11, 5, 14, 10), "Ravi", "Kumar");
        put(store.get(), "a3", wall(zone, 2024, 11, 6, 7, 45), "Early", "Bird");
        put(store.get(), "a4", wall(zone, 2024, 11, 9, 23, 30), "Night", "Owl");
        put(store.get(), "a5", wall(zone, 2024, 11, 10, 11, 0), "Ana", "Li");
        // The day before and the Monday after belong to other weeks.
        put(store.get(), "b1", wall(zone, 2024, 11, 3, 10, 0), "Other", "Week");
        put(store.get(), "b2", wall(zone, 2024, 11, 11, 0, 0), "Next", "Week");
        // Now is 10:00 on Wednesday in the zone, passed as UTC. The week shown is Monday 4 to
        // Sunday 10 November there, so only the five a-bookings are held.
        showWeek(wall(zone, 2024, 11, 6, 10).toUTC(), zone);
        ASSERT_TRUE(waitUntil([&] { return week->storeBookings().size() == 5; }));

        // Keys are (slot row, day column), with columns from 1 for Monday. The 07:45 and 23:30
        // bookings show with their time and [out], in the first and last rows. Sunday has no
        // column and shows in Saturday's with its day name.
        const std::map<std::pair<int, int>, QStringList> expected = {
            {{1, 1}, {"Asha Menon"}},
            {{15, 2}, {"Ravi Kumar"}},
            {{1, 3}, {"Early Bird · 07:45AM [out]"}},
            {{26, 6}, {"Night Owl · 11:30PM [out]", "Ana Li · Sun 11:00AM [out]"}},
        };
        EXPECT_EQ(namesShown(), expected);
        // Counts run per column from Monday, and Saturday's (2) includes Sunday's booking.
        EXPECT_EQ(dayCounts(), (QStringList{"(1)", "(1)", "(1)", "(0)", "(0)", "(2)"}));
    }
}

TEST_P(LiveCalendar, AWriteFromAnotherTabletShowsOnTheOpenWeekWithinASecond) {
    const char *zone = "Asia/Kolkata";
    // A first booking and then its removal show the page is following the store before the other
    // tablet writes.
    put(store.get(), "seen", wall(zone, 2024, 11, 9, 9, 0), "First", "Seen");
    showWeek(wall(zone, 2024, 11, 6, 10).toUTC(), zone);
    ASSERT_TRUE(waitUntil([&] { return week->storeBookings().size() == 1; }));
    bool removedFirst = false;
    store->remove({QStringLiteral("appointments"), QStringLiteral("seen")},
                  [&](const StoreError *) { removedFirst = true; });
    ASSERT_TRUE(waitUntil([&] { return removedFirst && namesShown().empty(); }));
    put(tablet.get(), "t1", wall(zone, 2024, 11, 7, 9, 0), "Meena", "Iyer");
    QElapsedTimer clock;
    clock.start();
    // The wait allows three seconds so that a late update still arrives, while the check below
    // requires it within one.
    ASSERT_TRUE(waitUntil([&] { return namesShown().count({3, 4}) > 0; }, 3000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(namesShown().at({3, 4}), QStringList{"Meena Iyer"});
    // Index 3 of the day counts is Thursday 7 November.
    EXPECT_EQ(dayCounts().at(3), QStringLiteral("(1)"));

    // Moved to the afternoon and then cancelled, elsewhere.
    put(tablet.get(), "t1", wall(zone, 2024, 11, 7, 15, 0), "Meena", "Iyer");
    // Rewriting t1 at 15:00 moves it from row 3 to row 19, and the old slot must empty.
    ASSERT_TRUE(waitUntil([&] { return namesShown().count({19, 4}) > 0; }, 3000));
    EXPECT_EQ(namesShown().count({3, 4}), 0u);
    bool removed = false;
    tablet->remove({QStringLiteral("appointments"), QStringLiteral("t1")},
                   [&](const StoreError *) { removed = true; });
    ASSERT_TRUE(waitUntil([&] { return removed; }));
    ASSERT_TRUE(waitUntil([&] { return namesShown().empty(); }, 3000));
    EXPECT_EQ(dayCounts().at(3), QStringLiteral("(0)"));

    // The next week listens to its own days only.
    tap(week->nextWeekButton());
    // After moving to the week of 11 November, t2 on Tuesday 12 is in view and t3 on 7 November is
    // not.
    put(tablet.get(), "t2", wall(zone, 2024, 11, 12, 9, 0), "Next", "Tuesday");
    put(tablet.get(), "t3", wall(zone, 2024, 11, 7, 9, 0), "Last", "Week");
    ASSERT_TRUE(waitUntil([&] { return namesShown().count({3, 2}) > 0; }, 3000));
    // The extra 300 ms gives any t3 update time to arrive before checking that only one booking is
    // held.
    settle(300);
    EXPECT_EQ(namesShown().size(), 1u);
    EXPECT_EQ(week->storeBookings().size(), 1);
}

TEST_P(LiveCalendar, AFullSlotShowsTwoNamesAndMoreWhichListsThemAllForTheirOptions) {
    const char *zone = "Europe/Berlin";
    // Berlin leaves summer time on Sunday 27 October 2024, inside the week shown.
    const char *names[] = {"Anna", "Bernd", "Clara", "Dieter", "Eva"};
    // Five bookings two minutes apart from 10:00 share one slot: row 7 in Wednesday's column 3.
    for (int i = 0; i < 5; ++i) {
        put(store.get(), QStringLiteral("f%1").arg(i), wall(zone, 2024, 10, 23, 10, i * 2),
            QString::fromLatin1(names[i]), QStringLiteral("Schmidt"));
    }
    showWeek(wall(zone, 2024, 10, 23, 9).toUTC(), zone);
    ASSERT_TRUE(waitUntil([&] { return week->storeBookings().size() == 5; }));
    // Only two names fit, and the third line counts the remaining three.
    EXPECT_EQ(namesShown().at({7, 3}), (QStringList{"Anna Schmidt", "Bernd Schmidt", "+3 more"}));
    EXPECT_EQ(dayCounts().at(2), QStringLiteral("(5)"));

    // "+3 more" lists all five; the options then act on the one chosen.
    ContentCollectionViewCell *cell = contentCell(7, 3);
    ASSERT_NE(cell, nullptr);
    // name3 holds the "+3 more" line. Tapping it opens a list of all five without options, and
    // picking a row then shows the options for that booking.
    tap(cell->name3);
    PopOverOptionsController *options = waitForOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->showsOptions());
    EXPECT_EQ(options->bookings(), (QStringList{"Anna Schmidt", "Bernd Schmidt", "Clara Schmidt",
                                                "Dieter Schmidt", "Eva Schmidt"}));
    // Row 3 is Dieter, stored as f3.
    QWidget *dieter = options->bookingsTable()->cellForRow({0, 3});
    ASSERT_NE(dieter, nullptr);
    tap(dieter);
    ASSERT_TRUE(waitUntil([&] { return options->showsOptions(); }));
    Receiver *details = chooseOption(options, QStringLiteral("Case Sheet"));
    ASSERT_NE(details, nullptr);
    // Case Sheet opens the patientDetails scene, registered as a Receiver, with the chosen
    // appointment.
    EXPECT_EQ(details->storyboardIdentifier(), QStringLiteral("patientDetails"));
    ASSERT_TRUE(details->appointment.has_value());
    EXPECT_EQ(details->appointment->appointmentId, QStringLiteral("f3"));
    EXPECT_EQ(details->appointment->patientFirstName, QStringLiteral("Dieter"));
}

TEST_P(LiveCalendar, ANameOpensItsOwnAppointmentInEveryOption) {
    const char *zone = "America/New_York";
    put(store.get(), "n1", wall(zone, 2024, 11, 5, 9, 0), "Lena", "Park");
    showWeek(wall(zone, 2024, 11, 5, 8).toUTC(), zone);
    ASSERT_TRUE(waitUntil([&] { return week->storeBookings().size() == 1; }));
    // Each pass finds the cell anew, pops back afterwards and waits for the week to reappear, so
    // the next option starts from the same page.
    for (const QString &option : {QStringLiteral("Case Sheet"), QStringLiteral("Timeline")}) {
        SCOPED_TRACE(option.toStdString());
        ContentCollectionViewCell *cell = contentCell(3, 2);
        ASSERT_NE(cell, nullptr);
        // With one booking in the slot, tapping name1 shows the options at once.
        tap(cell->name1);
        PopOverOptionsController *options = waitForOptions();
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(options->showsOptions());
        Receiver *screen = chooseOption(options, option);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->appointment.has_value());
        EXPECT_EQ(screen->appointment->appointmentId, QStringLiteral("n1"));
        EXPECT_EQ(screen->appointment->patientLastName, QStringLiteral("Park"));
        week->navigationController()->popViewController(false);
        waitUntil([&] { return week->isAppeared(); });
    }
}

namespace {
struct MonthDay {
    QString text;
    QString count;
};

// Reads the grid like days() in the month test, but keeps only the first line of the count label,
// the number.
std::vector<MonthDay> monthDays(MonthViewController *month) {
    std::vector<MonthDay> all(size_t(month->calendarCV()->numberOfItemsInSection(0)));
    visitAllCells(month->calendarCV(), [&](const ItemIndexPath &path, CollectionViewCell *c) {
        auto *cell = static_cast<DateCollectionViewCell *>(c);
        QTextDocument count;
        count.setHtml(cell->numberOfAppointments->text());
        all[size_t(path.item)] = {cell->dateLabel->text(),
                                  count.toPlainText()
                                      .replace(QChar::LineSeparator, QLatin1Char('\n'))
                                      .section(QLatin1Char('\n'), 0, 0)};
    });
    return all;
}
} // namespace

TEST_P(LiveCalendar, TheMonthCountsTheStoresAppointmentsOnEveryDayOfTheGridLive) {
    struct Case {
        const char *zone;
        int hour; // the hour of day the appointments are at
    };
    // Early and late in the day: the day is the device's, east and west of GMT.
    for (const Case &c : {Case{"Asia/Kolkata", 2}, Case{"America/Los_Angeles", 22}}) {
        SCOPED_TRACE(c.zone);
        TearDown();
        SetUp();
        const char *zone = c.zone;
        // October 2019's grid: Monday 30 September to Sunday 3 November.
        put(store.get(), "s1", wall(zone, 2019, 9, 30, c.hour), "Pale", "Start");
        put(store.get(), "s2", wall(zone, 2019, 10, 11, c.hour), "Own", "Count");
        put(store.get(), "s3", wall(zone, 2019, 10, 11, c.hour), "Own", "Count");
        put(store.get(), "s4", wall(zone, 2019, 10, 12, c.hour), "Plain", "Day");
        put(store.get(), "s5", wall(zone, 2019, 11, 3, c.hour), "Pale", "End");
        put(store.get(), "s6", wall(zone, 2019, 9, 29, c.hour), "Before", "Grid");
        put(store.get(), "s7", wall(zone, 2019, 11, 4, c.hour), "After", "Grid");
        // Given the store, the month shows stored counts where a day has any and the built-in
        // count elsewhere.
        auto *month = new MonthViewController(
            fixedContext(wall(zone, 2019, 10, 15, 10).toUTC(), zone), store.get());
        ScreenWindow host(month);
        // 12 October has no built-in count, so a 1 there shows that the store's data has arrived.
        ASSERT_TRUE(waitUntil([&] { return month->storeCounts().on({2019, 10, 12}) == 1; }));
        std::vector<MonthDay> days = monthDays(month);
        ASSERT_EQ(days.size(), 35u);
        EXPECT_EQ(days[0].text, QStringLiteral("30"));
        EXPECT_EQ(days[0].count, QStringLiteral("1")) << "the pale first day";
        EXPECT_EQ(days[34].text, QStringLiteral("03"));
        EXPECT_EQ(days[34].count, QStringLiteral("1")) << "the pale last day";
        // Day 11 has a built-in 11 but shows the stored 2. Items equal October days because the
        // 1st is item 1.
        EXPECT_EQ(days[11].count, QStringLiteral("2")) << "the store's count over the built-in";
        EXPECT_EQ(days[12].count, QStringLiteral("1"));
        // 9 October keeps its built-in 10, while 13 October has neither yet.
        EXPECT_EQ(days[9].count, QStringLiteral("10")) << "the built-in count where none stored";
        EXPECT_EQ(days[13].count, QString());

        // Written on another tablet: the open month follows.
        put(tablet.get(), "t1", wall(zone, 2019, 10, 13, c.hour), "New", "Booking");
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(
            waitUntil([&] { return monthDays(month)[13].count == QStringLiteral("1"); }, 3000));
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

// The month sits in a tab bar beside a DayPage. Tapping a day must hand that date to the page and
// switch to its tab.
TEST_P(LiveCalendar, ADayOfTheMonthOpensTheDayPageOnIt) {
    const char *zone = "America/New_York";
    auto *month = new MonthViewController(fixedContext(wall(zone, 2019, 10, 15, 10).toUTC(), zone),
                                          store.get());
    auto *day = new DayPage;
    auto *home = new TabBarController;
    home->setViewControllers({day, month});
    home->setSelectedIndex(1);
    ScreenWindow host(home);
    waitUntil([&] { return month->isAppeared(); });
    ConsoleCapture console;
    CollectionView *grid = month->calendarCV();
    // The pale 3 November, the last day of the grid.
    grid->setContentOffset(QPointF(0, grid->verticalScrollBar()->maximum()));
    grid->layoutIfNeeded();
    CollectionViewCell *last = grid->cellForItem({0, 34});
    ASSERT_NE(last, nullptr);
    tap(grid->viewport(), last->geometry().center());
    EXPECT_EQ(day->shown, QList<QDate>{QDate(2019, 11, 3)});
    EXPECT_EQ(home->selectedIndex(), 0);
    // The console line stays as it was.
    EXPECT_EQ(console.all().size(), 1);
}

// The name generator uses each backend string as the test-name suffix, giving sqlite and postgres
// variants.
INSTANTIATE_TEST_SUITE_P(Backends, LiveCalendar, ::testing::Values("sqlite", "postgres"),
                         [](const auto &info) { return info.param; });

/*
 * Drives the month page through a fixed clock and zone and reads its grid back cell by cell.
 * MonthScene builds the controller with a context whose clock stands at 10:30 in Kolkata on the
 * given day, and shows it in a window. days() brings every cell into view and records its date
 * text, text darkness, parsed count label and dateForCell. go() taps the previous or next month
 * button, after which days() must be read again. The tests cover grid shape, neighbouring-month
 * days, built-in counts, year rollover, taps and styling.
 */
#include "calendar/MonthViewController.h"
#include "CalendarTestSupport.h"
#include "calendar/DateCollectionViewCell.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// The darkest grey a label's text leaves on the white cell: black at alpha 0.8 leaves about
// 51, at alpha 0.4 about 153.
int ink(QWidget *label) {
    // Grabs the label as drawn and keeps the lowest qGray value over every pixel.
    const QImage image = label->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}
// The thresholds sit between about 51 for alpha 0.8 and about 153 for alpha 0.4, leaving 90 to 110
// as neither dark nor pale.
bool isDark(int ink) {
    return ink < 90;
}
bool isPale(int ink) {
    return ink > 110 && ink < 190;
}

struct Day {
    QString text;
    int ink;
    QString count;  // the count label as read: "" or "11\nAppointments"
    QDateTime date; // dateForCell
};

// The month page on a device in Kolkata whose clock stands at 10:30 on `day`.
struct MonthScene {
    MonthViewController *month;
    ScreenWindow host;
    explicit MonthScene(int year, int monthNumber, int day = 15)
        : month(new MonthViewController(fixedContext(
              localTime("Asia/Kolkata", year, monthNumber, day, 10, 30), "Asia/Kolkata")))
        , host(month) {}

    // Every cell of the grid, in item order, scrolled into view as needed.
    std::vector<Day> days() const {
        // Sized from the item count first and filled by path.item, so the order in which cells are
        // visited does not matter.
        std::vector<Day> all(size_t(month->calendarCV()->numberOfItemsInSection(0)));
        visitAllCells(month->calendarCV(), [&](const ItemIndexPath &path, CollectionViewCell *c) {
            auto *cell = static_cast<DateCollectionViewCell *>(c);
            QTextDocument count;
            // The count label holds rich text. QTextDocument strips the markup, and line
            // separators become newlines, giving the number and "Appointments" on two lines.
            count.setHtml(cell->numberOfAppointments->text());
            all[size_t(path.item)] = {
                cell->dateLabel->text(), ink(cell->dateLabel),
                count.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')),
                cell->dateForCell.value_or(QDateTime())};
        });
        return all;
    }
    // Taps one button per month, backwards for negative counts, so go(12) lands on the same month
    // a year later.
    void go(int months) {
        for (int i = 0; i < std::abs(months); ++i) {
            tap(months < 0 ? month->previousMonthButton() : month->nextMonthButton());
        }
    }
};

QStringList texts(const std::vector<Day> &days, size_t from, size_t to) {
    QStringList out;
    for (size_t i = from; i < to; ++i) {
        out << days[i].text;
    }
    return out;
}

// Day labels are zero-padded to two digits, so 1 becomes 01.
QStringList twoDigitDays(int from, int to) {
    QStringList out;
    for (int d = from; d <= to; ++d) {
        out << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    }
    return out;
}
} // namespace

TEST(MonthViewController, October2019) {
    MonthScene scene(2019, 10);
    MonthViewController *month = scene.month;
    // October 2019 starts on a Tuesday and the grid on a Monday, so the 1st is item 1. Item 0 is
    // 30 September, the last of September's 30 days, and 1 + 31 + 3 = 35 cells fill five weeks.
    EXPECT_EQ(month->monthStartIndex(), 1);
    EXPECT_EQ(month->numberOfDays(), 31);
    EXPECT_EQ(month->previousmonthNumberOfDates(), 30);
    EXPECT_EQ(month->currentMonth(), 10);
    EXPECT_EQ(month->currentyear(), 2019);
    // The month start keeps the clock's 10:30 rather than midnight, and every cell date below does
    // too.
    EXPECT_EQ(month->monthStartDate(), localTime("Asia/Kolkata", 2019, 10, 1, 10, 30));
    EXPECT_EQ(month->monthNameLabel()->text(), QStringLiteral("October 2019"));

    const std::vector<Day> days = scene.days();
    ASSERT_EQ(days.size(), 35u);
    EXPECT_EQ(days[0].text, QStringLiteral("30"));
    EXPECT_PRED1(isPale, days[0].ink);
    EXPECT_EQ(days[0].date, localTime("Asia/Kolkata", 2019, 9, 30, 10, 30));
    EXPECT_EQ(texts(days, 1, 32), twoDigitDays(1, 31));
    EXPECT_EQ(texts(days, 32, 35), twoDigitDays(1, 3));
    for (size_t i = 1; i < 32; ++i) {
        EXPECT_PRED1(isDark, days[i].ink) << i;
        EXPECT_EQ(days[i].date, localTime("Asia/Kolkata", 2019, 10, int(i), 10, 30)) << i;
    }
    for (size_t i = 32; i < 35; ++i) {
        EXPECT_PRED1(isPale, days[i].ink) << i;
        EXPECT_EQ(days[i].date, localTime("Asia/Kolkata", 2019, 11, int(i) - 31, 10, 30)) << i;
    }

    // Built-in counts are keyed by day of October, and because the 1st is item 1, item numbers
    // equal days. The trailing 2 November (item 33) stays empty although 2 is a key.
    const std::map<int, QString> counts = {
        {2, "08"}, {9, "10"}, {11, "11"}, {16, "18"}, {19, "28"}};
    for (size_t i = 0; i < days.size(); ++i) {
        const bool inMonth = i >= 1 && i < 32;
        const auto count = inMonth ? counts.find(int(i)) : counts.end();
        EXPECT_EQ(days[i].count,
                  count == counts.end() ? QString() : count->second + "\nAppointments")
            << "item " << i;
    }
}

// The same day in another year shows no count: 5 April 2019 shows 19 and 5 April 2020 shows
// nothing, so the lookup distinguishes years.
TEST(MonthViewController, TheCountKeyHoldsTheYear) {
    MonthScene scene(2019, 4);
    EXPECT_EQ(scene.month->monthNameLabel()->text(), QStringLiteral("April 2019"));
    std::vector<Day> days = scene.days();
    // April 2019 starts on a Monday.
    EXPECT_EQ(days[4].text, QStringLiteral("05"));
    EXPECT_EQ(days[4].count, QStringLiteral("19\nAppointments"));
    for (size_t i = 0; i < days.size(); ++i) {
        if (i != 4) {
            EXPECT_EQ(days[i].count, QString()) << i;
        }
    }
    scene.go(12);
    EXPECT_EQ(scene.month->monthNameLabel()->text(), QStringLiteral("April 2020"));
    days = scene.days();
    // April 2020 starts on a Wednesday: the 5th is item 6.
    EXPECT_EQ(days[6].text, QStringLiteral("05"));
    EXPECT_EQ(days[6].count, QString());
}

TEST(MonthViewController, FiveOrSixWeeks) {
    struct Case {
        int year;
        int month;
        int startIndex;
        size_t cells;
        const char *first; // the first cell's day
    };
    // The start index counts Monday as 0, so Sunday is 6. The cell count is the start index plus
    // the month's days, rounded up to whole weeks: 6 + 31 = 37 gives 42, while 5 + 30 = 35 stays
    // 35.
    const Case cases[] = {
        {2021, 2, 0, 35, "01"},  // 28 days from a Monday: the last row is 1 to 7 March
        {2020, 3, 6, 42, "24"},  // 31 days from a Sunday
        {2020, 8, 5, 42, "27"},  // 31 days from a Saturday
        {2020, 11, 6, 42, "26"}, // 30 days from a Sunday
        {2018, 9, 5, 35, "27"},  // 30 days from a Saturday just fit
        {2020, 2, 5, 35, "27"},  // 29 days from a Saturday
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        MonthScene scene(c.year, c.month);
        EXPECT_EQ(scene.month->monthStartIndex(), c.startIndex);
        const std::vector<Day> days = scene.days();
        ASSERT_EQ(days.size(), c.cells);
        EXPECT_EQ(days.front().text, QString::fromLatin1(c.first));
        const int n = scene.month->numberOfDays();
        // Cells from startIndex + numberOfDays onward belong to the next month and count up from
        // 01.
        const size_t after = size_t(c.startIndex + n);
        EXPECT_EQ(texts(days, after, days.size()), twoDigitDays(1, int(days.size() - after)));
        if (c.year == 2021) {
            EXPECT_EQ(texts(days, 28, 35), twoDigitDays(1, 7));
            EXPECT_EQ(days[34].date, localTime("Asia/Kolkata", 2021, 3, 7, 10, 30));
        }
    }
}

TEST(MonthViewController, TheYearRollsOverBothWays) {
    MonthScene scene(2020, 1, 31);
    // Stepping back from January must reach December of the year before, and later steps forward
    // from December must reach January of the next year.
    scene.go(-1);
    EXPECT_EQ(scene.month->monthNameLabel()->text(), QStringLiteral("December 2019"));
    EXPECT_EQ(scene.month->currentMonth(), 12);
    EXPECT_EQ(scene.month->currentyear(), 2019);
    EXPECT_EQ(scene.month->numberOfDays(), 31);
    EXPECT_EQ(scene.month->previousmonthNumberOfDates(), 30);
    // December 2019 starts on a Sunday.
    EXPECT_EQ(scene.month->monthStartIndex(), 6);
    EXPECT_EQ(scene.days().size(), 42u);

    scene.go(1);
    EXPECT_EQ(scene.month->monthNameLabel()->text(), QStringLiteral("January 2020"));
    scene.go(11);
    EXPECT_EQ(scene.month->monthNameLabel()->text(), QStringLiteral("December 2020"));
    scene.go(1);
    EXPECT_EQ(scene.month->monthNameLabel()->text(), QStringLiteral("January 2021"));
    // previousmonthNumberOfDates reports the month before the one shown: December 2020's 31 here,
    // against November's 30 for December 2019.
    EXPECT_EQ(scene.month->previousmonthNumberOfDates(), 31);
    const std::vector<Day> days = scene.days();
    // January 2021 starts on a Friday: 28 to 31 December come first.
    EXPECT_EQ(texts(days, 0, 5), (QStringList{"28", "29", "30", "31", "01"}));
    EXPECT_EQ(days[0].date, localTime("Asia/Kolkata", 2020, 12, 28, 10, 30));
}

TEST(MonthViewController, ADayTapWritesItsDate) {
    MonthScene scene(2019, 10);
    ConsoleCapture console;
    CollectionView *grid = scene.month->calendarCV();
    CollectionViewCell *eleventh = grid->cellForItem({0, 11});
    ASSERT_NE(eleventh, nullptr);
    // Taps the cell's centre in viewport coordinates, where the grid receives touches.
    tap(grid->viewport(), eleventh->geometry().center());
    // 10:30 in Kolkata is 05:00 GMT.
    EXPECT_EQ(console.all(), QStringList{QStringLiteral("2019-10-11 05:00:00 +0000")});
}

TEST(MonthViewController, GridCellsAndBorder) {
    MonthScene scene(2019, 10);
    CollectionView *grid = scene.month->calendarCV();
    EXPECT_EQ(grid->borderWidth(), 1);
    EXPECT_EQ(grid->borderColor(), QColor(219, 219, 219));
    // W / 7 - 2 by H / 5 - 2: five weeks fill the grid's height.
    const QSizeF frame = grid->frame().size();
    const QRect first = grid->cellForItem({0, 0})->geometry();
    // A 35-cell month fills the frame exactly, so its content height equals the frame height and
    // all 35 cells are visible at once. Sizes match within one point.
    EXPECT_NEAR(first.width(), frame.width() / 7 - 2, 1);
    EXPECT_NEAR(first.height(), frame.height() / 5 - 2, 1);
    EXPECT_NEAR(grid->contentSize().height(), frame.height(), 0.5);
    EXPECT_EQ(grid->visibleCells().size(), 35);
}

TEST(MonthViewController, CountFontsAndTheirStandIns) {
    // The argument chooses between two styles. Both keep a 30-pixel count and the same dark grey,
    // while the caption is 16 pixels in one and 26 pixels, Light, in the other.
    const AppointmentCountStyle display = appointmentCountStyle(true);
    EXPECT_EQ(display.countFont.pixelSize(), 30);
    EXPECT_EQ(display.captionFont.pixelSize(), 16);
    EXPECT_EQ(display.countFont.weight(), QFont::Light);
    // Either family name passes, since the family reported depends on the fonts installed.
    EXPECT_TRUE(display.countFont.family() == QStringLiteral("SFProDisplay-Light") ||
                display.countFont.family() == QStringLiteral("SF Pro Display"));
    EXPECT_EQ(display.color, QColor(43, 43, 43));

    const AppointmentCountStyle fallback = appointmentCountStyle(false);
    EXPECT_EQ(fallback.countFont.pixelSize(), 30);
    EXPECT_EQ(fallback.captionFont.pixelSize(), 26);
    EXPECT_EQ(fallback.captionFont.weight(), QFont::Light);
    EXPECT_EQ(fallback.color, QColor(43, 43, 43));
}

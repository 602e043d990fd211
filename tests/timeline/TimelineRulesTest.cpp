// The row rules of the timeline pages: amounts, totals, payment lines, day headers, visit
// titles and the grouping of dated records.

#include "timeline/TimelineRules.h"
#include "model/FileStore.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/i18n/NumberFormatter.h"
#include "timeline/ProgressNoteArchive.h"
#include "timeline/TimelineCells.h"
#include "views/prescriptionCell.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

using namespace vendara;

TEST(TimelineRules, AmountsReadAsSinglePrecisionWithAtLeastOneDecimal) {
    const struct {
        float amount;
        const char *text;
    } cases[] = {{420.0f, "420.0"}, {380.0f, "380.0"}, {0.0f, "0.0"},    {3020.0f, "3020.0"},
                 {0.1f, "0.1"},     {12.5f, "12.5"},   {1e10f, "1e+10"}, {-5.0f, "-5.0"}};
    for (const auto &c : cases) {
        // Whole amounts gain a trailing .0 (420 reads 420.0, -5 reads -5.0). A value as large as
        // 1e10 switches to exponent form, 1e+10, instead of printing all its digits.
        EXPECT_EQ(amountText(c.amount), QLatin1String(c.text)) << c.text;
    }
}

TEST(TimelineRules, EstimateTotalsAddTheDayInSinglePrecision) {
    const struct {
        std::vector<std::optional<float>> amounts;
        const char *total;
    } cases[] = {{{420.0f, 380.0f}, "Rs.800.0"},
                 {{420.0f, 3020.0f}, "Rs.3440.0"},
                 {{420.0f, std::nullopt}, "Rs.420.0"}, // an absent amount counts 0
                 {{}, "Rs.0.0"},
                 {{0.1f, 0.2f}, "Rs.0.3"}}; // the float sum, not the double one
    for (const auto &c : cases) {
        std::vector<timelineTreatmentObject> day;
        for (const auto &amount : c.amounts) {
            // Each optional amount becomes one treatment on the same day, so the total covers the
            // whole vector. An empty vector still yields a total, Rs.0.0.
            day.push_back({QStringLiteral("19/04/2019"), QStringLiteral("Therapy"), amount});
        }
        // Summing 0.1f and 0.2f in float prints 0.3. The same values summed in double would print
        // 0.30000000000000004.
        EXPECT_EQ(estimateTotalText(day), QLatin1String(c.total)) << c.total;
    }
}

TEST(TimelineRules, EstimateRowsShowNineSpacesTheAmountsAndTheTotal) {
    EstimationCell cell;
    // One cell is reused across all the configure calls, so each call must overwrite what the
    // previous call set.
    cell.configureTreatmentRow(QStringLiteral("Interferential Therapy"), 420.0f, 1);
    EXPECT_EQ(cell.treatmentNameLabel->text(), QStringLiteral("         Interferential Therapy"));
    EXPECT_EQ(cell.amountLabel->text(), QStringLiteral("420.0"));
    EXPECT_EQ(cell.serialNumberLabel->text(), QStringLiteral("1"));
    cell.configureTreatmentRow(std::nullopt, std::nullopt, 2);
    // The nine-space pad stays even when the name is absent, and an absent amount reads 0.0 rather
    // than leaving the label empty.
    EXPECT_EQ(cell.treatmentNameLabel->text(), QStringLiteral("         "));
    EXPECT_EQ(cell.amountLabel->text(), QStringLiteral("0.0"));
    // The total row sums the day's treatment amounts, here 420 + 380 = Rs.800.0. It prints TOTAL
    // in the serial column and blanks the name.
    cell.configureTotalRow({{QString(), QString(), 420.0f}, {QString(), QString(), 380.0f}});
    EXPECT_EQ(cell.serialNumberLabel->text(), QStringLiteral("TOTAL"));
    EXPECT_EQ(cell.treatmentNameLabel->text(), QString());
    EXPECT_EQ(cell.amountLabel->text(), QStringLiteral("Rs.800.0"));
    cell.configureTitleRow();
    EXPECT_EQ(cell.treatmentNameLabel->text(), QStringLiteral("TREATMENT NAME"));
    // The title row's background is compared by exact RGBA through the palette's Window role.
    EXPECT_EQ(cell.titleBackgroundView->palette().color(QPalette::Window),
              QColor::fromRgbF(0.9490196078431372, 0.9490196078431372, 0.9490196078431372, 1));
}

TEST(TimelineRules, BillRowsCloseWithThePaymentLinesInTheLocalCurrency) {
    const struct {
        const char *kind;
        std::optional<QString> type;
        std::optional<qint64> amount;
        QString text;
        double shown;
    } cases[] = {
        {"receivedCell", QStringLiteral("Card"), 5500,
         QStringLiteral("Amount received with thanks by Card payment"), 5500},
        {"receivedCell", std::nullopt, 5500,
         QStringLiteral("Amount received with thanks by  payment"), 5500},
        {"balanceCell", QStringLiteral("Cash"), 0, QStringLiteral("Balance Amount"), 0},
        {"balanceCell", QStringLiteral("Cash"), std::nullopt, QStringLiteral("Balance Amount"), 0},
        {"receivedCell", QStringLiteral("Cash"), 1234567,
         QStringLiteral("Amount received with thanks by Cash payment"), 1234567},
    };
    for (const auto &c : cases) {
        BillHistoryCell cell;
        // Payment rows right-align their text and leave the serial empty. An absent type leaves
        // two spaces between "by" and "payment", and an absent amount shows as currency of 0.
        cell.configurePaymentRow(QLatin1String(c.kind), c.type, c.amount);
        EXPECT_EQ(cell.treatmentNameLabel->text(), c.text);
        EXPECT_TRUE(cell.treatmentNameLabel->alignment() & Qt::AlignRight);
        EXPECT_EQ(cell.serialNumberLabel->text(), QString());
        // The expected amount comes from the same NumberFormatter the cell uses, so the comparison
        // holds in any device locale.
        EXPECT_EQ(cell.amountLabel->text(), NumberFormatter::currency(c.shown));
    }
    // Currency with grouping: a large amount is written with separators, not as bare digits.
    EXPECT_FALSE(NumberFormatter::currency(1234567).contains(QLatin1String("1234567")));
    BillHistoryCell treatment;
    // On a bill, treatment rows keep the bare name without the padding that estimate rows add, and
    // the amount keeps its single decimal.
    treatment.configureTreatmentRow(QStringLiteral("Consultation"), 500.0f, 2);
    EXPECT_EQ(treatment.treatmentNameLabel->text(), QStringLiteral("Consultation"));
    EXPECT_EQ(treatment.amountLabel->text(), QStringLiteral("500.0"));
}

TEST(TimelineRules, PrescriptionRowsFillAbsentCountsWithZero) {
    prescriptionCell cell;
    // The fields run date, drug, morning, afternoon, evening, night, taking type, course.
    // Afternoon and night are absent here and must read 0.
    configurePrescriptionRow(cell,
                             {QStringLiteral("19/04/2019"), QStringLiteral("Aceclofenac"), 1,
                              std::nullopt, 2, std::nullopt, QStringLiteral("After Food"),
                              QStringLiteral("9 days")},
                             3);
    EXPECT_EQ(cell.serialNumberLabel->text(), QStringLiteral("3"));
    EXPECT_EQ(cell.drugNameLabel->text(), QStringLiteral("     Aceclofenac"));
    EXPECT_EQ(cell.morningLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(cell.afterNoonLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(cell.eveningLabel->text(), QStringLiteral("2"));
    EXPECT_EQ(cell.nightLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(cell.takingTypeLabel->text(), QStringLiteral("After Food"));
    EXPECT_EQ(cell.courseLabel->text(), QStringLiteral("9 days"));
    // An empty prescription still fills the drug label with its five-space pad.
    configurePrescriptionRow(cell, {}, 1);
    EXPECT_EQ(cell.drugNameLabel->text(), QStringLiteral("     "));
}

TEST(TimelineRules, DayHeadersReadTheDateInTheDeviceLocale) {
    const QDateTime april19 = QDateTime(QDate(2019, 4, 19), QTime(0, 0));
    // dayHeaderText parses day-first text into an optional day, weekday and month-year. The
    // expected names come from DateFormatter, so the test follows the device locale.
    const auto header = dayHeaderText(QStringLiteral("19/04/2019"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->day, QStringLiteral("19"));
    EXPECT_EQ(header->weekday, DateFormatter(QStringLiteral("EEEE")).string(april19));
    EXPECT_EQ(header->monthAndYear,
              DateFormatter(QStringLiteral("MMMM")).string(april19) + QStringLiteral(" 2019"));
    // The weekday is the date's own, whatever the language.
    EXPECT_NE(header->weekday, DateFormatter(QStringLiteral("EEEE")).string(april19.addDays(1)));
    // Empty text, a year-first layout, trailing characters and words all yield no header.
    for (const char *bad : {"", "2019-04-19", "31/02/2019x", "nineteen"}) {
        EXPECT_FALSE(dayHeaderText(QLatin1String(bad))) << bad;
    }

    headerTableCell cell;
    // With no receipt number the receipt stack hides. With one, the stack shows and the number is
    // copied unchanged.
    cell.configure(QStringLiteral("19/04/2019"), std::nullopt);
    EXPECT_EQ(cell.dateLabel->text(), QStringLiteral("19"));
    EXPECT_EQ(cell.dayLabel->text(), header->weekday);
    EXPECT_EQ(cell.monthAndYearLabel->text(), header->monthAndYear);
    EXPECT_TRUE(cell.receiptNumberStack->isHidden());
    cell.configure(QStringLiteral("23/07/2019"), QStringLiteral("223421"));
    EXPECT_FALSE(cell.receiptNumberStack->isHidden());
    EXPECT_EQ(cell.receiptNumberLabel->text(), QStringLiteral("223421"));
}

TEST(TimelineRules, VisitsTitleTheComplaintOnlyForAFirstVisit) {
    const struct {
        std::optional<bool> first;
        const char *title;
    } cases[] = {{true, "COMPLAINT"}, {false, "DIAGNOSIS"}, {std::nullopt, "DIAGNOSIS"}};
    for (const auto &c : cases) {
        TimelineAppointmentHistoryCell cell;
        cell.configure({QStringLiteral("A-1"), QStringLiteral("19/04/2019"), c.first,
                        QStringLiteral("LDD/CDD"), QStringLiteral("9:00 AM - 9:15 AM"),
                        QStringLiteral("Complete")});
        EXPECT_EQ(cell.complaintTitleLabel->text(), QLatin1String(c.title));
        EXPECT_EQ(cell.dateLabel->text(), QStringLiteral("19"));
        EXPECT_EQ(cell.complaintLabel->text(), QStringLiteral("LDD/CDD"));
        EXPECT_EQ(cell.bookedTimeLabel->text(), QStringLiteral("9:00 AM - 9:15 AM"));
        EXPECT_EQ(cell.statusLabel->text(), QStringLiteral("Complete"));
    }
}

TEST(TimelineRules, CaseHistoryRowsShowTheNoteButtonOnlyWhenThereIsANote) {
    const struct {
        std::optional<bool> available;
        bool shown;
    } cases[] = {{true, true}, {false, false}, {std::nullopt, false}};
    for (const auto &c : cases) {
        caseHistoryCell cell;
        caseHistoryObjet entry;
        entry.complaint = QStringLiteral("Neck Pain");
        entry.date = QStringLiteral("12 Jan 2019");
        entry.isProgressNoteAvailable = c.available;
        cell.configure(entry);
        EXPECT_EQ(!cell.viewProgressButton->isHidden(), c.shown);
        EXPECT_EQ(cell.complaintLabel->text(), QStringLiteral("Neck Pain"));
        EXPECT_EQ(cell.dateLabel->text(), QStringLiteral("12 Jan 2019"));
    }
}

TEST(TimelineRules, GroupingSortsDateTextsByCharacterAndKeepsListOrder) {
    std::vector<prescriptionObject> drugs;
    for (const char *date :
         {"19/04/2019", "05/05/2019", "19/04/2019", "03/04/2019", "01/01/2019"}) {
        prescriptionObject drug;
        drug.date = QLatin1String(date);
        // Each name takes the vector's size before the push, so the records are numbered drug 0 to
        // drug 4 in list order.
        drug.drugName = QStringLiteral("drug %1").arg(drugs.size());
        drugs.push_back(drug);
    }
    drugs.push_back({}); // no date: cannot be placed under a day
    // Keys sort as plain strings, so day-first texts order by their leading digits: the text
    // starting 05 comes before the one starting 19 even though its month is later. Within a day,
    // list order is kept, and the undated record appears under no key.
    const auto groups = groupByDate(drugs);
    EXPECT_EQ(groups.keys,
              (QStringList{QStringLiteral("01/01/2019"), QStringLiteral("03/04/2019"),
                           QStringLiteral("05/05/2019"), QStringLiteral("19/04/2019")}));
    const auto &april19 = groups.byDate.at(QStringLiteral("19/04/2019"));
    ASSERT_EQ(april19.size(), 2u);
    EXPECT_EQ(april19[0].drugName, QStringLiteral("drug 0"));
    EXPECT_EQ(april19[1].drugName, QStringLiteral("drug 2"));
}

TEST(TimelineRules, NoteNamesStayAtTheStorageRootAndNeverCollide) {
    // A fixed UTC instant makes the name deterministic. The id comes first, then
    // "-progress-note-", then the compact date, a T and the time down to milliseconds, then
    // ".png".
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 30, 15, 250), Qt::UTC);
    EXPECT_EQ(ProgressNoteArchive::objectName(QStringLiteral("Ab3xYz09QwErTy123456"), when),
              QStringLiteral("Ab3xYz09QwErTy123456-progress-note-20261213T093015250.png"));
    QSet<QString> names;
    // The ids mix both slash kinds, relative segments, an escaped-looking form, dot and empty
    // names, two 300-character ids that differ only in their last character, a newline and a
    // non-ASCII letter.
    const QStringList ids = {QStringLiteral("../../etc/passwd"),
                             QStringLiteral("a/b"),
                             QStringLiteral("a~2Fb"),
                             QStringLiteral("a\\b"),
                             QStringLiteral("."),
                             QStringLiteral(""),
                             QString(300, QLatin1Char('x')),
                             QString(299, QLatin1Char('x')) + QLatin1Char('y'),
                             QStringLiteral("zeile\nzwei"),
                             QStringLiteral("Ärztin")};
    for (const QString &id : ids) {
        const QString name = ProgressNoteArchive::objectName(id, when);
        EXPECT_FALSE(FileStore::checkName(name)) << name.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        names.insert(name);
    }
    // Distinct ids must give distinct names, so any shortening or escaping has to keep a/b apart
    // from a~2Fb and the two long ids apart from each other.
    EXPECT_EQ(names.size(), ids.size());
}

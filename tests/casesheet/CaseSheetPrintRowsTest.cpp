// The case sheet's paginated PDF made from its records, its drug rows going through one
// reused cell: every drug gets its own height, so a drug whose name wraps pushes the next
// one down instead of being overdrawn by it.

#include "support/PdfTools.h"

#include "casesheet/CaseSheetPrintRows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

CaseSheetModalRef sheetWithDrugs(const QStringList &names) {
    auto patient = std::make_shared<caseSheetPatientDetails>(
        QStringLiteral("Anita"), QStringLiteral("41"), QStringLiteral("Female"),
        QStringLiteral("P-1"), QStringLiteral("VC-0042"),
        QDateTime(QDate(2026, 3, 9), QTime(10, 30)), std::nullopt, 15, QStringLiteral("appt-1"));
    caseSheetPrescription prescription;
    for (const QString &name : names) {
        auto drug = std::make_shared<Drug>(qint64(1), name);
        drug->morningCount = QStringLiteral("1");
        drug->course = QStringLiteral("5 days");
        prescription.prescription.push_back(drug);
    }
    return std::make_shared<CaseSheetModal>(patient, std::nullopt, std::nullopt, std::nullopt,
                                            prescription);
}

} // namespace

TEST(CaseSheetPrintRows, EveryDrugRowHasItsOwnHeightThoughOneCellDrawsThemAll) {
    QStringList names;
    for (int i = 1; i <= 8; ++i) {
        names.append(i == 3 ? QStringLiteral("Wrapping%1 with a name long enough to need three "
                                             "lines in its column of the table")
                                  .arg(i)
                            : QStringLiteral("Plain%1").arg(i));
    }
    const CaseSheetRows rows(sheetWithDrugs(names));
    CaseSheetPagePlan plan;
    const QByteArray pdf = createPaginatedCaseSheetPdf(
        rows, CaseSheetLetterhead{QStringLiteral("Test Clinic"), QString(), QString()},
        QSizeF(768, 1024), &plan);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("sheet.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    EXPECT_EQ(pdfPageCount(path), plan.pageCount);

    // The drugs' rows, top to bottom, from the plan: the wrapped one is the tallest.
    const std::vector<CaseSheetPlace> &places = plan.elements[PrescriptionSection];
    ASSERT_EQ(places.size(), size_t(2 + names.size())); // header, title, drugs
    std::vector<qreal> heights;
    for (size_t i = 2; i + 1 < places.size(); ++i) {
        heights.push_back(places[i + 1].top - places[i].top);
    }
    EXPECT_GT(heights[2], heights[1] + 20);
    EXPECT_EQ(heights[1], heights[3]);

    // On paper each name lies inside its own row, in order.
    const QList<PdfWord> words = pdfWords(path);
    qreal lastBottom = 0;
    for (int i = 1; i <= 8; ++i) {
        const QString first =
            (i == 3 ? QStringLiteral("Wrapping%1") : QStringLiteral("Plain%1")).arg(i);
        const auto found = std::find_if(words.begin(), words.end(),
                                        [&](const PdfWord &word) { return word.text == first; });
        ASSERT_NE(found, words.end()) << first.toStdString();
        const qreal rowTop = places[1 + i].top;
        EXPECT_GE(found->box.top(), rowTop) << first.toStdString();
        EXPECT_GE(found->box.top(), lastBottom) << first.toStdString();
        lastBottom = found->box.bottom();
        if (i == 3) {
            // Its last line ("table") still lies above the next drug's row.
            const auto last = std::find_if(words.begin(), words.end(), [](const PdfWord &word) {
                return word.text == QStringLiteral("table");
            });
            ASSERT_NE(last, words.end());
            EXPECT_LE(last->box.bottom(), places[1 + i + 1].top);
            lastBottom = last->box.bottom();
        }
    }
}

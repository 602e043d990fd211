// The case sheet PDFs drawn from plain label rows: what pdfinfo and pdftotext read back.

#include "support/PdfTools.h"
#include "support/TestSupport.h"

#include "casesheet/CaseSheetPdf.h"
#include "platform/ui/Assets.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vendara;
using namespace vendara::test;

namespace {

// Page size in points. It sizes the off-screen holder window and every PDF page, and the tests
// compare pdfinfo's page sizes against it exactly.
constexpr QSizeF Screen(768, 1024);

// Gives each label a 16 px font and a fixed height, so every row's height is known before layout.
// The width is left open until layOut. The parent owns the label, so it is deleted with its
// parent.
QLabel *row(const QString &text, int height, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font;
    font.setPixelSize(16);
    label->setFont(font);
    label->setFixedHeight(height);
    return label;
}

// Sections of label rows, laid out at the print width in a window that is never on screen.
class LabelSheet : public CaseSheetPdfSource {
public:
    // The holder owns every label as a Qt child. WA_DontShowOnScreen lets show() lay out and paint
    // without a visible window. The letterhead is 90 high and each section header is 30 high. The
    // loop reads titles[s] for each section, so it relies on CaseSheetSectionCount being no more
    // than the six titles.
    LabelSheet()
        : m_holder(std::make_unique<QWidget>()) {
        m_holder->setAttribute(Qt::WA_DontShowOnScreen);
        m_holder->resize(int(Screen.width()), int(Screen.height()));
        m_letterhead = row(QStringLiteral("Riverside Therapy Clinic"), 90, m_holder.get());
        m_sections.resize(CaseSheetSectionCount);
        static const char *const titles[] = {"Patient Details", "Symptoms",     "On Examination",
                                             "Diagnosis",       "Prescription", ""};
        for (int s = 0; s < CaseSheetSectionCount; ++s) {
            m_sections[s].header = row(QString::fromLatin1(titles[s]), 30, m_holder.get());
        }
    }

    // Rows keep their call order, and a row's index in rowView is its position in this vector.
    // Every row shares the holder as parent.
    void addRow(int section, const QString &text, int height) {
        m_sections[section].rows.push_back(row(text, height, m_holder.get()));
    }
    // A row whose cell is not available.
    void addMissingRow(int section) { m_sections[section].rows.push_back(nullptr); }

    // Lays everything out at the print width, as the table in its print layout does.
    void layOut() {
        // Print width is the page width less one margin on each side, so every label spans exactly
        // the printable column.
        const int width = int(Screen.width() - 2 * CaseSheetPrint::Margin);
        m_letterhead->setFixedWidth(width);
        for (Section &section : m_sections) {
            section.header->setFixedWidth(width);
            for (QLabel *label : section.rows) {
                if (label) {
                    label->setFixedWidth(width);
                }
            }
        }
        // show() followed by one processEvents pass lets pending layout and polish events run, so
        // the widgets have their final geometry before the PDF is drawn from them.
        m_holder->show();
        QCoreApplication::processEvents();
    }

    // Sums every section's header and rows, counting a missing row as 0. Headers count even for
    // sections with no rows, and the letterhead is left out. In the first test: 6 headers × 30 =
    // 180, plus rows 120+60+300+250+40+3×40+100 = 990, gives 1170.
    qreal tableHeight() const {
        qreal height = 0;
        for (const Section &section : m_sections) {
            height += section.header->height();
            for (QLabel *label : section.rows) {
                height += label ? label->height() : 0;
            }
        }
        return height;
    }

    // Bundles the screen size, the table height the caller passes, the letterhead label and the
    // image Assets gives for "logo" into one page description.
    CaseSheetPdfPage page(qreal tableHeight) const {
        return {Screen, tableHeight, m_letterhead, Assets::image(QStringLiteral("logo"), {})};
    }

    // The count includes null entries, so the generator sees a missing row and gets nullptr from
    // rowView for it.
    int rowCount(int section) override { return int(m_sections[section].rows.size()); }
    // Each request is counted per section, so tests can check that a section is never asked for
    // its header.
    QWidget *headerView(int section) override {
        ++headerCalls[section];
        return m_sections[section].header;
    }
    // Returns nullptr for a row added by addMissingRow.
    QWidget *rowView(int section, int row) override { return m_sections[section].rows[row]; }

    // Starts at zero for every section through value-initialisation.
    std::array<int, CaseSheetSectionCount> headerCalls{};

private:
    // header is set for every section by the constructor; rows may hold nulls.
    struct Section {
        QLabel *header = nullptr;
        std::vector<QLabel *> rows;
    };
    // Declared before the raw pointers below. The holder owns every label, so those pointers stay
    // valid for the sheet's lifetime.
    std::unique_ptr<QWidget> m_holder;
    QLabel *m_letterhead = nullptr;
    std::vector<Section> m_sections;
};

class CaseSheetPdfTest : public ::testing::Test {
protected:
    // Writes the bytes under the fixture's temporary directory, which is removed after each test.
    // A failed open is recorded as a test failure, but the path is still returned.
    QString save(const QByteArray &pdf, const QString &name) {
        const QString path = m_temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    // The words of the file joined by spaces, page by page, ligatures ("ﬀ") spelled out as
    // a PDF reader's search does.
    static QStringList pageTexts(const QString &path) {
        // pdfWords gives 1-based page numbers. Empty strings are appended until the list reaches
        // the word's page, so a page without words stays as an empty entry.
        QStringList pages;
        for (const PdfWord &word : pdfWords(path)) {
            while (pages.size() < word.page) {
                pages.append(QString());
            }
            QString &text = pages[word.page - 1];
            // Adds a space only between words, so each page's text has no leading or trailing
            // space.
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) +
                    word.text.normalized(QString::NormalizationForm_KC);
        }
        return pages;
    }

    // Returns the first match in reading order across all pages, or nullopt if no word matches
    // exactly.
    static std::optional<PdfWord> findWord(const QString &path, const QString &text) {
        for (const PdfWord &word : pdfWords(path)) {
            if (word.text == text) {
                return word;
            }
        }
        return std::nullopt;
    }

    QTemporaryDir m_temp;
};

// Drugs in order, with the missing row taking no space and adding no text.
TEST_F(CaseSheetPdfTest, LongSheetPutsThePrescriptionOnItsOwnPageWithTheDrugsInOrder) {
    LabelSheet sheet;
    sheet.addRow(PatientDetailsSection, QStringLiteral("Anita Rao, Female, 42 Years"), 120);
    sheet.addRow(SymptomsSection, QStringLiteral("Neck pain, Stiffness"), 60);
    sheet.addRow(SymptomsSection, QStringLiteral("(symptoms drawing)"), 300);
    sheet.addRow(DiagnosisSection, QStringLiteral("(diagnosis drawing)"), 250);
    sheet.addRow(PrescriptionSection, QStringLiteral("S.NO DRUG NAME"), 40);
    for (int drug = 1; drug <= 3; ++drug) {
        sheet.addRow(PrescriptionSection, QStringLiteral("%1 Drug%1 1-0-1").arg(drug), 40);
    }
    sheet.addMissingRow(PrescriptionSection);
    sheet.addRow(SignatureSection, QStringLiteral("Signature"), 100);
    sheet.layOut();
    // Precondition for the split: the table alone is 1170, taller than the 1024-point page.
    ASSERT_GT(sheet.tableHeight(), Screen.height());

    CaseSheetPagePlan plan;
    const QString path =
        save(createPaginatedCaseSheetPdf(sheet, sheet.page(sheet.tableHeight()), &plan),
             QStringLiteral("paginated.pdf"));

    EXPECT_EQ(plan.pageCount, 2);
    EXPECT_EQ(pdfPageCount(path), 2);
    EXPECT_EQ(pdfPageSize(path, 1), Screen);
    EXPECT_EQ(pdfPageSize(path, 2), Screen);
    const QStringList pages = pageTexts(path);
    ASSERT_EQ(pages.size(), 2);
    // On Examination has no rows, so neither its title nor anything of it appears on page 1.
    EXPECT_EQ(pages[0], QStringLiteral("Riverside Therapy Clinic Patient Details Anita Rao, "
                                       "Female, 42 Years Symptoms Neck pain, Stiffness (symptoms "
                                       "drawing) Diagnosis (diagnosis drawing)"));
    EXPECT_EQ(pages[1], QStringLiteral("Prescription S.NO DRUG NAME 1 Drug1 1-0-1 2 Drug2 1-0-1 "
                                       "3 Drug3 1-0-1 Signature"));
    // Drawn in points at the planned places: the letterhead under the logo band, the
    // prescription's header at the top offset of page 2, the signature below its rows.
    const std::optional<PdfWord> clinic = findWord(path, QStringLiteral("Riverside"));
    ASSERT_TRUE(clinic);
    // Within 2 points of the left margin, allowing for glyph side bearings.
    EXPECT_NEAR(clinic->box.left(), CaseSheetPrint::Margin, 2);
    EXPECT_GT(clinic->box.top(), CaseSheetPrint::LogoBandHeight);
    EXPECT_LT(clinic->box.bottom(), CaseSheetPrint::LogoBandHeight + 90);
    const std::optional<PdfWord> prescription = findWord(path, QStringLiteral("Prescription"));
    ASSERT_TRUE(prescription);
    EXPECT_EQ(prescription->page, 2);
    // The prescription header starts its page at NextPageTop and is 30 high, so its word lies
    // inside that band.
    EXPECT_GT(prescription->box.top(), CaseSheetPrint::NextPageTop);
    EXPECT_LT(prescription->box.bottom(), CaseSheetPrint::NextPageTop + 30);
    const std::optional<PdfWord> signature = findWord(path, QStringLiteral("Signature"));
    ASSERT_TRUE(signature);
    // Below the prescription: header 30 plus four rows of 40 (the title row and three drugs; the
    // missing row adds nothing), then the 100-high signature row.
    EXPECT_GT(signature->box.top(), CaseSheetPrint::NextPageTop + 30 + 4 * 40);
    EXPECT_LT(signature->box.bottom(), CaseSheetPrint::NextPageTop + 30 + 4 * 40 + 100);
    // The signature section has no header row.
    EXPECT_EQ(sheet.headerCalls[SignatureSection], 0);
}

// Sections without rows get neither a header nor space in the PDF.
TEST_F(CaseSheetPdfTest, ShortSheetIsOnePageAndSectionsWithoutRowsLeaveNoTrace) {
    LabelSheet sheet;
    sheet.addRow(PatientDetailsSection, QStringLiteral("Ravi Kumar"), 120);
    sheet.addRow(SymptomsSection, QStringLiteral("Back pain"), 60);
    sheet.addRow(SignatureSection, QStringLiteral("Signature"), 100);
    sheet.layOut();

    CaseSheetPagePlan plan;
    // A table height of 400 is passed directly rather than the computed one.
    const QString path = save(createPaginatedCaseSheetPdf(sheet, sheet.page(400), &plan),
                              QStringLiteral("short.pdf"));
    EXPECT_EQ(plan.pageCount, 1);
    EXPECT_EQ(pdfPageCount(path), 1);
    EXPECT_EQ(pageTexts(path),
              QStringList{QStringLiteral("Riverside Therapy Clinic Patient Details "
                                         "Ravi Kumar Symptoms Back pain "
                                         "Signature")});
    // Only sections with rows are asked for a header; these three have none.
    for (int s : {ExaminationSection, DiagnosisSection, PrescriptionSection}) {
        EXPECT_EQ(sheet.headerCalls[s], 0) << "section " << s;
    }
    // Two footers of 12 between the patient, symptoms and signature rows.
    const std::optional<PdfWord> signature = findWord(path, QStringLiteral("Signature"));
    ASSERT_TRUE(signature);
    // 60 above the letterhead, the 90-high letterhead, then the patient header 30, its row 120 and
    // footer 12, then the symptoms header 30, its row 60 and footer 12. The signature has no
    // header, so it starts at 334.
    const qreal signatureTop = 60 + 90 + (30 + 120 + 12) + (30 + 60 + 12);
    EXPECT_GT(signature->box.top(), signatureTop);
    EXPECT_LT(signature->box.bottom(), signatureTop + 100);
}

TEST_F(CaseSheetPdfTest, PrescriptionAsTallAsAPageFillsItsOwnPage) {
    // With its header exactly as tall as a page less the top offset.
    LabelSheet sheet;
    sheet.addRow(PatientDetailsSection, QStringLiteral("Patient"), 120);
    // 1024 − 24 − 30 = 970, so the 30-high header plus this row fill exactly 1000 points. The
    // signature must therefore move to a third page.
    sheet.addRow(PrescriptionSection, QStringLiteral("Drugs"), int(Screen.height()) - 24 - 30);
    sheet.addRow(SignatureSection, QStringLiteral("Signature"), 100);
    sheet.layOut();

    CaseSheetPagePlan plan;
    const QString path =
        save(createPaginatedCaseSheetPdf(sheet, sheet.page(sheet.tableHeight()), &plan),
             QStringLiteral("full-page.pdf"));
    EXPECT_EQ(plan.pageCount, 3);
    EXPECT_EQ(pdfPageCount(path), 3);
    EXPECT_EQ(pageTexts(path),
              (QStringList{QStringLiteral("Riverside Therapy Clinic Patient Details Patient"),
                           QStringLiteral("Prescription Drugs"), QStringLiteral("Signature")}));
}

TEST_F(CaseSheetPdfTest, PrescriptionLongerThanAPageLosesNoDrug) {
    LabelSheet sheet;
    sheet.addRow(PatientDetailsSection, QStringLiteral("Patient"), 120);
    sheet.addRow(PrescriptionSection, QStringLiteral("S.NO DRUG NAME"), 40);
    QStringList drugs;
    for (int drug = 1; drug <= 40; ++drug) {
        drugs << QStringLiteral("%1 Drug%1").arg(drug);
        sheet.addRow(PrescriptionSection, drugs.last(), 40);
    }
    sheet.addRow(SignatureSection, QStringLiteral("Signature"), 100);
    sheet.layOut();

    CaseSheetPagePlan plan;
    const QString path =
        save(createPaginatedCaseSheetPdf(sheet, sheet.page(sheet.tableHeight()), &plan),
             QStringLiteral("long.pdf"));
    // Page 1: the patient; then 1 + 30 + 42 rows of 40 on pages of 1024 from 24.
    EXPECT_EQ(plan.pageCount, 3);
    EXPECT_EQ(pdfPageCount(path), 3);
    const QStringList pages = pageTexts(path);
    ASSERT_EQ(pages.size(), 3);
    // Pages 2 and 3 joined hold all forty drugs in order, so none is lost or repeated at the page
    // break.
    EXPECT_EQ(pages[1] + QLatin1Char(' ') + pages[2],
              QStringLiteral("Prescription S.NO DRUG NAME ") + drugs.join(u' ') +
                  QStringLiteral(" Signature"));
    // Every word lies on its page.
    for (const PdfWord &word : pdfWords(path)) {
        // No word extends below the page, so no row is drawn past a page's end.
        EXPECT_LE(word.box.bottom(), Screen.height()) << word.text.toStdString();
    }
}

TEST_F(CaseSheetPdfTest, SinglePageHoldsTheWholeViewAtItsSize) {
    QWidget view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    auto *column = new QVBoxLayout(&view);
    // Four 300-high labels stacked by the layout make the content 1200 high, taller than one 1024
    // screen.
    for (const char *text : {"Patient Details", "Symptoms", "Prescription", "Signature"}) {
        column->addWidget(row(QString::fromLatin1(text), 300, &view));
    }
    // The view is sized by caseSheetUploadPageSize for a screen of 768 × 1024 and content of 768 ×
    // 1300.
    const QSize tall = caseSheetUploadPageSize(Screen, QSizeF(768, 1300)).toSize();
    view.resize(tall);
    view.show();
    QCoreApplication::processEvents();

    // createSinglePagePdf puts the whole view on one page. The expected page is 1364 high, well
    // above the screen's 1024.
    const QString path = save(createSinglePagePdf(&view), QStringLiteral("single.pdf"));
    EXPECT_EQ(pdfPageCount(path), 1);
    EXPECT_EQ(pdfPageSize(path), QSizeF(768, 1364));
    EXPECT_EQ(pageTexts(path), QStringList{QStringLiteral("Patient Details Symptoms "
                                                          "Prescription Signature")});
}

} // namespace

// The case sheet's two PDFs for sheets of 10 and 100 drugs with four drawings, composed from
// the sheet's widgets, and the paginated one from the sheet's records (what printing costs
// the app), against headless Chromium printing the same content from HTML (a process per
// document, as clinics run it).

#include "casesheet/CaseSheetPdf.h"
#include "casesheet/CaseSheetPrintRows.h"
#include "platform/base/AllocatorTuning.h"
#include "platform/ink/Drawing.h"
#include "platform/ui/Assets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace vendara;

namespace {

// With VENDARA_BENCH_PDF_DIR set, each benchmark's last document is kept there as
// "<benchmark name>.pdf", to look at or to compare with another build's.
void keep(const benchmark::State &state, const QString &name, const QByteArray &pdf) {
    // The file is named from the given name and the benchmark's first argument, so the 100-drug
    // paginated run writes "PaginatedPdf-100.pdf".
    const QString dir = qEnvironmentVariable("VENDARA_BENCH_PDF_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QFile file(QDir(dir).filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(state.range(0))));
    // A file that cannot be opened is passed over without a message. A missing directory then
    // loses only the copy and does not fail the benchmark.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(pdf);
    }
}

// A portrait tablet page in pixels. Every row widget is fixed to PrintWidth, the page width less
// one margin on each side, so the widgets and the page agree on width.
constexpr QSize Screen(768, 1024);
// This one height is shared by the drawing widgets, the drawing heights in the records and the SVG
// drawings in the HTML, so all three documents lay out the same drawings.
constexpr int DrawingHeight = 260;
const int PrintWidth = Screen.width() - 2 * int(CaseSheetPrint::Margin);

// The eight cells are in the order of the prescription header row, and records() reads them by
// position.
struct DrugRow {
    QStringList cells; // serial, name, morning, afternoon, evening, night, food, course
};

// patient[5] holds the comma-separated diagnoses that records() splits. The four drawings are read
// by index everywhere, so their order matters.
struct SheetData {
    QStringList patient;
    QStringList symptoms;
    std::vector<DrugRow> drugs;
    std::vector<Drawing> drawings; // symptoms, examination, diagnosis, prescription
};

// Hand-writing-like strokes: a few wavy lines with changing pressure.
Drawing scribble(int seed) {
    // Six strokes of 60 points each. x runs from 20 to 20 + 59 * 11 = 689. Each line waves 12 px
    // around 30 + line * 38. The seed shifts the phase by 7 steps per seed, so the four drawings
    // differ. The second value swings between 0 and 1, and the third rises from 0 to 59/60.
    Drawing drawing;
    for (int line = 0; line < 6; ++line) {
        Stroke stroke;
        for (int i = 0; i < 60; ++i) {
            const qreal x = 20 + i * 11;
            const qreal y = 30 + line * 38 + 12 * std::sin((i + seed * 7 + line) / 4.0);
            stroke.points.push_back({QPointF(x, y), 0.5 + 0.5 * std::sin(i / 9.0), i / 60.0});
        }
        drawing.append(stroke);
    }
    return drawing;
}

// Drug names cycle through five entries and courses through 5 to 14 days. The thirteenth drug (i =
// 12) is "Pregabalin 75 mg" for 17 days, with serial 13.
SheetData makeSheet(int drugs) {
    SheetData data;
    data.patient = {QStringLiteral("Anita Rao"), QStringLiteral("Female, 42 Years"),
                    QStringLiteral("P-004217"),  QStringLiteral("13/12/2026"),
                    QStringLiteral("DIAGNOSIS"), QStringLiteral("Cervical spondylosis, Bursitis")};
    data.symptoms = {QStringLiteral("Neck pain"), QStringLiteral("Stiffness"),
                     QStringLiteral("Headache"), QStringLiteral("Tingling in fingers")};
    static const char *const names[] = {"Paracetamol 500 mg", "Diclofenac gel", "Pregabalin 75 mg",
                                        "Methylcobalamin 1500 mcg", "Thiocolchicoside 4 mg"};
    for (int i = 0; i < drugs; ++i) {
        data.drugs.push_back(
            {{QString::number(i + 1), QString::fromLatin1(names[i % 5]), QStringLiteral("1"),
              QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
              QStringLiteral("After food"), QStringLiteral("%1 days").arg(5 + i % 10)}});
    }
    // Exactly four drawings are made, one for each index that BenchSheet, records() and html()
    // read.
    for (int i = 0; i < 4; ++i) {
        data.drawings.push_back(scribble(i));
    }
    return data;
}

class DrawingRowView : public QWidget {
public:
    // The fixed size makes height() a known 260, so tableHeight() can add it without asking for a
    // layout.
    DrawingRowView(Drawing drawing, QWidget *parent)
        : QWidget(parent)
        , m_drawing(std::move(drawing)) {
        setFixedSize(PrintWidth, DrawingHeight);
    }

protected:
    // The strokes are rendered again on every paint, so each document that paints this widget pays
    // for all 360 points.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_drawing.render(painter);
    }

private:
    Drawing m_drawing;
};

// The font size is set in pixels, so the text keeps the same size in the widget and on the PDF
// page whatever the screen's DPI.
QLabel *text(const QString &value, int size, QWidget *parent, bool bold = false) {
    auto *label = new QLabel(value, parent);
    QFont font;
    font.setPixelSize(size);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Each row is 40 px high. The second cell has stretch 4 and the others 1, so with eight cells the
// drug name takes 4/11 of the width left after the 8 px side margins.
QWidget *lineRow(const QStringList &cells, QWidget *parent, bool bold = false) {
    auto *row = new QWidget(parent);
    row->setFixedSize(PrintWidth, 40);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    for (int i = 0; i < cells.size(); ++i) {
        layout->addWidget(text(cells[i], 15, row, bold), i == 1 ? 4 : 1);
    }
    return row;
}

// The sheet's rows as widgets at the print width, in a window that is never on screen.
class BenchSheet : public CaseSheetPdfSource {
public:
    explicit BenchSheet(const SheetData &data)
        : m_holder(std::make_unique<QWidget>()) {
        // The holder is shown later so that its widgets get polished and laid out, and this
        // attribute keeps it off the screen.
        m_holder->setAttribute(Qt::WA_DontShowOnScreen);
        m_holder->resize(Screen);
        m_letterhead =
            text(QStringLiteral("Riverside Therapy Clinic · 12 Lake Road · 0471 255 0101"), 18,
                 m_holder.get(), true);
        m_letterhead->setFixedSize(PrintWidth, 70);
        // One title per section, in section order. The signature section's title is empty.
        static const char *const titles[] = {"Patient Details", "Symptoms",     "On Examination",
                                             "Diagnosis",       "Prescription", ""};
        for (int s = 0; s < CaseSheetSectionCount; ++s) {
            m_headers[s] = text(QString::fromLatin1(titles[s]), 17, m_holder.get(), true);
            m_headers[s]->setFixedSize(PrintWidth, 36);
        }
        auto *patient = new QWidget(m_holder.get());
        patient->setFixedSize(PrintWidth, 120);
        auto *grid = new QVBoxLayout(patient);
        for (const QString &line : data.patient) {
            grid->addWidget(text(line, 15, patient));
        }
        // m_rows is indexed by section, and each section's rows are kept in print order.
        m_rows[PatientDetailsSection] = {patient};
        m_rows[SymptomsSection] = {lineRow(data.symptoms, m_holder.get()),
                                   new DrawingRowView(data.drawings[0], m_holder.get())};
        m_rows[ExaminationSection] = {new DrawingRowView(data.drawings[1], m_holder.get())};
        m_rows[DiagnosisSection] = {new DrawingRowView(data.drawings[2], m_holder.get())};
        // The bold header row comes first, then one row per drug, then the drawing. The 100-drug
        // sheet's prescription therefore has 102 rows.
        m_rows[PrescriptionSection] = {
            lineRow({QStringLiteral("S.NO"), QStringLiteral("DRUG NAME"), QStringLiteral("M"),
                     QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("N"),
                     QStringLiteral("FOOD"), QStringLiteral("COURSE")},
                    m_holder.get(), true)};
        for (const DrugRow &drug : data.drugs) {
            m_rows[PrescriptionSection].push_back(lineRow(drug.cells, m_holder.get()));
        }
        m_rows[PrescriptionSection].push_back(new DrawingRowView(data.drawings[3], m_holder.get()));
        auto *signature =
            text(QStringLiteral("Dr. Meera Nair, MPT — Signature"), 15, m_holder.get());
        signature->setFixedSize(PrintWidth, 100);
        signature->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        m_rows[SignatureSection] = {signature};
        // Showing the holder and running pending events lets the layouts settle before any
        // benchmark reads sizes or paints.
        m_holder->show();
        QCoreApplication::processEvents();
    }

    // Each section adds 48 px (a 36 px header and 12 px of spacing) plus its rows' fixed heights.
    // The signature section is included even though column() gives it no header. For 10 drugs the
    // rows give 120 + 300 + 260 + 260 + 700 + 100 = 1,740 px, plus 48 for each section.
    qreal tableHeight() const {
        qreal height = 0;
        for (int s = 0; s < CaseSheetSectionCount; ++s) {
            height += 36 + 12;
            for (QWidget *row : m_rows[s]) {
                height += row->height();
            }
        }
        return height;
    }

    // The page is the screen size, the content height above, the letterhead widget and the logo
    // image.
    CaseSheetPdfPage page() const {
        return {Screen, tableHeight(), m_letterhead, Assets::image(QStringLiteral("logo"), {})};
    }

    // The whole sheet in one column, as the screen shows it when enlarged to its content.
    std::unique_ptr<QWidget> column() const {
        auto view = std::make_unique<QWidget>();
        view->setAttribute(Qt::WA_DontShowOnScreen);
        auto *layout = new QVBoxLayout(view.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Adding a widget to this layout re-parents it away from m_holder. After this call,
        // headerView() and rowView() hand out widgets that live in the returned view.
        layout->addWidget(m_letterhead);
        // Widgets are moved; this sheet is used once.
        for (int s = 0; s < CaseSheetSectionCount; ++s) {
            if (s != SignatureSection) {
                layout->addWidget(m_headers[s]);
            }
            for (QWidget *row : m_rows[s]) {
                layout->addWidget(row);
            }
            // Every section, the signature included, ends with a blank spacer of the footer
            // height.
            auto *footer = new QWidget(view.get());
            footer->setFixedHeight(int(CaseSheetPrint::FooterHeight));
            layout->addWidget(footer);
        }
        // The view's size comes from caseSheetUploadPageSize for a page as wide as the screen and
        // as tall as tableHeight(). toSize() rounds it to whole pixels.
        view->resize(
            caseSheetUploadPageSize(Screen, QSizeF(Screen.width(), tableHeight())).toSize());
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    // section must be a valid section index, and row must be below rowCount(section). Neither is
    // checked.
    int rowCount(int section) override { return int(m_rows[section].size()); }
    QWidget *headerView(int section) override { return m_headers[section]; }
    QWidget *rowView(int section, int row) override { return m_rows[section][row]; }

private:
    // Through Qt parenting, the holder owns every widget made in the constructor, until column()
    // moves them into its own view.
    std::unique_ptr<QWidget> m_holder;
    QLabel *m_letterhead = nullptr;
    // Value-initialised to null pointers until the constructor fills each section.
    std::array<QLabel *, CaseSheetSectionCount> m_headers{};
    std::array<std::vector<QWidget *>, CaseSheetSectionCount> m_rows;
};

// What printing costs: the sheet is on screen, its rows laid out; the PDF is composed.
void BM_PaginatedPdf(benchmark::State &state) {
    // The sheet is built and shown before the loop, so only composing the PDF is timed.
    const SheetData data = makeSheet(int(state.range(0)));
    BenchSheet sheet(data);
    CaseSheetPagePlan plan;
    QByteArray pdf;
    for (auto _ : state) {
        // The plan is rewritten on every call. The page count reported below is the last call's.
        pdf = createPaginatedCaseSheetPdf(sheet, sheet.page(), &plan);
    }
    // The counters are taken from the last iteration's PDF.
    keep(state, QStringLiteral("PaginatedPdf"), pdf);
    const size_t bytes = size_t(pdf.size());
    state.counters["pages"] = plan.pageCount;
    state.counters["kB"] = double(bytes) / 1024;
}

// What filing costs: the whole sheet on one tall page.
void BM_SinglePagePdf(benchmark::State &state) {
    const SheetData data = makeSheet(int(state.range(0)));
    BenchSheet sheet(data);
    // The tall column is built and laid out once, outside the timed loop.
    const std::unique_ptr<QWidget> view = sheet.column();
    QByteArray pdf;
    for (auto _ : state) {
        pdf = createSinglePagePdf(view.get());
    }
    keep(state, QStringLiteral("SinglePagePdf"), pdf);
    const size_t bytes = size_t(pdf.size());
    state.counters["kB"] = double(bytes) / 1024;
}

// The sheet's content as the consultation hands it to the case sheet.
CaseSheetModalRef records(const SheetData &data) {
    std::vector<Diagnosis> diagnoses;
    // For the sample sheet this yields two diagnoses, "Cervical spondylosis" and "Bursitis".
    for (const QString &name : data.patient[5].split(QStringLiteral(", "))) {
        Diagnosis diagnosis;
        diagnosis.diagnosisName = name;
        diagnoses.push_back(diagnosis);
    }
    // Age and gender are fixed strings, while the name and the patient number come from the
    // sheet's patient lines.
    auto patient = std::make_shared<caseSheetPatientDetails>(
        data.patient[0], QStringLiteral("42"), QStringLiteral("Female"), QStringLiteral("P-1"),
        data.patient[2], QDateTime(QDate(2026, 12, 13), QTime(10, 30)), diagnoses, 15,
        QStringLiteral("appt-1"));
    caseSheetSymptoms symptoms;
    for (const QString &name : data.symptoms) {
        Symptom symptom;
        symptom.name = name;
        symptoms.symptoms.push_back(symptom);
    }
    symptoms.symptomNotes = data.drawings[0];
    symptoms.symptomNoteHeight = DrawingHeight;
    caseSheetDiagnosis diagnosis{diagnoses, data.drawings[2], DrawingHeight};
    caseSheetPrescription prescription;
    for (const DrugRow &row : data.drugs) {
        // The serial cell becomes the drug id, and the dose counts stay strings as in the sheet.
        auto drug = std::make_shared<Drug>(qint64(row.cells[0].toInt()), row.cells[1]);
        drug->morningCount = row.cells[2];
        drug->afterNoonCount = row.cells[3];
        drug->eveningCount = row.cells[4];
        drug->nightCount = row.cells[5];
        drug->takingType = row.cells[6];
        drug->course = row.cells[7];
        prescription.prescription.push_back(drug);
    }
    prescription.prescriptionNotes = data.drawings[3];
    prescription.prescriptionNoteHeight = DrawingHeight;
    // The drawing indices match BenchSheet's: 0 for symptoms, 1 for examination, 2 for diagnosis
    // and 3 for prescription.
    return std::make_shared<CaseSheetModal>(patient, symptoms,
                                            caseSheetExamination{data.drawings[1], DrawingHeight},
                                            diagnosis, prescription);
}

// From the sheet's records to the paginated PDF, as the case sheet screen prints: its own
// rows, made from the records and laid out at the print width, none of them shown.
void BM_PaginatedPdfFromData(benchmark::State &state) {
    // The rows are made from the records once, before the timed loop.
    const CaseSheetRows rows(records(makeSheet(int(state.range(0)))));
    const CaseSheetLetterhead letterhead{QStringLiteral("Riverside Therapy Clinic"),
                                         QStringLiteral("12 Lake Road"),
                                         QStringLiteral("0471 255 0101")};
    CaseSheetPagePlan plan;
    QByteArray pdf;
    for (auto _ : state) {
        pdf = createPaginatedCaseSheetPdf(rows, letterhead, QSizeF(Screen), &plan);
        // Keeps the compiler from dropping the composed PDF as unused.
        benchmark::DoNotOptimize(pdf);
    }
    keep(state, QStringLiteral("PaginatedPdfFromData"), pdf);
    state.counters["pages"] = plan.pageCount;
    state.counters["kB"] = double(pdf.size()) / 1024;
}

QString escaped(const QString &text) {
    // Escaping keeps characters such as "&" and "<" in sheet text from being read as markup.
    return text.toHtmlEscaped();
}

// Only point locations are written. Pressure and time are dropped, and every stroke has the same 3
// px width. The first point of the first stroke reads "20,30 ".
QString svg(const Drawing &drawing) {
    QString paths;
    for (const Stroke &stroke : drawing.strokes()) {
        QString points;
        for (const StrokePoint &point : stroke.points) {
            points += QStringLiteral("%1,%2 ").arg(point.location.x()).arg(point.location.y());
        }
        paths += QStringLiteral("<polyline points=\"%1\"/>").arg(points);
    }
    // The SVG has the same PrintWidth by DrawingHeight box as the widget drawing row.
    return QStringLiteral("<svg width=\"%1\" height=\"%2\"><g fill=\"none\" stroke=\"black\" "
                          "stroke-width=\"3\" stroke-linecap=\"round\">%3</g></svg>")
        .arg(PrintWidth)
        .arg(DrawingHeight)
        .arg(paths);
}

// The same sheet as a clinic's HTML template would lay it out.
QString html(const SheetData &data) {
    QString body;
    // The footer flag adds the grey rule after a section. Here the prescription and signature
    // sections get none, while column() adds a footer spacer after every section.
    const auto section = [&body](const QString &title, const QString &content, bool footer) {
        body += QStringLiteral("<section>");
        if (!title.isEmpty()) {
            body += QStringLiteral("<h2>%1</h2>").arg(title);
        }
        body += content;
        if (footer) {
            body += QStringLiteral("<div class=\"rule\"></div>");
        }
        body += QStringLiteral("</section>");
    };
    QString patient;
    for (const QString &line : data.patient) {
        patient += QStringLiteral("<div>%1</div>").arg(escaped(line));
    }
    section(QStringLiteral("Patient Details"), patient, true);
    section(QStringLiteral("Symptoms"),
            QStringLiteral("<div>%1</div>").arg(escaped(data.symptoms.join(QStringLiteral(", ")))) +
                svg(data.drawings[0]),
            true);
    section(QStringLiteral("On Examination"), svg(data.drawings[1]), true);
    section(QStringLiteral("Diagnosis"), svg(data.drawings[2]), true);
    // The header cells match the bold header row of the widget sheet.
    QString table = QStringLiteral("<table><tr><th>S.NO</th><th>DRUG NAME</th><th>M</th><th>A</th>"
                                   "<th>E</th><th>N</th><th>FOOD</th><th>COURSE</th></tr>");
    for (const DrugRow &drug : data.drugs) {
        table += QStringLiteral("<tr>");
        for (const QString &cell : drug.cells) {
            table += QStringLiteral("<td>%1</td>").arg(escaped(cell));
        }
        table += QStringLiteral("</tr>");
    }
    table += QStringLiteral("</table>");
    section(QStringLiteral("Prescription"), table + svg(data.drawings[3]), false);
    section(QString(),
            QStringLiteral("<div class=\"signature\">Dr. Meera Nair, MPT — "
                           "Signature</div>"),
            false);
    // The @page size is the 768 x 1024 screen with no margin. break-inside: avoid keeps each
    // section on one page where it fits.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
               "@page { size: %1px %2px; margin: 0 } body { margin: 0 12px; font: 15px sans-serif }"
               "header { height: 60px; text-align: center } header div { display: inline-block; "
               "width: 44px; height: 44px; margin-top: 8px; border-radius: 10px; background: "
               "#0b7a86 } .letterhead { height: 70px; font: bold 18px sans-serif }"
               "section { break-inside: avoid } h2 { font-size: 17px; height: 36px; margin: 0 }"
               ".rule { height: 4px; margin: 8px 0 0; background: #f1f1f1 }"
               "table { width: 100%; border-collapse: collapse } td, th { height: 40px; "
               "text-align: left } .signature { height: 100px; text-align: right }"
               "</style></head><body><header><div></div></header><div class=\"letterhead\">"
               "Riverside Therapy Clinic · 12 Lake Road · 0471 255 0101</div>%3</body></html>")
        .arg(Screen.width())
        .arg(Screen.height())
        .arg(body);
}

// The PATH is searched for each name in turn and the first match wins. The result is empty when
// none is found.
QString chromiumProgram() {
    for (const char *name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

void BM_ChromiumPdf(benchmark::State &state) {
    const QString chromium = chromiumProgram();
    // Without a browser the benchmark reports an error instead of timing nothing.
    if (chromium.isEmpty()) {
        state.SkipWithError("chromium is not installed (scripts/install-deps bench)");
        return;
    }
    QTemporaryDir temp;
    const QString input = temp.filePath(QStringLiteral("sheet.html"));
    const QString output = temp.filePath(QStringLiteral("sheet.pdf"));
    QFile file(input);
    file.open(QIODevice::WriteOnly);
    // The HTML is written once, so each iteration times only the browser process.
    file.write(html(makeSheet(int(state.range(0)))).toUtf8());
    file.close();
    const QStringList arguments = {QStringLiteral("--headless"),
                                   QStringLiteral("--no-sandbox"),
                                   QStringLiteral("--disable-gpu"),
                                   QStringLiteral("--disable-quic"),
                                   QStringLiteral("--no-first-run"),
                                   QStringLiteral("--disable-background-networking"),
                                   QStringLiteral("--disable-component-update"),
                                   QStringLiteral("--disable-sync"),
                                   QStringLiteral("--user-data-dir=") +
                                       temp.filePath(QStringLiteral("profile")),
                                   QStringLiteral("--no-pdf-header-footer"),
                                   QStringLiteral("--print-to-pdf=") + output,
                                   QUrl::fromLocalFile(input).toString()};
    for (auto _ : state) {
        // Removing the old output first means the existence check below proves that this
        // iteration's process wrote the file.
        QFile::remove(output);
        QProcess process;
        process.start(chromium, arguments);
        // A run that takes longer than 60 seconds or leaves no file ends the whole benchmark with
        // an error.
        if (!process.waitForFinished(60000) || !QFile::exists(output)) {
            state.SkipWithError("chromium wrote no PDF");
            return;
        }
    }
    // The size is that of the last iteration's file.
    state.counters["kB"] = double(QFileInfo(output).size()) / 1024;
}

// Each benchmark runs for 10 and 100 drugs. Wall time is reported because the browser's work
// happens in another process, whose CPU time the benchmark cannot see.
BENCHMARK(BM_PaginatedPdf)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SinglePagePdf)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaginatedPdfFromData)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChromiumPdf)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    // Offscreen is only the default, so an explicitly set platform can render on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application object must exist before any widget, label or font is made.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The case sheet of a demo consultation, on screen and as its printed and filed documents.
#include "CaseSheetScreenshots.h"

#include "casesheet/CaseSheetViewController.h"
#include "platform/ui/NavigationController.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtMath>

#include <cmath>

namespace vendara::test {

namespace {

// A line of loose handwriting starting at `start`.
Stroke handwriting(QPointF start, qreal length, int seed) {
    Stroke stroke;
    stroke.ink.color = QColor(0x1a, 0x3a, 0x8a);
    stroke.ink.width = 2.5;
    // One point per 3 pixels of `length`, plus the starting point: a length of 420 gives 140 steps
    // and 141 points, spanning about 420 pixels.
    const int steps = int(length / 3);
    for (int i = 0; i <= steps; ++i) {
        // The seed shifts the phase, so lines with different seeds wave differently even though
        // each uses the same 0.45 step.
        const qreal t = i * 0.45 + seed;
        // x moves 3 pixels a step and wobbles 4 either way, while y rises by up to 9 with |sin t|,
        // so no point lies below `start.y()`.
        const QPointF at(start.x() + i * 3 + 4 * std::sin(t),
                         start.y() - 9 * std::abs(std::sin(t)));
        // Pressure stays between 0.4 and 1.0, and the third field grows by 0.01 per point.
        stroke.points.push_back({at, 0.7 + 0.3 * std::sin(t * 0.3), i * 0.01});
    }
    return stroke;
}

// Each line takes the next seed, so a drawing started at seed 1 uses 1 and 2; the seeds 1, 5, 9
// and 13 used below never share a value.
Drawing notes(const QList<QPair<QPointF, qreal>> &lines, int seed) {
    Drawing drawing;
    for (const auto &[start, length] : lines) {
        drawing.append(handwriting(start, length, seed++));
    }
    return drawing;
}

// The four counts, the food timing and the course arrive as Latin-1 text and are kept as text.
DrugRef demoDrug(const QString &name, const char *m, const char *a, const char *e, const char *n,
                 const char *food, const char *course) {
    auto drug = std::make_shared<Drug>(std::nullopt, name);
    drug->morningCount = QLatin1String(m);
    drug->afterNoonCount = QLatin1String(a);
    drug->eveningCount = QLatin1String(e);
    drug->nightCount = QLatin1String(n);
    drug->takingType = QLatin1String(food);
    drug->course = QLatin1String(course);
    return drug;
}

CaseSheetModalRef demoConsultation() {
    Diagnosis migraine;
    migraine.diagnosisName = QStringLiteral("Migraine without aura");
    Diagnosis neck;
    neck.diagnosisName = QStringLiteral("Cervical spondylosis");
    auto patient = std::make_shared<caseSheetPatientDetails>(
        QStringLiteral("Anita"), QStringLiteral("34"), QStringLiteral("Female"),
        QStringLiteral("patient-anita-rao"), QStringLiteral("VC-0042"),
        QDateTime(QDate(2026, 3, 9), QTime(10, 30)), std::vector<Diagnosis>{migraine, neck}, 15,
        QStringLiteral("demo-case-sheet"));
    caseSheetSymptoms symptoms;
    for (const char *name : {"Headache", "Neck pain", "Nausea", "Sensitivity to light"}) {
        Symptom symptom;
        symptom.name = QLatin1String(name);
        symptoms.symptoms.push_back(symptom);
    }
    // The height set next to each note drawing (110, 150, 70, 110) is chosen to leave room below
    // its lowest line of writing.
    symptoms.symptomNotes = notes({{{40, 40}, 420}, {{40, 80}, 300}}, 1);
    symptoms.symptomNoteHeight = 110;
    caseSheetExamination examination{notes({{{40, 40}, 360}, {{40, 80}, 460}, {{40, 120}, 200}}, 5),
                                     150};
    caseSheetDiagnosis diagnosis{{migraine, neck}, notes({{{40, 40}, 380}}, 9), 70};
    caseSheetPrescription prescription{
        {demoDrug("Ibuprofen 400 mg", "1", "0", "1/2", "0", "After", "5 days"),
         demoDrug("Pantoprazole 40 mg", "1", "0", "0", "0", "Before", "5 days"),
         demoDrug("Amitriptyline 10 mg", "0", "0", "0", "1", "After", "30 days"),
         demoDrug("Vitamin D3 60000 IU", "0", "0", "0", "1", "After", "8 weeks")},
        notes({{{40, 40}, 440}, {{40, 80}, 260}}, 13),
        110};
    return std::make_shared<CaseSheetModal>(patient, symptoms, examination, diagnosis,
                                            prescription);
}

} // namespace

void caseSheetScreenshots(AppDriver &driver, ScreenshotRecorder &save) {
    AppServices &services = driver.app->services();
    NavigationController *navigation = driver.navigation();
    // Without document store, file storage or navigation, nothing is pushed and no picture or
    // document is saved.
    if (!services.documents || !services.files || !navigation) {
        return;
    }
    auto *sheet = new CaseSheetViewController(*services.documents, *services.files,
                                              letterheadFromConfiguration(services.configuration));
    sheet->setCaseSheetData(demoConsultation());
    navigation->pushViewController(sheet, false);
    save(QStringLiteral("CaseSheetViewController"));

    // Each document is written even when its data is absent, as an empty file, because of
    // `value_or`.
    sheet->createPaginatedPdf();
    save.writeFile(QStringLiteral("CaseSheetViewController-paginated.pdf"),
                   sheet->pdfData.value_or(QByteArray()));
    // The layout is restored after the paginated document is made and before the upload document
    // is built from the same sheet.
    sheet->restoreLayout();
    sheet->createUploadPdf();
    save.writeFile(QStringLiteral("CaseSheetViewController-upload.pdf"),
                   sheet->uploadPdfData.value_or(QByteArray()));
    // Popping and settling return the navigation to where it was for the screenshots that follow.
    navigation->popViewController(false);
    settle(200);
}

} // namespace vendara::test

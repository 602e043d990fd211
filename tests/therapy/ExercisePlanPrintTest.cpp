// "Print plan": the patient's handout through the print dialog to a real IPP printer, filed
// in the file storage and linked from the appointment.
#include "TherapyTestSupport.h"
#include "support/PdfTools.h"
#include "support/ReceivedPrintJobs.h"
#include "support/ScopedEnv.h"
#include "support/WaitForPrintDialog.h"

#include "model/CloudAppointmentData.h"
#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"
#include "store/StoreFactory.h"
#include "store/files/DirFileStore.h"
#include "therapy/ExercisePlanHandout.h"
#include "therapy/ExerciseViewController.h"
#include "therapy/TherapyPlanRecords.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using namespace vendara;
using namespace vendara::test;

namespace {

// The job named "Exercise plan" whose handout names `patient` (the spool may hold others).
std::optional<ReceivedJob> handoutFor(const QString &patient) {
    // The printer's spool folder comes from VENDARA_TEST_PRINTER_SPOOL; each received job there
    // has a "*.env" file of its attributes beside its document.
    const QDir spool(qEnvironmentVariable("VENDARA_TEST_PRINTER_SPOOL"));
    // Jobs are tried in the order QDir lists the .env files, and the first one that matches is
    // returned.
    for (const QString &entry : spool.entryList({QStringLiteral("*.env")}, QDir::Files)) {
        QFile file(spool.filePath(entry));
        // A file that cannot be opened is passed over; the caller polls again, so it may be read
        // on a later round.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        ReceivedJob job;
        // Each line is split at its first '=', so a value may itself hold '='; lines with no '='
        // or with nothing before it are dropped, and a repeated key keeps its last value.
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0) {
                job.attributes[line.left(equals)] = line.mid(equals + 1);
            }
        }
        // The document's path is the .env name with its last four characters cut, so "job.env"
        // points at "job".
        job.document = spool.filePath(entry.chopped(4));
        // Both must hold: the IPP job name, and the patient's name somewhere in the PDF's text,
        // which keeps handouts from other runs in the same spool from matching.
        if (job.attributes[QStringLiteral("IPP_JOB_NAME")] == QStringLiteral("Exercise plan") &&
            pdfText(job.document).contains(patient)) {
            return job;
        }
    }
    // No match yet is not a failure here; the test keeps calling this until its deadline.
    return std::nullopt;
}

} // namespace

// The cases pin the storage name: an id of letters, digits, '_' and '-' gets "-exercise-plan.pdf"
// appended, while an empty id, "..", a path with '/' or '\\', or one with a space gives an empty
// name.
TEST(ExercisePlanHandout, ObjectNameIsSafeOrEmpty) {
    struct Case {
        const char *id;
        const char *name;
    };
    const Case cases[] = {{"Ab3xYz09_q-1", "Ab3xYz09_q-1-exercise-plan.pdf"},
                          {"", ""},
                          {"..", ""},
                          {"../etc/passwd", ""},
                          {"a/b", ""},
                          {"a b", ""},
                          {"a\\b", ""}};
    // Streaming c.id labels a failing case with the id that broke it.
    for (const Case &c : cases) {
        EXPECT_EQ(ExercisePlanHandout::objectName(QString::fromLatin1(c.id)),
                  QString::fromLatin1(c.name))
            << c.id;
    }
}

TEST(ExercisePlanHandout, LongPlansTurnThePageAndEveryExerciseIsPrinted) {
    QTemporaryDir dir;
    ExercisePlanHandout handout;
    handout.patientName = QStringLiteral("Anita Rao");
    handout.dateText = QStringLiteral("13 Dec 2026");
    // Fourteen exercises are more than one A4 page holds, which the page count check below
    // requires.
    for (int i = 1; i <= 14; ++i) {
        auto exercise = std::make_shared<exerciseObject>();
        exercise->exerciseId = i;
        exercise->exerciseName = QStringLiteral("Exercise number %1").arg(i);
        // i % 9 cycles the thumbnails through 0 to 8, so exercise 9 gets "exerciseThumbnail-0".
        exercise->thumbnailUrlString = QStringLiteral("exerciseThumbnail-%1").arg(i % 9);
        handout.plan.push_back(exercise);
    }
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(handout.createPdf());
    file.close();
    ASSERT_GE(handout.pageCount(), 2);
    EXPECT_EQ(pdfPageCount(path), handout.pageCount());
    // 595 by 842 points is A4 in PDF units.
    EXPECT_EQ(pdfPageSize(path), QSizeF(595, 842));
    // simplified() joins the PDF text into single-spaced words, so line breaks cannot split the
    // phrases searched for.
    const QString first = pdfText(path, 1).simplified();
    EXPECT_TRUE(first.contains(QStringLiteral("Patient: Anita Rao")) &&
                first.contains(QStringLiteral("13 Dec 2026")) &&
                first.contains(QStringLiteral("1. Exercise number 1")) &&
                first.contains(QStringLiteral("Repetitions")))
        << first.toStdString();
    const QString all = pdfText(path).simplified();
    // The trailing space stops a short number matching inside a longer one: without it "1.
    // Exercise number 1" is found inside "11. Exercise number 11"; endsWith covers the last entry,
    // which has nothing after it.
    for (int i = 1; i <= 14; ++i) {
        EXPECT_TRUE(all.contains(QStringLiteral("%1. Exercise number %1 ").arg(i)) ||
                    all.endsWith(QStringLiteral("%1. Exercise number %1").arg(i)))
            << i;
    }
}

TEST(ExercisePlanPrint, HandoutReachesThePrinterAndIsFiledAndLinked) {
    // Skipped rather than failed when no IPP printer was started for the run.
    if (qEnvironmentVariableIsEmpty("VENDARA_TEST_PRINTER_URI")) {
        GTEST_SKIP() << "VENDARA_TEST_PRINTER_URI is not set (scripts/test starts an IPP printer)";
    }
    QTemporaryDir temp;
    const ScopedEnv home("HOME", temp.filePath(QStringLiteral("home")).toUtf8());
    // The app's printer list is just the test printer, and the CUPS server is a socket path in the
    // temp folder that the test never creates.
    const ScopedEnv printers("VENDARA_PRINTERS", qgetenv("VENDARA_TEST_PRINTER_URI"));
    const ScopedEnv server("VENDARA_CUPS_SERVER",
                           temp.filePath(QStringLiteral("no-cupsd.sock")).toUtf8());
    QString error;
    // Initialize mode on a new SQLite file gives each run an empty clinic database; error says why
    // opening failed.
    auto store = openDocumentStore(QStringLiteral("sqlite:") + temp.filePath("clinic.sqlite"),
                                   Configuration(temp.filePath(QStringLiteral("vendara.conf"))),
                                   &error, StoreOpenMode::Initialize);
    ASSERT_TRUE(store) << error.toStdString();
    auto files = DirFileStore::open(temp.filePath(QStringLiteral("files")), &error);
    ASSERT_TRUE(files) << error.toStdString();
    const QString id = DocumentStore::generateId();
    bool stored = false;
    // The appointment must exist before the plan links the handout to it; set reports through its
    // callback, and stored is set on success and failure alike, so the wait only proves the write
    // finished.
    store->set(store->document(QStringLiteral("appointments"), id),
               {{QStringLiteral("patient_first_name"), QStringLiteral("Anita")}},
               DocumentStore::SetMode::Replace, [&](const StoreError *) { stored = true; });
    ASSERT_TRUE(waitUntil([&] { return stored; }));

    TherapyScene scene(store.get());
    // The plan works on the same store, so the link it writes can be read back below.
    auto *plan = new ExerciseViewController(store.get());
    // A patient name no other run prints, to find this run's job.
    const QString patient = uniqueJobName(QStringLiteral("Anita"));
    CloudAppointmentData appointment;
    appointment.appointmentId = id;
    // The unique name goes in as the first name, which the handout prints and handoutFor searches
    // for.
    appointment.patientFirstName = patient;
    plan->setAppointment(appointment);
    // The letterhead factory's label text is checked for below in the printed PDF; the last field
    // is a folder inside the temp directory.
    plan->setPlanPrinting({files.get(), nullptr,
                           [] {
                               auto *letterhead = new QLabel(QStringLiteral("Vendara Clinic"));
                               letterhead->resize(400, 60);
                               return letterhead;
                           },
                           temp.filePath(QStringLiteral("documents"))});
    ASSERT_TRUE(scene.push(plan));
    // Catalogue items 3 and 8 are expected below to print as Hamstring Stretch and Calf Raise; Arm
    // Stretch is not chosen and must not appear.
    plan->exercisesChosen({plan->allExercises->at(3), plan->allExercises->at(8)});
    // Outer empty: filed has not been called yet; inner empty: it was called without an address,
    // which the assertion after the wait rejects.
    std::optional<std::optional<QUrl>> filed;
    plan->planPrinter()->filed = [&](const std::optional<QUrl> &address) { filed = address; };

    // The Print button sits in the menu, so the menu is opened first.
    tap(plan->menuButton());
    tap(plan->printButton());
    PrintController *printer = PrintController::shared();
    PrintOptionsViewController *dialog = waitForPrintDialog(*printer);
    ASSERT_TRUE(dialog);
    // One printer only: the one named in VENDARA_PRINTERS.
    ASSERT_EQ(dialog->printers().size(), 1);
    EXPECT_EQ(printer->printInfo().jobName, QStringLiteral("Exercise plan"));
    EXPECT_FALSE(printer->showsNumberOfCopies());
    const QString printFile = printer->printingItem().toLocalFile();
    // The file handed to the printer has a fixed name, whatever the patient.
    EXPECT_EQ(QFileInfo(printFile).fileName(), QStringLiteral("pdfName.pdf"));
    tap(dialog->printButton());

    std::optional<ReceivedJob> job;
    // Up to 20 seconds, as the job passes through a real IPP server before the spool shows it.
    ASSERT_TRUE(waitUntil([&] { return (job = handoutFor(patient)).has_value(); }, 20000));
    // The attributes the dialog sent with the job: both sides, flipped on the short edge, upright.
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_SIDES")], QStringLiteral("two-sided-short-edge"));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_ORIENTATION_REQUESTED")],
              QStringLiteral("portrait"));
    const QString text = pdfText(job->document).simplified();
    for (const QString &shown :
         {patient, QStringLiteral("Hamstring Stretch"), QStringLiteral("Calf Raise"),
          QStringLiteral("Vendara Clinic"), QStringLiteral("Exercise plan")}) {
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Arm Stretch")));

    // Filed beside the case sheet under a name of its own, and linked.
    ASSERT_TRUE(waitUntil([&] { return filed.has_value(); }, 10000));
    ASSERT_TRUE(filed->has_value());
    // The stored object sits in the files folder under the name objectName gives the appointment
    // id, as in the first test.
    const QString object = temp.filePath(QStringLiteral("files/")) + id + "-exercise-plan.pdf";
    EXPECT_EQ(**filed, QUrl::fromLocalFile(object));
    EXPECT_TRUE(pdfText(object).contains(patient));
    std::optional<QString> link;
    bool read = false;
    // Read back, the appointment must carry the URL of the filed object; read is set whatever the
    // outcome, so a failed read shows as an empty link.
    store->getDocument(store->document(QStringLiteral("appointments"), id),
                       [&](const DocumentSnapshot *snapshot, const StoreError *) {
                           if (snapshot && snapshot->exists()) {
                               if (const Value *url =
                                       snapshot->field(TherapyPlanRecords::ExercisePlanUrlField)) {
                                   link = url->toString();
                               }
                           }
                           read = true;
                       });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    // The link is compared in its fully encoded form.
    EXPECT_EQ(link, QUrl::fromLocalFile(object).toString(QUrl::FullyEncoded));
    // PrintController::shared is one object for the whole process, so the test ends only when it
    // is no longer printing.
    ASSERT_TRUE(waitUntil([&] { return !printer->isPrinting(); }, 20000));
}

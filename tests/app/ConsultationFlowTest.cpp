// A whole consultation in the running application, on the demo clinic's day: from the day
// view's "Case Sheet" action through the four steps to the case sheet and "Done", with the
// case sheet filed in the configured file storage and linked from the appointment.
#include "AppFlow.h"
#include "ConsultationDriving.h"
#include "support/PdfTools.h"
#include "support/QtWarningCapture.h"
#include "support/ScopedEnv.h"

#include "appointments/DayViewController.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "casesheet/CaseSheetViewController.h"
#include "consultation/DiagnosisViewController.h"
#include "consultation/ExaminationViewController.h"
#include "consultation/PrescriptionViewController.h"
#include "consultation/SymptomsViewController.h"
#include "model/DocumentStore.h"
#include "platform/ui/ink/ScribbleCanvas.h"
#include "views/AppServices.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// The document at `address`, fetched as anyone holding the address (and, for a protected
// storage, its credentials) would.
QByteArray fetch(const QString &address, const QString &user, const QString &password) {
    QNetworkAccessManager network;
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired,
                     [&](QNetworkReply *, QAuthenticator *authenticator) {
                         authenticator->setUser(user);
                         authenticator->setPassword(password);
                     });
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address)));
    waitUntil([&] { return reply->isFinished(); }, 10000);
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : "";
    reply->deleteLater();
    return body;
}

struct Storage {
    const char *name;
    // Set for the run, as on a clinic's tablet; empty: the embedded folder storage.
    const char *urlVariable;
};

class ConsultationToCaseSheet : public ::testing::TestWithParam<Storage> {};

} // namespace

TEST_P(ConsultationToCaseSheet, DoneReturnsHomeAtOnceAndTheAppointmentLinksItsFiledSheet) {
    const Storage storage = GetParam();
    QString user, password;
    std::vector<std::unique_ptr<ScopedEnv>> settings;
    if (storage.urlVariable) {
        if (qEnvironmentVariableIsEmpty(storage.urlVariable)) {
            GTEST_SKIP() << storage.urlVariable << " is not set (scripts/test starts the storage)";
        }
        user = qEnvironmentVariable("VENDARA_TEST_WEBDAV_USER");
        password = qEnvironmentVariable("VENDARA_TEST_WEBDAV_PASSWORD");
        settings.push_back(
            std::make_unique<ScopedEnv>("VENDARA_FILES", qgetenv(storage.urlVariable)));
        settings.push_back(std::make_unique<ScopedEnv>("VENDARA_FILES_USER", user.toUtf8()));
        settings.push_back(
            std::make_unique<ScopedEnv>("VENDARA_FILES_PASSWORD", password.toUtf8()));
    }

    AppDriver driver;
    // Qt complains only about real faults (a widget painted twice at once, a painter used
    // after its end): none may show anywhere in the flow.
    QtWarningCapture warnings;
    ASSERT_NO_FATAL_FAILURE(launchOnDemoDay(driver));
    NavigationController *navigation = driver.navigation();

    // The day view: the patient in consultation, her case sheet action.
    auto *day = dayWithAppointments(driver);
    ASSERT_TRUE(day);
    const int row = consultationRow(day);
    ASSERT_GE(row, 0) << "the demo day has a patient in consultation";
    const CloudAppointmentData appointment = *day->dataSourceArray().at(row);
    const QString id = appointment.appointmentId.value_or(QString());
    ASSERT_FALSE(id.isEmpty());
    // A long swipe to the left: this row has several actions.
    ASSERT_NO_FATAL_FAILURE(swipeAndTap(day, row, false, QStringLiteral("Case Sheet")));

    // Patient details, then the four steps.
    auto *details = waitForTop<PatientDetailsTableViewController>(navigation);
    ASSERT_TRUE(details);
    ASSERT_TRUE(details->startConsultationButton->isEnabled());
    tap(details->startConsultationButton);

    auto *symptoms = waitForTop<SymptomsViewController>(navigation);
    ASSERT_TRUE(symptoms);
    ASSERT_TRUE(waitUntil([&] { return symptoms->symptomsTableView()->rows() > 0; }, 10000));
    ASSERT_TRUE(tapRowNamed(symptoms->regionTableView(), QStringLiteral("Lower back")));
    ASSERT_TRUE(tapRowNamed(symptoms->symptomsTableView(), QStringLiteral("Low back pain")));
    tap(symptoms->nextButton());

    auto *examination = waitForTop<ExaminationViewController>(navigation);
    ASSERT_TRUE(examination);
    // A line written with the pen across the examination notes.
    ScribbleCanvas *canvas = examination->examinationScribbleSpace();
    drag(canvas, QPoint(60, 80), 300);
    ASSERT_FALSE(canvas->drawing().isEmpty());
    tap(examination->nextButton());

    auto *diagnosis = waitForTop<DiagnosisViewController>(navigation);
    ASSERT_TRUE(diagnosis);
    ASSERT_TRUE(waitUntil([&] { return diagnosis->regionTableView()->rows() > 0; }, 10000));
    ASSERT_TRUE(tapRowNamed(diagnosis->regionTableView(), QStringLiteral("Lower back")));
    ASSERT_TRUE(tapRowNamed(diagnosis->diagnosisTableView(), QStringLiteral("Sciatica")));
    tap(diagnosis->nextButton());

    auto *prescription = waitForTop<PrescriptionViewController>(navigation);
    ASSERT_TRUE(prescription);
    ASSERT_TRUE(waitUntil([&] { return prescription->drugsTableView()->rows() > 0; }, 10000));
    ASSERT_TRUE(tapRowNamed(prescription->drugsTableView(), QStringLiteral("Vitamin D3 60000 IU")));
    tap(prescription->nextButton());

    auto *sheet = waitForTop<CaseSheetViewController>(navigation);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->patientDetails);
    EXPECT_EQ(sheet->patientDetails->appointmentId(), id);
    EXPECT_EQ(sheet->caseSheetTableView()->numberOfRows(4), 2) << "title and the one drug";

    // Done: home at once, while the sheet is filed.
    tap(sheet->doneButton());
    EXPECT_EQ(navigation->topViewController(), driver.home());

    std::optional<QString> address;
    ASSERT_TRUE(waitUntil(
        [&] {
            bool answered = false;
            driver.app->services().documents->getDocument(
                driver.app->services().documents->document(QStringLiteral("appointments"), id),
                [&](const DocumentSnapshot *snapshot, const StoreError *) {
                    answered = true;
                    if (snapshot && snapshot->exists()) {
                        const Value::Map fields = snapshot->fields();
                        const auto found = fields.find(QStringLiteral("case_sheet_url"));
                        if (found != fields.end()) {
                            address = found->second.toString();
                        }
                    }
                });
            waitUntil([&] { return answered; });
            return address.has_value();
        },
        20000));

    // The address names the object "<id>.pdf" at the storage's root, and opens the sheet.
    EXPECT_TRUE(address->endsWith(QLatin1Char('/') + id + QStringLiteral(".pdf")))
        << address->toStdString();
    if (!storage.urlVariable) {
        EXPECT_EQ(*address, QUrl::fromLocalFile(driver.path(QStringLiteral("data/files/")) + id +
                                                QStringLiteral(".pdf"))
                                .toString());
    } else {
        EXPECT_TRUE(address->startsWith(qEnvironmentVariable(storage.urlVariable)));
    }
    const QByteArray pdf = fetch(*address, user, password);
    ASSERT_TRUE(pdf.startsWith("%PDF")) << pdf.left(200).toStdString();
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(pdf);
    file.flush();
    EXPECT_EQ(pdfPageCount(file.fileName()), 1) << "the filed sheet is one tall page";
    const QString text = pdfText(file.fileName()).simplified();
    for (const QString &shown :
         {appointment.patientFirstName.value_or(QString()), QStringLiteral("Low back pain"),
          QStringLiteral("On Examination"), QStringLiteral("Vitamin D3 60000 IU")}) {
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    }

    // The clinic's administrator sees the link too.
    driver.quit();
    EXPECT_TRUE(warnings.all().isEmpty()) << warnings.all().join('\n').toStdString();
    const QString printed = admin({QStringLiteral("get"), QStringLiteral("appointments/") + id});
    EXPECT_TRUE(printed.contains(QStringLiteral("case_sheet_url")) && printed.contains(*address))
        << printed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Storage, ConsultationToCaseSheet,
                         ::testing::Values(Storage{"Folder", nullptr},
                                           Storage{"WebDav", "VENDARA_TEST_WEBDAV_URL"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The case sheet filed while the clinic's WebDAV storage is down: "Done" returns home at once,
// the sheet waits in the upload queue on the tablet, and once the storage answers again the
// sheet is stored and "case_sheet_url" appears, not before; also when the application was
// closed and opened again in between.
#include "AppConsultation.h"
#include "support/ScopedEnv.h"
#include "support/TcpRelay.h"

#include "casesheet/CaseSheetViewController.h"
#include "model/DocumentStore.h"
#include "views/AppServices.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// The appointment's fields as the application's store has them now.
Value::Map appointmentFields(AppDriver &driver, const QString &id) {
    DocumentStore *store = driver.app->services().documents;
    Value::Map fields;
    bool answered = false;
    store->getDocument(store->document(QStringLiteral("appointments"), id),
                       [&](const DocumentSnapshot *snapshot, const StoreError *) {
                           answered = true;
                           if (snapshot && snapshot->exists()) {
                               fields = snapshot->fields();
                           }
                       });
    waitUntil([&] { return answered; });
    return fields;
}

std::optional<QString> caseSheetUrl(AppDriver &driver, const QString &id) {
    const Value::Map fields = appointmentFields(driver, id);
    const auto found = fields.find(QStringLiteral("case_sheet_url"));
    return found == fields.end() ? std::nullopt : found->second.toString();
}

class UploadQueueFlow : public ::testing::Test {
protected:
    void SetUp() override {
        const QUrl real(qEnvironmentVariable("VENDARA_TEST_WEBDAV_URL"));
        if (real.isEmpty()) {
            GTEST_SKIP() << "VENDARA_TEST_WEBDAV_URL is not set (scripts/test starts the storage)";
        }
        relay = std::make_unique<TcpRelay>(real.host(), quint16(real.port()));
        QUrl relayed = real;
        relayed.setPort(relay->port());
        m_settings.push_back(std::make_unique<ScopedEnv>("VENDARA_FILES", relayed.toEncoded()));
        m_settings.push_back(
            std::make_unique<ScopedEnv>("VENDARA_FILES_USER", qgetenv("VENDARA_TEST_WEBDAV_USER")));
        m_settings.push_back(std::make_unique<ScopedEnv>("VENDARA_FILES_PASSWORD",
                                                         qgetenv("VENDARA_TEST_WEBDAV_PASSWORD")));
        driver = std::make_unique<AppDriver>();
        driver->addAccount(Doctor, Password.toUtf8());
        QProcess tool;
        tool.start(QStringLiteral(VENDARA_ADMIN_BINARY), {QStringLiteral("demo")});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // A whole consultation, "Done" tapped on its case sheet while the storage is down.
    QString consultAndTapDone() {
        EXPECT_TRUE(driver->launch());
        driver->logIn(Doctor, Password);
        EXPECT_TRUE(driver->waitForHome());
        const OpenedConsultation opened = openConsultation(*driver);
        if (!opened.symptoms ||
            !consultThroughPrescription(driver->navigation(), opened.symptoms)) {
            return {};
        }
        auto *prescription = waitForTop<PrescriptionViewController>(driver->navigation());
        tap(prescription->nextButton());
        auto *sheet = waitForTop<CaseSheetViewController>(driver->navigation());
        EXPECT_TRUE(sheet);
        if (!sheet) {
            return {};
        }
        tap(sheet->doneButton());
        EXPECT_EQ(driver->navigation()->topViewController(), driver->home()) << "home at once";
        return opened.appointmentId;
    }

    QStringList waitingInTheQueue() const {
        return QDir(driver->path(QStringLiteral("data/upload-queue")))
            .entryList({QStringLiteral("*.upload")}, QDir::Files);
    }

    // The sheet as nginx keeps it, and when it was stored (the server is shared: an earlier
    // test may have filed the same demo appointment).
    static QString sheetPath(const QString &id) {
        return qEnvironmentVariable("VENDARA_TEST_WEBDAV_DIR") + QLatin1Char('/') + id +
               QStringLiteral(".pdf");
    }
    QByteArray storedSheet(const QString &id) const {
        QFile file(sheetPath(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QDateTime storedAt(const QString &id) { return QFileInfo(sheetPath(id)).lastModified(); }

    std::unique_ptr<TcpRelay> relay;
    std::unique_ptr<AppDriver> driver;

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_settings;
};

} // namespace

TEST_F(UploadQueueFlow, TheSheetIsFiledWhenTheStorageIsBackAndOnlyThenLinked) {
    const QDateTime before = storedAt(QStringLiteral("DemoAppointment00005"));
    const QString id = consultAndTapDone();
    ASSERT_FALSE(id.isEmpty());
    // The storage is down: the relay in front of it forwards nothing. (Its files may change
    // meanwhile: other tests share the server.)
    ASSERT_EQ(relay->connections(), 0);
    settle(1500); // several tries, all refused
    EXPECT_FALSE(caseSheetUrl(*driver, id)) << "no link to a sheet that is not stored";
    EXPECT_EQ(appointmentFields(*driver, id).at(QStringLiteral("appointment_status")).toInteger(),
              3);
    EXPECT_EQ(waitingInTheQueue().size(), 1);
    EXPECT_EQ(relay->connections(), 0) << "nothing reached the storage";
    // The consultation kept on the tablet went with "Done": the sheet is in the queue.
    EXPECT_TRUE(QDir(driver->path(QStringLiteral("data/drafts"))).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(relay->open());
    ASSERT_TRUE(waitUntil([&] { return caseSheetUrl(*driver, id).has_value(); }, 15000));
    const QString url = *caseSheetUrl(*driver, id);
    EXPECT_TRUE(url.endsWith(QLatin1Char('/') + id + QStringLiteral(".pdf"))) << url.toStdString();
    EXPECT_EQ(appointmentFields(*driver, id).at(QStringLiteral("appointment_status")).toInteger(),
              4);
    EXPECT_TRUE(storedSheet(id).startsWith("%PDF"));
    EXPECT_TRUE(!before.isValid() || storedAt(id) > before);
    EXPECT_TRUE(waitUntil([&] { return waitingInTheQueue().isEmpty(); }));
    driver->quit();
}

TEST_F(UploadQueueFlow, ASheetStillWaitingWhenTheAppCloseIsFiledAfterTheNextStart) {
    const QDateTime before = storedAt(QStringLiteral("DemoAppointment00005"));
    const QString id = consultAndTapDone();
    ASSERT_FALSE(id.isEmpty());
    settle(500);
    driver->quit();
    ASSERT_EQ(waitingInTheQueue().size(), 1) << "the queue is on the tablet";
    ASSERT_TRUE(relay->open());

    // The next start sends it and links it, before anyone signs in.
    ASSERT_TRUE(driver->launch());
    ASSERT_TRUE(waitUntil([&] { return caseSheetUrl(*driver, id).has_value(); }, 15000));
    EXPECT_EQ(appointmentFields(*driver, id).at(QStringLiteral("appointment_status")).toInteger(),
              4);
    EXPECT_TRUE(storedSheet(id).startsWith("%PDF"));
    EXPECT_TRUE(!before.isValid() || storedAt(id) > before);
    EXPECT_TRUE(waitUntil([&] { return waitingInTheQueue().isEmpty(); }));
    driver->quit();
}

// The day view while the clinic's store is out of reach.
#include "OfflineScreenshots.h"

#include "AppDriver.h"
#include "AppointmentsScreenshots.h"
#include "appointments/DayViewController.h"
#include "support/PrivatePostgres.h"

#include <QLabel>

namespace vendara::test {

void offlineScreenshots(ScreenshotRecorder &save) {
    // Every early exit still saves under the same name, with a state check that returns the
    // reason, so the recorder counts it as a failure.
    const auto fail = [&](const QString &why) {
        save(QStringLiteral("DayViewController-offline"), {[why] { return why; }, {}});
    };
    PrivatePostgres server;
    if (!server.ready()) {
        fail(QStringLiteral("no PostgreSQL server of its own could be started"));
        return;
    }
    // Both values are kept so they can be put back once the driver's block below has ended.
    const QByteArray savedStore = qgetenv("VENDARA_STORE");
    const QByteArray savedPassword = qgetenv("VENDARA_STORE_PASSWORD");
    qputenv("VENDARA_STORE", server.settings().url.toUtf8());
    qputenv("VENDARA_STORE_PASSWORD", server.settings().password);
    {
        const QString doctor = QStringLiteral("dr.meera");
        const QString password = QStringLiteral("Tulsi-garden-17");
        AppDriver driver(QStringLiteral("vendara-screenshots-unset"));
        if (!loadDemoDay(driver)) {
            fail(QStringLiteral("the demo day could not be loaded into PostgreSQL"));
        } else {
            driver.addAccount(doctor, password.toUtf8());
            driver.launch();
            driver.logIn(doctor, password);
            driver.waitForHome();
            auto *day = driver.showPage<DayViewController>();
            if (day && waitUntil([&] { return !day->dataSourceArray().isEmpty(); }, 10000)) {
                settle(1500); // photos arrive
                // The server stops only after the rows are filled, so the view holds data before
                // the store goes.
                server.stop();
                // Three patients are called in while the clinic's store is gone.
                DocumentStore &store = *driver.app->services().documents;
                int changed = 0;
                for (const auto &appointment : day->dataSourceArray()) {
                    // Only appointments with status 2 and an id move to 3, and at most three of
                    // them; a demo day with fewer such rows leaves the count lower, and the check
                    // at save time then fails.
                    if (changed < 3 && appointment->appointmentStatus == 2 &&
                        appointment->appointmentId) {
                        store.update(store.document(QStringLiteral("appointments"),
                                                    *appointment->appointmentId),
                                     {{QStringLiteral("appointment_status"), qint64(3)}});
                        ++changed;
                    }
                }
                QLabel *banner = driver.navigation()->statusBanner();
                // This only waits for a "3" anywhere in the text; the exact wording is checked by
                // the state lambda when the picture is saved.
                waitUntil([&] { return banner->isVisible() && banner->text().contains("3"); },
                          10000);
                settle(500);
                // An empty string means the banner reads as expected; any other text is recorded
                // as a failure for this picture.
                save(QStringLiteral("DayViewController-offline"), {[&] {
                         return banner->isVisible() &&
                                        banner->text() ==
                                            QStringLiteral("Offline: 3 changes waiting")
                                    ? QString()
                                    : QStringLiteral("the banner reads \"%1\"").arg(banner->text());
                     }});
                // Back online, the changes go and the banner with them.
                server.start();
                // A banner that stays only prints a warning; it adds no failure to the recorder.
                if (!waitUntil([&] { return !banner->isVisible(); }, 20000)) {
                    QTextStream(stderr) << "the offline banner stayed after the store came back\n";
                }
            } else {
                fail(QStringLiteral("the day view did not fill"));
            }
            driver.quit();
        }
    }
    qputenv("VENDARA_STORE", savedStore);
    qputenv("VENDARA_STORE_PASSWORD", savedPassword);
    // qgetenv gives an empty array for both unset and empty values, so an empty saved value is
    // treated as unset and removed.
    if (savedStore.isEmpty()) {
        qunsetenv("VENDARA_STORE");
    }
    if (savedPassword.isEmpty()) {
        qunsetenv("VENDARA_STORE_PASSWORD");
    }
}

} // namespace vendara::test

// The audit trail as the application leaves it, on each store backend: a doctor who mistypes,
// signs in, edits a patient's notes, logs out and is later logged off for being idle is
// recorded event by event under that doctor's name, read back through vendara-admin, and
// no password reaches the trail or the store.
#include "AppFlow.h"
#include "admin/AdminProcess.h"
#include "admin/AdminTool.h"
#include "app/AutoLogOff.h"
#include "appointments/AppointmentTableViewCell.h"
#include "appointments/DayViewController.h"
#include "appointments/NotesViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/lists/TableView.h"
#include "store/PostgresTestDatabase.h"
#include "support/ScopedEnv.h"
#include "views/AppServices.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vendara;
using namespace vendara::test;

namespace {

// The doctor's credentials, plus a wrong password and a name one letter off, used for the two
// failed attempts recorded in the trail.
const QString Meera = QStringLiteral("dr.meera");
const QString MeeraPassword = QStringLiteral("Tulsi-garden-17");
const QString WrongPassword = QStringLiteral("Tulsi-garden-71");
const QString Mistyped = QStringLiteral("dr.meeta");

// SQLite always runs; PostgreSQL is added only when a test database is reachable.
std::vector<std::string> backends() {
    std::vector<std::string> names{"sqlite"};
    if (PostgresTestDatabase::available()) {
        names.push_back("postgres");
    }
    return names;
}

// One parsed trail line; `at` is kept as the listed string and compared as text below.
struct Entry {
    QString actor, action, document;
    QStringList fields;
    QString at;
};

class AuditFlow : public ::testing::TestWithParam<std::string> {
protected:
    // For PostgreSQL, a fresh test database is created and its URL and password are placed in the
    // environment. The AppDriver is created only after that.
    void SetUp() override {
        if (GetParam() == "postgres") {
            database = std::make_unique<PostgresTestDatabase>();
            ASSERT_TRUE(database->ready());
            store.emplace("VENDARA_STORE", database->url().toUtf8());
            password.emplace("VENDARA_STORE_PASSWORD", qgetenv("VENDARA_TEST_POSTGRES_PASSWORD"));
        }
        driver = std::make_unique<AppDriver>();
    }
    // The driver is destroyed before the environment variables are restored, the reverse of
    // SetUp's order.
    void TearDown() override {
        driver.reset();
        password.reset();
        store.reset();
    }

    // The trail after the demo clinic was loaded, as `vendara-admin audit --json` lists it.
    std::vector<Entry> appTrail() {
        const AdminResult listed =
            runAdmin(QProcessEnvironment::systemEnvironment(), {"audit", "--json"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        raw = listed.out;
        std::vector<Entry> entries;
        for (const QString &line : listed.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            Entry e{o["actor"].toString(),
                    o["action"].toString(),
                    o["document"].toString(),
                    {},
                    o["at"].toString()};
            for (const QJsonValue &field : o["fields"].toArray()) {
                e.fields << field.toString();
            }
            if (!e.actor.startsWith(QStringLiteral("admin:"))) {
                entries.push_back(e);
            }
        }
        return entries;
    }

    // Waits for the login screen's alert, closes it with its first button, and waits until it is
    // gone, so the next logIn starts on a clear screen.
    void dismissAlert() {
        AlertController *alert = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            alert = qobject_cast<AlertController *>(driver->login()->presentedViewController());
            return alert && alert->isAppeared();
        }));
        tap(alert->buttons().value(0));
        ASSERT_TRUE(waitUntil([&] { return !driver->login()->presentedViewController(); }));
    }

    std::unique_ptr<PostgresTestDatabase> database;
    std::optional<ScopedEnv> store, password;
    std::unique_ptr<AppDriver> driver;
    QString raw;
};

TEST_P(AuditFlow, SignInsAWriteAndBothLogOffsAreRecordedInOrderUnderTheDoctorWithoutPasswords) {
    // The store is initialised, the account added and the demo clinic loaded in-process through
    // AdminTool, all before launch.
    ASSERT_EQ(AdminTool{driver->configuration()}.run({QStringLiteral("init")}), 0);
    driver->addAccount(Meera, MeeraPassword.toUtf8());
    ASSERT_EQ(AdminTool{driver->configuration()}.run({QStringLiteral("demo")}), 0);
    ASSERT_TRUE(driver->launch());

    // Two failed attempts: the right name with a wrong password, then a mistyped name.
    driver->logIn(Meera, WrongPassword);
    ASSERT_NO_FATAL_FAILURE(dismissAlert());
    driver->logIn(Mistyped, MeeraPassword);
    ASSERT_NO_FATAL_FAILURE(dismissAlert());
    driver->logIn(Meera, MeeraPassword);
    ASSERT_TRUE(driver->waitForHome());

    // A note written on an appointment of the day.
    auto *day = driver->showPage<DayViewController>();
    ASSERT_TRUE(day);
    ASSERT_TRUE(waitUntil([&] { return !day->dataSourceArray().isEmpty(); }, 10000));
    // The notes button shows on rows that have notes already.
    int row = -1;
    for (int i = 0; i < day->dataSourceArray().size() && row < 0; ++i) {
        if (!day->dataSourceArray().at(i)->appointmentNotes.value_or(QString()).isEmpty()) {
            row = i;
        }
    }
    ASSERT_GE(row, 0) << "the demo day has no appointment with notes";
    // The appointment's id gives the document path expected in the update entry.
    const QString appointment = day->dataSourceArray().at(row)->appointmentId.value_or(QString());
    ASSERT_FALSE(appointment.isEmpty());
    auto *cell = qobject_cast<AppointmentTableViewCell *>(day->dataTableView->cellForRow({0, row}));
    ASSERT_TRUE(cell);
    day->dataTableView->ensureWidgetVisible(cell);
    tap(cell->showNoteButton);
    NotesViewController *notes = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        notes = qobject_cast<NotesViewController *>(day->presentedViewController());
        return notes && notes->isAppeared();
    }));
    // Cleared first, so the saved notes are exactly the typed sentence, which the wait below
    // compares against.
    notes->notesTextView->clear();
    QTest::keyClicks(notes->notesTextView, QStringLiteral("Walks without the stick now"));
    tap(notes->saveButton);
    // Waits up to 10 seconds until the day's data source shows the new notes, which means the
    // write came back through the store.
    ASSERT_TRUE(waitUntil(
        [&] {
            return day->dataSourceArray().at(row)->appointmentNotes ==
                   QStringLiteral("Walks without the stick now");
        },
        10000));

    // Log Out from settings, then signed in again and left alone until logged off.
    SettingsTableViewController *settings = driver->settingsPage();
    ASSERT_TRUE(settings);
    tap(settings->tableView()->cellForRow({0, SettingsTableViewController::LogOutRow}));
    ASSERT_TRUE(driver->waitForLoginShown());
    driver->logIn(Meera, MeeraPassword);
    ASSERT_TRUE(driver->waitForHome());
    // The period is in minutes: 0.02 × 60 = 1.2 seconds of idleness before the automatic log-off.
    ASSERT_NO_FATAL_FAILURE(setAutoLogOffPeriod(*driver, "0.02"));
    ASSERT_TRUE(waitForAutoLogOff(*driver));
    // The log-off record is written after the screen is covered.
    std::vector<Entry> trail;
    // Polls up to 10 seconds for at least seven entries. The result is not asserted here; the
    // exact-size check below fails with the raw trail if entries are missing.
    waitUntil(
        [&] {
            trail = appTrail();
            return trail.size() >= 7;
        },
        10000);

    const QString path = QStringLiteral("appointments/") + appointment;
    struct Expected {
        QString actor, action, document;
        QStringList fields;
    };
    // Seven events oldest first: both failures, under the name that was typed, then sign-in, the
    // notes update naming only the "notes" field, the settings log-out, the second sign-in and the
    // idle log-off.
    const Expected expected[] = {
        {Meera, QStringLiteral("sign-in failed"), {}, {}},
        {Mistyped, QStringLiteral("sign-in failed"), {}, {}},
        {Meera, QStringLiteral("sign-in"), {}, {}},
        {Meera, QStringLiteral("update"), path, {QStringLiteral("notes")}},
        {Meera, QStringLiteral("log-off"), {}, {}},
        {Meera, QStringLiteral("sign-in"), {}, {}},
        {Meera, QStringLiteral("log-off"), {}, {}},
    };
    ASSERT_EQ(trail.size(), std::size(expected)) << raw.toStdString();
    for (size_t i = 0; i < trail.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trail[i].actor, expected[i].actor);
        EXPECT_EQ(trail[i].action, expected[i].action);
        EXPECT_EQ(trail[i].document, expected[i].document);
        EXPECT_EQ(trail[i].fields, expected[i].fields);
        if (i > 0) {
            // Compared as strings, so this holds only if the listed timestamps sort as text in
            // time order.
            EXPECT_LE(trail[i - 1].at, trail[i].at) << "listed oldest first";
        }
    }
    // No password in the trail, and (SQLite) none anywhere in the store's files: the account
    // store keeps a hash.
    for (const QString &secret : {MeeraPassword, WrongPassword}) {
        EXPECT_FALSE(raw.contains(secret)) << secret.toStdString();
    }
    // Only for SQLite, where the store lives in files under data: every file there is scanned for
    // either password's bytes.
    if (!database) {
        QDirIterator files(driver->path(QStringLiteral("data")), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const QString &secret : {MeeraPassword, WrongPassword}) {
                EXPECT_FALSE(bytes.contains(secret.toUtf8()))
                    << secret.toStdString() << " in " << file.fileName().toStdString();
            }
        }
    }
}

// Each backend name becomes the test's suffix, for example Backend/AuditFlow.…/sqlite.
INSTANTIATE_TEST_SUITE_P(Backend, AuditFlow, ::testing::ValuesIn(backends()),
                         [](const auto &info) { return info.param; });

} // namespace

// A doctor's tablet that has shown today's day view once, closed and opened again while the
// clinic's PostgreSQL store is out of reach: the application starts, the doctor signs in with
// the device owner's password (a password cannot be checked, and the doctor is told so), the
// day view shows the day from the tablet's copy under the offline banner, a note written then
// shows at once and waits on the tablet, and when the store is back the note reaches it and
// the banner goes.
#include "../platform/PamTestSetup.h"
#include "AppDriver.h"
#include "admin/AdminTool.h"
#include "appointments/AppointmentTableViewCell.h"
#include "appointments/DayViewController.h"
#include "appointments/NotesViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/auth/OwnerAuthenticationDialog.h"
#include "platform/ui/lists/TableView.h"
#include "store/postgres/PostgresDocumentStore.h"
#include "support/PrivatePostgres.h"
#include "support/ScopedEnv.h"
#include "views/AppServices.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <optional>

using namespace vendara;
using namespace vendara::test;

namespace {

const QString Meera = QStringLiteral("dr.meera");
const QString MeeraPassword = QStringLiteral("Tulsi-garden-17");
const QString Note = QStringLiteral("Walks without the stick now");

// What a row of the day view shows.
struct Row {
    QString id, name, notes;
    bool operator==(const Row &) const = default;
};

std::vector<Row> shownRows(DayViewController *day) {
    std::vector<Row> rows;
    for (int i = 0; i < day->dataSourceArray().size(); ++i) {
        const auto &appointment = day->dataSourceArray().at(i);
        auto *cell =
            qobject_cast<AppointmentTableViewCell *>(day->dataTableView->cellForRow({0, i}));
        rows.push_back({appointment->appointmentId.value_or(QString()),
                        cell ? cell->nameLabel->text() : QStringLiteral("<no row>"),
                        appointment->appointmentNotes.value_or(QString())});
    }
    return rows;
}

std::ostream &operator<<(std::ostream &out, const Row &row) {
    return out << row.id.toStdString() << " " << row.name.toStdString() << " \""
               << row.notes.toStdString() << "\"";
}

} // namespace

TEST(OfflineDayView, OpenedWhileTheStoreIsOutOfReachItShowsTheTabletsCopyAndSendsTheNoteLater) {
    if (!PrivatePostgres::available()) {
        GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
    }
    if (!pamWrapperActive()) {
        GTEST_SKIP() << "needs pam_wrapper (run through ctest): offline, the doctor signs in "
                        "with the device owner's password";
    }
    writePamPassdb();
    PrivatePostgres server;
    ASSERT_TRUE(server.ready());
    ScopedEnv store("VENDARA_STORE", server.settings().url.toUtf8());
    ScopedEnv password("VENDARA_STORE_PASSWORD", server.settings().password);
    AppDriver driver;
    ASSERT_EQ(AdminTool{driver.configuration()}.run({QStringLiteral("init")}), 0);
    driver.addAccount(Meera, MeeraPassword.toUtf8());
    ASSERT_EQ(AdminTool{driver.configuration()}.run({QStringLiteral("demo")}), 0);

    // Online: the doctor signs in with the password and sees the day once.
    ASSERT_TRUE(driver.launch());
    driver.logIn(Meera, MeeraPassword);
    ASSERT_TRUE(driver.waitForHome());
    // Owner unlock, as if turned on in settings earlier.
    driver.app->services().preferences.setBool(BiometricPreference, true);
    auto *day = driver.showPage<DayViewController>();
    ASSERT_TRUE(day);
    ASSERT_TRUE(waitUntil([&] { return !day->dataSourceArray().isEmpty(); }, 10000));
    const std::vector<Row> online = shownRows(day);
    const auto withNotes = std::find_if(online.begin(), online.end(),
                                        [](const Row &row) { return !row.notes.isEmpty(); });
    ASSERT_NE(withNotes, online.end()) << "the demo day has no appointment with notes";
    const int row = int(withNotes - online.begin());
    const QString appointment = withNotes->id;
    ASSERT_NE(withNotes->notes, Note);
    QLabel *banner = driver.navigation()->statusBanner();
    EXPECT_FALSE(banner->isVisible());
    driver.quit();

    // The clinic's store goes; the tablet is started again.
    ASSERT_TRUE(server.stop());
    const auto ownerUnlock = [&]() -> OwnerAuthenticationDialog * {
        OwnerAuthenticationDialog *dialog = nullptr;
        waitUntil(
            [&] {
                dialog = nullptr;
                for (ViewController *shown = driver.navigation(); shown && !dialog;
                     shown = shown->presentedViewController()) {
                    dialog = qobject_cast<OwnerAuthenticationDialog *>(shown);
                }
                return dialog && dialog->isAppeared();
            },
            10000);
        return dialog && dialog->isAppeared() ? dialog : nullptr;
    };
    LoginTableViewController *login = driver.launch();
    ASSERT_TRUE(login) << "the application did not start without the clinic's store";
    OwnerAuthenticationDialog *dialog = ownerUnlock();
    ASSERT_TRUE(dialog) << "owner unlock is not offered for the doctor who signed in here";
    // The password cannot be checked now, and the doctor is told so, not that it is wrong.
    tap(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return !ownerUnlock(); }));
    driver.logIn(Meera, MeeraPassword);
    AlertController *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = qobject_cast<AlertController *>(login->presentedViewController());
        return alert && alert->isAppeared();
    }));
    EXPECT_EQ(alert->title(), QStringLiteral("Cannot sign in now"));
    EXPECT_EQ(alert->message(), QStringLiteral("The clinic's store is out of reach, so the "
                                               "password cannot be checked. Try again when it "
                                               "is back."));
    tap(alert->buttons().value(0));
    ASSERT_TRUE(waitUntil([&] { return !login->presentedViewController(); }));
    // Started once more, the doctor signs in with the device owner's password.
    driver.quit();
    login = driver.launch();
    ASSERT_TRUE(login);
    dialog = ownerUnlock();
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->answerField(), QString::fromUtf8(PamTestPassword));
    tap(dialog->confirmButton());
    ASSERT_TRUE(driver.waitForHome());
    EXPECT_EQ(driver.app->services().signedInDoctor, Meera);

    // The day as it was, from the tablet's copy, under the banner.
    banner = driver.navigation()->statusBanner();
    day = driver.showPage<DayViewController>();
    ASSERT_TRUE(day);
    EXPECT_TRUE(waitUntil([&] { return shownRows(day) == online; }, 10000))
        << ::testing::PrintToString(shownRows(day));
    EXPECT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(banner->text(), QStringLiteral("Offline"));

    // A note written now shows at once and waits on the tablet.
    auto *cell = qobject_cast<AppointmentTableViewCell *>(day->dataTableView->cellForRow({0, row}));
    ASSERT_TRUE(cell);
    day->dataTableView->ensureWidgetVisible(cell);
    tap(cell->showNoteButton);
    NotesViewController *notes = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        notes = qobject_cast<NotesViewController *>(day->presentedViewController());
        return notes && notes->isAppeared();
    }));
    EXPECT_EQ(notes->notesTextView->toPlainText(), withNotes->notes);
    notes->notesTextView->clear();
    QTest::keyClicks(notes->notesTextView, Note);
    tap(notes->saveButton);
    ASSERT_TRUE(waitUntil([&] { return !day->presentedViewController(); }));
    EXPECT_TRUE(waitUntil([&] { return shownRows(day).at(size_t(row)).notes == Note; }));
    EXPECT_TRUE(waitUntil([&] {
        return banner->text() == QStringLiteral("Offline: 1 change waiting");
    })) << banner->text().toStdString();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(driver.navigation()->presentedViewController()) << "no error for the doctor";

    // The store is back: the note is sent, the banner goes, the day stays as written.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(waitUntil([&] { return !banner->isVisible(); }, 30000))
        << banner->text().toStdString();
    EXPECT_EQ(driver.app->services().documents->syncStatus(), (SyncStatus{true, 0}));
    EXPECT_EQ(shownRows(day).at(size_t(row)).notes, Note);

    // What the clinic's store holds, read by another client.
    QString error;
    auto other = PostgresDocumentStore::open(server.settings(), StoreOpenMode::Use, &error);
    ASSERT_TRUE(other) << error.toStdString();
    std::optional<Value> stored;
    bool answered = false;
    other->getDocument(other->document(QStringLiteral("appointments"), appointment),
                       [&](const DocumentSnapshot *snapshot, const StoreError *) {
                           if (snapshot && snapshot->field(QStringLiteral("notes"))) {
                               stored = *snapshot->field(QStringLiteral("notes"));
                           }
                           answered = true;
                       });
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10000));
    EXPECT_EQ(stored, Value(Note));
    driver.quit();
}

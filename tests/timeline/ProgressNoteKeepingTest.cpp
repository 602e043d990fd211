// Progress notes that are kept: saved into real file storage (a folder, nginx WebDAV) and
// listed in the appointment of a real store (SQLite, PostgreSQL), shown again when the
// timeline opens for the same patient from another appointment, and never dropped when the
// storage is down.

#include "TimelineRig.h"
#include "support/PenStroke.h"

#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "platform/files/PrivateFiles.h"
#include "store/PostgresTestDatabase.h"
#include "store/StoreFactory.h"
#include "store/files/DirFileStore.h"
#include "store/files/QueuedFileStore.h"
#include "store/files/WebDavFileStore.h"
#include "store/postgres/PostgresDocumentStore.h"
#include "timeline/CanvasView.h"
#include "timeline/CaseSheetViewer.h"
#include "timeline/TimelineCells.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Settings for the external services come from the environment; an empty result means unset, which
// SetUp treats as a reason to skip.
QString env(const char *name) {
    return qEnvironmentVariable(name);
}

// File storage that is down until told otherwise: every operation goes to the failing store
// while down, to the working one after. Both are real.
class SwitchedFileStore : public FileStore {
public:
    // Both stores are held by reference and must outlive this one.
    SwitchedFileStore(FileStore &down, FileStore &up)
        : m_down(down)
        , m_up(up) {}
    // Read on every operation, so clearing it mid-test sends the next upload to the working store
    // without making a new store.
    bool isDown = true;
    QString backendName() const override { return current().backendName(); }
    QString location() const override { return current().location(); }

protected:
    // Each override resolves the name with the current store's own child() before passing it on,
    // so a file lands under that store's folder or base address; the completion is handed on, so a
    // failure of the down store reaches the caller as it is.
    void doUpload(const QString &name, const QByteArray &bytes, const QString &type,
                  UploadCompletion completion) override {
        current().upload(current().child(name), bytes, type, std::move(completion));
    }
    void doDownloadUrl(const QString &name, AddressCompletion completion) override {
        current().downloadUrl(current().child(name), std::move(completion));
    }
    void doDownload(const QString &name, DownloadCompletion completion) override {
        current().download(current().child(name), std::move(completion));
    }

private:
    FileStore &current() const { return isDown ? m_down : m_up; }
    FileStore &m_down;
    FileStore &m_up;
};

// One backend pair per run; backendsName joins them into the test name suffix, for example
// "postgres_webdav".
struct Backends {
    std::string store; // "sqlite", "postgres"
    std::string files; // "dir", "webdav"
};

std::string backendsName(const ::testing::TestParamInfo<Backends> &info) {
    return info.param.store + "_" + info.param.files;
}

class ProgressNoteKeeping : public ::testing::TestWithParam<Backends> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        QString error;
        // A Postgres or WebDAV run is skipped when its environment variable is missing; sqlite and
        // folder storage need only the temporary directory.
        if (GetParam().store == "postgres") {
            if (!PostgresTestDatabase::available()) {
                GTEST_SKIP() << "VENDARA_TEST_POSTGRES_URL is not set (scripts/test sets it)";
            }
            m_database = std::make_unique<PostgresTestDatabase>();
            ASSERT_TRUE(m_database->ready());
            store = m_database->open();
        } else {
            store = openDocumentStore(
                QStringLiteral("sqlite:") + m_temp.filePath(QStringLiteral("clinic.sqlite")),
                Configuration(m_temp.filePath(QStringLiteral("vendara.conf"))), &error,
                StoreOpenMode::Initialize);
        }
        ASSERT_TRUE(store) << error.toStdString();
        if (GetParam().files == "webdav") {
            if (env("VENDARA_TEST_WEBDAV_URL").isEmpty()) {
                GTEST_SKIP() << "VENDARA_TEST_WEBDAV_URL is not set (scripts/test sets it)";
            }
            // For WebDAV, folder is the directory named by VENDARA_TEST_WEBDAV_DIR; the tests
            // later check stored files by local path under it, as they do for folder storage.
            files = openWebDav(env("VENDARA_TEST_WEBDAV_URL"));
            folder = env("VENDARA_TEST_WEBDAV_DIR");
        } else {
            folder = m_temp.filePath(QStringLiteral("files"));
            files = DirFileStore::open(folder, &error);
        }
        ASSERT_TRUE(files) << error.toStdString();
        // A fresh patient id per run, so rows left in a shared Postgres database by other runs
        // never show in this patient's history.
        patientId = QStringLiteral("P-") + DocumentStore::generateId();
        put(QStringLiteral("first"), QStringLiteral("Lumbar Spondylosis"), patientId);
        put(QStringLiteral("second"), QStringLiteral("Knee Pain"), patientId);
        // "other" gets a different fresh patient id, so its appointment must never receive this
        // patient's notes.
        put(QStringLiteral("other"), QStringLiteral("Shoulder Pain"),
            QStringLiteral("P-") + DocumentStore::generateId());
    }

    // The 5000 ms timeout bounds how long a call to an address where nothing listens can hold up a
    // test.
    static std::unique_ptr<FileStore> openWebDav(const QString &url) {
        WebDavSettings settings;
        settings.baseUrl = QUrl(url);
        settings.user = env("VENDARA_TEST_WEBDAV_USER");
        settings.password = env("VENDARA_TEST_WEBDAV_PASSWORD");
        settings.timeoutMs = 5000;
        QString error;
        auto opened = WebDavFileStore::open(settings, &error);
        // EXPECT rather than ASSERT because the function returns a value; callers ASSERT on the
        // pointer.
        EXPECT_TRUE(opened) << error.toStdString();
        return opened;
    }

    // The name plus a generated id keeps ids distinct across runs; ids maps the short name to the
    // real id for appointment(), change(), fields() and the assertions.
    void put(const QString &name, const QString &complaint, const QString &patient) {
        const QString id = name + QLatin1Char('-') + DocumentStore::generateId();
        ids[name] = id;
        // done is captured by reference, and the wait below keeps this frame alive until the
        // asynchronous set has called back.
        bool done = false;
        store->set(store->document(QStringLiteral("appointments"), id),
                   {{QStringLiteral("patient_id"), patient},
                    {QStringLiteral("complaint"), complaint},
                    {QStringLiteral("patient_first_name"), QStringLiteral("Meera")}},
                   DocumentStore::SetMode::Replace, [&](const StoreError *e) {
                       EXPECT_FALSE(e);
                       done = true;
                   });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // The data the timeline opens with; the complaint goes in as the region.
    CloudAppointmentData appointment(const QString &name, const QString &complaint) {
        CloudAppointmentData data;
        data.appointmentId = ids[name];
        data.patientId = patientId;
        data.region = complaint;
        return data;
    }

    // A partial update of the named appointment, waited for like put().
    void change(const QString &name, const FieldUpdates &updates) {
        bool done = false;
        store->update(store->document(QStringLiteral("appointments"), ids[name]), updates,
                      [&](const StoreError *e) {
                          EXPECT_FALSE(e);
                          done = true;
                      });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // The one note listed with the appointment, once the store has it.
    std::optional<Value::Map> listedNote(const QString &name) {
        std::optional<Value::Map> entry;
        // Polls for up to 15 s, because the entry appears only once the picture has been uploaded
        // in the background; a list with more than one entry fails the check at once.
        waitUntil(
            [&] {
                const Value::Map stored = fields(name);
                const auto list = stored.find(QStringLiteral("progress_notes"));
                if (list != stored.end() && list->second.arrayOfMaps() &&
                    !list->second.array()->empty()) {
                    EXPECT_EQ(list->second.array()->size(), 1u);
                    entry = *list->second.array()->front().map();
                }
                return entry.has_value();
            },
            15000);
        return entry;
    }

    // Storage that is down: a port where nothing listens (WebDAV) or a folder that cannot be
    // made (folder).
    std::unique_ptr<FileStore> downStorage() {
        // WebDAV uses a separate address from the environment. A folder store is opened while its
        // folder exists, and then the folder is removed, so opening succeeds and each later write
        // fails.
        if (GetParam().files == "webdav") {
            return openWebDav(env("VENDARA_TEST_WEBDAV_FAILING_URL"));
        }
        QString error;
        auto broken = DirFileStore::open(m_temp.filePath(QStringLiteral("gone")), &error);
        EXPECT_TRUE(broken) << error.toStdString();
        EXPECT_TRUE(QDir(m_temp.filePath(QStringLiteral("gone"))).removeRecursively());
        return broken;
    }

    // Reads the named appointment once; a missing document or an error leaves the map empty, so
    // count() on any field is 0.
    Value::Map fields(const QString &name) {
        Value::Map found;
        bool done = false;
        store->getDocument(store->document(QStringLiteral("appointments"), ids[name]),
                           [&](const DocumentSnapshot *snapshot, const StoreError *) {
                               if (snapshot && snapshot->exists()) {
                                   found = snapshot->fields();
                               }
                               done = true;
                           });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return found;
    }

    // Writes a line on a new note and saves it.
    void writeAndSave(TimelineRig &rig, TimeLineViewController *screen, qreal lowest) {
        // Opens the add menu and its row 1, waits for the note screen and the end of its
        // animation, draws one pen line from (50, 40) to (600, lowest), and closing the screen
        // saves; the tests read the kept picture back at a logical height equal to lowest.
        tap(screen->floatingAddButton());
        tap(screen->floatingTableView->cellForRow({0, 1}));
        ASSERT_TRUE(waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }));
        penLine(rig.noteScreen()->progressNoteCanvas(), QPointF(50, 40), QPointF(600, lowest));
        tap(rig.noteScreen()->closeButton);
        ASSERT_TRUE(rig.backOnTimeline());
    }

    // Declared first, so it is destroyed last, after the stores that keep files inside it have
    // closed.
    QTemporaryDir m_temp;
    std::unique_ptr<PostgresTestDatabase> m_database;
    std::unique_ptr<DocumentStore> store;
    std::unique_ptr<FileStore> files;
    QString folder;
    QString patientId;
    std::map<QString, QString> ids;
};

} // namespace

TEST_P(ProgressNoteKeeping, ANoteSavedIsThereWhenTheTimelineOpensFromAnotherAppointment) {
    // One archive outlives both rigs, so the second screen reads the same store and storage.
    ProgressNoteArchive archive(*store, *files);
    {
        // Scoped so the first screen is gone before the store is read, as on opening from another
        // appointment.
        TimelineRig rig(&archive);
        TimeLineViewController *screen =
            rig.open(appointment(QStringLiteral("first"), QStringLiteral("Lumbar Spondylosis")));
        writeAndSave(rig, screen, 210);
        ASSERT_EQ(screen->caseHistoryArray.size(), 4u);
        // The new note is added last with its appointment's complaint.
        EXPECT_EQ(screen->caseHistoryArray[3]->complaint, QStringLiteral("Lumbar Spondylosis"));
        // Waits for the background upload and listing to finish before the scope ends; without it
        // the read below could find no entry.
        ASSERT_TRUE(waitUntil([&] { return archive.waitingCount() == 0; }, 15000));
    }
    // Filed under the appointment: the picture in storage, the entry in "progress_notes".
    const Value::Map stored = fields(QStringLiteral("first"));
    const auto list = stored.find(QStringLiteral("progress_notes"));
    ASSERT_NE(list, stored.end());
    ASSERT_TRUE(list->second.arrayOfMaps());
    ASSERT_EQ(list->second.array()->size(), 1u);
    const Value::Map &entry = *list->second.array()->front().map();
    EXPECT_EQ(stringIn(entry, QLatin1String("doctor")), QStringLiteral("dr.rao"));
    const QString name = *stringIn(entry, QLatin1String("name"));
    // The picture is named after the appointment id plus "-progress-note-" and a suffix, and is
    // stored directly under the storage folder.
    EXPECT_TRUE(name.startsWith(ids[QStringLiteral("first")] + QStringLiteral("-progress-note-")));
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name));
    // The other patient's appointment gets no entry.
    EXPECT_FALSE(fields(QStringLiteral("other")).count(QStringLiteral("progress_notes")));

    // The same patient's other appointment: the note follows the samples, and opens.
    TimelineRig rig(&archive);
    TimeLineViewController *screen =
        rig.open(appointment(QStringLiteral("second"), QStringLiteral("Knee Pain")));
    // Rows load asynchronously from the store, so the count is polled for up to 15 s.
    ASSERT_TRUE(waitUntil([&] { return screen->pageTableView->numberOfRows(0) == 4; }, 15000));
    auto *row = qobject_cast<caseHistoryCell *>(screen->pageTableView->cellForRow({0, 3}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->complaintLabel->text(), QStringLiteral("Lumbar Spondylosis"));
    ASSERT_FALSE(row->viewProgressButton->isHidden());
    tap(row->viewProgressButton);
    ASSERT_TRUE(
        waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }, 15000));
    // Tapping the button opens the note screen in view mode, not for writing.
    EXPECT_EQ(rig.noteScreen()->pageType, QStringLiteral("view"));
    const QImage shown = rig.noteScreen()->progressNoteCanvas()->image();
    ASSERT_FALSE(shown.isNull());
    // Checked in logical pixels: the height is the 210 the line was drawn down to, and (325, 125)
    // is the midpoint of the line from (50, 40) to (600, 210), so it must be drawn.
    EXPECT_EQ(qRound(shown.height() / shown.devicePixelRatio()), 210);
    EXPECT_GT(qAlpha(shown.pixel(int(325 * shown.devicePixelRatio()),
                                 int(125 * shown.devicePixelRatio()))),
              0)
        << "the written line is in the picture";
}

TEST_P(ProgressNoteKeeping, StorageDownLosesNothingAndTheNextSaveKeepsBoth) {
    // Down storage comes first; switched sends everything there until isDown is cleared.
    std::unique_ptr<FileStore> broken = downStorage();
    ASSERT_TRUE(broken);
    SwitchedFileStore switched(*broken, *files);
    ProgressNoteArchive archive(*store, switched);
    TimelineRig rig(&archive);
    TimeLineViewController *screen =
        rig.open(appointment(QStringLiteral("first"), QStringLiteral("Lumbar Spondylosis")));
    // Captures log output from here on, so only this save's message is counted.
    ConsoleCapture console;
    writeAndSave(rig, screen, 150);
    // A failed upload logs one wait message and keeps the note in the archive; the note stays on
    // the page, and the store gets no entry.
    ASSERT_TRUE(waitUntil(
        [&] { return console.all().filter(QStringLiteral("waits for the next save")).size() == 1; },
        15000));
    EXPECT_EQ(archive.waitingCount(), 1);
    EXPECT_EQ(screen->caseHistoryArray.size(), 4u) << "the note stays on the page";
    EXPECT_FALSE(fields(QStringLiteral("first")).count(QStringLiteral("progress_notes")));

    // The next save goes to working storage and also files the waiting note, so both entries are
    // listed, the waiting one with the earlier time; the message count stays at 1, so the retry
    // logs no second wait.
    switched.isDown = false;
    writeAndSave(rig, screen, 260);
    ASSERT_TRUE(waitUntil([&] { return archive.waitingCount() == 0; }, 15000));
    const Value::Map stored = fields(QStringLiteral("first"));
    const auto list = stored.find(QStringLiteral("progress_notes"));
    ASSERT_NE(list, stored.end());
    ASSERT_EQ(list->second.array()->size(), 2u) << "both notes, the waiting one first";
    const auto first = list->second.array()->at(0).map()->find(QLatin1String("time"));
    const auto second = list->second.array()->at(1).map()->find(QLatin1String("time"));
    EXPECT_LT(first->second, second->second);
    EXPECT_EQ(console.all().filter(QStringLiteral("waits for the next save")).size(), 1);
}

TEST_P(ProgressNoteKeeping, ANoteStoredByTheUploadQueueAfterARestartIsListedWithItsAppointment) {
    const QString queue = m_temp.filePath(QStringLiteral("upload-queue"));
    // The same retry setting is given to the queue before and after the restart.
    const QueuedFileStore::Retry fast{50, 400};
    {
        // The queue sits over down storage, so the picture can only wait in the queue folder on
        // disk.
        QueuedFileStore queued(downStorage(), queue, store.get(), fast);
        ProgressNoteArchive archive(*store, queued);
        TimelineRig rig(&archive);
        TimeLineViewController *screen =
            rig.open(appointment(QStringLiteral("first"), QStringLiteral("Lumbar Spondylosis")));
        writeAndSave(rig, screen, 180);
        ASSERT_TRUE(waitUntil([&] { return queued.waitingObjects().size() == 1; }, 15000));
        // Waits for the queue's disk write before the scope ends, so the queued file is there when
        // the next queue opens the same folder.
        queued.waitForDisk();
    } // the application stops with the note in the queue
    // While the picture is only queued, nothing is listed with the appointment.
    EXPECT_FALSE(fields(QStringLiteral("first")).count(QStringLiteral("progress_notes")));

    // A new queue over working storage, with the same folder and store, uploads the waiting
    // picture and lists it with the appointment; no archive or screen exists at this point.
    QueuedFileStore queued(std::move(files), queue, store.get(), fast);
    const std::optional<Value::Map> entry = listedNote(QStringLiteral("first"));
    ASSERT_TRUE(entry);
    const QString name = stringIn(*entry, QLatin1String("name")).value_or(QString());
    EXPECT_TRUE(name.startsWith(ids[QStringLiteral("first")] + QStringLiteral("-progress-note-")));
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name));
    EXPECT_EQ(stringIn(*entry, QLatin1String("doctor")), QStringLiteral("dr.rao"));
    // The listed url ends with the stored name.
    EXPECT_TRUE(stringIn(*entry, QLatin1String("url")).value_or(QString()).endsWith(name));

    // It shows, and opens, from the patient's other appointment.
    ProgressNoteArchive archive(*store, queued);
    TimelineRig rig(&archive);
    TimeLineViewController *screen =
        rig.open(appointment(QStringLiteral("second"), QStringLiteral("Knee Pain")));
    ASSERT_TRUE(waitUntil([&] { return screen->pageTableView->numberOfRows(0) == 4; }, 15000));
    auto *row = qobject_cast<caseHistoryCell *>(screen->pageTableView->cellForRow({0, 3}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->complaintLabel->text(), QStringLiteral("Lumbar Spondylosis"));
    tap(row->viewProgressButton);
    ASSERT_TRUE(
        waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }, 15000));
    const QImage shown = rig.noteScreen()->progressNoteCanvas()->image();
    // The picture shown from the other appointment has the 180 height it was drawn to.
    EXPECT_EQ(qRound(shown.height() / shown.devicePixelRatio()), 180);
}

TEST_P(ProgressNoteKeeping, ANoteSavedAsTheApplicationQuitsIsLeftInTheUploadQueueAndFiledLater) {
    const QString queue = m_temp.filePath(QStringLiteral("upload-queue"));
    const QueuedFileStore::Retry fast{50, 400};
    {
        QueuedFileStore queued(downStorage(), queue, store.get(), fast);
        ProgressNoteArchive archive(*store, queued);
        // 1600x500 device pixels at ratio 2, so 800x250 logical; the line is ragged, at y = 200 +
        // x % 40.
        QImage note(QSize(1600, 500), QImage::Format_ARGB32_Premultiplied);
        note.setDevicePixelRatio(2);
        note.fill(Qt::transparent);
        for (int x = 100; x < 1500; ++x) {
            note.setPixel(x, 200 + x % 40, qRgba(0, 0, 0, 255));
        }
        // Called directly with no completion; the scope then ends at once while the PNG is still
        // being encoded on the worker, so destroying the archive must still hand the note to the
        // queue.
        archive.keep(ids[QStringLiteral("first")], patientId, QStringLiteral("dr.rao"), note,
                     QDateTime::currentDateTimeUtc(), nullptr);
        // The application goes at once: the PNG is still being made on the worker.
    }
    QueuedFileStore queued(std::move(files), queue, store.get(), fast);
    const std::optional<Value::Map> entry = listedNote(QStringLiteral("first"));
    ASSERT_TRUE(entry) << "the note was handed to the queue as the archive went";
    const QString name = stringIn(*entry, QLatin1String("name")).value_or(QString());
    QImage stored(folder + QLatin1Char('/') + name);
    ASSERT_FALSE(stored.isNull());
    // The stored file keeps the device-pixel size; for example x = 300 gives y = 200 + 300 % 40 =
    // 220, which must be opaque.
    EXPECT_EQ(stored.size(), QSize(1600, 500));
    EXPECT_EQ(qAlpha(stored.pixel(300, 200 + 300 % 40)), 255);
}

TEST_P(ProgressNoteKeeping, ThePatientsVisitsAndFiledCaseSheetsShowAndASheetOpensInTheViewer) {
    // The first visit was a month ago and is filed; the second is today's, waiting.
    const QByteArray pdf = "%PDF-1.4\n% a filed case sheet\n%%EOF\n";
    const QString sheet = ids[QStringLiteral("first")] + QStringLiteral(".pdf");
    std::optional<QUrl> address;
    // The sheet is uploaded first so that its download address is known; that address is written
    // into case_sheet_url fully encoded.
    files->upload(files->child(sheet), pdf, QStringLiteral("application/pdf"),
                  [&](const FileMetadata *metadata, const FileError *error) {
                      ASSERT_TRUE(metadata) << error->description.toStdString();
                      address = metadata->downloadUrl;
                  });
    ASSERT_TRUE(waitUntil([&] { return address.has_value(); }, 15000));
    const QDateTime now = QDateTime::currentDateTime();
    // "first" becomes a visit 30 days ago, complete (4), with a diagnosis and the sheet; "second"
    // is today's, waiting (2), with a booked time.
    change(QStringLiteral("first"),
           {{QStringLiteral("appointment_date"), Timestamp::fromDateTime(now.addDays(-30))},
            {QStringLiteral("appointment_slot"), QStringLiteral("10:30 AM - 11:00 AM")},
            {QStringLiteral("appointment_status"), qint64(4)},
            {QStringLiteral("diagnosis"),
             Value::Array{Value::Map{
                 {QStringLiteral("diagnosis_name"), QStringLiteral("Lumbar spondylosis")}}}},
            {QStringLiteral("case_sheet_url"), address->toString(QUrl::FullyEncoded)}});
    change(QStringLiteral("second"),
           {{QStringLiteral("appointment_date"), Timestamp::fromDateTime(now)},
            {QStringLiteral("appointment_time"), QStringLiteral("09:15 AM")},
            {QStringLiteral("appointment_status"), qint64(2)}});

    ProgressNoteArchive archive(*store, *files);
    std::vector<QUrl> opened;
    // The opener records each address and reports success instead of starting an application.
    CaseSheetViewer viewer(*files, m_temp.filePath(QStringLiteral("opened")),
                           [&](const QUrl &file) {
                               opened.push_back(file);
                               return true;
                           });
    TimelineRig rig(&archive);
    TimeLineViewController *screen =
        rig.open(appointment(QStringLiteral("second"), QStringLiteral("Knee Pain")));
    screen->setCaseSheetViewer(&viewer);

    // Switches to the page whose rows are the visits.
    tapTitle(screen, 7);
    ASSERT_TRUE(waitUntil([&] { return screen->pageTableView->numberOfRows(0) == 6; }, 15000))
        << "the two visits before the four samples";
    struct Row {
        QString date, title, reason, time, state;
    };
    // Newest first. The date label shows only the day of the month ("dd"); the third row is not
    // one of the two appointments written here.
    const Row rows[] = {
        {now.toString(QStringLiteral("dd")), QStringLiteral("COMPLAINT"),
         QStringLiteral("Knee Pain"), QStringLiteral("09:15 AM"), QStringLiteral("Waiting")},
        {now.addDays(-30).toString(QStringLiteral("dd")), QStringLiteral("DIAGNOSIS"),
         QStringLiteral("Lumbar spondylosis"), QStringLiteral("10:30 AM - 11:00 AM"),
         QStringLiteral("Complete")},
        {QStringLiteral("23"), QStringLiteral("DIAGNOSIS"), QStringLiteral("LDD/CDD"),
         QStringLiteral("9:00 AM - 9:15 AM"), QStringLiteral("Complete")},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(i);
        auto *visit = qobject_cast<TimelineAppointmentHistoryCell *>(
            screen->pageTableView->cellForRow({0, i}));
        ASSERT_TRUE(visit);
        EXPECT_EQ(visit->dateLabel->text(), rows[i].date);
        EXPECT_EQ(visit->complaintTitleLabel->text(), rows[i].title);
        EXPECT_EQ(visit->complaintLabel->text(), rows[i].reason);
        EXPECT_EQ(visit->bookedTimeLabel->text(), rows[i].time);
        EXPECT_EQ(visit->statusLabel->text(), rows[i].state);
    }

    // Switches to the grid of sheets and pictures; the filed sheet comes first.
    tapTitle(screen, 6);
    CollectionView *grid = screen->fileCollectionView;
    grid->layoutIfNeeded();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 4) << "the filed sheet before the three pictures";
    CollectionViewCell *cell = grid->cellForItem({0, 0});
    ASSERT_TRUE(cell);
    const QList<QLabel *> labels = cell->findChildren<QLabel *>();
    // The cell's label is "Case Sheet " plus the visit date as dd/MM/yyyy.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) {
        return label->text() == QStringLiteral("Case Sheet ") +
                                    now.addDays(-30).toString(QStringLiteral("dd/MM/yyyy"));
    }));
    tap(grid->viewport(), cell->geometry().center());
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }, 15000));
    ASSERT_TRUE(opened.front().isLocalFile());
    QFile shown(opened.front().toLocalFile());
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown.readAll(), pdf);
    // A WebDAV address is remote, so the viewer fetches a copy under the opened folder with mode
    // 0600, readable and writable by the owner only; a folder storage address is already a local
    // file and is passed through as it is.
    if (GetParam().files == "webdav") {
        // Fetched for the viewer: a private copy, not the server's address.
        EXPECT_TRUE(
            opened.front().toLocalFile().startsWith(m_temp.filePath(QStringLiteral("opened"))));
        EXPECT_EQ(PrivateFiles::mode(opened.front().toLocalFile()), 0600);
    } else {
        EXPECT_EQ(opened.front(), *address) << "folder storage opens where it is";
    }
    // A sample picture has nothing to open.
    tap(grid->viewport(), grid->cellForItem({0, 1})->geometry().center());
    // Lets any pending open run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgressNoteKeeping,
                         ::testing::Values(Backends{"sqlite", "dir"}, Backends{"sqlite", "webdav"},
                                           Backends{"postgres", "dir"},
                                           Backends{"postgres", "webdav"}),
                         backendsName);

// Progress notes that are kept: saved into real file storage (a folder, nginx WebDAV) and
// listed in the appointment of a real store (SQLite, PostgreSQL), shown again when the
// timeline opens for the same patient from another appointment, and never dropped when the
// storage is down.

#include "TimelineRig.h"

#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "store/DirFileStore.h"
#include "store/PostgresDocumentStore.h"
#include "store/PostgresTestDatabase.h"
#include "store/StoreFactory.h"
#include "store/WebDavFileStore.h"
#include "timeline/CanvasView.h"
#include "timeline/TimelineCells.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabletEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

QString env(const char *name) {
    return qEnvironmentVariable(name);
}

// File storage that is down until told otherwise: every operation goes to the failing store
// while down, to the working one after. Both are real.
class SwitchedFileStore : public FileStore {
public:
    SwitchedFileStore(FileStore &down, FileStore &up)
        : m_down(down)
        , m_up(up) {}
    bool isDown = true;
    QString backendName() const override { return current().backendName(); }
    QString location() const override { return current().location(); }

protected:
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

struct Backends {
    std::string store; // "sqlite", "postgres"
    std::string files; // "dir", "webdav"
};

std::string backendsName(const ::testing::TestParamInfo<Backends> &info) {
    return info.param.store + "_" + info.param.files;
}

const QPointingDevice *pen() {
    static QPointingDevice device(
        QStringLiteral("keeping pen"), 7301, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &device;
}

void write(QWidget *widget, QPointF from, QPointF to) {
    auto send = [&](QEvent::Type type, QPointF at) {
        QTabletEvent event(type, pen(), at, widget->mapToGlobal(at), 1, 0, 0, 0, 0, 0,
                           Qt::NoModifier,
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::TabletPress, from);
    for (int i = 1; i <= 30; ++i) {
        send(QEvent::TabletMove, from + (to - from) * (i / 30.0));
    }
    send(QEvent::TabletRelease, to);
}

class ProgressNoteKeeping : public ::testing::TestWithParam<Backends> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        QString error;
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
            files = openWebDav(env("VENDARA_TEST_WEBDAV_URL"));
            folder = env("VENDARA_TEST_WEBDAV_DIR");
        } else {
            folder = m_temp.filePath(QStringLiteral("files"));
            files = DirFileStore::open(folder, &error);
        }
        ASSERT_TRUE(files) << error.toStdString();
        patientId = QStringLiteral("P-") + DocumentStore::generateId();
        put(QStringLiteral("first"), QStringLiteral("Lumbar Spondylosis"), patientId);
        put(QStringLiteral("second"), QStringLiteral("Knee Pain"), patientId);
        put(QStringLiteral("other"), QStringLiteral("Shoulder Pain"),
            QStringLiteral("P-") + DocumentStore::generateId());
    }

    static std::unique_ptr<FileStore> openWebDav(const QString &url) {
        WebDavSettings settings;
        settings.baseUrl = QUrl(url);
        settings.user = env("VENDARA_TEST_WEBDAV_USER");
        settings.password = env("VENDARA_TEST_WEBDAV_PASSWORD");
        settings.timeoutMs = 5000;
        QString error;
        auto opened = WebDavFileStore::open(settings, &error);
        EXPECT_TRUE(opened) << error.toStdString();
        return opened;
    }

    void put(const QString &name, const QString &complaint, const QString &patient) {
        const QString id = name + QLatin1Char('-') + DocumentStore::generateId();
        ids[name] = id;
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

    CloudAppointmentData appointment(const QString &name, const QString &complaint) {
        CloudAppointmentData data;
        data.appointmentId = ids[name];
        data.patientId = patientId;
        data.region = complaint;
        return data;
    }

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
        tap(screen->floatingAddButton());
        tap(screen->floatingTableView->cellForRow({0, 1}));
        ASSERT_TRUE(waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }));
        write(rig.noteScreen()->progressNoteCanvas(), QPointF(50, 40), QPointF(600, lowest));
        tap(rig.noteScreen()->closeButton);
        ASSERT_TRUE(rig.backOnTimeline());
    }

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
    ProgressNoteArchive archive(*store, *files);
    {
        TimelineRig rig(&archive);
        TimeLineViewController *screen =
            rig.open(appointment(QStringLiteral("first"), QStringLiteral("Lumbar Spondylosis")));
        writeAndSave(rig, screen, 210);
        ASSERT_EQ(screen->caseHistoryArray.size(), 4u);
        EXPECT_EQ(screen->caseHistoryArray[3]->complaint, QStringLiteral("Lumbar Spondylosis"));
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
    EXPECT_TRUE(name.startsWith(ids[QStringLiteral("first")] + QStringLiteral("-progress-note-")));
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name));
    EXPECT_FALSE(fields(QStringLiteral("other")).count(QStringLiteral("progress_notes")));

    // The same patient's other appointment: the note follows the samples, and opens.
    TimelineRig rig(&archive);
    TimeLineViewController *screen =
        rig.open(appointment(QStringLiteral("second"), QStringLiteral("Knee Pain")));
    ASSERT_TRUE(waitUntil([&] { return screen->pageTableView->numberOfRows(0) == 4; }, 15000));
    auto *row = qobject_cast<caseHistoryCell *>(screen->pageTableView->cellForRow({0, 3}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->complaintLabel->text(), QStringLiteral("Lumbar Spondylosis"));
    ASSERT_FALSE(row->viewProgressButton->isHidden());
    tap(row->viewProgressButton);
    ASSERT_TRUE(
        waitUntil([&] { return rig.noteScreen() && !rig.navigation->isAnimating(); }, 15000));
    EXPECT_EQ(rig.noteScreen()->pageType, QStringLiteral("view"));
    const QImage shown = rig.noteScreen()->progressNoteCanvas()->image();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(qRound(shown.height() / shown.devicePixelRatio()), 210);
    EXPECT_GT(qAlpha(shown.pixel(int(325 * shown.devicePixelRatio()),
                                 int(125 * shown.devicePixelRatio()))),
              0)
        << "the written line is in the picture";
}

TEST_P(ProgressNoteKeeping, StorageDownLosesNothingAndTheNextSaveKeepsBoth) {
    // Down: a port where nothing listens (WebDAV) or a folder that cannot be made (folder).
    std::unique_ptr<FileStore> broken;
    QString error;
    if (GetParam().files == "webdav") {
        broken = openWebDav(env("VENDARA_TEST_WEBDAV_FAILING_URL"));
    } else {
        broken = DirFileStore::open(m_temp.filePath(QStringLiteral("gone")), &error);
        ASSERT_TRUE(broken) << error.toStdString();
        ASSERT_TRUE(QDir(m_temp.filePath(QStringLiteral("gone"))).removeRecursively());
    }
    ASSERT_TRUE(broken);
    SwitchedFileStore switched(*broken, *files);
    ProgressNoteArchive archive(*store, switched);
    TimelineRig rig(&archive);
    TimeLineViewController *screen =
        rig.open(appointment(QStringLiteral("first"), QStringLiteral("Lumbar Spondylosis")));
    ConsoleCapture console;
    writeAndSave(rig, screen, 150);
    ASSERT_TRUE(waitUntil(
        [&] { return console.all().filter(QStringLiteral("waits for the next save")).size() == 1; },
        15000));
    EXPECT_EQ(archive.waitingCount(), 1);
    EXPECT_EQ(screen->caseHistoryArray.size(), 4u) << "the note stays on the page";
    EXPECT_FALSE(fields(QStringLiteral("first")).count(QStringLiteral("progress_notes")));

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

INSTANTIATE_TEST_SUITE_P(Backends, ProgressNoteKeeping,
                         ::testing::Values(Backends{"sqlite", "dir"}, Backends{"sqlite", "webdav"},
                                           Backends{"postgres", "dir"},
                                           Backends{"postgres", "webdav"}),
                         backendsName);

// The upload queue: uploads wait while the storage is down (a missing folder, a WebDAV
// server that refuses connections), the newest bytes of a name win, completions come once
// the object is stored, and a restart sends what was waiting and writes its link.
#include "store/files/QueuedFileStore.h"
#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "store/StoreFactory.h"
#include "store/files/DirFileStore.h"
#include "store/files/WebDavFileStore.h"
#include "support/TcpRelay.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

const QueuedFileStore::Retry Fast{50, 400};

QByteArray contents(const QString &path) {
    QFile file(path);
    // An unreadable or missing file gives empty bytes, which never equal the contents a test
    // expects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists the queue's pending-upload files by their .upload suffix.
QStringList queueFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.upload")}, QDir::Files);
}

// Records each completion so a test can check it came exactly once and what it carried.
struct Stored {
    int calls = 0;
    std::optional<FileMetadata> metadata;
    std::optional<FileError> error;
};

FileStore::UploadCompletion recorder(const std::shared_ptr<Stored> &stored) {
    // The completion holds its own copy of the shared_ptr, so the record lives as long as the
    // completion does.
    return [stored](const FileMetadata *metadata, const FileError *error) {
        ++stored->calls;
        if (metadata) {
            stored->metadata = *metadata;
        }
        if (error) {
            stored->error = *error;
        }
    };
}

class QueuedFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        storage = m_temp.filePath(QStringLiteral("storage"));
        queue = m_temp.filePath(QStringLiteral("upload-queue"));
    }
    // Folder storage that is down: its folder is gone until `up()`.
    std::unique_ptr<FileStore> downFolder() {
        QString error;
        auto store = DirFileStore::open(storage, &error);
        EXPECT_TRUE(store) << error.toStdString();
        // The store opens on the folder, then the folder is removed, so every upload fails until
        // up() makes it again.
        QDir(storage).removeRecursively();
        return store;
    }
    void up() { QDir().mkpath(storage); }

    QString storage, queue;
    QTemporaryDir m_temp;
};

} // namespace

// a.pdf is uploaded twice and b.png once while storage is down. Only the second a.pdf bytes may
// land, and each of the three completions must fire once.
TEST_F(QueuedFileStoreTest, UploadsWaitWhileTheStorageIsDownAndTheNewestBytesLand) {
    QueuedFileStore files(downFolder(), queue, nullptr, Fast);
    auto first = std::make_shared<Stored>();
    auto second = std::make_shared<Stored>();
    auto other = std::make_shared<Stored>();
    files.upload(files.child(QStringLiteral("a.pdf")), "first", "application/pdf", recorder(first));
    files.upload(files.child(QStringLiteral("b.png")), "other", "image/png", recorder(other));
    files.upload(files.child(QStringLiteral("a.pdf")), "second", "application/pdf",
                 recorder(second));
    settle(600); // several tries, all failing
    EXPECT_EQ(first->calls + second->calls + other->calls, 0) << "nothing is reported stored";
    // One entry per name: a.pdf is listed once although it was uploaded twice.
    EXPECT_EQ(files.waitingObjects(),
              (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.png")}));
    // Waits for the queue's disk writes before counting files: two files, one for each name.
    files.waitForDisk();
    EXPECT_EQ(queueFiles(queue).size(), 2);
    // Meanwhile a download gets the waiting bytes.
    std::optional<QByteArray> read;
    files.download(files.child(QStringLiteral("a.pdf")),
                   [&](const QByteArray *bytes, const FileError *) {
                       read = bytes ? *bytes : QByteArray("error");
                   });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }));
    // The download is answered from the queue with the newest bytes, not the first ones.
    EXPECT_EQ(*read, "second");

    up();
    // The superseded first upload is completed too, once the name is stored.
    ASSERT_TRUE(waitUntil([&] { return first->calls && second->calls && other->calls; }, 5000));
    // Gives any duplicate completion time to arrive before the counts are checked.
    settle(50);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    ASSERT_TRUE(second->metadata) << second->error->description.toStdString();
    EXPECT_EQ(second->metadata->downloadUrl,
              QUrl::fromLocalFile(storage + QStringLiteral("/a.pdf")));
    EXPECT_EQ(contents(storage + QStringLiteral("/a.pdf")), "second");
    EXPECT_EQ(contents(storage + QStringLiteral("/b.png")), "other");
    EXPECT_TRUE(files.waitingObjects().isEmpty());
    files.waitForDisk();
    // Stored uploads leave no queue files behind.
    EXPECT_TRUE(queueFiles(queue).isEmpty());
}

// A linked upload waits across a restart. A second queue on the same folder sends it, then writes
// the link and the link's extra field into the appointment.
TEST_F(QueuedFileStoreTest, ARestartSendsWhatWaitedAndWritesItsLinkIntoTheAppointment) {
    QString error;
    auto documents =
        openDocumentStore(QStringLiteral("sqlite:") + m_temp.filePath(QStringLiteral("clinic.db")),
                          Configuration(m_temp.filePath(QStringLiteral("vendara.conf"))), &error,
                          StoreOpenMode::Initialize);
    ASSERT_TRUE(documents) << error.toStdString();
    const DocumentRef appointment =
        documents->document(QStringLiteral("appointments"), QStringLiteral("A1"));
    bool written = false;
    // Status 3 here, so status 4 afterwards shows that the link's fields were applied.
    documents->set(appointment, {{QStringLiteral("appointment_status"), qint64(3)}},
                   DocumentStore::SetMode::Replace, [&](const StoreError *) { written = true; });
    ASSERT_TRUE(waitUntil([&] { return written; }));

    {
        QueuedFileStore files(downFolder(), queue, documents.get(), Fast);
        // Names appointments/A1 and its case_sheet_url field for the link, with appointment_status
        // 4 to set along with it.
        FileLink link{QStringLiteral("appointments"),
                      QStringLiteral("A1"),
                      QStringLiteral("case_sheet_url"),
                      {{QStringLiteral("appointment_status"), qint64(4)}},
                      {},
                      {}};
        // No completion is passed ({}), only the link.
        files.upload(files.child(QStringLiteral("A1.pdf")), "%PDF sheet", "application/pdf", {},
                     link);
        settle(200);
        EXPECT_EQ(files.waitingObjects(), QStringList{QStringLiteral("A1.pdf")});
    } // the application stops with the upload waiting
    // A file of the queue that is not ours stays, and holds up nothing.
    {
        QFile stray(queue + QStringLiteral("/00.upload"));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("not an upload");
    }
    // Two files: the waiting upload and the stray.
    ASSERT_EQ(queueFiles(queue).size(), 2);

    up();
    // A new queue on the same folder, with the storage now up, finds the waiting upload.
    QueuedFileStore files(DirFileStore::open(storage, &error), queue, documents.get(), Fast);
    std::optional<Value::Map> fields;
    // Polls for up to 5 s. Each try reads the appointment, waits for the answer and keeps the
    // fields once case_sheet_url is present.
    ASSERT_TRUE(waitUntil(
        [&] {
            bool answered = false;
            documents->getDocument(
                appointment, [&](const DocumentSnapshot *snapshot, const StoreError *) {
                    answered = true;
                    if (snapshot && snapshot->fields().count(QStringLiteral("case_sheet_url"))) {
                        fields = snapshot->fields();
                    }
                });
            waitUntil([&] { return answered; });
            return fields.has_value();
        },
        5000));
    // The link written is the local file URL of the stored object.
    EXPECT_EQ(fields->at(QStringLiteral("case_sheet_url")).toString(),
              QUrl::fromLocalFile(storage + QStringLiteral("/A1.pdf")).toString());
    EXPECT_EQ(fields->at(QStringLiteral("appointment_status")).toInteger(), 4);
    EXPECT_EQ(contents(storage + QStringLiteral("/A1.pdf")), "%PDF sheet");
    ASSERT_TRUE(waitUntil([&] { return files.waitingObjects().isEmpty(); }));
    files.waitForDisk();
    // Only the stray file remains in the queue.
    EXPECT_EQ(queueFiles(queue), QStringList{QStringLiteral("00.upload")});
}

TEST_F(QueuedFileStoreTest, AWebDavServerThatRefusesConnectionsGetsTheFileWhenItAnswersAgain) {
    const QUrl real(qEnvironmentVariable("VENDARA_TEST_WEBDAV_URL"));
    if (real.isEmpty()) {
        GTEST_SKIP() << "VENDARA_TEST_WEBDAV_URL is not set (scripts/test starts the storage)";
    }
    // The relay starts closed, so connections to its port are refused until relay.open().
    TcpRelay relay(real.host(), quint16(real.port()));
    QUrl relayed = real;
    relayed.setPort(relay.port());
    WebDavSettings settings{relayed, qEnvironmentVariable("VENDARA_TEST_WEBDAV_USER"),
                            qEnvironmentVariable("VENDARA_TEST_WEBDAV_PASSWORD"), 5000};
    QString error;
    auto webdav = WebDavFileStore::open(settings, &error);
    ASSERT_TRUE(webdav) << error.toStdString();
    QueuedFileStore files(std::move(webdav), queue, nullptr, Fast);
    // A millisecond timestamp keeps the name from colliding with objects left by other runs on the
    // shared server.
    const QString name = QStringLiteral("queued-%1.pdf").arg(QDateTime::currentMSecsSinceEpoch());
    auto stored = std::make_shared<Stored>();
    files.upload(files.child(name), "%PDF waited", "application/pdf", recorder(stored));
    // 800 ms of refused connections must produce no completion.
    settle(800);
    EXPECT_EQ(stored->calls, 0);
    ASSERT_TRUE(relay.open());
    ASSERT_TRUE(waitUntil([&] { return stored->calls > 0; }, 5000));
    ASSERT_TRUE(stored->metadata);
    // The download URL carries the relay's port, since the store was given the relayed address.
    EXPECT_EQ(stored->metadata->downloadUrl.port(), relay.port());
    // Reads the object straight from the folder the test server stores into.
    EXPECT_EQ(contents(qEnvironmentVariable("VENDARA_TEST_WEBDAV_DIR") + QLatin1Char('/') + name),
              "%PDF waited");
}

// Every file storage backend must pass the first suite: the local folder always, WebDAV
// against the nginx that scripts/test starts (VENDARA_TEST_WEBDAV_*).

#include "support/TestSupport.h"

#include "model/Configuration.h"
#include "model/FileStore.h"
#include "store/FileStoreFactory.h"
#include "store/files/DirFileStore.h"
#include "store/files/WebDavFileStore.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mount.h>

using namespace vendara;
using namespace vendara::test;

namespace {

std::string text(const QString &s) {
    return s.toStdString();
}

QString env(const char *name) {
    return qEnvironmentVariable(name);
}

bool webdavConfigured() {
    for (const char *name : {"VENDARA_TEST_WEBDAV_URL", "VENDARA_TEST_WEBDAV_USER",
                             "VENDARA_TEST_WEBDAV_PASSWORD", "VENDARA_TEST_WEBDAV_DIR"}) {
        if (qEnvironmentVariableIsEmpty(name)) {
            return false;
        }
    }
    return true;
}

QByteArray basicAuthorization(const QString &user, const QString &password) {
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

QString uniqueName(const QString &prefix) {
    return prefix + QString::number(QRandomGenerator::system()->generate64(), 36);
}

// Binary content with every byte value, NUL and 0xFF included, and a PDF's first line.
QByteArray payload(int size, quint32 seed) {
    QByteArray bytes("%PDF-1.7\n");
    QRandomGenerator random(seed);
    while (bytes.size() < size) {
        bytes.append(char(random.bounded(256)));
    }
    bytes.append('\0');
    bytes.append(char(0xff));
    return bytes;
}

struct Outcome {
    int calls = 0;
    bool onMainThread = true;
    std::optional<FileMetadata> metadata;
    std::optional<QUrl> address;
    std::optional<FileError> error;
};

void record(Outcome &outcome, const FileError *error) {
    ++outcome.calls;
    outcome.onMainThread = outcome.onMainThread && QThread::currentThread() == qApp->thread();
    if (error) {
        outcome.error = *error;
    }
}

// Runs the event loop until the completion came, then once more so a second call would show.
Outcome await(const std::shared_ptr<Outcome> &outcome) {
    EXPECT_TRUE(waitUntil([&] { return outcome->calls > 0; }, 20000)) << "no completion";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome->calls, 1) << "completion called more than once";
    return *outcome;
}

FileStore::UploadCompletion uploadRecorder(const std::shared_ptr<Outcome> &outcome) {
    return [outcome](const FileMetadata *metadata, const FileError *error) {
        EXPECT_NE(metadata == nullptr, error == nullptr) << "exactly one of metadata and error";
        record(*outcome, error);
        if (metadata) {
            outcome->metadata = *metadata;
        }
    };
}

Outcome upload(FileStore &store, const FileRef &ref, const QByteArray &bytes,
               const QString &contentType = QStringLiteral("application/pdf")) {
    auto outcome = std::make_shared<Outcome>();
    store.upload(ref, bytes, contentType, uploadRecorder(outcome));
    EXPECT_EQ(outcome->calls, 0) << "completion called from inside upload()";
    return await(outcome);
}

Outcome address(FileStore &store, const FileRef &ref) {
    auto outcome = std::make_shared<Outcome>();
    store.downloadUrl(ref, [outcome](const QUrl *url, const FileError *error) {
        EXPECT_NE(url == nullptr, error == nullptr) << "exactly one of address and error";
        record(*outcome, error);
        if (url) {
            outcome->address = *url;
        }
    });
    EXPECT_EQ(outcome->calls, 0) << "completion called from inside downloadUrl()";
    return await(outcome);
}

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QString contentType;
    QString error;
};

HttpAnswer http(const QByteArray &verb, const QUrl &url, const QByteArray &authorization = {}) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (!authorization.isEmpty()) {
        request.setRawHeader("Authorization", authorization);
    }
    QNetworkReply *reply = network.sendCustomRequest(request, verb);
    EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 20000));
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    answer.error = reply->errorString();
    delete reply;
    return answer;
}

// Names of everything in a folder, hidden entries included.
QSet<QString> entries(const QString &folder) {
    const QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot);
    return QSet<QString>(list.begin(), list.end());
}

// A port on which nothing listens.
quint16 closedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// One backend over a fresh, empty root for one test.
class FileBackend {
public:
    virtual ~FileBackend() = default;
    virtual std::unique_ptr<FileStore> open() = 0;
    // Storage that cannot be reached (a server that is down, a folder that is gone).
    virtual std::unique_ptr<FileStore> openUnreachable() = 0;
    // The root on disk, and the folder that holds it.
    virtual QString folder() const = 0;
    virtual QString parentFolder() const = 0;
    // The object read back through its address; contentType is empty where nothing serves.
    virtual HttpAnswer fetch(const QUrl &address) = 0;
};

class DirBackend : public FileBackend {
public:
    std::unique_ptr<FileStore> open() override {
        QString error;
        auto store = DirFileStore::open(folder(), &error);
        EXPECT_TRUE(store) << text(error);
        return store;
    }
    std::unique_ptr<FileStore> openUnreachable() override {
        const QString gone = m_temp.filePath(QStringLiteral("gone"));
        QString error;
        auto store = DirFileStore::open(gone, &error);
        EXPECT_TRUE(store) << text(error);
        // The folder disappears and a plain file takes its place.
        EXPECT_TRUE(QDir(gone).removeRecursively());
        QFile file(gone);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return store;
    }
    QString folder() const override { return m_temp.filePath(QStringLiteral("root")); }
    QString parentFolder() const override { return m_temp.path(); }
    HttpAnswer fetch(const QUrl &address) override {
        HttpAnswer answer;
        EXPECT_TRUE(address.isLocalFile()) << text(address.toString());
        QFile file(address.toLocalFile());
        if (file.open(QIODevice::ReadOnly)) {
            answer.status = 200;
            answer.body = file.readAll();
        } else {
            answer.status = 404;
            answer.error = file.errorString();
        }
        return answer;
    }

private:
    QTemporaryDir m_temp;
};

// A fresh collection per test under the server's root, made with MKCOL.
class WebDavBackend : public FileBackend {
public:
    WebDavBackend()
        : m_collection(uniqueName(QStringLiteral("t-"))) {
        const HttpAnswer made = http("MKCOL", base(), authorization());
        EXPECT_EQ(made.status, 201) << text(made.error);
    }
    static WebDavSettings settings(const QUrl &base) {
        WebDavSettings settings;
        settings.baseUrl = base;
        settings.user = env("VENDARA_TEST_WEBDAV_USER");
        settings.password = env("VENDARA_TEST_WEBDAV_PASSWORD");
        return settings;
    }
    static std::unique_ptr<FileStore> openAt(const WebDavSettings &settings) {
        QString error;
        auto store = WebDavFileStore::open(settings, &error);
        EXPECT_TRUE(store) << text(error);
        return store;
    }
    static QByteArray authorization() {
        return basicAuthorization(env("VENDARA_TEST_WEBDAV_USER"),
                                  env("VENDARA_TEST_WEBDAV_PASSWORD"));
    }
    QUrl base() const {
        return QUrl(env("VENDARA_TEST_WEBDAV_URL")).resolved(QUrl(m_collection + QLatin1Char('/')));
    }

    std::unique_ptr<FileStore> open() override { return openAt(settings(base())); }
    std::unique_ptr<FileStore> openUnreachable() override {
        const QUrl down(QStringLiteral("http://127.0.0.1:%1/files/").arg(closedPort()));
        return openAt(settings(down));
    }
    QString folder() const override { return QDir(parentFolder()).filePath(m_collection); }
    QString parentFolder() const override { return env("VENDARA_TEST_WEBDAV_DIR"); }
    HttpAnswer fetch(const QUrl &address) override { return http("GET", address, authorization()); }

private:
    QString m_collection;
};

std::vector<std::string> fileBackends() {
    std::vector<std::string> names = {"dir"};
    if (webdavConfigured()) {
        names.push_back("webdav");
    }
    return names;
}

class FileStoreBackends : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "webdav") {
            m_backend = std::make_unique<WebDavBackend>();
        } else {
            m_backend = std::make_unique<DirBackend>();
        }
        m_store = m_backend->open();
        ASSERT_TRUE(m_store);
    }

    std::unique_ptr<FileBackend> m_backend;
    std::unique_ptr<FileStore> m_store;
};

TEST_P(FileStoreBackends, UploadedObjectComesBackByteForByteFromItsAddress) {
    const QString name = QStringLiteral("Xk3ZpQ7wLm2NcV9bRt4a.pdf");
    const QByteArray bytes = payload(300 * 1024, 7);

    const Outcome stored = upload(*m_store, m_store->child(name), bytes);
    ASSERT_FALSE(stored.error) << text(stored.error->description);
    EXPECT_TRUE(stored.onMainThread);
    ASSERT_TRUE(stored.metadata);
    EXPECT_EQ(stored.metadata->name, name);
    EXPECT_EQ(stored.metadata->size, bytes.size());
    EXPECT_EQ(stored.metadata->contentType, QStringLiteral("application/pdf"));

    const Outcome found = address(*m_store, m_store->child(name));
    ASSERT_FALSE(found.error) << text(found.error->description);
    EXPECT_TRUE(found.onMainThread);
    ASSERT_TRUE(found.address);
    EXPECT_EQ(*found.address, stored.metadata->downloadUrl);
    EXPECT_FALSE(found.address->isRelative());
    EXPECT_TRUE(found.address->userInfo().isEmpty()) << text(found.address->toString());

    const HttpAnswer fetched = m_backend->fetch(*found.address);
    ASSERT_EQ(fetched.status, 200) << text(fetched.error);
    EXPECT_TRUE(fetched.body == bytes) << "read back " << fetched.body.size() << " of "
                                       << bytes.size() << " bytes, or other bytes";
    if (GetParam() == "webdav") {
        EXPECT_EQ(fetched.contentType, QStringLiteral("application/pdf"));
    }
    EXPECT_EQ(entries(m_backend->folder()), QSet<QString>{name});
}

TEST_P(FileStoreBackends, UploadReplacesTheObjectOfTheSameNameAndTheLastUploadStays) {
    const QString name = QStringLiteral("replaced.pdf");
    ASSERT_FALSE(upload(*m_store, m_store->child(name), payload(200 * 1024, 1)).error);
    const QByteArray shorter = payload(1000, 2);
    ASSERT_FALSE(upload(*m_store, m_store->child(name), shorter).error);
    const Outcome found = address(*m_store, m_store->child(name));
    ASSERT_TRUE(found.address);
    EXPECT_TRUE(m_backend->fetch(*found.address).body == shorter);

    // Two uploads of a new name and its address, asked for at once: they complete in order,
    // the later upload is kept and the address already finds it.
    const QString fresh = QStringLiteral("at-once.pdf");
    const QByteArray first = payload(150 * 1024, 3);
    const QByteArray second = payload(2000, 4);
    QStringList order;
    auto a = std::make_shared<Outcome>();
    auto b = std::make_shared<Outcome>();
    auto c = std::make_shared<Outcome>();
    m_store->upload(m_store->child(fresh), first, QStringLiteral("application/pdf"),
                    [a, &order](const FileMetadata *, const FileError *error) {
                        record(*a, error);
                        order << QStringLiteral("first");
                    });
    m_store->upload(m_store->child(fresh), second, QStringLiteral("application/pdf"),
                    [b, &order](const FileMetadata *, const FileError *error) {
                        record(*b, error);
                        order << QStringLiteral("second");
                    });
    m_store->downloadUrl(m_store->child(fresh),
                         [c, &order](const QUrl *url, const FileError *error) {
                             record(*c, error);
                             c->address = url ? std::optional<QUrl>(*url) : std::nullopt;
                             order << QStringLiteral("address");
                         });
    await(a);
    await(b);
    await(c);
    EXPECT_FALSE(a->error);
    EXPECT_FALSE(b->error);
    ASSERT_FALSE(c->error) << text(c->error->description);
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                  QStringLiteral("address")}));
    EXPECT_TRUE(m_backend->fetch(*c->address).body == second);
    EXPECT_EQ(entries(m_backend->folder()), (QSet<QString>{name, fresh}));
}

TEST_P(FileStoreBackends, NamesThatCouldLeaveTheRootAreRefusedAndStoreNothing) {
    const QString nul = QStringLiteral("nul") + QChar(0) + QStringLiteral(".pdf");
    const QString tooLong = QString(197, QLatin1Char('n')) + QStringLiteral(".pdf");
    const QStringList refused = {
        QString(),
        QStringLiteral("."),
        QStringLiteral(".."),
        QStringLiteral("a/b.pdf"),
        QStringLiteral("../escape.pdf"),
        QStringLiteral("/escape.pdf"),
        QStringLiteral("escape/"),
        QStringLiteral("a\\b.pdf"),
        QStringLiteral("..\\escape.pdf"),
        nul,
        QStringLiteral("line\nbreak.pdf"),
        tooLong,
    };
    for (const QString &name : refused) {
        SCOPED_TRACE(text(QString(name).replace(QChar(0), QStringLiteral("\\0"))));
        const Outcome stored = upload(*m_store, m_store->child(name), payload(100, 5));
        ASSERT_TRUE(stored.error) << "stored under a refused name";
        EXPECT_EQ(stored.error->code, FileError::Code::InvalidArgument);
        EXPECT_FALSE(stored.error->description.isEmpty());
        EXPECT_FALSE(stored.error->description.contains(QLatin1Char('\n')));
        EXPECT_FALSE(stored.error->description.contains(QChar(0)));
        const Outcome found = address(*m_store, m_store->child(name));
        ASSERT_TRUE(found.error) << "an address for a refused name";
        EXPECT_EQ(found.error->code, FileError::Code::InvalidArgument);
    }
    // The root itself, and a child of an object, are no objects either.
    EXPECT_TRUE(upload(*m_store, m_store->root(), payload(100, 5)).error);
    const FileRef nested = m_store->child(QStringLiteral("a")).child(QStringLiteral("b.pdf"));
    EXPECT_TRUE(upload(*m_store, nested, payload(100, 5)).error);
    // One short of the limit is fine.
    EXPECT_FALSE(upload(*m_store, m_store->child(tooLong.mid(1)), payload(100, 5)).error);

    for (const QString &type : {QStringLiteral("application/pdf\r\nX-Injected: 1"),
                                QStringLiteral("pdf"), QStringLiteral("application/")}) {
        SCOPED_TRACE(text(type));
        const Outcome stored =
            upload(*m_store, m_store->child(QStringLiteral("typed.pdf")), payload(100, 6), type);
        ASSERT_TRUE(stored.error);
        EXPECT_EQ(stored.error->code, FileError::Code::InvalidArgument);
    }

    EXPECT_EQ(entries(m_backend->folder()), QSet<QString>{tooLong.mid(1)});
    QDirIterator everything(m_backend->parentFolder(),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QString path = everything.next();
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith(QLatin1String("escape")) ||
                     path.endsWith(QLatin1String("/b.pdf")) ||
                     path.endsWith(QLatin1String("/typed.pdf")))
            << text(path);
    }
}

TEST_P(FileStoreBackends, NamesWithSpacesAndOtherCharactersStayOneObjectAtTheRoot) {
    const QStringList names = {
        QStringLiteral("case sheet 7.pdf"),
        QStringLiteral("Größe Ärztin ß.pdf"),
        QStringLiteral("病歴 ٣ 😀.pdf"),
        QStringLiteral("50% a%2Fb?x=1#y.pdf"),
        QStringLiteral("%2e%2e"),
        QStringLiteral("..."),
        QStringLiteral(".pdf"),
        QStringLiteral("+&;=@$,'!()*[]~ .pdf"),
    };
    quint32 seed = 100;
    for (const QString &name : names) {
        SCOPED_TRACE(text(name));
        const Outcome stored = upload(*m_store, m_store->child(name), payload(500, ++seed));
        ASSERT_FALSE(stored.error) << text(stored.error->description);
        EXPECT_EQ(stored.metadata->name, name);
    }
    EXPECT_EQ(entries(m_backend->folder()), QSet<QString>(names.begin(), names.end()));
    seed = 100;
    for (const QString &name : names) {
        SCOPED_TRACE(text(name));
        const Outcome found = address(*m_store, m_store->child(name));
        ASSERT_FALSE(found.error) << text(found.error->description);
        EXPECT_TRUE(m_backend->fetch(*found.address).body == payload(500, ++seed));
    }
}

TEST_P(FileStoreBackends, AddressOfAMissingObjectIsNotFound) {
    const Outcome found = address(*m_store, m_store->child(QStringLiteral("never-stored.pdf")));
    ASSERT_TRUE(found.error) << "an address for nothing";
    EXPECT_EQ(found.error->code, FileError::Code::NotFound);
    EXPECT_TRUE(found.error->description.contains(QLatin1String("never-stored.pdf")))
        << text(found.error->description);
}

TEST_P(FileStoreBackends, UnreachableStorageIsAnErrorNotSuccess) {
    auto unreachable = m_backend->openUnreachable();
    ASSERT_TRUE(unreachable);
    const Outcome stored =
        upload(*unreachable, unreachable->child(QStringLiteral("A.pdf")), payload(100, 8));
    ASSERT_TRUE(stored.error) << "upload reported success";
    EXPECT_EQ(stored.error->code, FileError::Code::Unavailable) << text(stored.error->description);
    EXPECT_FALSE(stored.error->description.contains(QLatin1Char('\n')));
    const Outcome found = address(*unreachable, unreachable->child(QStringLiteral("A.pdf")));
    ASSERT_TRUE(found.error) << "address reported";
    EXPECT_EQ(found.error->code, FileError::Code::Unavailable) << text(found.error->description);
}

TEST_P(FileStoreBackends, DestroyingTheStoreDropsPendingCompletions) {
    auto outcome = std::make_shared<Outcome>();
    m_store->upload(m_store->child(QStringLiteral("late.pdf")), payload(50 * 1024, 9),
                    QStringLiteral("application/pdf"), uploadRecorder(outcome));
    m_store.reset();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(outcome->calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, FileStoreBackends, ::testing::ValuesIn(fileBackends()),
                         [](const auto &info) { return info.param; });

class WebDavFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!webdavConfigured()) {
            GTEST_SKIP() << "no WebDAV server (scripts/test starts one)";
        }
        m_backend = std::make_unique<WebDavBackend>();
    }
    std::unique_ptr<WebDavBackend> m_backend;
};

TEST_F(WebDavFileStoreTest, RefusedCredentialsAreErrorsWithTheStatus) {
    const QString wrong = QStringLiteral("wrong-%1").arg(env("VENDARA_TEST_WEBDAV_PASSWORD"));
    struct Row {
        const char *what;
        QString user;
        QString password;
    };
    const Row rows[] = {
        {"wrong password", env("VENDARA_TEST_WEBDAV_USER"), wrong},
        {"unknown user", QStringLiteral("nobody"), wrong},
        {"no credentials", QString(), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WebDavSettings settings = WebDavBackend::settings(m_backend->base());
        settings.user = row.user;
        settings.password = row.password;
        auto store = WebDavBackend::openAt(settings);
        ASSERT_TRUE(store);
        const Outcome stored = upload(*store, store->child(QStringLiteral("A.pdf")), "x");
        ASSERT_TRUE(stored.error) << "upload reported success";
        EXPECT_EQ(stored.error->code, FileError::Code::PermissionDenied);
        EXPECT_EQ(stored.error->httpStatus, 401);
        EXPECT_TRUE(stored.error->description.contains(QLatin1String("401")))
            << text(stored.error->description);
        EXPECT_FALSE(stored.error->description.contains(env("VENDARA_TEST_WEBDAV_PASSWORD")));
        const Outcome found = address(*store, store->child(QStringLiteral("A.pdf")));
        ASSERT_TRUE(found.error);
        EXPECT_EQ(found.error->httpStatus, 401);
    }
    EXPECT_TRUE(entries(m_backend->folder()).isEmpty());
}

TEST_F(WebDavFileStoreTest, ServerFailuresAreErrorsWithTheStatus) {
    const QUrl server(env("VENDARA_TEST_WEBDAV_URL"));
    struct Row {
        const char *what;
        QUrl base;
        int status;
        FileError::Code code;
    };
    const Row rows[] = {
        {"server error", QUrl(env("VENDARA_TEST_WEBDAV_FAILING_URL")), 500,
         FileError::Code::Unavailable},
        {"writing forbidden", QUrl(env("VENDARA_TEST_WEBDAV_READONLY_URL")), 403,
         FileError::Code::PermissionDenied},
        {"no such location", server.resolved(QUrl(QStringLiteral("/elsewhere/"))), 404,
         FileError::Code::NotFound},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.base.isValid() && !row.base.isEmpty()) << "VENDARA_TEST_WEBDAV_* unset";
        auto store = WebDavBackend::openAt(WebDavBackend::settings(row.base));
        ASSERT_TRUE(store);
        const Outcome stored = upload(*store, store->child(QStringLiteral("A.pdf")), "x");
        ASSERT_TRUE(stored.error) << "upload reported success";
        EXPECT_EQ(stored.error->httpStatus, row.status);
        EXPECT_EQ(stored.error->code, row.code);
        EXPECT_TRUE(stored.error->description.contains(QStringLiteral("HTTP %1").arg(row.status)))
            << text(stored.error->description);
        EXPECT_FALSE(stored.error->description.contains(QLatin1Char('\n')));
    }
}

TEST_F(WebDavFileStoreTest, StalledRequestsFail) {
    // Accepts the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    WebDavSettings settings = WebDavBackend::settings(
        QUrl(QStringLiteral("http://127.0.0.1:%1/files/").arg(silent.serverPort())));
    settings.timeoutMs = 300;
    auto store = WebDavBackend::openAt(settings);
    ASSERT_TRUE(store);
    const Outcome stored = upload(*store, store->child(QStringLiteral("A.pdf")), "x");
    ASSERT_TRUE(stored.error) << "upload reported success";
    EXPECT_EQ(stored.error->code, FileError::Code::Unavailable);
    EXPECT_TRUE(stored.error->description.contains(QLatin1String("no progress")))
        << text(stored.error->description);
}

TEST_F(WebDavFileStoreTest, FactoryOpensTheServerWithThePasswordFromTheSecret) {
    QTemporaryDir temp;
    Configuration configuration(temp.filePath(QStringLiteral("vendara.conf")));
    ASSERT_TRUE(configuration.setValue(QStringLiteral("files"), m_backend->base().toString()));
    ASSERT_TRUE(
        configuration.setValue(QStringLiteral("files_user"), env("VENDARA_TEST_WEBDAV_USER")));
    ScopedEnv noFiles("VENDARA_FILES", {});
    ScopedEnv noUser("VENDARA_FILES_USER", {});

    {
        ScopedEnv password("VENDARA_FILES_PASSWORD", env("VENDARA_TEST_WEBDAV_PASSWORD").toUtf8());
        QString error;
        auto store = openFileStore(configuration, &error);
        ASSERT_TRUE(store) << text(error);
        EXPECT_EQ(store->backendName(), QStringLiteral("webdav"));
        const Outcome stored = upload(*store, store->child(QStringLiteral("from-env.pdf")), "1");
        EXPECT_FALSE(stored.error) << text(stored.error->description);
    }
    {
        ScopedEnv noPassword("VENDARA_FILES_PASSWORD", {});
        const QString secrets = temp.filePath(QStringLiteral("files.secret"));
        QFile file(secrets);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(env("VENDARA_TEST_WEBDAV_PASSWORD").toUtf8() + '\n');
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(configuration.setValue(QStringLiteral("files_password_file"), secrets));
        QString error;
        auto store = openFileStore(configuration, &error);
        ASSERT_TRUE(store) << text(error);
        const Outcome stored = upload(*store, store->child(QStringLiteral("from-file.pdf")), "2");
        EXPECT_FALSE(stored.error) << text(stored.error->description);
    }
    EXPECT_EQ(entries(m_backend->folder()),
              (QSet<QString>{QStringLiteral("from-env.pdf"), QStringLiteral("from-file.pdf")}));
}

// Opening needs no server: it only reads the configuration.
TEST(FileStoreFactory, OpensTheBackendTheAddressNamesOrSaysWhyNot) {
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("clinic files"));
    struct Row {
        QString url;
        QString user;     // files_user
        QString password; // VENDARA_FILES_PASSWORD
        QString backend;  // empty: refused
        QString location; // or a part of the error
        QString secret;   // never in an error or a location
    };
    const Row rows[] = {
        {QStringLiteral("dir:") + folder, {}, {}, QStringLiteral("dir"), folder, {}},
        {QStringLiteral("http://127.0.0.1:9/files"), QStringLiteral("clinic"),
         QStringLiteral("pw-one"), QStringLiteral("webdav"),
         QStringLiteral("http://127.0.0.1:9/files/"), QStringLiteral("pw-one")},
        {QStringLiteral("https://clinic@files.example/cases/"),
         {},
         QStringLiteral("pw-two"),
         QStringLiteral("webdav"),
         QStringLiteral("https://files.example/cases/"),
         QStringLiteral("pw-two")},
        {QStringLiteral("http://clinic:pw-in-url@127.0.0.1:9/"),
         {},
         {},
         {},
         QStringLiteral("password"),
         QStringLiteral("pw-in-url")},
        {QStringLiteral("http://127.0.0.1:9/files/"),
         QStringLiteral("clinic"),
         {},
         {},
         QStringLiteral("no password"),
         {}},
        {QStringLiteral("http://127.0.0.1:9/files/"),
         {},
         QStringLiteral("pw-three"),
         {},
         QStringLiteral("without a user"),
         QStringLiteral("pw-three")},
        {QStringLiteral("http://127.0.0.1:9/files/?x=1"), {}, {}, {}, QStringLiteral("query"), {}},
        {QStringLiteral("http:///files/"), {}, {}, {}, QStringLiteral("not an http"), {}},
        {QStringLiteral("ftp://u:pw-ftp@host/"),
         {},
         {},
         {},
         QStringLiteral("unknown file storage"),
         QStringLiteral("pw-ftp")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(text(row.url));
        Configuration configuration(temp.filePath(QStringLiteral("vendara.conf")));
        ASSERT_TRUE(configuration.setValue(QStringLiteral("files_user"), row.user));
        ScopedEnv files("VENDARA_FILES", row.url.toUtf8());
        ScopedEnv noUser("VENDARA_FILES_USER", {});
        ScopedEnv password("VENDARA_FILES_PASSWORD", row.password.toUtf8());
        QString error;
        auto store = openFileStore(configuration, &error);
        if (row.backend.isEmpty()) {
            EXPECT_FALSE(store);
            EXPECT_TRUE(error.contains(row.location)) << text(error);
        } else {
            ASSERT_TRUE(store) << text(error);
            EXPECT_EQ(store->backendName(), row.backend);
            EXPECT_EQ(store->location(), row.location);
        }
        if (!row.secret.isEmpty()) {
            EXPECT_FALSE(error.contains(row.secret)) << text(error);
            EXPECT_FALSE(store && store->location().contains(row.secret));
        }
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(FileStoreFactory, DefaultIsAFolderInTheDataFolder) {
    QTemporaryDir temp;
    ScopedEnv noFiles("VENDARA_FILES", {});
    ScopedEnv dataDir("VENDARA_DATA_DIR", temp.filePath(QStringLiteral("data")).toUtf8());
    Configuration configuration(temp.filePath(QStringLiteral("vendara.conf")));
    QString error;
    auto store = openFileStore(configuration, &error);
    ASSERT_TRUE(store) << text(error);
    EXPECT_EQ(store->backendName(), QStringLiteral("dir"));
    EXPECT_EQ(store->location(), temp.filePath(QStringLiteral("data/files")));
    EXPECT_TRUE(QFileInfo(store->location()).isDir());
}

TEST(FileStoreFactory, RefusesAPasswordFileOthersCanRead) {
    QTemporaryDir temp;
    const QString secrets = temp.filePath(QStringLiteral("files.secret"));
    QFile file(secrets);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pw-file\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    Configuration configuration(temp.filePath(QStringLiteral("vendara.conf")));
    ASSERT_TRUE(configuration.setValue(QStringLiteral("files_user"), QStringLiteral("clinic")));
    ASSERT_TRUE(configuration.setValue(QStringLiteral("files_password_file"), secrets));
    ScopedEnv files("VENDARA_FILES", "http://127.0.0.1:9/files/");
    ScopedEnv noUser("VENDARA_FILES_USER", {});
    ScopedEnv noPassword("VENDARA_FILES_PASSWORD", {});
    QString error;
    EXPECT_FALSE(openFileStore(configuration, &error));
    EXPECT_TRUE(error.contains(QLatin1String("600"))) << text(error);
    EXPECT_FALSE(error.contains(QLatin1String("pw-file")));
}

} // namespace

TEST(DirFileStoreDisk, AFullDiskSaysSoInsteadOfUnknownError) {
    // A 64 kB file system stands in for a full disk; mounting one needs root.
    QTemporaryDir temp;
    const QString mountPoint = temp.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QByteArray point = mountPoint.toLocal8Bit();
    if (mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    }
    {
        QString error;
        auto store = DirFileStore::open(mountPoint + QStringLiteral("/files"), &error);
        ASSERT_TRUE(store) << text(error);
        const Outcome result = upload(*store, store->child("big.pdf"), QByteArray(512 * 1024, 'x'));
        ASSERT_TRUE(result.error);
        EXPECT_FALSE(result.error->description.contains("Unknown error"))
            << text(result.error->description);
        EXPECT_TRUE(
            result.error->description.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << text(result.error->description);
    }
    umount(point.constData());
}

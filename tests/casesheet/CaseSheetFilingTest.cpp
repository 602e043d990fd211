// Filing a case sheet in real file storage (a local folder; nginx WebDAV when scripts/test
// started it) with the link in a real SQLite store, and the file the print dialog prints.

#include "platform/ScreenTestSupport.h"
#include "support/PdfTools.h"
#include "support/SqliteStoreTest.h"

#include "casesheet/CaseSheetPrintFile.h"
#include "casesheet/CaseSheetUploader.h"
#include "model/DocumentStore.h"
#include "platform/files/PrivateFiles.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/Window.h"
#include "store/files/DirFileStore.h"
#include "store/files/WebDavFileStore.h"
#include "support/ScopedEnv.h"
#include "views/LoadingOverlay.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace vendara;
using namespace vendara::test;

namespace {

QString env(const char *name) {
    return qEnvironmentVariable(name);
}

// WebDAV cases run only when both the server URL and its local folder are set. The folder holds
// what the server stores, so the tests read the written objects straight from disk.
bool webdavConfigured() {
    return !env("VENDARA_TEST_WEBDAV_URL").isEmpty() && !env("VENDARA_TEST_WEBDAV_DIR").isEmpty();
}

// The user always comes from the environment. Only the base URL and the password vary, which lets
// the failure cases swap in a closed port, a wrong password or a failing URL.
WebDavSettings webdavSettings(const QUrl &base, const QString &password) {
    WebDavSettings settings;
    settings.baseUrl = base;
    settings.user = env("VENDARA_TEST_WEBDAV_USER");
    settings.password = password;
    return settings;
}

// Listens on a port the system picks on localhost and returns its number. The QTcpServer is
// destroyed on return, so the returned port has no listener from this test.
quint16 closedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    return server.serverPort();
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array, which compares unequal to any non-empty
    // sample PDF.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small real PDF of `pages` pages.
QByteArray samplePdf(const QTemporaryDir &temp, int pages) {
    // Each page count gets its own file name, so the 1-page and 2-page samples sit side by side in
    // the temp folder and have different bytes. That lets a test tell which filing an object
    // holds.
    const QString path = temp.filePath(QStringLiteral("sample-%1.pdf").arg(pages));
    EXPECT_TRUE(writeTestPdf(path, pages));
    return readFile(path);
}

// A real store with one appointment, and a way to wait for the end of a filing.
class FilingTest : public SqliteStoreTest {
protected:
    void SetUp() override {
        // If the base SQLite setup failed fatally, stop here rather than write into a store that
        // is not there.
        ASSERT_NO_FATAL_FAILURE(SqliteStoreTest::SetUp());
        m_appointmentId = DocumentStore::generateId();
        // The status starts at 3. The case sheet tests expect 4 after filing, and the estimate
        // test expects it to stay at 3.
        m_appointment = {{QStringLiteral("patient_name"), QStringLiteral("Anita Rao")},
                         {QStringLiteral("appointment_status"), Value(qint64(3))}};
        // The write completes through its callback. done flips there and waitUntil blocks the
        // setup until then.
        bool done = false;
        // Replace leaves the document with exactly these two fields, so the later whole-map
        // comparisons against m_appointment are exact.
        m_store->set(m_store->document(QStringLiteral("appointments"), m_appointmentId),
                     m_appointment, DocumentStore::SetMode::Replace, [&](const StoreError *e) {
                         EXPECT_FALSE(e);
                         done = true;
                     });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // Gives an empty map when the document does not exist or the read fails. Tests use this to
    // show that no appointment was created or linked.
    Value::Map appointmentFields(const QString &id) {
        std::optional<DocumentSnapshot> found;
        bool done = false;
        m_store->getDocument(m_store->document(QStringLiteral("appointments"), id),
                             [&](const DocumentSnapshot *snapshot, const StoreError *) {
                                 if (snapshot && snapshot->exists()) {
                                     found = *snapshot;
                                 }
                                 done = true;
                             });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return found ? found->fields() : Value::Map();
    }

    // Files `pdf` and waits for the end of the chain; returns the address written.
    std::optional<QUrl> file(FileStore &files, const QString &id, const QByteArray &pdf,
                             CaseSheetUploader::Options options = {}) {
        // finished checks that the completion runs once only, and not synchronously inside
        // upload().
        bool finished = false;
        std::optional<QUrl> address;
        CaseSheetUploader::upload(files, *m_store, id, pdf, options,
                                  [&](const std::optional<QUrl> &written) {
                                      EXPECT_FALSE(finished) << "finished twice";
                                      finished = true;
                                      address = written;
                                  });
        EXPECT_FALSE(finished) << "finished inside upload()";
        // Allows 20 seconds, because the WebDAV backend makes real HTTP round trips.
        EXPECT_TRUE(waitUntil([&] { return finished; }, 20000));
        // The short settle after completion gives a second completion a chance to arrive and trip
        // the "finished twice" check.
        settle(50);
        // This is nullopt whenever the upload chain reported failure.
        return address;
    }

    QString m_appointmentId;
    Value::Map m_appointment;
};

// The same behaviour over each file storage backend.
class FilingBackends : public FilingTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        FilingTest::SetUp();
        QString error;
        // For WebDAV, m_root is the server's local folder. The object-path checks in the tests
        // then work the same for both backends.
        if (GetParam() == "webdav") {
            m_root = env("VENDARA_TEST_WEBDAV_DIR");
            m_files = WebDavFileStore::open(webdavSettings(QUrl(env("VENDARA_TEST_WEBDAV_URL")),
                                                           env("VENDARA_TEST_WEBDAV_PASSWORD")),
                                            &error);
        } else {
            // The dir backend writes under a "files" folder inside the fixture's temp folder.
            m_root = m_temp.filePath(QStringLiteral("files"));
            m_files = DirFileStore::open(m_root, &error);
        }
        // open reports its reason through error, which is printed when the store could not be
        // opened.
        ASSERT_TRUE(m_files) << error.toStdString();
    }

    // The object read back through its address, as whoever opens the link would.
    QByteArray fetch(const QUrl &address, QString *contentType) {
        // Dir addresses must be file URLs, and they are read back from disk.
        if (GetParam() == "dir") {
            EXPECT_TRUE(address.isLocalFile());
            return readFile(address.toLocalFile());
        }
        QNetworkAccessManager network;
        QNetworkRequest request(address);
        // The Basic credentials are user:password, UTF-8 encoded and then base64, as a client
        // opening the link would send them.
        request.setRawHeader("Authorization",
                             "Basic " + (env("VENDARA_TEST_WEBDAV_USER") + QLatin1Char(':') +
                                         env("VENDARA_TEST_WEBDAV_PASSWORD"))
                                            .toUtf8()
                                            .toBase64());
        QNetworkReply *reply = network.get(request);
        // The content type is read only after the reply has finished.
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 20000));
        *contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        const QByteArray body = reply->readAll();
        // The reply has no parent, so it is deleted by hand before the manager goes out of scope.
        delete reply;
        return body;
    }

    QString m_root;
    std::unique_ptr<FileStore> m_files;
};

std::vector<std::string> fileBackends() {
    // The dir backend always runs. WebDAV is added only when configured, so the suite still runs
    // without a server.
    std::vector<std::string> names = {"dir"};
    if (webdavConfigured()) {
        names.push_back("webdav");
    }
    return names;
}

} // namespace

TEST_P(FilingBackends, PdfIsFiledAtTheRootUnderTheAppointmentAndLinkedFromIt) {
    // Any console output appears in the failure messages, and it must be empty at the end.
    ConsoleCapture console;
    const QByteArray first = samplePdf(m_temp, 1);
    const std::optional<QUrl> address = file(*m_files, m_appointmentId, first);
    ASSERT_TRUE(address) << console.all().join(u'\n').toStdString();

    // The case sheet is stored as <appointment id>.pdf directly in the root, with no subfolder.
    const QString objectPath = QDir(m_root).filePath(m_appointmentId + QStringLiteral(".pdf"));
    EXPECT_EQ(readFile(objectPath), first);
    QString contentType;
    EXPECT_EQ(fetch(*address, &contentType), first);
    if (GetParam() == "webdav") {
        EXPECT_EQ(contentType, QStringLiteral("application/pdf"));
    }
    // The expected document is the original fields plus case_sheet_url (the address as a fully
    // encoded string), with the status moved from 3 to 4.
    Value::Map expected = m_appointment;
    expected[QStringLiteral("case_sheet_url")] = address->toString(QUrl::FullyEncoded);
    expected[QStringLiteral("appointment_status")] = Value(qint64(4));
    EXPECT_EQ(appointmentFields(m_appointmentId), expected);

    // Printing again files the sheet again under the same name; the link stays right.
    const QByteArray second = samplePdf(m_temp, 2);
    // The second filing overwrites the same object. The address and the appointment fields are
    // unchanged, and the status stays 4.
    const std::optional<QUrl> again = file(*m_files, m_appointmentId, second);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *address);
    EXPECT_EQ(readFile(objectPath), second);
    EXPECT_EQ(appointmentFields(m_appointmentId), expected);
    EXPECT_TRUE(console.all().isEmpty()) << console.all().join(u'\n').toStdString();
}

TEST_P(FilingBackends, EstimateIsFiledBesideTheCaseSheetAndLinkedFromItsOwnField) {
    ConsoleCapture console;
    const QByteArray sheet = samplePdf(m_temp, 2);
    // The estimate is a 1-page sample and the sheet a 2-page one, so the two objects can be told
    // apart on disk.
    const QByteArray estimate = samplePdf(m_temp, 1);
    // An estimate comes before the treatment: filing it leaves the appointment's state alone.
    const std::optional<QUrl> address =
        file(*m_files, m_appointmentId, estimate, CaseSheetUploader::estimateOptions());
    ASSERT_TRUE(address) << console.all().join(u'\n').toStdString();
    Value::Map estimated = m_appointment;
    estimated[QStringLiteral("estimate_url")] = address->toString(QUrl::FullyEncoded);
    EXPECT_EQ(appointmentFields(m_appointmentId), estimated);
    // The sheet is filed after the estimate. It must get a different address and leave
    // estimate_url in place.
    const std::optional<QUrl> sheetAddress = file(*m_files, m_appointmentId, sheet);
    ASSERT_TRUE(sheetAddress) << console.all().join(u'\n').toStdString();
    EXPECT_NE(*address, *sheetAddress);

    const QDir root(m_root);
    // The estimate is stored as <id>-estimate.pdf, beside <id>.pdf in the same root.
    EXPECT_EQ(readFile(root.filePath(m_appointmentId + QStringLiteral("-estimate.pdf"))), estimate);
    EXPECT_EQ(readFile(root.filePath(m_appointmentId + QStringLiteral(".pdf"))), sheet);
    QString contentType;
    EXPECT_EQ(fetch(*address, &contentType), estimate);
    if (GetParam() == "webdav") {
        EXPECT_EQ(contentType, QStringLiteral("application/pdf"));
    }
    Value::Map expected = m_appointment;
    expected[QStringLiteral("case_sheet_url")] = sheetAddress->toString(QUrl::FullyEncoded);
    expected[QStringLiteral("estimate_url")] = address->toString(QUrl::FullyEncoded);
    expected[QStringLiteral("appointment_status")] = Value(qint64(4)); // the case sheet's filing
    EXPECT_EQ(appointmentFields(m_appointmentId), expected);
    EXPECT_TRUE(console.all().isEmpty()) << console.all().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(CaseSheet, FilingBackends, ::testing::ValuesIn(fileBackends()),
                         [](const auto &info) { return info.param; });

TEST_F(FilingTest, FilingMarksTheAppointmentCompletedInTheSameWriteAsTheLink) {
    QString error;
    auto files = DirFileStore::open(m_temp.filePath(QStringLiteral("files")), &error);
    ASSERT_TRUE(files) << error.toStdString();
    // Every state of the document another tablet could see while the sheet is filed.
    struct Seen {
        bool linked;
        std::optional<qint64> status;
    };
    std::vector<Seen> seen;
    // owner is the context passed to listen and lives for the whole test.
    QObject owner;
    m_store->listen(&owner, m_store->document(QStringLiteral("appointments"), m_appointmentId),
                    [&](const DocumentSnapshot *snapshot, const StoreError *) {
                        if (!snapshot || !snapshot->exists()) {
                            return;
                        }
                        const Value::Map fields = snapshot->fields();
                        const auto status = fields.find(QStringLiteral("appointment_status"));
                        seen.push_back(
                            {fields.count(QStringLiteral("case_sheet_url")) > 0,
                             status == fields.end() ? std::nullopt : status->second.toInteger()});
                    });
    // This waits for the first snapshot of the existing document, so seen.back() is defined below.
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));

    ASSERT_TRUE(file(*files, m_appointmentId, samplePdf(m_temp, 1)));
    // Snapshots may trail the filing, so this waits until one carrying the link arrives.
    ASSERT_TRUE(waitUntil([&] { return seen.back().linked; }));
    EXPECT_EQ(seen.back().status, 4) << "a filed consultation is completed";
    // The link and status 4 must go together in every state. The initial {unlinked, 3} passes
    // because 3 != 4, while {linked, 3} or {unlinked, 4} would fail.
    for (const Seen &state : seen) {
        EXPECT_EQ(state.linked, state.status == 4)
            << "the link and the completed state arrive together; status "
            << state.status.value_or(-1);
    }
    const Value::Map fields = appointmentFields(m_appointmentId);
    EXPECT_EQ(fields.at(QStringLiteral("patient_name")),
              m_appointment.at(QStringLiteral("patient_name")))
        << "the rest of the appointment is kept";
}

TEST_F(FilingTest, SheetWithoutAppointmentIdIsNotFiledAndNoNameLeavesTheRoot) {
    const QString root = m_temp.filePath(QStringLiteral("files"));
    QString error;
    auto files = DirFileStore::open(root, &error);
    ASSERT_TRUE(files) << error.toStdString();
    const QByteArray pdf = samplePdf(m_temp, 1);

    // Three bad ids are tried. An empty id, "../outside", which would leave the root, and "a/b",
    // which would create a subfolder, must each fail with exactly one "Error : " line.
    for (const QString &id : {QString(), QStringLiteral("../outside"), QStringLiteral("a/b")}) {
        ConsoleCapture console;
        EXPECT_FALSE(file(*files, id, pdf)) << id.toStdString();
        const QStringList lines = console.all();
        ASSERT_EQ(lines.size(), 1) << id.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error : "))) << lines[0].toStdString();
        if (id.isEmpty()) {
            EXPECT_EQ(lines[0], QStringLiteral("Error : case sheet not stored: the appointment has "
                                               "no identifier"));
        }
    }
    // The root must hold no entries at all, hidden ones included, so no partial or temporary file
    // was left.
    EXPECT_TRUE(
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // "../outside" from the root resolves to outside.pdf in the temp folder, which must not exist.
    EXPECT_FALSE(QFile::exists(m_temp.filePath(QStringLiteral("outside.pdf"))));
    // No appointment was created under the empty id.
    EXPECT_TRUE(appointmentFields(QString()).empty());
}

TEST_F(FilingTest, SheetOfAnAppointmentThatIsGoneIsStoredButLinkedNowhere) {
    const QString root = m_temp.filePath(QStringLiteral("files"));
    QString error;
    auto files = DirFileStore::open(root, &error);
    ASSERT_TRUE(files) << error.toStdString();
    ConsoleCapture console;
    // A fresh id has no appointment document. The PDF is still written, but linking fails, so the
    // result is nullopt with one error line.
    const QString gone = DocumentStore::generateId();
    EXPECT_FALSE(file(*files, gone, samplePdf(m_temp, 1)));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(gone + QStringLiteral(".pdf"))));
    ASSERT_EQ(console.all().size(), 1);
    EXPECT_TRUE(console.all()[0].startsWith(QStringLiteral("Error : ")));
    EXPECT_TRUE(appointmentFields(gone).empty());
}

// WebDAV failures: nothing is linked, one console line, the overlay is taken down.
struct FailureCase {
    // name becomes the test name suffix.
    std::string name;
    // settings is a function, so the environment reads and closedPort() happen when each test
    // runs.
    std::function<WebDavSettings()> settings;
};

class FilingFailures : public FilingTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        // This skips before the base setup, so no store is opened when no server is running.
        if (!webdavConfigured()) {
            GTEST_SKIP() << "no WebDAV server (scripts/test starts one)";
        }
        FilingTest::SetUp();
    }
};

TEST_P(FilingFailures, LeaveTheAppointmentUnchangedAndSayErrorOnTheConsole) {
    QString error;
    auto files = WebDavFileStore::open(GetParam().settings(), &error);
    ASSERT_TRUE(files) << error.toStdString();
    // A shown window carries the loading overlay before filing. The test expects it gone once the
    // filing fails.
    Window window;
    window.resize(1024, 768);
    window.show();
    showLoadingOverlay(&window);
    ASSERT_TRUE(viewWithTag(&window, LoadingOverlayTag));
    ConsoleCapture console;

    // Options are passed as {true}, unlike the other tests, which use the defaults.
    EXPECT_FALSE(file(*files, m_appointmentId, samplePdf(m_temp, 1), {true}));
    const QStringList lines = console.all();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error : "))) << lines[0].toStdString();
    // The error line must not contain the password.
    EXPECT_FALSE(lines[0].contains(env("VENDARA_TEST_WEBDAV_PASSWORD")));
    EXPECT_EQ(appointmentFields(m_appointmentId), m_appointment);
    // Nothing was written into the server's folder.
    EXPECT_FALSE(QFile::exists(
        QDir(env("VENDARA_TEST_WEBDAV_DIR")).filePath(m_appointmentId + QStringLiteral(".pdf"))));
    // The overlay may be removed after the completion, so this waits for it.
    EXPECT_TRUE(waitUntil([&] { return !viewWithTag(&window, LoadingOverlayTag); }));
}

INSTANTIATE_TEST_SUITE_P(
    CaseSheet, FilingFailures,
    ::testing::Values(
        FailureCase{"ServerStopped",
                    [] {
                        return webdavSettings(
                            QUrl(QStringLiteral("http://127.0.0.1:%1/files/").arg(closedPort())),
                            env("VENDARA_TEST_WEBDAV_PASSWORD"));
                    }},
        FailureCase{"WrongPassword",
                    [] {
                        return webdavSettings(QUrl(env("VENDARA_TEST_WEBDAV_URL")),
                                              QStringLiteral("not-the-password"));
                    }},
        FailureCase{"ServerError",
                    [] {
                        return webdavSettings(QUrl(env("VENDARA_TEST_WEBDAV_FAILING_URL")),
                                              env("VENDARA_TEST_WEBDAV_PASSWORD"));
                    }}),
    [](const auto &info) { return info.param.name; });

TEST(PrintFile, IsWrittenWholeIntoTheDocumentsFolderAndReplacesThePreviousOne) {
    QTemporaryDir home;
    // HOME points at a fresh temp folder with no Documents folder, so savePrintFile must create
    // $HOME/Documents itself.
    const ScopedEnv homeEnv("HOME", home.path().toUtf8());
    const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
    ASSERT_FALSE(QFileInfo::exists(documents));

    const std::optional<QString> path = savePrintFile(QByteArray("%PDF-1.4 first"));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, QDir(documents).filePath(QStringLiteral("pdfName.pdf")));
    EXPECT_EQ(readFile(*path), QByteArray("%PDF-1.4 first"));

    // Saving again returns the same path and replaces the contents.
    EXPECT_EQ(savePrintFile(QByteArray("%PDF-1.4 second")), path);
    EXPECT_EQ(readFile(*path), QByteArray("%PDF-1.4 second"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(documents).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pdfName.pdf")});
}

TEST(PrintFile, IsOwnerOnlyWhateverTheUmaskAndNarrowsAnOlderWideFile) {
    QTemporaryDir home;
    const QString documents = home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    // A sheet printed by an earlier version, readable by everyone.
    const QString path = QDir(documents).filePath(QStringLiteral("pdfName.pdf"));
    // An existing sheet is given mode 0644 explicitly, so the test does not depend on the umask of
    // the process.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF-1.4 old");
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    // With umask 0 nothing is masked from newly created files. The old mask is restored right
    // after the call, so later tests are unaffected.
    const mode_t saved = ::umask(0);
    const std::optional<QString> written = savePrintFile(QByteArray("%PDF-1.4 new"), documents);
    ::umask(saved);
    ASSERT_EQ(written, path);
    EXPECT_EQ(readFile(path), QByteArray("%PDF-1.4 new"));
    // Both a new file and this older wide one must end up 0600. On failure the mode is printed in
    // octal.
    EXPECT_EQ(PrivateFiles::mode(path), 0600) << std::oct << PrivateFiles::mode(path);
}

TEST(PrintFile, FolderThatCannotBeMadeIsReportedSoNoOldSheetIsPrinted) {
    QTemporaryDir temp;
    // blocker is a regular file, so the folder blocker/docs cannot be created under it.
    const QString blocker = temp.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ConsoleCapture console;
    // The save must return nullopt and log one "Error : cannot write " line.
    EXPECT_FALSE(savePrintFile(QByteArray("%PDF"), QDir(blocker).filePath(QStringLiteral("docs"))));
    ASSERT_EQ(console.all().size(), 1);
    EXPECT_TRUE(console.all()[0].startsWith(QStringLiteral("Error : cannot write ")))
        << console.all()[0].toStdString();
}

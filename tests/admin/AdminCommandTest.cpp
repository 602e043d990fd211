// Drives the vendara-admin program as a clinic administrator would.

#include "AdminProcess.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using Result = vendara::test::AdminResult;

// Runs vendara-admin as a child process against an SQLite store in a temporary folder. dir is
// declared before storePath, so it exists when storePath is built from it.
class AdminCommand : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString storePath = dir.filePath("clinic.sqlite");
    // Inserted after VENDARA_STORE, so an entry can replace it; the config, data folder and TZ set
    // afterwards cannot be replaced this way.
    QMap<QString, QString> extraEnvironment;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDARA_STORE", "sqlite:" + storePath);
        for (auto it = extraEnvironment.begin(); it != extraEnvironment.end(); ++it) {
            env.insert(it.key(), it.value());
        }
        env.insert("VENDARA_CONFIG", dir.filePath("vendara.conf"));
        env.insert("VENDARA_DATA_DIR", dir.filePath("data"));
        // A fixed zone, so local dates and times do not depend on the machine running the tests.
        env.insert("TZ", "Asia/Kolkata");
        return env;
    }

    // Runs with this fixture's environment and feeds `input` to standard input.
    Result admin(const QStringList &args, const QByteArray &input = {}) {
        return vendara::test::runAdmin(environment(), args, input);
    }

    // Words with bytes that are not UTF-8 cannot pass through QProcess: a shell's printf
    // makes them. `words` are printf formats ("a\\377" is the byte 0xff).
    Result adminBytes(const QStringList &words) {
        // sh receives the program path as "$0", after the script. Each word becomes a printf
        // command substitution, so the program gets the bytes printf makes as separate arguments.
        QString script = QStringLiteral("exec \"$0\"");
        for (const QString &word : words) {
            script += QStringLiteral(" \"$(printf '%1')\"").arg(word);
        }
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start("/bin/sh", {"-c", script, VENDARA_ADMIN_BINARY});
        // Waits up to 20 seconds; a timeout fails the test and shows the script.
        EXPECT_TRUE(process.waitForFinished(20000)) << script.toStdString();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString writeFile(const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The QFile closes when it leaves scope, so the content is flushed before a caller uses
        // the path.
        return file.fileName();
    }
};

} // namespace

TEST_F(AdminCommand, SetGetListAndDeleteKeepTypes) {
    ASSERT_EQ(admin({"init"}).exitCode, 0);
    // One call covers each value form: integer, double, plain text, boolean, @-prefixed timestamp,
    // JSON array and null.
    Result r = admin({"set", "patients/p1", "age=41", "weight=71.5", "name=Meera Nair",
                      "active=true", "seen=@2026-12-13T09:30:00Z", "tags=[1,\"a\"]", "gone=null"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = admin({"get", "patients/p1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Keys come out in alphabetical order with the id among them, and the null field is kept, not
    // dropped.
    EXPECT_EQ(r.out.trimmed(),
              R"({"active":true,"age":41,"gone":null,"id":"p1","name":"Meera Nair",)"
              R"("seen":"2026-12-13T09:30:00Z","tags":[1,"a"],"weight":71.5})");

    // Beside p1's integer 41, these add a double, a quoted string and a smaller integer.
    admin({"set", "patients/p2", "age=41.0"});
    admin({"set", "patients/p3", "age=\"41\""});
    admin({"set", "patients/p4", "age=7"});
    // Only integers compare with an integer; the double 41.0 equals 41 by value but is kept.
    r = admin({"list", "patients", "--where", "age", ">=", "41"});
    ASSERT_EQ(r.exitCode, 0);
    // Two lines: p1 with the integer and p2 with the double; p3's text and p4's 7 are left out.
    EXPECT_EQ(r.out.count('\n'), 2) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("p1  ") && r.out.contains("p2  age=41.0")) << r.out.toStdString();
    r = admin({"list", "patients", "--order", "age", "--desc"});
    // In descending order, p3's text "41" comes first.
    EXPECT_TRUE(r.out.startsWith("p3")) << r.out.toStdString(); // text sorts after numbers

    ASSERT_EQ(admin({"delete", "patients/p1"}).exitCode, 0);
    // A missing document exits 1 with a single error line.
    r = admin({"get", "patients/p1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}

TEST_F(AdminCommand, BadInputGivesOneLineAndANonZeroExit) {
    // Exit 2 is for malformed arguments and 1 for inputs that parse but cannot be used. /dev/zero
    // gives endless bytes, so its case passes only by reporting the 256 MiB limit.
    struct Case {
        QStringList args;
        int exitCode;
        const char *mentions;
    } cases[] = {
        {{"frobnicate"}, 2, "unknown command"},
        {{"get"}, 2, "PATH"},
        {{"get", "no-slash"}, 2, "collection/id"},
        {{"get", "a/b/c"}, 2, "collection/id"},
        {{"get", "../x"}, 2, "not allowed"},
        {{"delete", "a/"}, 2, "empty"},
        {{"set", "a/b\x1b[2J", "n=1"}, 2, "control character"},
        {{"set", "patients/p1"}, 2, "field=value"},
        {{"set", "patients/p1", "age=99999999999999999999"}, 2, "64-bit"},
        {{"set", "patients/p1", "seen=@someday"}, 2, "timestamp"},
        {{"list", "patients", "--where", "age", "~", "1"}, 2, "operator"},
        {{"watch", "tomorrow"}, 2, "today"},
        {{"import", "patients", "/nonexistent.json"}, 1, "cannot read"},
        {{"import", "notes", "/dev/zero"}, 1, "larger than 256 MiB"},
        {{"set", "patients/p1", "f=1e999"}, 2, "too large for a double"},
        {{"set", "patients/p1", "f=1e-400"}, 2, "too small for a double"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = admin(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.startsWith("vendara-admin: ")) << r.err.toStdString();
        // Only the first line of standard error must mention the expected word.
        EXPECT_TRUE(r.err.section('\n', 0, 0).contains(c.mentions)) << r.err.toStdString();
    }
    // Every command answers --help with usage on standard output and exit 0.
    for (const char *command : {"init", "demo", "get", "set", "add", "delete", "list", "today",
                                "watch", "import", "export"}) {
        const Result r = admin({command, "--help"});
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_TRUE(r.out.startsWith("Usage: vendara-admin")) << command;
    }
}

TEST_F(AdminCommand, ExportThenImportRestoresEveryValueExactly) {
    // Values that a plain JSON round trip could lose: 41 against 41.0, a timestamp with
    // microseconds, a nested null and escaped quotes.
    admin({"set", "catalog/x", "count=41", "ratio=41.0", "when=@2026-12-13T09:30:00.000001Z",
           "list=[1,2.5,{\"k\":null}]", "name=\"quoted \\\"text\\\"\""});
    // add prints the generated identifier, 20 letters and digits.
    const QString id = admin({"add", "catalog", "n=1"}).out.trimmed();
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{20}$").match(id).hasMatch()) << id.toStdString();
    const Result exported = admin({"export", "catalog"});
    ASSERT_EQ(exported.exitCode, 0);
    QFile file(dir.filePath("catalog.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exported.out.toUtf8());
    file.close();

    // Deleting the source document shows that the import rebuilds from the file, not from the
    // catalog collection.
    ASSERT_EQ(admin({"delete", "catalog/x"}).exitCode, 0);
    const Result imported = admin({"import", "copy", dir.filePath("catalog.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const Result again = admin({"export", "copy"});
    // Byte-equal exports show that every value came back exactly, under a new collection.
    EXPECT_EQ(again.out, exported.out);
    EXPECT_TRUE(again.out.contains(R"("ratio":41.0)")) << again.out.toStdString();
    // Timestamps export as an object with a $timestamp key, keeping all six fractional digits.
    EXPECT_TRUE(again.out.contains(R"("when":{"$timestamp":"2026-12-13T09:30:00.000001Z"})"));
}

TEST_F(AdminCommand, NamesThatAreNotValidTextAreRefusedNotRepaired) {
    // A document named "?" is made first, so a broken name turned into "?" would overwrite it; the
    // checks near the end rule that out.
    ASSERT_EQ(admin({"set", "appointments/?", "patient_first_name=Ravi"}).exitCode, 0);
    // Two different broken names used to read as the same document.
    for (const QStringList &words :
         {QStringList{"set", "appointments/a\\377", "n=1"},
          QStringList{"set", "appointments/a\\376", "n=2"}, QStringList{"get", "a\\300/x"},
          QStringList{"set", "appointments/x", "f\\355\\240\\200=1"}}) {
        SCOPED_TRACE(words.join(' ').toStdString());
        const Result r = adminBytes(words);
        // Exit 2 for each word: ids, collection names and field names are all checked.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("not valid UTF-8")) << r.err.toStdString();
    }
    // A JSON id that is half a surrogate pair used to become "?" and replace that document.
    struct Case {
        QByteArray file;
        const char *reason;
    } cases[] = {
        {R"([{"id":"\ud800","patient_first_name":"Mallory"}])", "lone surrogate"},
        {R"([{"id":"x","\udc00":1}])", "lone surrogate"},
        {"[{\"id\":\"a\xff\",\"n\":1}]", "not valid UTF-8"},
        {R"([{"id":"a\u001b[2J","n":1}])", "control character"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Each case overwrites the same names.json. An import exits 1, not 2, because the fault is
        // in the file and not in the arguments.
        const Result r = admin({"import", "appointments", writeFile("names.json", c.file)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
    }
    // The "?" document still holds its first name, and the collection still has only that one
    // document.
    EXPECT_TRUE(admin({"get", "appointments/?"}).out.contains("Ravi"));
    EXPECT_EQ(admin({"list", "appointments"}).out.count('\n'), 1);
    // The limit counts characters, not UTF-16 units: 200 emoji are a valid identifier.
    QString emoji;
    for (int i = 0; i < 200; ++i) {
        emoji += QString::fromUtf8("\xf0\x9f\x98\x80");
    }
    // Both the set and the get accept the long identifier.
    EXPECT_EQ(admin({"set", "appointments/" + emoji, "n=1"}).exitCode, 0);
    EXPECT_EQ(admin({"get", "appointments/" + emoji}).exitCode, 0);
}

TEST_F(AdminCommand, AFieldNamedIdSurvivesExportAndImport) {
    // A field named id and one starting with $ take names that the export format itself uses
    // ("id", "$timestamp").
    ASSERT_EQ(admin({"set", "patients/p1", "id=patient-7", "$note=dollar", "n=1"}).exitCode, 0);
    ASSERT_EQ(admin({"set", "patients/p2", "n=2"}).exitCode, 0);
    const Result exported = admin({"export", "patients"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // Documents without such fields keep the simple form scripts already read.
    EXPECT_TRUE(exported.out.contains(R"({"id":"p2","n":2})")) << exported.out.toStdString();
    const Result imported =
        admin({"import", "copy", writeFile("patients.json", exported.out.toUtf8())});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const Result back = admin({"get", "copy/p1"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    // Plain output gives the id, then the fields in order with two spaces between, text quoted and
    // integers bare.
    EXPECT_EQ(back.out.trimmed(), R"(p1  $note="dollar"  id="patient-7"  n=1)");
    // The copy exports exactly as the source did, ids and field names included.
    EXPECT_EQ(admin({"export", "copy"}).out, exported.out);
}

TEST_F(AdminCommand, AValueTooLargeForADocumentGetsOneClearError) {
    QByteArray file = R"([{"id":"big","note":")";
    // 17 << 20 is 17 MiB (17,825,792 bytes) of text, one MiB over the document limit.
    file += QByteArray(17 << 20, 'x');
    file += R"("}])";
    const Result r = admin({"import", "notes", writeFile("big.json", file)});
    EXPECT_EQ(r.exitCode, 1);
    // Only the first 300 characters are shown on failure.
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.left(300).toStdString();
    EXPECT_TRUE(r.err.contains("at most 16 MiB")) << r.err.left(300).toStdString();
    // The refused document was not stored.
    EXPECT_EQ(admin({"get", "notes/big"}).exitCode, 1);
}

namespace {
// "(missing)" stands in for a file that cannot be opened, so before and after still compare.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// sqlite3_open creates the file when it does not exist.
void runSql(const QString &path, const char *sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}
} // namespace

TEST_F(AdminCommand, AFileThatIsNotAStoreIsRefusedAndLeftAsItIs) {
    const QString foreign = dir.filePath("invoices.sqlite");
    // A real SQLite database holding another program's table.
    runSql(foreign, "CREATE TABLE invoices(n INTEGER); INSERT INTO invoices VALUES (7)");
    struct Case {
        QString path;
        const char *reason;
    } cases[] = {
        {writeFile("empty.sqlite", {}), "empty file"},
        {writeFile("notes.txt", "Ravi, Tuesday 10:30\n"), "not an SQLite database"},
        {foreign, "another program's SQLite database"},
    };
    for (const Case &c : cases) {
        // Points every command of this case at that file.
        storePath = c.path;
        const QByteArray before = contentOf(c.path);
        for (const QStringList &args :
             {QStringList{"init"}, QStringList{"set", "a/b", "n=1"}, QStringList{"get", "a/b"},
              QStringList{"today"}, QStringList{"export", "a"}}) {
            SCOPED_TRACE((c.path + ": " + args.join(' ')).toStdString());
            const Result r = admin(args);
            EXPECT_EQ(r.exitCode, 1);
            // Each error names the file and the reason it is not a store.
            EXPECT_TRUE(r.err.contains(c.path) && r.err.contains(c.reason)) << r.err.toStdString();
            EXPECT_FALSE(r.out.contains("store ready"));
        }
        // The file is byte for byte what it was, and no -wal file appeared beside it.
        EXPECT_EQ(contentOf(c.path), before) << c.path.toStdString();
        EXPECT_FALSE(QFile::exists(c.path + "-wal")) << c.path.toStdString();
    }
}

TEST_F(AdminCommand, ReadsDoNotWaitForAWriterAndAWriteSaysStoreBusyInTime) {
    ASSERT_EQ(admin({"set", "appointments/a1", "patient_first_name=Ravi"}).exitCode, 0);
    // Another program holds the write lock, as the app does while it writes.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(storePath.toUtf8(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Set after the lock is taken; it applies to every later run in this test.
    extraEnvironment["VENDARA_STORE_BUSY_TIMEOUT_MS"] = "300";

    QElapsedTimer clock;
    clock.start();
    for (const QStringList &args :
         {QStringList{"get", "appointments/a1"}, QStringList{"list", "appointments"},
          QStringList{"export", "appointments"}, QStringList{"today"}}) {
        const Result r = admin(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // All four reads finish together within 8 seconds, while the lock is still held.
    EXPECT_LT(clock.elapsed(), 8000);

    clock.restart();
    const Result busy = admin({"set", "appointments/a1", "appointment_status=2"});
    // The write gives up after the 300 ms busy timeout, well inside 5 seconds.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(busy.exitCode, 1);
    EXPECT_TRUE(busy.err.contains("store busy")) << busy.err.toStdString();

    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    // Once the lock is released, the same write succeeds.
    EXPECT_EQ(admin({"set", "appointments/a1", "appointment_status=2"}).exitCode, 0);
}

TEST_F(AdminCommand, InitChecksTheStoreAndReportsDamage) {
    const Result created = admin({"init"});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.contains("store ready"));
    QByteArray documents = "[";
    // Ids a0 to a299 give the field index entries.
    for (int i = 0; i < 300; ++i) {
        documents += QStringLiteral("%1{\"id\":\"a%2\",\"patient_first_name\":\"Patient %2\"}")
                         .arg(i ? "," : "")
                         .arg(i)
                         .toUtf8();
    }
    documents += "]";
    ASSERT_EQ(admin({"import", "appointments", writeFile("day.json", documents)}).exitCode, 0);
    // A sound store passes init's check again after the import.
    EXPECT_EQ(admin({"init"}).exitCode, 0);

    // Break the root page of the field index: the store still opens, but is not sound.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath.toUtf8(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    // Reads the index's root page number and the page size.
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                       "sqlite_master WHERE name = 'field_index_value'",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // SQLite numbers pages from 1, so page n starts (n−1)·page size bytes in: root page 5 with
    // 4096-byte pages starts at 16384.
    const qint64 offset =
        (sqlite3_column_int64(statement, 0) - 1) * sqlite3_column_int64(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QFile file(storePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    // Overwrites 64 bytes at the start of that page.
    file.write(QByteArray(64, '\x7f'));
    file.close();

    const Result damaged = admin({"init"});
    EXPECT_EQ(damaged.exitCode, 1);
    // init reports the damage with exit 1 instead of "store ready".
    EXPECT_TRUE(damaged.err.contains("is damaged")) << damaged.err.toStdString();
    EXPECT_FALSE(damaged.out.contains("store ready"));
}

namespace {
// An export of `count` documents, large enough that importing it takes a while.
QByteArray manyDocuments(int count) {
    QByteArray text = "[";
    for (int i = 0; i < count; ++i) {
        // Each text is 200 copies of one letter, cycling a to z; documents are separated by a
        // comma and a newline.
        text += QStringLiteral("%1{\"id\":\"n%2\",\"text\":\"%3\"}")
                    .arg(i ? ",\n" : "")
                    .arg(i)
                    .arg(QString(200, QLatin1Char('a' + i % 26)))
                    .toUtf8();
    }
    return text + "]";
}
} // namespace

class ImportKilledMidway : public AdminCommand {
protected:
    // Starts an import of `count` documents and kills it with SIGKILL once it is writing.
    void importAndKill(int count) {
        // A committed document comes first, which every outcome must still show.
        ASSERT_EQ(admin({"set", "notes/before", "n=1"}).exitCode, 0);
        const QString file = writeFile("notes.json", manyDocuments(count));
        QProcess import;
        import.setProcessEnvironment(environment());
        import.start(VENDARA_ADMIN_BINARY, {"import", "notes", file});
        // The import runs as a process of its own so that it can be killed.
        ASSERT_TRUE(import.waitForStarted());
        // Writing has begun when the store's write-ahead log grows.
        const QString wal = storePath + "-wal";
        // Waits until the write-ahead log passes 64 KiB or the import has ended, for at most 20
        // seconds.
        ASSERT_TRUE(vendara::test::waitUntil(
            [&] {
                return QFileInfo(wal).size() > 64 * 1024 || import.state() == QProcess::NotRunning;
            },
            20000));
        import.kill(); // SIGKILL: no clean-up of any kind
        import.waitForFinished();
        // CrashExit confirms the kill hit a running import; one that had already finished fails
        // here.
        ASSERT_EQ(import.exitStatus(), QProcess::CrashExit) << "the import ended before the kill";
    }
};

TEST_F(ImportKilledMidway, TheStoreStillOpensPassesItsIntegrityCheckAndReads) {
    importAndKill(20000);
    const Result init = admin({"init"}); // runs the integrity check
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    const Result exported = admin({"export", "notes"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The document written before the import survived.
    EXPECT_TRUE(exported.out.contains(R"("id":"before")"));
}

// An import is one transaction: a kill leaves none of it or all of it.
TEST_F(ImportKilledMidway, TheStoreIsUntouchedOrFullyImported) {
    importAndKill(20000);
    ASSERT_EQ(admin({"init"}).exitCode, 0);
    const Result exported = admin({"export", "notes"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const qsizetype documents = exported.out.count(R"({"id":")");
    // 1 is the earlier document alone, and 20001 is that document plus all 20000 imported; any
    // other count would be a partly applied import.
    EXPECT_TRUE(documents == 1 || documents == 20001) << documents << " documents";
}

TEST_F(AdminCommand, ATooDeepValueIsRefusedAndTheRecordStaysReadable) {
    ASSERT_EQ(admin({"set", "appointments/a1", "patient_first_name=Ravi"}).exitCode, 0);
    // 65 nested arrays, one level more than the 64 allowed.
    const QString deep = QString(65, QLatin1Char('[')) + QString(65, QLatin1Char(']'));
    const Result refused = admin({"set", "appointments/a1", "x=" + deep});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("64 levels deep")) << refused.err.toStdString();

    const Result got = admin({"get", "appointments/a1"});
    EXPECT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_TRUE(got.out.contains("Ravi")) << got.out.toStdString();
    // The refused field was not added: the output has no x at all.
    EXPECT_FALSE(got.out.contains("x")) << got.out.toStdString();

    const QString atLimit = QString(64, QLatin1Char('[')) + QString(64, QLatin1Char(']'));
    // Exactly 64 levels are accepted, and the record still reads.
    EXPECT_EQ(admin({"set", "appointments/a1", "x=" + atLimit}).exitCode, 0);
    EXPECT_EQ(admin({"get", "appointments/a1"}).exitCode, 0);
}

TEST_F(AdminCommand, ExportOfACollectionWithADamagedRecordFails) {
    ASSERT_EQ(admin({"set", "catalog/good", "n=1"}).exitCode, 0);
    ASSERT_EQ(admin({"set", "catalog/bad", "n=2"}).exitCode, 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("clinic.sqlite").toUtf8(), &db), SQLITE_OK);
    // Replaces the stored data of bad with bytes the store cannot read back as a document.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE documents SET data = x'ff00ff' WHERE id = 'bad'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const Result exported = admin({"export", "catalog"});
    EXPECT_EQ(exported.exitCode, 1);
    // The export still prints the good document, but exits 1 and counts the damaged ones on
    // standard error.
    EXPECT_TRUE(exported.out.contains("\"good\"")) << exported.out.toStdString();
    EXPECT_TRUE(exported.err.contains("1 damaged document(s) of catalog"))
        << exported.err.toStdString();
    // A partial update cannot turn the damaged record into just the new field.
    const Result updated = admin({"set", "catalog/bad", "n=3"});
    EXPECT_EQ(updated.exitCode, 1);
    EXPECT_TRUE(updated.err.contains("damaged")) << updated.err.toStdString();
}

TEST_F(AdminCommand, StoredEscapeSequencesNeverReachTheTerminalRaw) {
    const QString name = QStringLiteral("Ravi\x1b[2J\x1b]0;pwned\x07");
    // set accepts a value holding escape characters.
    ASSERT_EQ(admin({"set", "appointments/a1", "patient_first_name=" + name}).exitCode, 0);
    // Identifiers with control characters are refused now; a store written before may hold one.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("clinic.sqlite").toUtf8(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "INSERT INTO documents(collection, id, data, version) SELECT collection, "
                     "'a' || char(27) || '[31m', data, 1 FROM documents WHERE id = 'a1'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    for (const QStringList &args :
         {QStringList{"get", "appointments/a1"}, QStringList{"list", "appointments"},
          QStringList{"get", "appointments/a\x1b[31m"}, QStringList{"get", "nowhere/x\x1b[2J"}}) {
        const Result r = admin(args);
        // No 0x1b in standard output or error for any command, including the error for an unknown
        // collection.
        EXPECT_FALSE(r.out.contains(QChar(0x1b)) || r.err.contains(QChar(0x1b)))
            << args.join(' ').toStdString();
    }
    EXPECT_TRUE(admin({"get", "appointments/a1"}).out.contains("Ravi\\u001b[2J"));
    EXPECT_TRUE(admin({"list", "appointments"}).out.contains("a\\u001b[31m  "));
    // JSON stays exact: its own escapes, read back as the same text.
    const Result json = admin({"get", "appointments/a1", "--json"});
    EXPECT_TRUE(json.out.contains("\\u001b[2J")) << json.out.toStdString();
}

TEST_F(AdminCommand, DemoClinicShowsInTodayInTimeOrder) {
    const Result demo = admin({"demo"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const Result today = admin({"today"});
    ASSERT_EQ(today.exitCode, 0);
    const QStringList lines = today.out.split('\n', Qt::SkipEmptyParts);
    // Ten or more of today's appointments.
    EXPECT_GE(lines.size(), 10);
    QStringList times;
    for (const QString &line : lines) {
        // The second field, split on two spaces, is the time; sorting as strings equals time order
        // when the times share one fixed width.
        times << line.section("  ", 1, 1);
    }
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(times, sorted);
    // Running it again replaces the demo documents instead of adding more.
    admin({"demo"});
    // The same count after a second run.
    EXPECT_EQ(admin({"today"}).out.count('\n'), lines.size());
    // The doctor identifier was generated once and kept in the configuration.
    QFile conf(dir.filePath("vendara.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRegularExpression("doctor_id=[A-Za-z0-9]{20}").match(conf.readAll()).hasMatch());
}

TEST_F(AdminCommand, DemoClinicFilesTheEarlierVisitsCaseSheetsAndNotesInTheFileStorage) {
    ASSERT_EQ(admin({"demo"}).exitCode, 0);
    // Listed as JSON, one document per line.
    const Result listed = admin({"list", "appointments", "--json"});
    ASSERT_EQ(listed.exitCode, 0);
    int sheets = 0, notes = 0, earlier = 0;
    const QDate today = QDate::currentDate();
    for (const QString &line : listed.out.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject document = QJsonDocument::fromJson(line.toUtf8()).object();
        // Only ids starting with DemoEarlierVisit count.
        if (!document.value("id").toString().startsWith("DemoEarlierVisit")) {
            continue;
        }
        ++earlier;
        // Each earlier visit is dated before today in local time.
        EXPECT_LT(QDateTime::fromString(document.value("appointment_date").toString(), Qt::ISODate)
                      .toLocalTime()
                      .date(),
                  today);
        if (document.contains("case_sheet_url")) {
            ++sheets;
            // The stored value is a file URL; toLocalFile turns it into a path to open.
            QFile pdf(QUrl(document.value("case_sheet_url").toString()).toLocalFile());
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
            EXPECT_TRUE(pdf.readAll().startsWith("%PDF-1.4"));
        }
        for (const QJsonValue &entry : document.value("progress_notes").toArray()) {
            ++notes;
            QFile png(QUrl(entry.toObject().value("url").toString()).toLocalFile());
            ASSERT_TRUE(png.open(QIODevice::ReadOnly)) << png.fileName().toStdString();
            // Each progress note image starts with the PNG signature.
            EXPECT_TRUE(png.readAll().startsWith("\x89PNG"));
            // Each progress note names the demo doctor.
            EXPECT_EQ(entry.toObject().value("doctor").toString(), "demo");
        }
    }
    EXPECT_GE(earlier, 4);
    EXPECT_GE(sheets, 3);
    EXPECT_GE(notes, 3);
    // Today's list is today's visits only, and a second run replaces rather than adds.
    EXPECT_EQ(admin({"today"}).out.count('\n'), 12);
    ASSERT_EQ(admin({"demo"}).exitCode, 0);
    // A second demo leaves the same number of earlier visits.
    EXPECT_EQ(admin({"list", "appointments"})
                  .out.split('\n')
                  .filter(QRegularExpression("^DemoEarlierVisit\\d+ "))
                  .size(),
              earlier);
}

TEST_F(AdminCommand, DemoClinicLoadsWithoutItsFilesWhenTheFileStorageIsDown) {
    QProcessEnvironment env = environment();
    // A file storage address on the loopback at port 1, which this test expects to be unreachable.
    env.insert("VENDARA_FILES", "http://127.0.0.1:1/files/");
    const Result demo = vendara::test::runAdmin(env, {"demo"}, {});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    // The demo still exits 0, with a warning on standard error.
    EXPECT_TRUE(demo.err.contains("warning: file storage")) << demo.err.toStdString();
    const Result visit = admin({"get", "appointments/DemoEarlierVisit0001", "--json"});
    ASSERT_EQ(visit.exitCode, 0);
    // The visit's text is stored even though its files were not.
    EXPECT_TRUE(visit.out.contains("Knee pain on stairs"));
    EXPECT_FALSE(visit.out.contains("case_sheet_url")) << "no link to a file that is not there";
    EXPECT_EQ(admin({"today"}).out.count('\n'), 12);
}

TEST_F(AdminCommand, WatchTodayPrintsAChangeFromAnotherProcess) {
    ASSERT_EQ(admin({"demo"}).exitCode, 0);
    QProcess watcher;
    watcher.setProcessEnvironment(environment());
    watcher.start(VENDARA_ADMIN_BINARY, {"watch", "today"});
    QString out;
    // Always returns false. It only appends what the watcher has printed so far, and each
    // waitUntil condition below calls it before testing out.
    auto readSome = [&] {
        out += QString::fromUtf8(watcher.readAllStandardOutput());
        return false;
    };
    ASSERT_TRUE(vendara::test::waitUntil(
        [&] {
            readSome();
            // Changes are made only after the watcher prints that it is watching.
            return out.contains("watching");
        },
        10000))
        << out.toStdString();

    ASSERT_EQ(admin({"set", "appointments/DemoAppointment00010", "appointment_status=2"}).exitCode,
              0);
    ASSERT_TRUE(vendara::test::waitUntil(
        [&] {
            readSome();
            return out.contains("modified DemoAppointment00010");
        },
        5000))
        << out.toStdString();
    // The modified line carries the new status.
    EXPECT_TRUE(out.contains(QRegularExpression("modified DemoAppointment00010 .*status=2")));

    ASSERT_EQ(admin({"delete", "appointments/DemoAppointment00001"}).exitCode, 0);
    ASSERT_TRUE(vendara::test::waitUntil(
        [&] {
            readSome();
            return out.contains("removed DemoAppointment00001");
        },
        5000));
    // terminate sends SIGTERM; the watcher must end within 5 seconds with exit 0.
    watcher.terminate();
    EXPECT_TRUE(watcher.waitForFinished(5000));
    EXPECT_EQ(watcher.exitCode(), 0);
}

TEST_F(AdminCommand, AccountCommandsReachTheSameStore) {
    QFile password(dir.filePath("password"));
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("correct horse battery staple\n");
    password.close();
    const Result added =
        admin({"account", "add", "rao", "--password-file", dir.filePath("password")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The password read from the file is not echoed.
    EXPECT_FALSE(added.out.contains("correct horse")) << added.out.toStdString();
    EXPECT_EQ(admin({"account", "list"}).out.trimmed(), QStringLiteral("rao"));
    // Adding an existing account name fails.
    EXPECT_NE(
        admin({"account", "add", "rao", "--password-file", dir.filePath("password")}).exitCode, 0);
    // Accounts are not documents.
    EXPECT_TRUE(admin({"list", "accounts"}).out.isEmpty());
}

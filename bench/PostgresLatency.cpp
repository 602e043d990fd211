// The shared store's figures: write in client A to listener callback in client B (one
// listening client, then twenty), and the day query over a million appointments.
//
// Starts its own PostgreSQL server (scripts/services/postgres.start, durable settings) unless
// VENDARA_BENCH_POSTGRES_URL (and VENDARA_BENCH_POSTGRES_PASSWORD) name one. Prints rows
// "figure|value|aim". Options: --updates N (1000), --day-documents N (1000000, 0 skips).

#include "BenchData.h"

#include "model/AppointmentMapping.h"
#include "model/ValueCodec.h"
#include "platform/base/AllocatorTuning.h"
#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresDocumentStore.h"
#include "store/postgres/PostgresIndexKey.h"
#include "store/postgres/PostgresSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace vendara;

namespace {

// Stops the server this program started, also when it ends through fail().
std::function<void()> stopServer;

// Reports on stderr, then stops the started server before exiting with status 1. std::exit does
// not unwind the stack, so the Server in main() never runs its destructor on this path; only the
// stopServer hook reaches it.
[[noreturn]] void fail(const QString &why) {
    std::fprintf(stderr, "postgres_latency: %s\n", qPrintable(why));
    if (stopServer) {
        stopServer();
    }
    std::exit(1);
}

// Waits in the event loop as the app does: asleep until something arrives (a busy loop here
// would take a core from the store's threads and the server).
void spin(const std::function<bool()> &done, int timeoutMs = 30000) {
    // Blocks in processEvents until an event arrives, then checks done() again. The timeout is
    // only checked between events.
    QElapsedTimer timer;
    timer.start();
    // Every 100 ms the timer posts an event, which ends the wait so the elapsed time is checked
    // even when the store sends nothing.
    QTimer wake; // so that the timeout is noticed when nothing comes
    wake.start(100);
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            fail(QStringLiteral("timed out waiting for the store"));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Takes samples by value and sorts that copy. The index is floor(q·(n−1)): with 1000 samples, q =
// 0.99 gives index 989 and q = 0.5 gives index 499. An empty vector yields 0.
double percentile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[size_t(q * double(samples.size() - 1))];
}

// A throwaway durable server under a temporary folder, stopped at exit.
class Server {
public:
    // If VENDARA_BENCH_POSTGRES_URL is set, no server is started and m_started stays false, so
    // stop() does nothing. Otherwise the start script runs against m_work, and the URL and
    // password are read back from its "env" file.
    Server() {
        m_url = qEnvironmentVariable("VENDARA_BENCH_POSTGRES_URL");
        m_password = qgetenv("VENDARA_BENCH_POSTGRES_PASSWORD");
        if (!m_url.isEmpty()) {
            return;
        }
        // Adds read and search access for group and others on the temporary folder, on top of the
        // owner's full access.
        QFile::setPermissions(m_work.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther | QFile::ReadGroup |
                                                 QFile::ExeGroup);
        // Creates the "env" file empty before the script runs. It is read back once the script
        // succeeds.
        QFile(m_work.filePath("env")).open(QIODevice::WriteOnly);
        if (!runScript({script("postgres.start"), m_work.path(), "durable"})) {
            fail(QStringLiteral("could not start PostgreSQL"));
        }
        m_started = true;
        // Captures this. This is valid because the Server in main() outlives every call to fail().
        stopServer = [this] { stop(); };
        QFile env(m_work.filePath("env"));
        env.open(QIODevice::ReadOnly);
        // Splits each line at its first '='. A value that itself contains '=' is kept whole, and
        // lines with other prefixes are ignored.
        for (const QByteArray &line : env.readAll().split('\n')) {
            if (line.startsWith("VENDARA_TEST_POSTGRES_URL=")) {
                m_url = QString::fromUtf8(line.mid(line.indexOf('=') + 1));
            } else if (line.startsWith("VENDARA_TEST_POSTGRES_PASSWORD=")) {
                m_password = line.mid(line.indexOf('=') + 1);
            }
        }
    }
    ~Server() { stop(); }
    // Clears m_started before running the stop script, so a second call (the hook, then the
    // destructor) does nothing.
    void stop() {
        if (m_started) {
            m_started = false;
            runScript({script("postgres.stop"), m_work.path()});
        }
    }
    // Without a database name, the URL from the environment or the env file is used as is;
    // Database uses this form for its admin connection. With a name, the URL's path is replaced by
    // "/name".
    PostgresSettings settings(const QString &database = {}) const {
        PostgresSettings settings;
        QUrl url(m_url);
        if (!database.isEmpty()) {
            url.setPath(QLatin1Char('/') + database);
        }
        settings.url = url.toString();
        settings.password = m_password;
        return settings;
    }

private:
    // Its messages go to stderr: stdout carries this driver's rows of figures.
    static bool runScript(const QStringList &arguments) {
        // Success needs a normal exit with code 0. waitForFinished(-1) waits with no time limit,
        // so a hung script hangs the benchmark.
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("bash"), arguments);
        return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
    static QString script(const char *name) {
        // VENDARA_SOURCE_DIR must be a string literal macro, because it is joined to the path at
        // compile time.
        return QStringLiteral(VENDARA_SOURCE_DIR "/scripts/services/") + QLatin1String(name);
    }
    QTemporaryDir m_work;
    QString m_url;
    QByteArray m_password;
    bool m_started = false;
};

// A fresh database for the run, dropped at the end.
class Database {
public:
    // Connects to the server's own database, creates a randomly named one, and fails the run if
    // the CREATE fails. The name has only lowercase letters, digits and '_', so it is left
    // unquoted.
    explicit Database(const Server &server)
        : m_server(server)
        , m_admin(server.settings()) {
        QString error;
        if (!m_admin.open(&error)) {
            fail(error);
        }
        m_name = QStringLiteral("vendara_bench_%1").arg(QRandomGenerator::system()->generate());
        const QByteArray create = "CREATE DATABASE " + m_name.toLatin1();
        if (!m_admin.exec(create.constData()).ok()) {
            fail(m_admin.lastError());
        }
    }
    // WITH (FORCE) ends any connections still open on the database so the drop can go ahead. Its
    // result is not checked. m_admin is destroyed only after this body, so it is still usable
    // here.
    ~Database() {
        const QByteArray drop = "DROP DATABASE " + m_name.toLatin1() + " WITH (FORCE)";
        m_admin.exec(drop.constData());
    }
    PostgresSettings settings() const { return m_server.settings(m_name); }
    // The first open runs with Initialize and creates the schema; every later open runs with Use.
    // dayQuery relies on its first open() to create the tables it then loads.
    std::unique_ptr<PostgresDocumentStore> open() {
        QString error;
        auto store = PostgresDocumentStore::open(
            settings(), m_initialized ? StoreOpenMode::Use : StoreOpenMode::Initialize, &error);
        if (!store) {
            fail(error);
        }
        m_initialized = true;
        return store;
    }

private:
    const Server &m_server;
    PostgresConnection m_admin;
    QString m_name;
    bool m_initialized = false;
};

// Watches the day query and notes when a document's "severity" reaches the awaited value.
class Watcher : public QObject {
public:
    // The callback ignores error calls (null snapshot). It marks the watcher ready on the first
    // snapshot. It then records one sample per round: the time from the shared clock's start to
    // the first change whose severity equals awaited.
    Watcher(DocumentStore &store, const Query &query) {
        store.listen(this, query, [this](const QuerySnapshot *snapshot, const StoreError *) {
            if (!snapshot) {
                return;
            }
            ready = true;
            for (const auto &change : snapshot->changes) {
                const Value *severity = change.document.field(QStringLiteral("severity"));
                if (severity && severity->toInteger() == awaited && !seen) {
                    seen = true;
                    samples.push_back(double((*clock).nsecsElapsed()) / 1e6);
                }
            }
        });
    }
    bool ready = false;
    bool seen = false;
    qint64 awaited = -1;
    QElapsedTimer *clock = nullptr;
    std::vector<double> samples;
};

// Seeds 1000 appointments on today, 36 s apart from 08:00, so a999 falls at 17:59:24. It waits up
// to 120 s for every set() callback, then times updates from the writer as seen by `listeners`
// separate store clients.
void latency(Database &database, int listeners, int updates) {
    auto writer = database.open();
    const DayRange today = todayRange();
    int pending = 1000;
    for (int i = 0; i < 1000; ++i) {
        writer->set(writer->document("appointments", QStringLiteral("a%1").arg(i)),
                    bench::appointmentFields(i, today.start.addSecs(8 * 3600 + i * 36)),
                    DocumentStore::SetMode::Replace, [&](const StoreError *e) {
                        if (e) {
                            fail(e->description);
                        }
                        --pending;
                    });
    }
    spin([&] { return pending == 0; }, 120000);

    // Only the one-listener run measures this baseline. It takes 200 UPDATEs, unchecked, on a
    // plain connection, and reports sample 99 after sorting as the median.
    if (listeners == 1) {
        // The floor under every figure: one committed UPDATE, as the server and its disk
        // take it, without the store around it.
        PostgresConnection bare(database.settings());
        QString error;
        if (!bare.open(&error)) {
            fail(error);
        }
        std::vector<double> commits;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer timer;
            timer.start();
            bare.exec("UPDATE vendara_documents SET version = version + 1 "
                      "WHERE collection = 'appointments' AND id = 'a0'");
            commits.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("postgres bare UPDATE commit round trip, the server's floor (median)|%.3f "
                    "ms|\n",
                    percentile(commits, 0.5));
    }
    std::vector<std::unique_ptr<PostgresDocumentStore>> clients;
    std::vector<std::unique_ptr<Watcher>> watchers;
    QElapsedTimer clock;
    // Each listener gets its own store and connection. Every Watcher points at the one clock,
    // which this loop restarts before each update.
    for (int c = 0; c < listeners; ++c) {
        clients.push_back(database.open());
        watchers.push_back(std::make_unique<Watcher>(*clients.back(), appointmentsQuery(today)));
        watchers.back()->clock = &clock;
    }
    // Waits for each first snapshot, so the initial query results are never taken for an update.
    spin([&] {
        return std::all_of(watchers.begin(), watchers.end(), [](auto &w) { return w->ready; });
    });
    std::vector<double> slowest;
    // Each round writes a severity no earlier round used (100000 + i) to document a(i mod 1000),
    // so a stale change cannot match. The watchers' awaited and seen are reset before the clock
    // starts.
    for (int i = 0; i < updates; ++i) {
        for (auto &w : watchers) {
            w->awaited = 100000 + i;
            w->seen = false;
        }
        clock.start();
        writer->update(writer->document("appointments", QStringLiteral("a%1").arg(i % 1000)),
                       {{"severity", qint64(100000 + i)}});
        spin([&] {
            return std::all_of(watchers.begin(), watchers.end(), [](auto &w) { return w->seen; });
        });
        // Once spin returns, every watcher has seen the change, so this is the time to the slowest
        // listener in the round.
        slowest.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // This pools every listener's samples. 20 listeners × 1000 updates give 20000 values, so the
    // p99 is sorted index 19799.
    std::vector<double> all;
    for (auto &w : watchers) {
        all.insert(all.end(), w->samples.begin(), w->samples.end());
    }
    const QString who = listeners == 1 ? QStringLiteral("1 listening client")
                                       : QStringLiteral("%1 listening clients").arg(listeners);
    const char *aim = listeners == 1 ? "p99 under 10 ms" : "p99 under 25 ms";
    std::printf(
        "postgres write in A to listener callback in B, %s (median, %d updates)|%.3f ms|%s\n",
        qPrintable(who), updates, percentile(all, 0.5), aim);
    std::printf("postgres write in A to listener callback in B, %s (p99)|%.3f ms|%s\n",
                qPrintable(who), percentile(all, 0.99), aim);
    if (listeners > 1) {
        std::printf("postgres write in A to the last of %d listener callbacks (p99)|%.3f ms|\n",
                    listeners, percentile(slowest, 0.99));
    }
    std::fflush(stdout);
}

// COPY rows in text format; bytea as hex.
void copyRows(PostgresConnection &connection, const char *sql, const QByteArray &rows) {
    // Blocking mode makes PQputCopyData and PQputCopyEnd wait until the data is queued, returning
    // 1 or −1 and never 0. The remaining results are drained so the connection can take the next
    // command.
    PGconn *handle = connection.handle();
    PQsetnonblocking(handle, 0);
    PGresult *start = PQexec(handle, sql);
    const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
    PQclear(start);
    if (!copying || PQputCopyData(handle, rows.constData(), int(rows.size())) != 1 ||
        PQputCopyEnd(handle, nullptr) != 1) {
        fail(connection.lastError());
    }
    PostgresResult done(PQgetResult(handle));
    if (!done.ok()) {
        fail(QStringLiteral("copy failed: ") + done.error());
    }
    while (PGresult *more = PQgetResult(handle)) {
        PQclear(more);
    }
}

// Loads documents/1000 days of 1000 appointments, with at least one day: 1,000,000 gives 1000
// days, from 500 days before today to 499 after. It then checks the plan, times the bare SQL, and
// times the store's query with mapping.
void dayQuery(Database &database, int documents) {
    // Loaded straight into the tables (what the store writes, without a million round trips).
    const int perDay = 1000;
    const int days = std::max(1, documents / perDay);
    const DayRange today = todayRange();
    auto client = database.open(); // creates the schema
    PostgresConnection loader(database.settings());
    QString error;
    if (!loader.open(&error)) {
        fail(error);
    }
    // Lets this session's commits return before the WAL is flushed. The result is not checked.
    loader.script("SET synchronous_commit = off");
    // Bulk load: the key index is made again afterwards, as init makes it.
    for (const char *sql : {"DROP INDEX vendara_field_index_key"}) {
        if (!loader.script(sql).ok()) {
            fail(loader.lastError());
        }
    }
    std::fprintf(stderr, "loading %d appointments over %d days...\n", days * perDay, days);
    QElapsedTimer loadTimer;
    loadTimer.start();
    const int todayIndex = days / 2;
    for (int day = 0; day < days; ++day) {
        QByteArray documentRows, keyRows;
        const QDateTime date = today.start.addDays(day - todayIndex);
        for (int i = 0; i < perDay; ++i) {
            const QString id = QStringLiteral("a%1-%2").arg(day).arg(i);
            const Value::Map fields = bench::appointmentFields(i, date.addSecs(8 * 3600 + i * 36));
            const QByteArray idUtf8 = id.toUtf8();
            // In text COPY, a backslash is escaped, so the C string "\\\\x" sends \\x, which COPY
            // reads as \x: bytea's hex prefix. Each document gets version 1, and each of its
            // fields one key row.
            documentRows += "appointments\t" + idUtf8 + "\t\\\\x" +
                            ValueCodec::encodeMap(fields).toHex() + "\t1\n";
            for (const auto &[name, value] : fields) {
                keyRows += "appointments\t" + idUtf8 + "\t\\\\x" + name.toUtf8().toHex() +
                           "\t\\\\x" + PostgresIndexKey::of(value).toHex() + "\n";
            }
        }
        copyRows(loader, "COPY vendara_documents (collection, id, data, version) FROM STDIN",
                 documentRows);
        copyRows(loader, "COPY vendara_field_index (collection, id, field, key) FROM STDIN",
                 keyRows);
        // Progress goes to stderr after every 100th day (day 99, 199, …).
        if (day % 100 == 99) {
            std::fprintf(stderr, "  %d days (%.0f s)\n", day + 1, loadTimer.elapsed() / 1000.0);
        }
    }
    // The memory setting speeds up the index build. The INSERT registers each loaded field, and
    // ANALYZE gives the planner row counts for the new tables.
    for (const char *sql :
         {"SET maintenance_work_mem = '512MB'",
          "CREATE INDEX vendara_field_index_key ON vendara_field_index (collection, field, key, "
          "id)",
          // The fields loaded with keys, as their first queries would have registered them.
          "INSERT INTO vendara_indexed_fields (collection, field) SELECT DISTINCT collection, "
          "field FROM vendara_field_index ON CONFLICT DO NOTHING",
          "ANALYZE vendara_documents, vendara_field_index"}) {
        if (!loader.script(sql).ok()) {
            fail(loader.lastError());
        }
    }
    std::fprintf(stderr, "loaded in %.0f s\n", loadTimer.elapsed() / 1000.0);

    const Query query = appointmentsQuery(today);
    // Runs the same SELECT under EXPLAIN, with the same parameters as the timed query. Each result
    // row is one line of the plan.
    PostgresResult plan = loader.exec(
        "EXPLAIN SELECT d.id, d.data FROM vendara_field_index f JOIN vendara_documents d "
        "ON d.collection = f.collection AND d.id = f.id WHERE f.collection = $1::text AND "
        "f.field = $2::bytea AND f.key >= $3::bytea AND f.key <= $4::bytea ORDER BY f.key, f.id",
        PostgresParams()
            .text(query.collection)
            .bytes(query.field.toUtf8())
            .bytes(PostgresIndexKey::of(query.lower))
            .bytes(PostgresIndexKey::of(query.upper)));
    QString planText;
    for (int row = 0; row < plan.rows(); ++row) {
        planText += plan.text(row, 0) + QLatin1Char('\n');
    }
    std::fprintf(stderr, "%s", qPrintable(planText));
    // Reports "yes" only if the plan names the key index and has no sequential scan of
    // vendara_field_index.
    const bool usesIndex = planText.contains("vendara_field_index_key") &&
                           !planText.contains("Seq Scan on vendara_field_index");

    // The server's part: the same statement on a plain connection, rows fetched, not decoded.
    std::vector<double> sqlSamples;
    // Of the 60 runs, the first 10 are dropped as warm-up. The median of the remaining 50 is
    // sorted index 24.
    for (int run = 0; run < 60; ++run) {
        QElapsedTimer timer;
        timer.start();
        PostgresResult rows = loader.exec(PostgresSql::SelectRange,
                                          PostgresParams()
                                              .text(query.collection)
                                              .bytes(query.field.toUtf8())
                                              .bytes(PostgresIndexKey::of(query.lower))
                                              .bytes(PostgresIndexKey::of(query.upper)),
                                          true);
        if (!rows.ok()) {
            fail(rows.error());
        }
        if (run >= 10) {
            sqlSamples.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    std::vector<double> samples;
    size_t found = 0;
    // Each run maps every returned document with appointmentFromDocument. DoNotOptimize keeps that
    // work from being removed. found keeps the count from the last run.
    for (int run = 0; run < 60; ++run) {
        bool done = false;
        QElapsedTimer timer;
        timer.start();
        client->getDocuments(query, [&](const QuerySnapshot *snapshot, const StoreError *e) {
            // A null snapshot means the query failed, and the run ends with the store's error.
            if (!snapshot) {
                fail(e->description);
            }
            found = snapshot->documents.size();
            for (const auto &document : snapshot->documents) {
                benchmark::DoNotOptimize(appointmentFromDocument(document));
            }
            done = true;
        });
        spin([&] { return done; });
        if (run >= 10) { // the first runs warm the caches
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    // Rows are "figure|value|aim" on stdout, with an empty aim where none is set.
    std::printf("postgres day query over %d appointments, %zu found, mapped (median)|%.3f ms|under "
                "20 ms\n",
                days * perDay, found, percentile(samples, 0.5));
    std::printf("postgres day query over %d appointments (p99)|%.3f ms|\n", days * perDay,
                percentile(samples, 0.99));
    std::printf("postgres day query, the SQL alone on a plain connection (median)|%.3f ms|\n",
                percentile(sqlSamples, 0.5));
    std::printf("postgres day query plan uses the field index|%s|yes\n", usesIndex ? "yes" : "NO");
    std::fflush(stdout);
}

} // namespace

// Runs the one-listener latency, the twenty-listener latency and the day query, each on its own
// fresh database. Each database is dropped when its block ends, before the next is created.
int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QCoreApplication app(argc, argv);
    int updates = 1000;
    int dayDocuments = 1000000;
    const QStringList args = app.arguments();
    // Reads a flag only when a value follows it. A non-numeric value parses as 0, which skips that
    // part of the run. Unknown arguments are ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--updates")) {
            updates = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--day-documents")) {
            dayDocuments = args[i + 1].toInt();
        }
    }
    // Stays alive until main returns. Its destructor then stops a server this program started.
    Server server;
    if (updates > 0) {
        Database database(server);
        latency(database, 1, updates);
    }
    if (updates > 0) {
        Database database(server);
        latency(database, 20, updates);
    }
    if (dayDocuments > 0) {
        Database database(server);
        dayQuery(database, dayDocuments);
    }
    return 0;
}

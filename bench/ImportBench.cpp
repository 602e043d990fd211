// `vendara-admin import` of 100,000 appointments shaped like the demo clinic's, whole process
// as a clinic runs it: into a new SQLite store, and into a new database on the PostgreSQL
// server that scripts/bench starts (VENDARA_TEST_POSTGRES_URL and _PASSWORD; skipped without).
// Each iteration prepares a fresh store with `vendara-admin init` (not timed), then times the
// import alone, from starting the program to its exit.

#include "admin/DemoClinic.h"
#include "admin/DocumentText.h"
#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresDocumentStore.h"
#include "store/sqlite/SqliteDocumentStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace vendara;

namespace {

constexpr int Appointments = 100000;

// The demo's appointments over and over, each with its own identifier, day and patient.
QByteArray importFile(const QString &photoDir) {
    // Repeats the demo day's appointments until there are Appointments documents. Copy i uses demo
    // entry i % n, shifted by i / n whole days. For example, with n = 8, i = 17 uses entry 1 moved
    // two days later.
    const QDateTime start(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    const std::vector<DemoDocument> day = DemoClinic::appointments(start, photoDir);
    QByteArray out = "[";
    // About 1200 bytes per document is reserved so the text rarely needs to grow while it is
    // built.
    out.reserve(Appointments * 1200);
    for (int i = 0; i < Appointments; ++i) {
        const DemoDocument &demo = day[size_t(i) % day.size()];
        Value::Map fields = demo.fields;
        const qint64 shift = qint64(i / int(day.size())) * 86400;
        for (const char *name : {"appointment_date", "check_in_time"}) {
            auto it = fields.find(QLatin1String(name));
            // Only fields that hold a timestamp are shifted. The shift is converted from seconds
            // to the microseconds Timestamp stores.
            if (it != fields.end() && it->second.toTimestamp()) {
                it->second = Timestamp{it->second.toTimestamp()->micros + shift * 1000000};
            }
        }
        // Identifiers differ per copy. For i = 7 the document gets patient_id "P7", case_id
        // "CASE-7" and the id "A000007" (six digits, zero-padded).
        fields.insert_or_assign(QStringLiteral("patient_id"), QStringLiteral("P%1").arg(i));
        fields.insert_or_assign(QStringLiteral("case_id"), QStringLiteral("CASE-%1").arg(i));
        // The first document follows "\n " and later ones ",\n ", giving one document per line
        // between the brackets.
        out += (i ? ",\n " : "\n ") + DocumentText::exactLine(DocumentSnapshot(
                                          QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')),
                                          Value(std::move(fields))));
    }
    out += "\n]";
    return out;
}

struct Fixture {
    QTemporaryDir dir;
    QString file;

    Fixture() {
        file = dir.filePath(QStringLiteral("appointments.json"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(importFile(dir.filePath(QStringLiteral("photos")))) < 0) {
            // qFatal ends the whole benchmark program, since no import can run without the file.
            qFatal("cannot write the import file");
        }
    }
};

Fixture &fixture() {
    // Built on first use and kept until exit, so the file is written once, shared by every
    // benchmark, and never timed.
    static Fixture f;
    return f;
}

// Each run's config and data paths lie in that iteration's own folder. The password variable is
// added only for store addresses starting with "postgres".
QProcessEnvironment environment(const QString &store, const QTemporaryDir &dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDARA_STORE"), store);
    env.insert(QStringLiteral("VENDARA_CONFIG"), dir.filePath(QStringLiteral("vendara.conf")));
    env.insert(QStringLiteral("VENDARA_DATA_DIR"), dir.filePath(QStringLiteral("data")));
    if (store.startsWith(QLatin1String("postgres"))) {
        env.insert(QStringLiteral("VENDARA_STORE_PASSWORD"),
                   qEnvironmentVariable("VENDARA_TEST_POSTGRES_PASSWORD"));
    }
    return env;
}

bool run(const QProcessEnvironment &env, const QStringList &args, QString *error) {
    QProcess process;
    process.setProcessEnvironment(env);
    // The program's stdout passes through to the benchmark's output, while stderr is kept so its
    // text can go into the error.
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.start(QStringLiteral(VENDARA_ADMIN_BINARY), args);
    // Failing to start, running past ten minutes or exiting with a nonzero code all count as
    // failure.
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        *error = QStringLiteral("vendara-admin %1: %2")
                     .arg(args.join(QLatin1Char(' ')),
                          QString::fromUtf8(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// Times one import into the store `store` names, prepared by `init` first (and by `prepare`,
// when given, with the store's address).
void timeImport(benchmark::State &state, const std::function<QString()> &freshStore,
                const std::function<void()> &dropStore,
                const std::function<bool(const QString &)> &prepare = {}) {
    Fixture &f = fixture();
    for (auto _ : state) {
        // A new folder each iteration means init always starts without an earlier config or data
        // folder.
        QTemporaryDir dir;
        const QString store = freshStore();
        const QProcessEnvironment env = environment(store, dir);
        QString error;
        if (!run(env, {QStringLiteral("init")}, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        if (prepare && !prepare(store)) {
            state.SkipWithError("cannot prepare the store");
            break;
        }
        QElapsedTimer timer;
        // Only the import process is timed, from its start to its exit. SetIterationTime supplies
        // that figure because the benchmarks are registered with UseManualTime.
        timer.start();
        const bool ok =
            run(env, {QStringLiteral("import"), QStringLiteral("appointments"), f.file}, &error);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // The store is dropped before the result is checked, so a failed import still removes it.
        dropStore();
        if (!ok) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["documents"] = Appointments;
}

void BM_ImportSqlite(benchmark::State &state) {
    auto dir = std::make_shared<QTemporaryDir>();
    int n = 0;
    timeImport(
        state,
        [&] {
            // n numbers the stores s0.db, s1.db and so on, so each iteration writes a file not
            // used before.
            return QStringLiteral("sqlite:") + dir->filePath(QStringLiteral("s%1.db").arg(n++));
        },
        [&] {
            // Every file in the folder is removed, including any other files SQLite left beside
            // the database.
            for (const QString &name : QDir(dir->path()).entryList(QDir::Files)) {
                QFile::remove(dir->filePath(name));
            }
        });
}

// The same into a store whose app has already queried it: the fields the app's queries use
// (the day and week pages, a patient's visits) are indexed, so the import writes their rows.
// (The PostgreSQL pair below is the same.)
void BM_ImportSqliteQueried(benchmark::State &state) {
    auto dir = std::make_shared<QTemporaryDir>();
    int n = 0;
    timeImport(
        state,
        [&] {
            return QStringLiteral("sqlite:") + dir->filePath(QStringLiteral("q%1.db").arg(n++));
        },
        [&] {
            for (const QString &name : QDir(dir->path()).entryList(QDir::Files)) {
                QFile::remove(dir->filePath(name));
            }
        },
        [](const QString &store) {
            QString error;
            // mid(7) strips the seven-character "sqlite:" prefix, leaving the file path.
            auto documents = SqliteDocumentStore::open(store.mid(7), &error);
            if (!documents) {
                return false;
            }
            const CollectionRef appointments =
                documents->collection(QStringLiteral("appointments"));
            int answered = 0;
            // The store is empty after init, so the bounds select nothing. What counts is that
            // each query is answered with a snapshot, and the result is true only when both are.
            for (const Query &query :
                 {documents->rangeQuery(appointments, QStringLiteral("appointment_date"),
                                        Timestamp{0}, Timestamp{1}),
                  documents->rangeQuery(appointments, QStringLiteral("patient_id"),
                                        QStringLiteral("P"), QStringLiteral("Q"))}) {
                // Each query waits in its own loop until its callback quits it.
                QEventLoop loop;
                documents->getDocuments(query,
                                        [&](const QuerySnapshot *snapshot, const StoreError *) {
                                            answered += snapshot ? 1 : 0;
                                            loop.quit();
                                        });
                loop.exec();
            }
            return answered == 2;
        });
}

// The fields the app's queries use (the day and week pages, a patient's visits), as a store the
// app has queried registers them, so that the import writes their keys.
bool queryAppointments(DocumentStore &documents) {
    const CollectionRef appointments = documents.collection(QStringLiteral("appointments"));
    int answered = 0;
    for (const Query &query :
         {documents.rangeQuery(appointments, QStringLiteral("appointment_date"), Timestamp{0},
                               Timestamp{1}),
          documents.rangeQuery(appointments, QStringLiteral("patient_id"), QStringLiteral("P"),
                               QStringLiteral("Q"))}) {
        QEventLoop loop;
        documents.getDocuments(query, [&](const QuerySnapshot *snapshot, const StoreError *) {
            answered += snapshot ? 1 : 0;
            loop.quit();
        });
        loop.exec();
    }
    return answered == 2;
}

void timeImportPostgres(benchmark::State &state, bool queried) {
    // Without a URL or an admin connection the benchmark is skipped with the reason, and the state
    // loop is still entered.
    const QString url = qEnvironmentVariable("VENDARA_TEST_POSTGRES_URL");
    if (url.isEmpty()) {
        state.SkipWithError("no PostgreSQL server (VENDARA_TEST_POSTGRES_URL)");
        for (auto _ : state) {
        }
        return;
    }
    PostgresSettings settings;
    settings.url = url;
    settings.password = qgetenv("VENDARA_TEST_POSTGRES_PASSWORD");
    PostgresConnection admin(settings);
    QString error;
    if (!admin.open(&error)) {
        state.SkipWithError(qPrintable(error));
        for (auto _ : state) {
        }
        return;
    }
    QByteArray name;
    timeImport(
        state,
        [&] {
            // A random number gives each iteration its own database. name is captured by
            // reference, so the drop step removes the database that was just created.
            name = "vendara_import_bench_" +
                   QByteArray::number(QRandomGenerator::global()->generate());
            admin.exec(("CREATE DATABASE " + name).constData());
            QUrl target(url);
            // Only the path of the server URL is replaced, so host, port and user stay as given.
            target.setPath(QLatin1Char('/') + QString::fromLatin1(name));
            return target.toString();
        },
        [&] { admin.exec(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").constData()); },
        [&](const QString &store) {
            // The unqueried run needs no more than init has done.
            if (!queried) {
                return true;
            }
            PostgresSettings target = settings;
            target.url = store;
            QString error;
            auto documents = PostgresDocumentStore::open(target, StoreOpenMode::Use, &error);
            return documents && queryAppointments(*documents);
        });
}

void BM_ImportPostgres(benchmark::State &state) {
    timeImportPostgres(state, false);
}

void BM_ImportPostgresQueried(benchmark::State &state) {
    timeImportPostgres(state, true);
}

} // namespace

// Each benchmark runs one iteration, and its reported time is the import time set by hand.
BENCHMARK(BM_ImportSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportSqliteQueried)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportPostgres)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportPostgresQueried)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // `import_bench --write-file PATH` only writes the import file, for runs by hand.
    if (argc == 3 && qstrcmp(argv[1], "--write-file") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        return out.open(QIODevice::WriteOnly) &&
                       out.write(importFile(QStringLiteral("/tmp/photos"))) > 0
                   ? 0
                   : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

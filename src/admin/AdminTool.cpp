/*
 * Implements the vendara-admin entry point. run splits off the tool's own options with
 * readToolWords, answers version and help itself, and hands "account" to runAccountCommand with
 * only the configuration. Any other command name is looked up in a fixed table of handlers that
 * all share one AdminSession. The handlers defined here are init (opens the store in Initialize
 * mode), demo (builds the demo clinic and commits it in one batch) and audit (filters and prints
 * the audit trail); each returns the exit status 0, 1 or 2 that run passes back.
 */
#include "admin/AdminTool.h"

#include "admin/AccountCommands.h"
#include "admin/CommandLine.h"
#include "admin/DemoClinic.h"
#include "admin/DemoHistory.h"
#include "admin/DocumentCommands.h"
#include "admin/ImportExportCommands.h"
#include "admin/TodayCommands.h"
#include "store/FileStoreFactory.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vendara {

namespace {

// Printed for no arguments, for -h/--help, or for the word help; run returns 2 only in the first
// case.
const char *const MainHelp = R"(Usage: vendara-admin COMMAND [ARGS]

The clinic's tool for the Vendara Doctor store (the same store the tablets use).

Commands:
  --version                 print the version
  init                      create or migrate the store
  demo                      load the demo clinic (today's appointments, catalogs, doctor)
  get PATH                  print one document (PATH = collection/id)
  set PATH field=value ...  set fields of a document, creating it when missing
  add COLLECTION field=value ...
                            add a document with a generated identifier; prints it
  delete PATH               delete a document
  list COLLECTION [--where FIELD OP VALUE] [--order FIELD [--desc]]
                            list documents (OP: == != < <= > >=)
  today                     today's appointments in the day list's order
  watch today               print each change of today's appointments as it happens
  import COLLECTION FILE.json
                            write the documents of an export file
  export COLLECTION         print the collection as an export file
  audit [--since TIME] [--document PATH] [--json]
                            list the audit trail: who changed which document's fields
  account ...               manage doctor accounts (see: vendara-admin account --help)

Values: 41 integer, 41.0 double, true/false, null, @2026-12-13T09:30:00Z or @now
timestamp, "quoted text" or bare text as a string, [...] / {...} as JSON.
get, list and today take --json: one JSON object per line.

The store comes from VENDARA_STORE or the "store" key of the configuration file
(default: sqlite: in the user's data folder).
)";

// The flag name for --json; in this file only audit reads it.
const QString Json = QStringLiteral("json");

// The tool's own words: -h/--help, -v/--version and the command's name; the command's words,
// options included, go to the command.
struct ToolWords {
    // False when QCommandLineParser rejects the tool's own words, e.g. an unknown option before
    // the command name.
    bool parsed = false;
    bool help = false;
    bool version = false;
    QStringList words; // the command's name and its words
};

ToolWords readToolWords(const QStringList &arguments) {
    QCommandLineParser parser;
    // In this mode everything after the first positional word is kept as a word, so in
    // "vendara-admin list appointments --json" the command receives "--json" and the tool does not
    // try to read it.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(version);
    ToolWords read;
    // QCommandLineParser treats the first element as the program name, so one is put in front.
    read.parsed = parser.parse(QStringList{QStringLiteral("vendara-admin")} + arguments);
    // help and version count only when the whole parse succeeded.
    read.help = read.parsed && parser.isSet(help);
    read.version = read.parsed && parser.isSet(version);
    read.words = parser.positionalArguments();
    return read;
}

int init(AdminSession &session, const QStringList &args) {
    const QString help =
        QStringLiteral("Usage: vendara-admin init\nCreates the store, or migrates it "
                       "to this version. Safe to run again.\n");
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    if (!line.positional().isEmpty()) {
        return session.usage(QStringLiteral("init takes no arguments"), help);
    }
    // In this file only init opens the store in Initialize mode.
    if (!session.openStore(StoreOpenMode::Initialize)) {
        return 1;
    }
    // backendName() is printed so the user sees which backend was opened.
    session.print(QStringLiteral("store ready (%1)").arg(session.store().backendName()));
    return 0;
}

int demo(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin demo\nLoads the demo clinic: about a dozen appointments for today "
        "within the clinic's hours, earlier visits of some of those patients with their case "
        "sheets and progress notes (the files go into the file storage), the symptom, "
        "diagnosis and prescription catalogs, and the doctor document. Demo documents and "
        "files are replaced; nothing else is touched.\n");
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    if (!line.positional().isEmpty()) {
        return session.usage(QStringLiteral("demo takes no arguments"), help);
    }
    if (!session.openStore()) {
        return 1;
    }
    QString doctorId = session.configuration().doctorId();
    // A missing doctor identifier is generated once and written to the configuration, so later
    // demo runs reuse the same doctor document; an identifier that is already set must still pass
    // the store's name check.
    if (doctorId.isEmpty()) {
        doctorId = DocumentStore::generateId();
        if (!session.configuration().setValue(QStringLiteral("doctor_id"), doctorId)) {
            return session.fail(QStringLiteral("cannot write the doctor identifier to %1")
                                    .arg(session.configuration().filePath()));
        }
    } else if (auto error =
                   DocumentStore::checkName(QStringLiteral("doctor identifier"), doctorId)) {
        return session.fail(*error);
    }
    const QString photoDir =
        QDir(session.configuration().dataDir()).filePath(QStringLiteral("demo-photos"));
    QString error;
    // Photos are installed before the appointments are built, since appointments link to files in
    // photoDir.
    if (!DemoClinic::installPhotos(photoDir, &error)) {
        return session.fail(error);
    }
    // An empty result is taken as failure: catalogs returns nothing when any catalog cannot be
    // read.
    std::vector<DemoDocument> documents = DemoClinic::catalogs(&error);
    if (documents.empty()) {
        return session.fail(error);
    }
    documents.push_back(DemoClinic::doctor(doctorId));
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<DemoDocument> today = DemoClinic::appointments(now, photoDir);
    // Computed from today's appointments before the loop below moves them into documents.
    std::vector<DemoEarlierVisit> earlier = DemoHistory::earlierVisits(today, now);
    for (auto &appointment : today) {
        documents.push_back(std::move(appointment));
    }
    // The earlier visits' case sheets and notes go into the clinic's file storage first, so
    // that no document links to a file that is not there.
    // The day is what the demo is for: without the storage the history comes without files.
    auto files = openFileStore(session.configuration().filesUrl(), session.configuration(), &error);
    // Signed by the demo account the run script creates.
    if (!files ||
        !DemoHistory::fileAll(*files, earlier,
                              qEnvironmentVariable("VENDARA_DEMO_ACCOUNT", QStringLiteral("demo")),
                              &error)) {
        // error holds the reason from whichever step failed, openFileStore or fileAll.
        session.warn(QStringLiteral("file storage: %1; the earlier visits are loaded without their "
                                    "case sheets and notes")
                         .arg(error));
    }
    // Earlier visits' appointments join the batch whether or not their files were filed.
    for (DemoEarlierVisit &visit : earlier) {
        documents.push_back(std::move(visit.appointment));
    }
    WriteBatch batch;
    batch.reserve(documents.size());
    for (const DemoDocument &document : documents) {
        batch.set(document.ref, document.fields);
    }
    // One batch holding the catalogs, the doctor, and today's and the earlier appointments is
    // committed together, so the count printed below is the number of documents written.
    if (!session.wait([&](auto done) { session.store().commit(std::move(batch), done); })) {
        return 1;
    }
    session.print(QStringLiteral("demo clinic loaded: %1 documents, doctor %2")
                      .arg(documents.size())
                      .arg(doctorId));
    return 0;
}

int audit(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin audit [--since TIME] [--document PATH] [--json]\nLists the audit "
        "trail, oldest first: when, who (a doctor's account, admin:<system user> for this tool, "
        "db:<role> for a write made in SQL), what (create, update, delete, sign-in, sign-in "
        "failed, log-off), which document and which fields (names only). TIME is ISO 8601, "
        "e.g. 2026-12-13 or 2026-12-13T09:30:00Z (local time without a zone).\n");
    const QString since = QStringLiteral("since");
    const QString document = QStringLiteral("document");
    CommandLine line(
        {Json}, {{since, QStringLiteral("TIME"), QStringLiteral("--since needs a TIME")},
                 {document, QStringLiteral("PATH"), QStringLiteral("--document needs a PATH")}});
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    if (!line.positional().isEmpty()) {
        return session.usage(QStringLiteral("unexpected \"%1\"").arg(line.positional()[0]), help);
    }
    AuditFilter filter;
    if (line.isSet(since)) {
        const QString text = line.value(since);
        // A full ISO 8601 time is tried first; a bare date then falls back to the start of that
        // day in local time.
        QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid()) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            if (day.isValid()) {
                when = day.startOfDay();
            }
        }
        if (!when.isValid()) {
            // Neither form parsed, so the value is reported as bad usage with status 2.
            return session.usage(QStringLiteral("\"%1\" is not an ISO 8601 date or time").arg(text),
                                 help);
        }
        filter.since = Timestamp::fromDateTime(when);
    }
    if (line.isSet(document)) {
        QString error;
        auto ref = AdminSession::parsePath(line.value(document), &error);
        if (!ref) {
            return session.usage(error, help);
        }
        // The filter takes the document's path string as DocumentRef::path() builds it.
        filter.document = ref->path();
    }
    if (!session.openStore()) {
        return 1;
    }
    QEventLoop loop;
    // Stays empty when readAudit reports an error, which fail() has already printed, so the
    // command exits 1.
    std::optional<std::vector<AuditRecord>> records;
    session.store().readAudit(filter,
                              [&](const std::vector<AuditRecord> *found, const StoreError *error) {
                                  if (found) {
                                      records = *found;
                                  } else {
                                      session.fail(error->description);
                                  }
                                  loop.quit();
                              });
    loop.exec();
    if (!records) {
        return 1;
    }
    const bool json = line.isSet(Json);
    for (const AuditRecord &record : *records) {
        // Audit times are in microseconds; dividing by 1000 gives milliseconds, e.g. 1500000 µs
        // becomes 1500 ms, printed as UTC.
        const QString at = QDateTime::fromMSecsSinceEpoch(record.at.micros / 1000, Qt::UTC)
                               .toString(Qt::ISODateWithMs);
        if (json) {
            // JSON output is one compact object per line, written as raw bytes.
            session.printBytes(
                QJsonDocument(QJsonObject{{QStringLiteral("at"), at},
                                          {QStringLiteral("actor"), record.actor},
                                          {QStringLiteral("action"), record.action},
                                          {QStringLiteral("document"), record.document},
                                          {QStringLiteral("fields"),
                                           QJsonArray::fromStringList(record.fields)}})
                    .toJson(QJsonDocument::Compact));
        } else {
            // Columns are joined by two spaces. A record without a document shows "-", and
            // trimmed() drops the trailing spaces left when there are no field names.
            session.print(
                QStringList{at, record.actor, record.action,
                            record.document.isEmpty() ? QStringLiteral("-") : record.document,
                            record.fields.join(QStringLiteral(", "))}
                    .join(QStringLiteral("  "))
                    .trimmed());
        }
    }
    return 0;
}

} // namespace

AdminTool::AdminTool(Configuration configuration)
    : m_session(std::move(configuration)) {}

bool AdminTool::needsGuiApplication(const QStringList &arguments) {
    const ToolWords read = readToolWords(arguments);
    // Only demo asks for the GUI application; a tool-level help request does not.
    return read.parsed && !read.help && read.words.value(0) == QLatin1String("demo");
}

int AdminTool::run(const QStringList &arguments) {
    const ToolWords read = readToolWords(arguments);
    const QStringList &words = read.words;
    // --version is answered only when no command follows; with a command after it, the version
    // flag is ignored and the command runs.
    if (read.version && words.isEmpty()) {
        m_session.printText(QStringLiteral("vendara-admin ") + QLatin1String(VENDARA_VERSION) +
                            QLatin1Char('\n'));
        return 0;
    }
    if (arguments.isEmpty() || read.help ||
        (read.parsed && words.value(0) == QLatin1String("help"))) {
        m_session.printText(QString::fromUtf8(MainHelp));
        // No arguments at all is a usage error (status 2) even though the same help is printed; an
        // explicit help request returns 0.
        return arguments.isEmpty() ? 2 : 0;
    }
    // A parse failure here means an unknown option before the command, e.g. "--foo list", so the
    // first raw argument is named.
    if (!read.parsed || words.isEmpty()) {
        return m_session.usage(QStringLiteral("unknown command \"%1\"").arg(arguments[0]),
                               QStringLiteral("Run vendara-admin --help for the commands.\n"));
    }
    const QString command = words[0];
    const QStringList args = words.mid(1);
    if (command == QLatin1String("account")) {
        // account runs outside the session: it receives only the configuration and returns its own
        // status.
        return runAccountCommand(args, m_session.configuration());
    }
    using Handler = int (*)(AdminSession &, const QStringList &);
    // Names are matched exactly against this table in order; a name not in it falls through to the
    // unknown-command error.
    const std::pair<const char *, Handler> commands[] = {
        {"init", &init},
        {"demo", &demo},
        {"get", &DocumentCommands::get},
        {"set", &DocumentCommands::set},
        {"add", &DocumentCommands::add},
        {"delete", &DocumentCommands::remove},
        {"list", &DocumentCommands::list},
        {"today", &TodayCommands::today},
        {"watch", &TodayCommands::watch},
        {"import", &ImportExportCommands::importCollection},
        {"export", &ImportExportCommands::exportCollection},
        {"audit", &audit},
    };
    for (const auto &[name, handler] : commands) {
        if (command == QLatin1String(name)) {
            return handler(m_session, args);
        }
    }
    return m_session.usage(QStringLiteral("unknown command \"%1\"").arg(command),
                           QStringLiteral("Run vendara-admin --help for the commands.\n"));
}

} // namespace vendara

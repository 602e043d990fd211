#include "admin/AdminTool.h"

#include "admin/AccountCommands.h"
#include "admin/CommandLine.h"
#include "admin/DemoClinic.h"
#include "admin/DemoHistory.h"
#include "admin/DocumentText.h"
#include "admin/ValueSyntax.h"
#include "model/AppointmentMapping.h"
#include "platform/base/TerminationSignals.h"
#include "store/FileStoreFactory.h"
#include "store/StoreFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace vendara {

namespace {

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

const char *const ValueHelp =
    "Values: 41 integer, 41.0 double, true/false, null, @2026-12-13T09:30:00Z or @now "
    "timestamp, \"quoted text\" or bare text, [...] / {...} as JSON.\n";

const QString Json = QStringLiteral("json");

} // namespace

AdminTool::AdminTool(Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_out(stdout)
    , m_err(stderr) {}

void AdminTool::print(const QString &line) {
    m_out << DocumentText::terminalSafe(line) << '\n';
    m_out.flush();
}

void AdminTool::printBytes(const QByteArray &line) {
    m_out.flush();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int AdminTool::usage(const QString &error, const QString &help) {
    m_err << "vendara-admin: " << DocumentText::terminalSafe(error) << '\n' << help;
    m_err.flush();
    return 2;
}

int AdminTool::fail(const QString &error) {
    m_err << "vendara-admin: " << DocumentText::terminalSafe(error) << '\n';
    m_err.flush();
    return 1;
}

std::optional<int> AdminTool::readWords(CommandLine &line, const QStringList &args,
                                        const QString &help) {
    const bool parsed = line.parse(args);
    if (line.wantsHelp()) {
        m_out << help;
        m_out.flush();
        return 0;
    }
    if (!parsed) {
        return usage(line.error(), help);
    }
    return std::nullopt;
}

QString AdminTool::actor() {
    // The system account running the tool, as the audit trail names it.
    const passwd *user = getpwuid(geteuid());
    return QStringLiteral("admin:") + (user && user->pw_name ? QString::fromLocal8Bit(user->pw_name)
                                                             : QString::number(geteuid()));
}

bool AdminTool::openStore(StoreOpenMode mode) {
    if (m_store) {
        return true;
    }
    QString error;
    m_store = openDocumentStore(m_configuration, &error, mode);
    if (!m_store) {
        fail(error);
        return false;
    }
    m_store->setActor(actor());
    return true;
}

std::optional<DocumentRef> AdminTool::parsePath(const QString &path, QString *error) {
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 2) {
        *error = QStringLiteral("\"%1\" is not collection/id").arg(path);
        return std::nullopt;
    }
    for (const auto &[what, name] : {std::pair{QStringLiteral("collection"), parts[0]},
                                     std::pair{QStringLiteral("document identifier"), parts[1]}}) {
        if (auto refused = DocumentStore::checkName(what, name)) {
            *error = *refused;
            return std::nullopt;
        }
    }
    return DocumentRef{parts[0], parts[1]};
}

bool AdminTool::wait(const std::function<void(DocumentStore::WriteCompletion)> &write) {
    if (auto failure = waitQuietly(write)) {
        fail(failure->description);
        return false;
    }
    return true;
}

std::optional<StoreError>
AdminTool::waitQuietly(const std::function<void(DocumentStore::WriteCompletion)> &write) {
    QEventLoop loop;
    std::optional<StoreError> failure;
    bool done = false;
    write([&](const StoreError *error) {
        if (error) {
            failure = *error;
        }
        done = true;
        loop.quit();
    });
    if (!done) {
        loop.exec();
    }
    return failure;
}

std::optional<QuerySnapshot> AdminTool::read(const Query &query) {
    QEventLoop loop;
    std::optional<QuerySnapshot> result;
    bool done = false;
    m_store->getDocuments(query, [&](const QuerySnapshot *snapshot, const StoreError *error) {
        if (snapshot) {
            result = *snapshot;
        } else {
            fail(error->description);
        }
        done = true;
        loop.quit();
    });
    if (!done) {
        loop.exec();
    }
    return result;
}

std::optional<Value::Map> AdminTool::parseFields(const QStringList &assignments, QString *error) {
    Value::Map fields;
    for (const QString &assignment : assignments) {
        auto parsed = ValueSyntax::parseAssignment(assignment, error);
        if (!parsed) {
            return std::nullopt;
        }
        fields.insert_or_assign(parsed->first, parsed->second);
    }
    return fields;
}

int AdminTool::run(const QStringList &arguments) {
    // The command's own words, options included, go to the command.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(version);
    const bool parsed = parser.parse(QStringList{QStringLiteral("vendara-admin")} + arguments);
    const QStringList words = parser.positionalArguments();
    if (parsed && parser.isSet(version) && words.isEmpty()) {
        m_out << "vendara-admin " << VENDARA_VERSION << '\n';
        m_out.flush();
        return 0;
    }
    if (arguments.isEmpty() || (parsed && parser.isSet(help)) ||
        (parsed && words.value(0) == QLatin1String("help"))) {
        m_out << MainHelp;
        m_out.flush();
        return arguments.isEmpty() ? 2 : 0;
    }
    if (!parsed || words.isEmpty()) {
        return usage(QStringLiteral("unknown command \"%1\"").arg(arguments[0]),
                     QStringLiteral("Run vendara-admin --help for the commands.\n"));
    }
    const QString command = words[0];
    const QStringList args = words.mid(1);
    if (command == QLatin1String("account")) {
        return runAccountCommand(args, m_configuration);
    }
    using Handler = int (AdminTool::*)(const QStringList &);
    const std::pair<const char *, Handler> commands[] = {
        {"init", &AdminTool::init},
        {"demo", &AdminTool::demo},
        {"get", &AdminTool::get},
        {"set", &AdminTool::set},
        {"add", &AdminTool::add},
        {"delete", &AdminTool::remove},
        {"list", &AdminTool::list},
        {"today", &AdminTool::today},
        {"watch", &AdminTool::watch},
        {"import", &AdminTool::importCollection},
        {"export", &AdminTool::exportCollection},
        {"audit", &AdminTool::audit},
    };
    for (const auto &[name, handler] : commands) {
        if (command == QLatin1String(name)) {
            return (this->*handler)(args);
        }
    }
    return usage(QStringLiteral("unknown command \"%1\"").arg(command),
                 QStringLiteral("Run vendara-admin --help for the commands.\n"));
}

int AdminTool::init(const QStringList &args) {
    const QString help =
        QStringLiteral("Usage: vendara-admin init\nCreates the store, or migrates it "
                       "to this version. Safe to run again.\n");
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    if (!line.positional().isEmpty()) {
        return usage(QStringLiteral("init takes no arguments"), help);
    }
    QString error;
    m_store = openDocumentStore(m_configuration, &error, StoreOpenMode::Initialize);
    if (!m_store) {
        return fail(error);
    }
    m_store->setActor(actor());
    print(QStringLiteral("store ready (%1)").arg(m_store->backendName()));
    return 0;
}

int AdminTool::demo(const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin demo\nLoads the demo clinic: about a dozen appointments for today "
        "within the clinic's hours, earlier visits of some of those patients with their case "
        "sheets and progress notes (the files go into the file storage), the symptom, "
        "diagnosis and prescription catalogs, and the doctor document. Demo documents and "
        "files are replaced; nothing else is touched.\n");
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    if (!line.positional().isEmpty()) {
        return usage(QStringLiteral("demo takes no arguments"), help);
    }
    if (!openStore()) {
        return 1;
    }
    QString doctorId = m_configuration.doctorId();
    if (doctorId.isEmpty()) {
        doctorId = DocumentStore::generateId();
        if (!m_configuration.setValue(QStringLiteral("doctor_id"), doctorId)) {
            return fail(QStringLiteral("cannot write the doctor identifier to %1")
                            .arg(m_configuration.filePath()));
        }
    } else if (auto error =
                   DocumentStore::checkName(QStringLiteral("doctor identifier"), doctorId)) {
        return fail(*error);
    }
    const QString photoDir =
        QDir(m_configuration.dataDir()).filePath(QStringLiteral("demo-photos"));
    QString error;
    if (!DemoClinic::installPhotos(photoDir, &error)) {
        return fail(error);
    }
    std::vector<DemoDocument> documents = DemoClinic::catalogs(&error);
    if (documents.empty()) {
        return fail(error);
    }
    documents.push_back(DemoClinic::doctor(doctorId));
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<DemoDocument> today = DemoClinic::appointments(now, photoDir);
    std::vector<DemoEarlierVisit> earlier = DemoHistory::earlierVisits(today, now);
    for (auto &appointment : today) {
        documents.push_back(std::move(appointment));
    }
    // The earlier visits' case sheets and notes go into the clinic's file storage first, so
    // that no document links to a file that is not there.
    // The day is what the demo is for: without the storage the history comes without files.
    auto files = openFileStore(m_configuration.filesUrl(), m_configuration, &error);
    // Signed by the demo account the run script creates.
    if (!files ||
        !DemoHistory::fileAll(*files, earlier,
                              qEnvironmentVariable("VENDARA_DEMO_ACCOUNT", QStringLiteral("demo")),
                              &error)) {
        m_err << QStringLiteral("vendara-admin: warning: file storage: %1; the earlier visits are "
                                "loaded without their case sheets and notes\n")
                     .arg(DocumentText::terminalSafe(error));
        m_err.flush();
    }
    for (DemoEarlierVisit &visit : earlier) {
        documents.push_back(std::move(visit.appointment));
    }
    WriteBatch batch;
    batch.reserve(documents.size());
    for (const DemoDocument &document : documents) {
        batch.set(document.ref, document.fields);
    }
    if (!wait([&](auto done) { m_store->commit(std::move(batch), done); })) {
        return 1;
    }
    print(QStringLiteral("demo clinic loaded: %1 documents, doctor %2")
              .arg(documents.size())
              .arg(doctorId));
    return 0;
}

int AdminTool::get(const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin get PATH [--json]\n");
    CommandLine line({Json});
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    const QStringList rest = line.positional();
    const bool json = line.isSet(Json);
    if (rest.size() != 1) {
        return usage(QStringLiteral("get takes one PATH"), help);
    }
    QString error;
    auto ref = parsePath(rest[0], &error);
    if (!ref) {
        return usage(error, help);
    }
    if (!openStore(StoreOpenMode::Read)) {
        return 1;
    }
    Query query;
    query.kind = Query::Kind::Document;
    query.collection = ref->collection;
    query.documentId = ref->id;
    auto snapshot = read(query);
    if (!snapshot) {
        return 1;
    }
    if (snapshot->documents.empty()) {
        return fail(QStringLiteral("no document %1").arg(ref->path()));
    }
    const DocumentSnapshot &document = snapshot->documents[0];
    if (json) {
        printBytes(DocumentText::jsonLine(document));
    } else {
        print(DocumentText::line(document));
    }
    return 0;
}

int AdminTool::set(const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin set PATH field=value ...\n"
                                        "Sets the fields, keeps the others; creates the document "
                                        "when missing.\n") +
                         QLatin1String(ValueHelp);
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() < 2) {
        return usage(QStringLiteral("set takes a PATH and at least one field=value"), help);
    }
    QString error;
    auto ref = parsePath(words[0], &error);
    if (!ref) {
        return usage(error, help);
    }
    const auto fields = parseFields(words.mid(1), &error);
    if (!fields) {
        return usage(error, help);
    }
    if (!openStore()) {
        return 1;
    }
    return wait(
               [&](auto done) { m_store->set(*ref, *fields, DocumentStore::SetMode::Merge, done); })
               ? 0
               : 1;
}

int AdminTool::add(const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin add COLLECTION field=value ...\n"
                                        "Prints the new document's identifier.\n") +
                         QLatin1String(ValueHelp);
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.isEmpty()) {
        return usage(QStringLiteral("add takes a COLLECTION"), help);
    }
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), words[0])) {
        return usage(*error, help);
    }
    QString error;
    const auto fields = parseFields(words.mid(1), &error);
    if (!fields) {
        return usage(error, help);
    }
    if (!openStore()) {
        return 1;
    }
    DocumentRef ref;
    if (!wait(
            [&](auto done) { ref = m_store->add(m_store->collection(words[0]), *fields, done); })) {
        return 1;
    }
    print(ref.id);
    return 0;
}

int AdminTool::remove(const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin delete PATH\n");
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() != 1) {
        return usage(QStringLiteral("delete takes one PATH"), help);
    }
    QString error;
    auto ref = parsePath(words[0], &error);
    if (!ref) {
        return usage(error, help);
    }
    if (!openStore()) {
        return 1;
    }
    return wait([&](auto done) { m_store->remove(*ref, done); }) ? 0 : 1;
}

int AdminTool::list(const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin list COLLECTION [--where FIELD OP VALUE] [--order FIELD [--desc]] "
        "[--json]\nOP is one of == != < <= > >=; only values of VALUE's type match.\n");
    QStringList rest = args;
    QString error;
    const auto where = CommandLine::takeOption(&rest, QStringLiteral("--where"), 3, &error,
                                               QStringLiteral("--where needs FIELD OP VALUE"));
    const QString Desc = QStringLiteral("desc"), Order = QStringLiteral("order");
    CommandLine line({Json, Desc},
                     {{Order, QStringLiteral("FIELD"), QStringLiteral("--order needs a FIELD")}});
    if (auto done = readWords(line, rest, help)) {
        return *done;
    }
    if (!where) {
        return usage(error, help);
    }
    QString whereField, op;
    std::optional<Value> whereValue;
    if (!where->isEmpty()) {
        whereField = where->at(0);
        op = where->at(1);
        whereValue = ValueSyntax::parse(where->at(2), &error);
        if (!whereValue) {
            return usage(error, help);
        }
        static const QStringList ops = {"==", "!=", "<", "<=", ">", ">="};
        if (!ops.contains(op)) {
            return usage(QStringLiteral("unknown operator \"%1\"").arg(op), help);
        }
    }
    const bool json = line.isSet(Json), descending = line.isSet(Desc);
    const QString orderField = line.value(Order);
    const QStringList words = line.positional();
    if (words.size() > 1) {
        return usage(QStringLiteral("unexpected \"%1\"").arg(words[1]), help);
    }
    const QString collection = words.value(0);
    if (collection.isEmpty()) {
        return usage(QStringLiteral("list takes a COLLECTION"), help);
    }
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), collection)) {
        return usage(*error, help);
    }
    if (!openStore(StoreOpenMode::Read)) {
        return 1;
    }
    const CollectionRef ref = m_store->collection(collection);
    const Query query = !orderField.isEmpty() ? m_store->orderedQuery(ref, orderField, !descending)
                        : !whereField.isEmpty() ? m_store->orderedQuery(ref, whereField)
                                                : m_store->collectionQuery(ref);
    auto snapshot = read(query);
    if (!snapshot) {
        return 1;
    }
    for (const DocumentSnapshot &document : snapshot->documents) {
        if (whereValue) {
            const Value *value = document.field(whereField);
            if (!value || value->typeOrder() != whereValue->typeOrder()) {
                continue;
            }
            const auto c = *value <=> *whereValue;
            const bool keep = op == QLatin1String("==")   ? c == 0
                              : op == QLatin1String("!=") ? c != 0
                              : op == QLatin1String("<")  ? c < 0
                              : op == QLatin1String("<=") ? c <= 0
                              : op == QLatin1String(">")  ? c > 0
                                                          : c >= 0;
            if (!keep) {
                continue;
            }
        }
        if (json) {
            printBytes(DocumentText::jsonLine(document));
        } else {
            print(DocumentText::line(document));
        }
    }
    return 0;
}

int AdminTool::today(const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin today [--json]\nToday's appointments "
                                        "(device calendar and time zone), one per line.\n");
    CommandLine line({Json});
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    const QStringList rest = line.positional();
    const bool json = line.isSet(Json);
    if (!rest.isEmpty()) {
        return usage(QStringLiteral("unexpected \"%1\"").arg(rest[0]), help);
    }
    if (!openStore(StoreOpenMode::Read)) {
        return 1;
    }
    auto snapshot = read(appointmentsQuery(todayRange()));
    if (!snapshot) {
        return 1;
    }
    for (const DocumentSnapshot &document : snapshot->documents) {
        if (json) {
            printBytes(DocumentText::jsonLine(document));
        } else {
            print(document.id() + QStringLiteral("  ") +
                  DocumentText::appointmentSummary(*appointmentFromDocument(document)));
        }
    }
    return 0;
}

int AdminTool::watch(const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin watch today\nPrints each change of today's appointments as it "
        "happens (added, modified, removed), until interrupted.\n");
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    if (line.positional() != QStringList{QStringLiteral("today")}) {
        return usage(QStringLiteral("watch takes \"today\""), help);
    }
    if (!openStore(StoreOpenMode::Read)) {
        return 1;
    }
    // Ctrl-C ends the watch cleanly.
    QObject owner;
    quitOnTerminationSignals(&owner);
    int status = 0;
    bool first = true;
    m_store->listen(
        &owner, appointmentsQuery(todayRange()),
        [&](const QuerySnapshot *snapshot, const StoreError *error) {
            if (error) {
                fail(error->description);
                return;
            }
            if (first) {
                first = false;
                print(QStringLiteral("watching %1 appointments of today")
                          .arg(snapshot->documents.size()));
                return;
            }
            for (const DocumentChange &change : snapshot->changes) {
                const QString id = change.document.id();
                if (change.kind == DocumentChange::Removed) {
                    print(QStringLiteral("removed ") + id);
                    continue;
                }
                print((change.kind == DocumentChange::Added ? QStringLiteral("added ")
                                                            : QStringLiteral("modified ")) +
                      id + QStringLiteral("  ") +
                      DocumentText::appointmentSummary(*appointmentFromDocument(change.document)));
            }
        });
    QCoreApplication::exec();
    return status;
}

// Documents per part of an import: small enough that the store starts writing soon after the
// file is opened, large enough that each part's own cost is nothing.
constexpr qsizetype ImportPartSize = 2000;

int AdminTool::importCollection(const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin import COLLECTION FILE.json\nFILE is a JSON array of objects as "
        "`export` writes them: \"id\" (generated when absent) and the fields. Documents with the "
        "same id are replaced. Nothing is written unless the whole file is valid. Files of up to "
        "256 MiB are read.\n");
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() != 2) {
        return usage(QStringLiteral("import takes COLLECTION and FILE"), help);
    }
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), words[0])) {
        return usage(*error, help);
    }
    QFile file(words[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read %1: %2").arg(words[1], file.errorString()));
    }
    // A bound on what is read, so a wrong path (a device, a huge file) ends in an error
    // instead of exhausting memory.
    constexpr qint64 MaxImportBytes = qint64(256) << 20;
    QByteArray text = file.read(MaxImportBytes + 1);
    if (text.size() > MaxImportBytes) {
        return fail(QStringLiteral("%1 is larger than %2 MiB; split it into several files")
                        .arg(words[1])
                        .arg(MaxImportBytes >> 20));
    }
    if (!openStore()) {
        return 1;
    }
    // One write, made in parts: the store writes each part while the next is read, all in one
    // transaction, so a fault anywhere in the file still leaves the store as it was.
    auto parts = std::make_shared<WriteBatchParts>();
    // The documents written are not freed: the program ends right after, and the system takes
    // the memory back at once, where freeing a large file's values one by one took longer than
    // writing them.
    auto *written = new std::vector<std::shared_ptr<void>>;
    auto keep = [written](std::vector<std::shared_ptr<void>> spent) {
        written->insert(written->end(), std::make_move_iterator(spent.begin()),
                        std::make_move_iterator(spent.end()));
    };
    QString error;
    std::optional<QString> badId;
    bool storeStopped = false;
    std::optional<qsizetype> imported;
    const std::optional<StoreError> failure = waitQuietly([&](auto done) {
        m_store->commitParts(parts, done);
        imported = DocumentText::parseExportInParts(
            text, &error, ImportPartSize, [&](std::vector<DocumentText::ImportedDocument> &part) {
                WriteBatch batch;
                batch.reserve(part.size());
                for (auto &document : part) {
                    if (!document.id) {
                        batch.add(m_store->collection(words[0]), std::move(document.fields));
                        continue;
                    }
                    if (auto bad = DocumentStore::checkName(QStringLiteral("document identifier"),
                                                            *document.id)) {
                        badId = *bad;
                        return false;
                    }
                    batch.set(m_store->document(words[0], *document.id),
                              std::move(document.fields));
                }
                storeStopped = !parts->add(std::move(batch));
                keep(parts->takeSpent());
                return !storeStopped;
            });
        if (imported) {
            parts->finish();
        } else {
            parts->abandon(badId.value_or(error));
        }
    });
    keep(parts->takeSpent());
    if (!imported) {
        // Nothing was written. What was wrong with the file is the news, unless the store
        // had stopped taking parts first.
        return fail(storeStopped && failure
                        ? failure->description
                        : words[1] + QStringLiteral(": ") + badId.value_or(error));
    }
    if (failure) {
        return fail(failure->description);
    }
    print(QStringLiteral("imported %1 documents into %2").arg(*imported).arg(words[0]));
    return 0;
}

int AdminTool::exportCollection(const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin export COLLECTION\nPrints a JSON array that `import` reads back "
        "exactly (integers, doubles, timestamps and bytes keep their types).\n");
    CommandLine line;
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() != 1) {
        return usage(QStringLiteral("export takes one COLLECTION"), help);
    }
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), words[0])) {
        return usage(*error, help);
    }
    if (!openStore(StoreOpenMode::Read)) {
        return 1;
    }
    auto snapshot = read(m_store->collectionQuery(m_store->collection(words[0])));
    if (!snapshot) {
        return 1;
    }
    QByteArray out = "[";
    for (size_t i = 0; i < snapshot->documents.size(); ++i) {
        out += (i ? ",\n " : "\n ") + DocumentText::exactLine(snapshot->documents[i]);
    }
    out += snapshot->documents.empty() ? "]" : "\n]";
    printBytes(out);
    if (snapshot->damaged) {
        // A backup that silently lacks records would be trusted.
        return fail(QStringLiteral("%1 damaged document(s) of %2 could not be read and are "
                                   "missing from the export")
                        .arg(snapshot->damaged)
                        .arg(words[0]));
    }
    return 0;
}

int AdminTool::audit(const QStringList &args) {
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
    if (auto done = readWords(line, args, help)) {
        return *done;
    }
    if (!line.positional().isEmpty()) {
        return usage(QStringLiteral("unexpected \"%1\"").arg(line.positional()[0]), help);
    }
    AuditFilter filter;
    if (line.isSet(since)) {
        const QString text = line.value(since);
        QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid()) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            if (day.isValid()) {
                when = day.startOfDay();
            }
        }
        if (!when.isValid()) {
            return usage(QStringLiteral("\"%1\" is not an ISO 8601 date or time").arg(text), help);
        }
        filter.since = Timestamp::fromDateTime(when);
    }
    if (line.isSet(document)) {
        QString error;
        auto ref = parsePath(line.value(document), &error);
        if (!ref) {
            return usage(error, help);
        }
        filter.document = ref->path();
    }
    if (!openStore()) {
        return 1;
    }
    QEventLoop loop;
    std::optional<std::vector<AuditRecord>> records;
    m_store->readAudit(filter, [&](const std::vector<AuditRecord> *found, const StoreError *error) {
        if (found) {
            records = *found;
        } else {
            fail(error->description);
        }
        loop.quit();
    });
    loop.exec();
    if (!records) {
        return 1;
    }
    const bool json = line.isSet(Json);
    for (const AuditRecord &record : *records) {
        const QString at = QDateTime::fromMSecsSinceEpoch(record.at.micros / 1000, Qt::UTC)
                               .toString(Qt::ISODateWithMs);
        if (json) {
            printBytes(QJsonDocument(QJsonObject{{QStringLiteral("at"), at},
                                                 {QStringLiteral("actor"), record.actor},
                                                 {QStringLiteral("action"), record.action},
                                                 {QStringLiteral("document"), record.document},
                                                 {QStringLiteral("fields"),
                                                  QJsonArray::fromStringList(record.fields)}})
                           .toJson(QJsonDocument::Compact));
        } else {
            print(QStringList{at, record.actor, record.action,
                              record.document.isEmpty() ? QStringLiteral("-") : record.document,
                              record.fields.join(QStringLiteral(", "))}
                      .join(QStringLiteral("  "))
                      .trimmed());
        }
    }
    return 0;
}

} // namespace vendara

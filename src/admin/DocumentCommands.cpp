/*
 * Command-line handlers that get, set, add, delete and list documents. Each reads its words
 * through session.readWords, checks paths, names and values, and only then opens the store
 * (read-only for get and list), so a usage error never touches the store. Writes block in
 * session.wait until the store calls back, and every handler returns 0 on success or 1 on failure.
 * list filters by --where after reading, comparing only values of the same type order.
 */
#include "admin/DocumentCommands.h"

#include "admin/AdminSession.h"
#include "admin/CommandLine.h"
#include "admin/DocumentText.h"
#include "admin/ValueSyntax.h"

namespace vendara::DocumentCommands {

namespace {

// Appended to the help of set and add.
const char *const ValueHelp =
    "Values: 41 integer, 41.0 double, true/false, null, @2026-12-13T09:30:00Z or @now "
    "timestamp, \"quoted text\" or bare text, [...] / {...} as JSON.\n";

// The option name get and list share.
const QString Json = QStringLiteral("json");

} // namespace

int get(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin get PATH [--json]\n");
    CommandLine line({Json});
    // A returned value is already the exit code, and the command stops there.
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    const QStringList rest = line.positional();
    const bool json = line.isSet(Json);
    // Exactly one PATH; more or fewer is a usage error.
    if (rest.size() != 1) {
        return session.usage(QStringLiteral("get takes one PATH"), help);
    }
    QString error;
    auto ref = AdminSession::parsePath(rest[0], &error);
    if (!ref) {
        return session.usage(error, help);
    }
    if (!session.openStore(StoreOpenMode::Read)) {
        return 1;
    }
    Query query;
    query.kind = Query::Kind::Document;
    query.collection = ref->collection;
    query.documentId = ref->id;
    auto snapshot = session.read(query);
    if (!snapshot) {
        return 1;
    }
    // An empty result means the document does not exist, reported as a failure.
    if (snapshot->documents.empty()) {
        return session.fail(QStringLiteral("no document %1").arg(ref->path()));
    }
    const DocumentSnapshot &document = snapshot->documents[0];
    if (json) {
        session.printBytes(DocumentText::jsonLine(document));
    } else {
        session.print(DocumentText::line(document));
    }
    return 0;
}

// Merge mode keeps the fields not named and creates the document when missing.
int set(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin set PATH field=value ...\n"
                                        "Sets the fields, keeps the others; creates the document "
                                        "when missing.\n") +
                         QLatin1String(ValueHelp);
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() < 2) {
        return session.usage(QStringLiteral("set takes a PATH and at least one field=value"), help);
    }
    QString error;
    auto ref = AdminSession::parsePath(words[0], &error);
    if (!ref) {
        return session.usage(error, help);
    }
    const auto fields = AdminSession::parseFields(words.mid(1), &error);
    if (!fields) {
        return session.usage(error, help);
    }
    if (!session.openStore()) {
        return 1;
    }
    // The exit code follows whether the write completed without error.
    return session.wait([&](auto done) {
        session.store().set(*ref, *fields, DocumentStore::SetMode::Merge, done);
    })
               ? 0
               : 1;
}

int add(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin add COLLECTION field=value ...\n"
                                        "Prints the new document's identifier.\n") +
                         QLatin1String(ValueHelp);
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.isEmpty()) {
        return session.usage(QStringLiteral("add takes a COLLECTION"), help);
    }
    // The name is checked before the fields are parsed, so a bad name is reported first.
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), words[0])) {
        return session.usage(*error, help);
    }
    QString error;
    const auto fields = AdminSession::parseFields(words.mid(1), &error);
    if (!fields) {
        return session.usage(error, help);
    }
    if (!session.openStore()) {
        return 1;
    }
    DocumentRef ref;
    // `ref` is assigned inside the callback and printed only after the write completed.
    if (!session.wait([&](auto done) {
            ref = session.store().add(session.store().collection(words[0]), *fields, done);
        })) {
        return 1;
    }
    session.print(ref.id);
    return 0;
}

// Reached as the "delete" command.
int remove(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin delete PATH\n");
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() != 1) {
        return session.usage(QStringLiteral("delete takes one PATH"), help);
    }
    QString error;
    auto ref = AdminSession::parsePath(words[0], &error);
    if (!ref) {
        return session.usage(error, help);
    }
    if (!session.openStore()) {
        return 1;
    }
    return session.wait([&](auto done) { session.store().remove(*ref, done); }) ? 0 : 1;
}

int list(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin list COLLECTION [--where FIELD OP VALUE] [--order FIELD [--desc]] "
        "[--json]\nOP is one of == != < <= > >=; only values of VALUE's type match.\n");
    // --where takes three words, so it is taken out before CommandLine reads the rest. No value
    // means it was malformed; an empty list means it was not given.
    QStringList rest = args;
    QString error;
    const auto where = CommandLine::takeOption(&rest, QStringLiteral("--where"), 3, &error,
                                               QStringLiteral("--where needs FIELD OP VALUE"));
    const QString Desc = QStringLiteral("desc"), Order = QStringLiteral("order");
    CommandLine line({Json, Desc},
                     {{Order, QStringLiteral("FIELD"), QStringLiteral("--order needs a FIELD")}});
    if (auto done = session.readWords(line, rest, help)) {
        return *done;
    }
    // The --where error is reported only after readWords has run.
    if (!where) {
        return session.usage(error, help);
    }
    QString whereField, op;
    std::optional<Value> whereValue;
    if (!where->isEmpty()) {
        whereField = where->at(0);
        op = where->at(1);
        whereValue = ValueSyntax::parse(where->at(2), &error);
        if (!whereValue) {
            return session.usage(error, help);
        }
        static const QStringList ops = {"==", "!=", "<", "<=", ">", ">="};
        if (!ops.contains(op)) {
            return session.usage(QStringLiteral("unknown operator \"%1\"").arg(op), help);
        }
    }
    const bool json = line.isSet(Json), descending = line.isSet(Desc);
    const QString orderField = line.value(Order);
    const QStringList words = line.positional();
    if (words.size() > 1) {
        return session.usage(QStringLiteral("unexpected \"%1\"").arg(words[1]), help);
    }
    const QString collection = words.value(0);
    if (collection.isEmpty()) {
        return session.usage(QStringLiteral("list takes a COLLECTION"), help);
    }
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), collection)) {
        return session.usage(*error, help);
    }
    if (!session.openStore(StoreOpenMode::Read)) {
        return 1;
    }
    const CollectionRef ref = session.store().collection(collection);
    // --order wins; with only --where the query is ordered on the filtered field; otherwise the
    // whole collection.
    const Query query = !orderField.isEmpty()
                            ? session.store().orderedQuery(ref, orderField, !descending)
                        : !whereField.isEmpty() ? session.store().orderedQuery(ref, whereField)
                                                : session.store().collectionQuery(ref);
    auto snapshot = session.read(query);
    if (!snapshot) {
        return 1;
    }
    for (const DocumentSnapshot &document : snapshot->documents) {
        if (whereValue) {
            const Value *value = document.field(whereField);
            // A missing field or another type order is skipped, e.g. --where age > 30 passes over
            // an age stored as text "31".
            if (!value || value->typeOrder() != whereValue->typeOrder()) {
                continue;
            }
            // Three-way compare; the last branch is ">=" because the operator was checked above.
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
            session.printBytes(DocumentText::jsonLine(document));
        } else {
            session.print(DocumentText::line(document));
        }
    }
    return 0;
}

} // namespace vendara::DocumentCommands

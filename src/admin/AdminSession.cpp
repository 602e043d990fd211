/*
 * Gives every admin command one shared session: output helpers that pass text through
 * DocumentText::terminalSafe before writing (print, usage, fail, warn), exit statuses 2 for bad
 * usage and 1 for failure, a store opened lazily and at most once, and blocking wrappers that run
 * a local QEventLoop until an asynchronous store call reports back. A command first calls
 * readWords, then openStore, and only then store(), wait or read.
 */
#include "admin/AdminSession.h"

#include "admin/CommandLine.h"
#include "admin/DocumentText.h"
#include "admin/ValueSyntax.h"

#include <QEventLoop>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace vendara {

AdminSession::AdminSession(Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_out(stdout)
    , m_err(stderr) {}

void AdminSession::print(const QString &line) {
    m_out << DocumentText::terminalSafe(line) << '\n';
    m_out.flush();
}

// The QTextStream buffer is flushed first so that text printed earlier through m_out appears
// before these raw bytes, which go straight to stdio without terminalSafe.
void AdminSession::printBytes(const QByteArray &line) {
    m_out.flush();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void AdminSession::printText(const QString &text) {
    m_out << text;
    m_out.flush();
}

int AdminSession::usage(const QString &error, const QString &help) {
    m_err << "vendara-admin: " << DocumentText::terminalSafe(error) << '\n' << help;
    m_err.flush();
    return 2;
}

int AdminSession::fail(const QString &error) {
    m_err << "vendara-admin: " << DocumentText::terminalSafe(error) << '\n';
    m_err.flush();
    return 1;
}

void AdminSession::warn(const QString &text) {
    m_err << "vendara-admin: warning: " << DocumentText::terminalSafe(text) << '\n';
    m_err.flush();
}

std::optional<int> AdminSession::readWords(CommandLine &line, const QStringList &args,
                                           const QString &help) {
    // Help is checked before the parse result, so when the parser recorded -h or --help the help
    // text is printed with status 0 even if parsing also failed.
    const bool parsed = line.parse(args);
    if (line.wantsHelp()) {
        printText(help);
        return 0;
    }
    if (!parsed) {
        return usage(line.error(), help);
    }
    return std::nullopt;
}

QString AdminSession::actor() {
    // The system account running the tool, as the audit trail names it.
    const passwd *user = getpwuid(geteuid());
    // Without a passwd entry the numeric id is used instead, e.g. uid 1001 gives "admin:1001".
    return QStringLiteral("admin:") + (user && user->pw_name ? QString::fromLocal8Bit(user->pw_name)
                                                             : QString::number(geteuid()));
}

bool AdminSession::openStore(StoreOpenMode mode) {
    // A second call returns true without reopening, whatever mode it asks for, so the first call's
    // mode holds for the rest of the session.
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

std::optional<DocumentRef> AdminSession::parsePath(const QString &path, QString *error) {
    const QStringList parts = path.split(QLatin1Char('/'));
    // Exactly one slash is accepted: "appointments/A1" passes, while "appointments" and "a/b/c"
    // are refused.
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

std::optional<Value::Map> AdminSession::parseFields(const QStringList &assignments,
                                                    QString *error) {
    Value::Map fields;
    for (const QString &assignment : assignments) {
        auto parsed = ValueSyntax::parseAssignment(assignment, error);
        if (!parsed) {
            return std::nullopt;
        }
        // A later assignment to the same field replaces an earlier one; the first assignment that
        // fails to parse ends the loop with parseAssignment's error.
        fields.insert_or_assign(parsed->first, parsed->second);
    }
    return fields;
}

bool AdminSession::wait(const std::function<void(DocumentStore::WriteCompletion)> &write) {
    if (auto failure = waitQuietly(write)) {
        fail(failure->description);
        return false;
    }
    return true;
}

std::optional<StoreError>
AdminSession::waitQuietly(const std::function<void(DocumentStore::WriteCompletion)> &write) {
    QEventLoop loop;
    std::optional<StoreError> failure;
    bool done = false;
    // The completion may run inside write itself; the done flag then skips exec(), because a
    // quit() called before exec() would not stop the loop.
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

std::optional<QuerySnapshot> AdminSession::read(const Query &query) {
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

} // namespace vendara

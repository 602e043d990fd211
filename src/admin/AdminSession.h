#pragma once

#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "store/StoreFactory.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

namespace vendara {

class CommandLine;

// What every vendara-admin command shares: the configuration, the store (opened once, when a
// command first needs it), the tool's output and its one-line errors. Exit codes: 0 done,
// 1 failed, 2 bad usage.
class AdminSession {
public:
    explicit AdminSession(Configuration configuration);

    Configuration &configuration() { return m_configuration; }
    // Only after openStore() succeeded.
    DocumentStore &store() { return *m_store; }

    // Commands that only read open the store with StoreOpenMode::Read: no write lock.
    bool openStore(StoreOpenMode mode = StoreOpenMode::Use);

    // Reads a command's words; the exit status when the command ends there (its help was
    // asked for, or the words are wrong).
    std::optional<int> readWords(CommandLine &line, const QStringList &args, const QString &help);
    int usage(const QString &error, const QString &help);
    int fail(const QString &error);
    // A problem that does not end the command.
    void warn(const QString &text);
    void print(const QString &line);
    void printBytes(const QByteArray &line);
    // Text as it is, for the help texts.
    void printText(const QString &text);

    // Runs the event loop until the write completes; false (with a message) on failure.
    bool wait(const std::function<void(DocumentStore::WriteCompletion)> &write);
    // The same without printing: the write's error, if any.
    static std::optional<StoreError>
    waitQuietly(const std::function<void(DocumentStore::WriteCompletion)> &write);
    // The query's result; nullopt (with a message) on failure.
    std::optional<QuerySnapshot> read(const Query &query);

    // The reason in `error` when PATH is not collection/id with valid names.
    static std::optional<DocumentRef> parsePath(const QString &path, QString *error);
    static std::optional<Value::Map> parseFields(const QStringList &assignments, QString *error);

private:
    // "admin:<system user>": who the audit trail names for this tool's writes.
    static QString actor();

    Configuration m_configuration;
    std::unique_ptr<DocumentStore> m_store;
    QTextStream m_out;
    QTextStream m_err;
};

} // namespace vendara

#pragma once

#include "model/Configuration.h"
#include "model/DocumentStore.h"
#include "store/StoreFactory.h"

#include <QStringList>
#include <QTextStream>

#include <memory>

namespace vendara {

class CommandLine;

// vendara-admin: the clinic's command-line tool. Every write goes through DocumentStore,
// as the app's do. Exit codes: 0 done, 1 failed, 2 bad usage.
class AdminTool {
public:
    explicit AdminTool(Configuration configuration);
    int run(const QStringList &arguments);

private:
    int init(const QStringList &args);
    int demo(const QStringList &args);
    int get(const QStringList &args);
    int set(const QStringList &args);
    int add(const QStringList &args);
    int remove(const QStringList &args);
    int list(const QStringList &args);
    int today(const QStringList &args);
    int watch(const QStringList &args);
    int importCollection(const QStringList &args);
    int exportCollection(const QStringList &args);
    int audit(const QStringList &args);
    // "admin:<system user>": who the audit trail names for this tool's writes.
    static QString actor();

    // Reads a command's words; the exit status when the command ends there (its help was
    // asked for, or the words are wrong).
    std::optional<int> readWords(CommandLine &line, const QStringList &args, const QString &help);
    // Commands that only read open the store with StoreOpenMode::Read: no write lock.
    bool openStore(StoreOpenMode mode = StoreOpenMode::Use);
    int usage(const QString &error, const QString &help);
    int fail(const QString &error);
    // The reason in `error` when PATH is not collection/id with valid names.
    static std::optional<DocumentRef> parsePath(const QString &path, QString *error);
    static std::optional<Value::Map> parseFields(const QStringList &assignments, QString *error);
    // Runs the event loop until the write completes; false (with a message) on failure.
    bool wait(const std::function<void(DocumentStore::WriteCompletion)> &write);
    // The same without printing: the write's error, if any.
    static std::optional<StoreError>
    waitQuietly(const std::function<void(DocumentStore::WriteCompletion)> &write);
    std::optional<QuerySnapshot> read(const Query &query);
    void print(const QString &line);
    void printBytes(const QByteArray &line);

    Configuration m_configuration;
    std::unique_ptr<DocumentStore> m_store;
    QTextStream m_out;
    QTextStream m_err;
};

} // namespace vendara

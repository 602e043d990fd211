#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace vendara {

// Where and how to reach the server. The URL carries host, database, user, TLS and other
// options; the password travels apart from it and is handed to libpq as a parameter only.
struct PostgresSettings {
    QString url;
    QByteArray password;
    QString applicationName = QStringLiteral("vendara"); // unless the URL names one
    // How long a statement may wait for another client's lock, and run at all, before the
    // server cancels it and it fails with "store busy" (the server's lock_timeout and
    // statement_timeout, in ms; 0 waits without bound).
    int lockTimeoutMs = DefaultLockTimeoutMs;
    int statementTimeoutMs = DefaultStatementTimeoutMs;
    // A connection that waits for notifications: the server's idle_session_timeout (which would
    // end it between changes) is turned off for it.
    bool listens = false;

    static constexpr int DefaultLockTimeoutMs = 5000;
    static constexpr int DefaultStatementTimeoutMs = 60000;
};

// The parameters of one statement. Text travels as text, bytes in binary: no value is ever
// spliced into SQL.
class PostgresParams {
public:
    PostgresParams &text(const QString &value);
    PostgresParams &bytes(const QByteArray &value);
    PostgresParams &integer(qint64 value);
    // Arrays (binary form) for $n::text[] and $n::bytea[].
    PostgresParams &textArray(const QStringList &values);
    PostgresParams &bytesArray(const QList<QByteArray> &values);

    int count() const { return int(m_values.size()); }
    std::vector<const char *> values() const;
    const std::vector<int> &lengths() const { return m_lengths; }
    const std::vector<int> &formats() const { return m_formats; }

private:
    PostgresParams &add(QByteArray value, int format);
    std::vector<QByteArray> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

// The result of one statement, columns in binary format.
class PostgresResult {
public:
    PostgresResult() = default;
    explicit PostgresResult(PGresult *result)
        : m_result(result) {}
    ~PostgresResult();
    PostgresResult(PostgresResult &&other) noexcept;
    PostgresResult &operator=(PostgresResult &&other) noexcept;
    PostgresResult(const PostgresResult &) = delete;
    PostgresResult &operator=(const PostgresResult &) = delete;

    bool ok() const;
    int rows() const;
    qint64 affected() const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    qint64 integer(int row, int column) const; // int8
    bool boolean(int row, int column) const;
    // Five-character SQLSTATE, empty when there is none.
    QByteArray sqlState() const;
    // The server cancelled the statement after the lock or statement timeout: nothing of it
    // was done, and it may be tried again later.
    bool busy() const;
    // The server's primary message in one line; "store busy: ..." when busy().
    QString error() const;

private:
    PGresult *m_result = nullptr;
};

// One libpq connection, used by one thread at a time. Blocking calls; the owner decides
// which thread may block.
class PostgresConnection {
public:
    explicit PostgresConnection(PostgresSettings settings);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection &) = delete;
    PostgresConnection &operator=(const PostgresConnection &) = delete;

    // Connects (closing any earlier connection) and sets the timeouts of the settings. False
    // and a one-line `error` on failure.
    bool open(QString *error);
    void close();
    bool isOpen() const;
    // True once a call found the connection broken (the server went away or killed it).
    bool isBroken() const;
    // Inside a transaction (open or failed), as the server last said.
    bool inTransaction() const;

    // Runs one statement with binary results. A statement run with `cached` is prepared
    // once per connection; pass only string literals then (the pointer is the key).
    PostgresResult exec(const char *sql, const PostgresParams &params = {}, bool cached = false);
    // Statements sent together and answered in one round trip (libpq's pipeline mode),
    // each prepared once per connection like a cached exec. Results come back in order;
    // after a failed statement the rest are not run and come back not ok.
    struct Statement {
        const char *sql;
        PostgresParams params;
    };
    std::vector<PostgresResult> pipeline(const std::vector<Statement> &statements);
    // Runs `sql`, a COPY ... FROM STDIN, with the data `next` gives: it appends the next
    // piece to its argument and returns false after the last. Not in a pipeline.
    PostgresResult copyIn(const char *sql, const std::function<bool(QByteArray &)> &next);
    // Several statements without parameters (schema scripts).
    PostgresResult script(const char *sql);

    // The last connection-level failure in one line (no secrets: libpq never echoes them).
    QString lastError() const;
    PGconn *handle() const { return m_conn; }
    int socket() const;
    int backendPid() const;

    const PostgresSettings &settings() const { return m_settings; }

    // Refuses URLs that carry a password or cannot be parsed; nullopt when usable.
    static std::optional<QString> checkUrl(const QString &url);
    // Which server and database a URL names, and as whom: "user@host:port/dbname", parts left
    // empty that the URL does not give. Never a password.
    static QString address(const QString &url);

private:
    bool applyLimits(QString *error);
    // The name of `sql` prepared on this connection; empty and `failure` set when it fails.
    QByteArray prepared(const char *sql, int parameterCount, PostgresResult &failure);

    PostgresSettings m_settings;
    PGconn *m_conn = nullptr;
    QHash<const char *, QByteArray> m_prepared;
};

// One line of text from a libpq message.
QString oneLine(const char *message);

} // namespace vendara

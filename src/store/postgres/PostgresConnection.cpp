/*
 * Wraps libpq. PostgresParams collects parameter values, lengths and formats, and PostgresResult
 * owns one PGresult and reads typed columns from it. PostgresConnection owns one PGconn: open
 * connects, sets session timeouts and leaves the connection non-blocking. pipeline and copyIn
 * switch the connection to blocking for their round and switch it back afterwards. exec runs a
 * statement either unnamed or prepared once and reused by name, always asking for binary results.
 * close frees the connection and forgets the prepared names, since they belong to the session.
 */
#include "store/postgres/PostgresConnection.h"

#include "store/postgres/PostgresBinary.h"

#include <QHash>

#include <QRegularExpression>
#include <QtEndian>

#include <libpq-fe.h>

namespace vendara {

// Only the first line is kept, trimmed and with inner whitespace collapsed; a null message reads
// as empty.
QString oneLine(const char *message) {
    // libpq's further lines are hints ("This probably means..."), not the reason.
    return QString::fromUtf8(message ? message : "")
        .trimmed()
        .section(QLatin1Char('\n'), 0, 0)
        .simplified();
}

PostgresParams &PostgresParams::add(QByteArray value, int format) {
    // The three lists grow together, so index i of each one describes parameter i.
    m_lengths.push_back(int(value.size()));
    m_values.push_back(std::move(value));
    m_formats.push_back(format);
    return *this;
}

PostgresParams &PostgresParams::text(const QString &value) {
    // Format 0 means text and 1 means binary, as libpq reads the formats array.
    return add(value.toUtf8(), 0);
}

PostgresParams &PostgresParams::bytes(const QByteArray &value) {
    return add(value, 1);
}

PostgresParams &PostgresParams::integer(qint64 value) {
    // Integers go as decimal text, so the server converts them to whatever type the parameter has.
    return add(QByteArray::number(value), 0);
}

// Arrays go in binary: a large import sends millions of elements, which the text form
// (quoted, and hex for bytea) made the server parse character by character.
PostgresParams &PostgresParams::textArray(const QStringList &values) {
    QByteArray array;
    PostgresBinary::appendTextArray(array, values);
    return add(std::move(array), 1);
}

PostgresParams &PostgresParams::bytesArray(const QList<QByteArray> &values) {
    QByteArray array;
    PostgresBinary::appendBytesArray(array, values);
    return add(std::move(array), 1);
}

// The pointers point into m_values, so they stay valid only while these params live unchanged.
std::vector<const char *> PostgresParams::values() const {
    std::vector<const char *> result;
    result.reserve(m_values.size());
    for (const QByteArray &value : m_values) {
        result.push_back(value.constData());
    }
    return result;
}

PostgresResult::~PostgresResult() {
    // PQclear ignores null, so a moved-from result needs no check.
    PQclear(m_result);
}

PostgresResult::PostgresResult(PostgresResult &&other) noexcept
    : m_result(std::exchange(other.m_result, nullptr)) {}

PostgresResult &PostgresResult::operator=(PostgresResult &&other) noexcept {
    // The self-check keeps a self-move from clearing the very result it would keep.
    if (this != &other) {
        PQclear(m_result);
        m_result = std::exchange(other.m_result, nullptr);
    }
    return *this;
}

bool PostgresResult::ok() const {
    if (!m_result) {
        return false;
    }
    const ExecStatusType status = PQresultStatus(m_result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PostgresResult::rows() const {
    return m_result ? PQntuples(m_result) : 0;
}

qint64 PostgresResult::affected() const {
    // PQcmdTuples gives the row count as text, which is empty for commands that report none; empty
    // reads as 0.
    return m_result ? QByteArray(PQcmdTuples(m_result)).toLongLong() : 0;
}

bool PostgresResult::isNull(int row, int column) const {
    return PQgetisnull(m_result, row, column);
}

QString PostgresResult::text(int row, int column) const {
    // Results are binary, so a text column holds its UTF-8 bytes as sent and is read as they are.
    return QString::fromUtf8(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

QByteArray PostgresResult::bytes(int row, int column) const {
    return QByteArray(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

qint64 PostgresResult::integer(int row, int column) const {
    // Only an 8-byte value, a binary int8, is read; any other length, a 4-byte int4 included,
    // reads as 0.
    if (PQgetlength(m_result, row, column) != 8) {
        return 0;
    }
    return qFromBigEndian<qint64>(PQgetvalue(m_result, row, column));
}

bool PostgresResult::boolean(int row, int column) const {
    // A binary boolean is one byte, non-zero for true.
    return PQgetlength(m_result, row, column) == 1 && *PQgetvalue(m_result, row, column) != 0;
}

QByteArray PostgresResult::sqlState() const {
    return m_result ? QByteArray(PQresultErrorField(m_result, PG_DIAG_SQLSTATE)) : QByteArray();
}

bool PostgresResult::busy() const {
    const QByteArray state = sqlState();
    return state == "55P03"     // lock_not_available: lock_timeout
           || state == "57014"; // query_canceled: statement_timeout
}

QString PostgresResult::error() const {
    if (!m_result) {
        return QStringLiteral("no result from the server");
    }
    const char *primary = PQresultErrorField(m_result, PG_DIAG_MESSAGE_PRIMARY);
    // The primary field is the message without its severity prefix; when it is absent, the whole
    // error message is cut to its first line.
    const QString message = oneLine(primary ? primary : PQresultErrorMessage(m_result));
    if (sqlState() == "55P03") {
        return QStringLiteral("store busy: another client holds a lock on this data (%1); "
                              "try again")
            .arg(message);
    }
    if (sqlState() == "57014") {
        return QStringLiteral("store busy: the store did not finish in time (%1); try again")
            .arg(message);
    }
    return message;
}

PostgresConnection::PostgresConnection(PostgresSettings settings)
    : m_settings(std::move(settings)) {}

PostgresConnection::~PostgresConnection() {
    close();
}

std::optional<QString> PostgresConnection::checkUrl(const QString &url) {
    // user:password@host: refused before parsing so that no message can echo it.
    static const QRegularExpression inlinePassword(
        QStringLiteral("^postgres(ql)?://[^/@?]*:[^/@?]*@"));
    if (inlinePassword.match(url).hasMatch()) {
        return QStringLiteral("the store URL must not carry a password: set VENDARA_STORE_PASSWORD "
                              "or a 0600 secrets file (store_password_file) instead");
    }
    char *message = nullptr;
    PQconninfoOption *options = PQconninfoParse(url.toUtf8().constData(), &message);
    if (!options) {
        // libpq's reason is left out whenever the URL mentions a password anywhere, so no part of
        // such a URL is repeated in the message.
        const QString why = url.contains(QLatin1String("password"), Qt::CaseInsensitive)
                                ? QString()
                                : QStringLiteral(": ") + oneLine(message);
        PQfreemem(message);
        return QStringLiteral("the store URL is not a valid PostgreSQL URL") + why;
    }
    std::optional<QString> error;
    // A password given after parsing, for instance as a query parameter, is refused here too; an
    // empty one passes.
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val) {
            error = QStringLiteral("the store URL must not carry a password: set "
                                   "VENDARA_STORE_PASSWORD or a 0600 secrets file "
                                   "(store_password_file) instead");
        }
    }
    PQconninfoFree(options);
    return error;
}

QString PostgresConnection::address(const QString &url) {
    PQconninfoOption *options = PQconninfoParse(url.toUtf8().constData(), nullptr);
    if (!options) {
        return {};
    }
    QHash<QByteArray, QString> given;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (option->val) {
            given.insert(option->keyword, QString::fromUtf8(option->val));
        }
    }
    PQconninfoFree(options);
    const QString host = given.value("host", given.value("hostaddr"));
    return QStringLiteral("%1@%2:%3/%4")
        .arg(given.value("user"), host, given.value("port"), given.value("dbname"));
}

bool PostgresConnection::open(QString *error) {
    // Any earlier connection is closed first, so reopening also forgets its prepared names.
    close();
    const QByteArray url = m_settings.url.toUtf8();
    const QByteArray application = m_settings.applicationName.toUtf8();
    // Defaults first, then the URL (which may override them), then what must hold.
    std::vector<const char *> keywords = {
        "connect_timeout",           "keepalives_idle", "keepalives_interval", "keepalives_count",
        "fallback_application_name", "dbname",          "client_encoding"};
    std::vector<const char *> values = {
        "10", "10", "5", "3", application.constData(), url.constData(), "UTF8"};
    if (!m_settings.password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(m_settings.password.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument expands the URL given as dbname. The keepalive values mean a peer that
    // stops answering is noticed about 10 + 3 × 5 = 25 seconds after it goes silent.
    m_conn = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        if (error) {
            *error = m_conn ? oneLine(PQerrorMessage(m_conn))
                            : QStringLiteral("out of memory while connecting");
        }
        close();
        return false;
    }
    // Server notices (NOTICE, the FATAL text of a killed session) are not for the console.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    if (!applyLimits(error)) {
        close();
        return false;
    }
    PQsetnonblocking(m_conn, 1);
    return true;
}

bool PostgresConnection::applyLimits(QString *error) {
    // For the session, after connecting, so that every statement from here on is bounded
    // whatever the URL's "options" say.
    const bool keepIdle = m_settings.listens && PQserverVersion(m_conn) >= 140000;
    const char *sql = keepIdle ? "SELECT set_config('lock_timeout', $1::text, false), "
                                 "set_config('statement_timeout', $2::text, false), "
                                 "set_config('idle_session_timeout', '0', false)"
                               : "SELECT set_config('lock_timeout', $1::text, false), "
                                 "set_config('statement_timeout', $2::text, false)";
    // Negative settings are clamped to 0, which disables that timeout. The false argument makes
    // each setting last for the session, not just one transaction.
    PostgresResult set = exec(sql, PostgresParams()
                                       .integer(qMax(0, m_settings.lockTimeoutMs))
                                       .integer(qMax(0, m_settings.statementTimeoutMs)));
    if (!set.ok()) {
        if (error) {
            *error = QStringLiteral("cannot set the store's timeouts: ") + set.error();
        }
        return false;
    }
    return true;
}

void PostgresConnection::close() {
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    // The prepared names belong to the session, so they are cleared even when there was no
    // connection.
    m_prepared.clear();
}

bool PostgresConnection::isOpen() const {
    // isOpen and isBroken are not opposites: a connection whose status is neither OK nor BAD
    // counts as neither.
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

bool PostgresConnection::isBroken() const {
    return !m_conn || PQstatus(m_conn) == CONNECTION_BAD;
}

bool PostgresConnection::inTransaction() const {
    const PGTransactionStatusType status = m_conn ? PQtransactionStatus(m_conn) : PQTRANS_UNKNOWN;
    // A failed transaction still counts as open, because it stays that way until it is rolled
    // back.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

QString PostgresConnection::lastError() const {
    return m_conn ? oneLine(PQerrorMessage(m_conn)) : QStringLiteral("not connected");
}

int PostgresConnection::socket() const {
    return m_conn ? PQsocket(m_conn) : -1;
}

int PostgresConnection::backendPid() const {
    return m_conn ? PQbackendPID(m_conn) : 0;
}

PostgresResult PostgresConnection::exec(const char *sql, const PostgresParams &params,
                                        bool cached) {
    if (!m_conn) {
        return PostgresResult();
    }
    const std::vector<const char *> values = params.values();
    // An unprepared statement goes through PQexecParams; the final 1 asks for binary results, as
    // the prepared path does.
    if (!cached) {
        return PostgresResult(PQexecParams(m_conn, sql, params.count(), nullptr, values.data(),
                                           params.lengths().data(), params.formats().data(), 1));
    }
    PostgresResult failure;
    // When preparing fails, the name is empty and failure holds the server's answer, which is
    // returned in place of a result.
    const QByteArray name = prepared(sql, params.count(), failure);
    if (name.isEmpty()) {
        return failure;
    }
    return PostgresResult(PQexecPrepared(m_conn, name.constData(), params.count(), values.data(),
                                         params.lengths().data(), params.formats().data(), 1));
}

QByteArray PostgresConnection::prepared(const char *sql, int parameterCount,
                                        PostgresResult &failure) {
    auto name = m_prepared.constFind(sql);
    if (name != m_prepared.constEnd()) {
        return *name;
    }
    // A new name takes the cache's size plus one, so the third distinct statement on a session
    // gets 3; close empties the cache, so a new session starts again from 1.
    const QByteArray newName = "vendara_" + QByteArray::number(m_prepared.size() + 1);
    PostgresResult done(PQprepare(m_conn, newName.constData(), sql, parameterCount, nullptr));
    if (!done.ok()) {
        failure = std::move(done);
        return {};
    }
    m_prepared.insert(sql, newName);
    return newName;
}

std::vector<PostgresResult> PostgresConnection::pipeline(const std::vector<Statement> &statements) {
    std::vector<PostgresResult> results;
    results.reserve(statements.size());
    // finish pads results with empty ones, which read as failed, so the caller gets one result per
    // statement.
    auto finish = [&] {
        while (results.size() < statements.size()) {
            results.emplace_back();
        }
        return std::move(results);
    };
    if (!m_conn) {
        return finish();
    }
    std::vector<QByteArray> names;
    // Every statement is prepared before any is sent, so a failed prepare sends nothing at all.
    for (const Statement &statement : statements) {
        PostgresResult failure;
        names.push_back(prepared(statement.sql, statement.params.count(), failure));
        if (names.back().isEmpty()) {
            results.push_back(std::move(failure));
            return finish();
        }
    }
    // Blocking while sending, so that libpq flushes everything it queued.
    PQsetnonblocking(m_conn, 0);
    bool sent = PQenterPipelineMode(m_conn) == 1;
    for (size_t i = 0; sent && i < statements.size(); ++i) {
        const PostgresParams &params = statements[i].params;
        const std::vector<const char *> values = params.values();
        sent = PQsendQueryPrepared(m_conn, names[i].constData(), params.count(), values.data(),
                                   params.lengths().data(), params.formats().data(), 1) == 1;
    }
    // The sync closes the batch, and its own result ends the reading loop below.
    sent = sent && PQpipelineSync(m_conn) == 1;
    // Each statement's result is followed by a null; the sync's own result ends the round.
    size_t nulls = 0;
    while (sent && !isBroken()) {
        PGresult *result = PQgetResult(m_conn);
        if (!result) {
            // With n statements, n nulls are expected plus at most one more. For 3 statements a
            // fourth null is still tolerated, and a fifth closes the connection.
            if (++nulls > statements.size() + 1) {
                close(); // out of step with the server: never guess, start afresh
                break;
            }
            continue;
        }
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        if (results.size() < statements.size()) {
            // After a failed statement, the later ones come back as aborted results, which still
            // fill their own places in order.
            results.emplace_back(result);
        } else {
            PQclear(result);
        }
    }
    // After the close above isBroken is true, so pipeline mode is exited and non-blocking restored
    // only on a connection still in use.
    if (!isBroken()) {
        PQexitPipelineMode(m_conn);
        PQsetnonblocking(m_conn, 1);
    }
    return finish();
}

PostgresResult PostgresConnection::copyIn(const char *sql,
                                          const std::function<bool(QByteArray &)> &next) {
    if (!m_conn) {
        return PostgresResult();
    }
    // Blocking, like a pipeline: each piece is handed to libpq whole.
    PQsetnonblocking(m_conn, 0);
    PGresult *started = PQexec(m_conn, sql);
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        if (!isBroken()) {
            PQsetnonblocking(m_conn, 1);
        }
        return PostgresResult(started);
    }
    PQclear(started);
    QByteArray piece;
    bool sent = true;
    for (bool more = true; sent && more;) {
        piece.clear();
        // next fills piece and returns false with the last one; an empty piece is skipped, so next
        // may end with nothing to send.
        more = next(piece);
        if (!piece.isEmpty()) {
            sent = PQputCopyData(m_conn, piece.constData(), int(piece.size())) == 1;
        }
    }
    // A refused piece leaves the server waiting: end the COPY as failed, so nothing of it stays.
    PostgresResult result;
    // Results are read until none is left, and each one replaces the last; result stays empty when
    // ending the COPY could not be sent.
    if (PQputCopyEnd(m_conn, sent ? nullptr : "the client could not send all rows") == 1) {
        while (PGresult *answer = PQgetResult(m_conn)) {
            result = PostgresResult(answer); // the last answer is the COPY's outcome
        }
    }
    if (!isBroken()) {
        PQsetnonblocking(m_conn, 1);
    }
    return result;
}

PostgresResult PostgresConnection::script(const char *sql) {
    if (!m_conn) {
        return PostgresResult();
    }
    // PQexec accepts several statements separated by semicolons, unlike exec, and returns the
    // result of the last one, in text form.
    return PostgresResult(PQexec(m_conn, sql));
}

} // namespace vendara

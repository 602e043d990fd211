/*
 * Prepares the PostgreSQL schema in one of two ways. Without `initialize` it only checks that the
 * version stored in vendara_meta equals Version. With it, one transaction takes an advisory lock,
 * makes sure the meta table exists, reads the stored version and runs each migration script newer
 * than that version in ascending order. It then records Version and commits. Every failure goes
 * through fail, which rolls back and fills `error`, so the database is left as it was and callers
 * get one line to show.
 */
#include "PostgresSchema.h"

#include "PostgresConnection.h"

#include <utility>

namespace vendara::PostgresSchema {

namespace {

// Serializes concurrent "vendara-admin init" runs against one database.
constexpr const char *LockSql = "SELECT pg_advisory_xact_lock(7408330650)";

// IF NOT EXISTS lets this run on every init, on a fresh database and on one already set up alike;
// it runs after the lock, so two concurrent inits do not both create it.
constexpr const char *MetaSql = R"sql(
CREATE TABLE IF NOT EXISTS vendara_meta (key text PRIMARY KEY, value text NOT NULL);
)sql";

// key is the primary key, so this yields no row or one; the text is read back with toInt.
constexpr const char *VersionSql = "SELECT value FROM vendara_meta WHERE key = 'schema_version'";
// An upsert: the first init inserts the row, and each later migration overwrites it. $1 arrives as
// an integer and is cast to text to fit the column.
constexpr const char *SetVersionSql =
    "INSERT INTO vendara_meta (key, value) VALUES ('schema_version', $1::text) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// to_regclass yields NULL rather than raising an error for a missing table, so a database that was
// never initialized answers false here instead of failing the query.
constexpr const char *HasMetaSql = "SELECT to_regclass('vendara_meta') IS NOT NULL";

// Version 1. Documents are exact CBOR; each top-level field also has a sort key in the
// field index, which serves every range and ordered query.
constexpr const char *Version1Sql = R"sql(
CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE TABLE vendara_documents (
    collection text COLLATE "C" NOT NULL,
    id text COLLATE "C" NOT NULL,
    data bytea NOT NULL,
    version bigint NOT NULL,
    PRIMARY KEY (collection, id)
);

CREATE TABLE vendara_field_index (
    collection text COLLATE "C" NOT NULL,
    id text COLLATE "C" NOT NULL,
    field bytea NOT NULL,
    key bytea NOT NULL,
    PRIMARY KEY (collection, id, field),
    FOREIGN KEY (collection, id) REFERENCES vendara_documents (collection, id)
        ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX vendara_field_index_key ON vendara_field_index (collection, field, key, id);

-- Listeners learn which document changed, never its content (payloads are capped).
CREATE FUNCTION vendara_documents_notify() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        PERFORM pg_notify('vendara_documents', json_build_array('', '', 'truncate')::text);
        RETURN NULL;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') AND
       (TG_OP = 'DELETE' OR OLD.collection <> NEW.collection OR OLD.id <> NEW.id) THEN
        PERFORM pg_notify('vendara_documents',
                          json_build_array(OLD.collection, OLD.id, 'delete')::text);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM pg_notify('vendara_documents',
                          json_build_array(NEW.collection, NEW.id, lower(TG_OP))::text);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER vendara_documents_changed AFTER INSERT OR UPDATE OR DELETE ON vendara_documents
    FOR EACH ROW EXECUTE FUNCTION vendara_documents_notify();
CREATE TRIGGER vendara_documents_truncated AFTER TRUNCATE ON vendara_documents
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_documents_notify();

-- Doctor accounts: bcrypt of the password's SHA-256 (so that any length and any byte
-- counts). Hashes are made and checked here and are never selected by a client.
CREATE TABLE vendara_accounts (
    name text COLLATE "C" PRIMARY KEY,
    hash text NOT NULL
);
CREATE FUNCTION vendara_password_digest(p_password bytea) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT encode(digest(p_password, 'sha256'), 'hex') $$;
CREATE FUNCTION vendara_add_account(p_name text, p_password bytea) RETURNS boolean
    LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO vendara_accounts (name, hash)
    VALUES (p_name, crypt(vendara_password_digest(p_password), gen_salt('bf', 10)))
    ON CONFLICT (name) DO NOTHING;
    RETURN FOUND;
END
$$;
CREATE FUNCTION vendara_set_password(p_name text, p_password bytea) RETURNS boolean
    LANGUAGE plpgsql AS $$
BEGIN
    UPDATE vendara_accounts
    SET hash = crypt(vendara_password_digest(p_password), gen_salt('bf', 10))
    WHERE name = p_name;
    RETURN FOUND;
END
$$;
-- An unknown name costs one bcrypt too, so that timing does not tell names apart.
CREATE FUNCTION vendara_verify_password(p_name text, p_password bytea) RETURNS boolean
    LANGUAGE plpgsql AS $$
DECLARE
    stored text;
BEGIN
    SELECT hash INTO stored FROM vendara_accounts WHERE name = p_name;
    IF stored IS NULL THEN
        PERFORM crypt(vendara_password_digest(p_password), gen_salt('bf', 10));
        RETURN false;
    END IF;
    RETURN stored = crypt(vendara_password_digest(p_password), stored);
END
$$;
)sql";

// Version 2: the keys of the writes tablets sent from their outboxes.
constexpr const char *Version2Sql = R"sql(
CREATE TABLE vendara_write_keys (
    key text COLLATE "C" PRIMARY KEY,
    applied_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX vendara_write_keys_applied_at ON vendara_write_keys (applied_at);
)sql";

// Sends ROLLBACK so that a transaction opened by the init path does not stay open on the
// connection; its own result is ignored. It returns false so that callers can `return fail(...)`,
// and `error` may be null.
bool fail(PostgresConnection &connection, QString *error, const QString &text) {
    connection.script("ROLLBACK");
    if (error) {
        *error = text;
    }
    return false;
}

} // namespace

bool prepare(PostgresConnection &connection, bool initialize, QString *error) {
    // Check only: no transaction and no lock, and nothing is written.
    if (!initialize) {
        PostgresResult has = connection.exec(HasMetaSql);
        if (!has.ok()) {
            return fail(connection, error, QStringLiteral("cannot read the store: ") + has.error());
        }
        if (!has.boolean(0, 0)) {
            return fail(connection, error,
                        QStringLiteral("the PostgreSQL store has no Vendara schema yet: run "
                                       "\"vendara-admin init\" once"));
        }
        PostgresResult version = connection.exec(VersionSql);
        // A failed read or a missing version row counts as 0, which the check below reports as an
        // older schema. For example, a meta table with no schema_version row gives "older schema
        // (version 0)".
        const int found = version.ok() && version.rows() ? version.text(0, 0).toInt() : 0;
        if (found > Version) {
            return fail(connection, error,
                        QStringLiteral("the PostgreSQL store has schema version %1, newer than "
                                       "this Vendara Doctor knows (%2): update Vendara Doctor")
                            .arg(found)
                            .arg(Version));
        }
        if (found < Version) {
            return fail(connection, error,
                        QStringLiteral("the PostgreSQL store has an older schema (version %1): "
                                       "run \"vendara-admin init\" to migrate it")
                            .arg(found));
        }
        return true;
    }

    // One transaction: a failed migration leaves the store as it was.
    for (const char *sql : {"BEGIN", LockSql, MetaSql}) {
        PostgresResult step = connection.script(sql);
        if (!step.ok()) {
            return fail(connection, error,
                        QStringLiteral("cannot prepare the store: ") + step.error());
        }
    }
    PostgresResult version = connection.exec(VersionSql);
    if (!version.ok()) {
        return fail(connection, error,
                    QStringLiteral("cannot prepare the store: ") + version.error());
    }
    // A fresh database has no row, so found is 0 and every migration below runs.
    const int found = version.rows() ? version.text(0, 0).toInt() : 0;
    if (found > Version) {
        return fail(connection, error,
                    QStringLiteral("the PostgreSQL store has schema version %1, newer than this "
                                   "Vendara Doctor knows (%2): update Vendara Doctor")
                        .arg(found)
                        .arg(Version));
    }
    // Keeps the list below in step with Version: raising Version without adding its script stops
    // the build here.
    static_assert(Version == 2, "add the migration from the previous version here");
    // Each script brings the schema from the version before it. For example, with found = 1 only
    // Version2Sql runs; with found = 2 none runs, yet the version is still written and the
    // transaction committed.
    for (const auto &[version, sql] : {std::pair{1, Version1Sql}, std::pair{2, Version2Sql}}) {
        if (found >= version) {
            continue;
        }
        PostgresResult created = connection.script(sql);
        if (!created.ok()) {
            return fail(connection, error,
                        QStringLiteral("cannot create the store's tables: ") + created.error());
        }
    }
    // Written even when no script ran, in the same transaction, so the stored version changes only
    // together with the tables it describes.
    PostgresResult set = connection.exec(SetVersionSql, PostgresParams().integer(Version));
    if (!set.ok()) {
        return fail(connection, error, QStringLiteral("cannot prepare the store: ") + set.error());
    }
    // A failed COMMIT also goes through fail, so the caller sees false, and nothing of the
    // migration is reported as done.
    PostgresResult commit = connection.script("COMMIT");
    if (!commit.ok()) {
        return fail(connection, error,
                    QStringLiteral("cannot prepare the store: ") + commit.error());
    }
    return true;
}

} // namespace vendara::PostgresSchema

#include "store/postgres/PostgresSchema.h"

#include "store/postgres/PostgresConnection.h"

#include <tuple>
#include <utility>

namespace vendara::PostgresSchema {

namespace {

// Serializes concurrent "vendara-admin init" runs against one database.
constexpr const char *LockSql = "SELECT pg_advisory_xact_lock(7408330650)";

constexpr const char *MetaSql = R"sql(
CREATE TABLE IF NOT EXISTS vendara_meta (key text PRIMARY KEY, value text NOT NULL);
)sql";

constexpr const char *VersionSql = "SELECT value FROM vendara_meta WHERE key = 'schema_version'";
constexpr const char *SetVersionSql =
    "INSERT INTO vendara_meta (key, value) VALUES ('schema_version', $1::text) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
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

// Version 3: the audit trail. Every document write is recorded by the server, in the write's
// transaction: who (the transaction's "vendara.actor", set by the client; "db:<role>" for a
// write without one), when and which database role (the server's own values: clients may
// insert only the other columns), which document and which fields (names only, from the
// "written_fields" the client stores with each write). Nobody may change or delete a record:
// the privileges are withdrawn, owner included, and a trigger refuses it as well.
constexpr const char *Version3Sql = R"sql(
ALTER TABLE vendara_documents ADD COLUMN written_fields text[];

CREATE TABLE vendara_audit (
    seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    at timestamptz NOT NULL DEFAULT now(),
    db_user text NOT NULL DEFAULT session_user,
    actor text NOT NULL,
    action text NOT NULL,
    document text COLLATE "C" NOT NULL DEFAULT '',
    fields text[] NOT NULL DEFAULT '{}'
);
CREATE INDEX vendara_audit_document ON vendara_audit (document, seq);
CREATE INDEX vendara_audit_at ON vendara_audit (at);

CREATE FUNCTION vendara_audit_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'audit records cannot be changed or deleted' USING ERRCODE = '42501';
END
$$;
CREATE TRIGGER vendara_audit_kept BEFORE UPDATE OR DELETE ON vendara_audit
    FOR EACH ROW EXECUTE FUNCTION vendara_audit_refuse();
CREATE TRIGGER vendara_audit_not_truncated BEFORE TRUNCATE ON vendara_audit
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_audit_refuse();

CREATE FUNCTION vendara_documents_audit() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    who text := coalesce(nullif(current_setting('vendara.actor', true), ''),
                         'db:' || session_user);
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO vendara_audit (actor, action, document, fields)
        SELECT who, 'create', n.collection || '/' || n.id, coalesce(n.written_fields, '{}')
        FROM new_rows n;
    ELSIF TG_OP = 'UPDATE' THEN
        INSERT INTO vendara_audit (actor, action, document, fields)
        SELECT who, 'update', n.collection || '/' || n.id, coalesce(n.written_fields, '{}')
        FROM new_rows n;
    ELSE
        INSERT INTO vendara_audit (actor, action, document)
        SELECT who, 'delete', o.collection || '/' || o.id FROM old_rows o;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER vendara_documents_audited_insert AFTER INSERT ON vendara_documents
    REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_documents_audit();
CREATE TRIGGER vendara_documents_audited_update AFTER UPDATE ON vendara_documents
    REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_documents_audit();
CREATE TRIGGER vendara_documents_audited_delete AFTER DELETE ON vendara_documents
    REFERENCING OLD TABLE AS old_rows
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_documents_audit();
)sql";

// Version 4: passwords are hashed and checked by the clients (Argon2id), so that no password
// travels to the server, where a statement log would keep it. The functions that took
// passwords go; the accounts' bcrypt hashes stay and are checked by the clients, which replace
// each with an Argon2id hash at its next successful sign-in.
constexpr const char *Version4Sql = R"sql(
DROP FUNCTION IF EXISTS vendara_verify_password(text, bytea);
DROP FUNCTION IF EXISTS vendara_set_password(text, bytea);
DROP FUNCTION IF EXISTS vendara_add_account(text, bytea);
DROP FUNCTION IF EXISTS vendara_password_digest(bytea);
)sql";

// Version 5 (4 is the accounts'): the field index without its foreign key. Checking it cost
// one trigger call per index row, about twenty per document, for an import of 100,000
// documents 2.2 million; the writer removes a deleted document's keys itself, in the same
// statement (see PostgresSql::DeleteDocuments), and readers join each key to its document.
constexpr const char *Version5Sql = R"sql(
ALTER TABLE vendara_field_index
    DROP CONSTRAINT IF EXISTS vendara_field_index_collection_id_fkey;
)sql";

// Version 6: the fields the index holds, and notices per statement.
// - A field gets index keys from the first range, ordered or count query on it (by any
//   client: PostgresFieldRegistry), not for every field of every write: an import of 100,000
//   appointments wrote 2.5 million keys, nearly all for fields no query uses. A store of the
//   previous version keeps every field it has keys for.
// - Writers hold a shared lock on the registry from the start of their transaction, and the
//   client that adds a field holds it exclusively while it fills in the field's keys, so no
//   write can miss a field that a query has just added.
// - Listeners are told per statement: each document when a statement changed up to 100, else
//   each collection once ([collection, "", "collection"]: re-read its queries), so that a
//   100,000-document batch is a few notices instead of 100,000 per-row trigger calls.
constexpr const char *Version6Sql = R"sql(
CREATE TABLE IF NOT EXISTS vendara_indexed_fields (
    collection text COLLATE "C" NOT NULL,
    field bytea NOT NULL,
    PRIMARY KEY (collection, field)
);
INSERT INTO vendara_indexed_fields (collection, field)
    SELECT DISTINCT collection, field FROM vendara_field_index
    ON CONFLICT DO NOTHING;

CREATE OR REPLACE FUNCTION vendara_documents_notify_rows() RETURNS trigger
    LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        IF (SELECT count(*) FROM (SELECT FROM new_rows LIMIT 101) s) <= 100 THEN
            PERFORM pg_notify('vendara_documents',
                              json_build_array(n.collection, n.id, 'insert')::text)
            FROM new_rows n;
        ELSE
            PERFORM pg_notify('vendara_documents',
                              json_build_array(c.collection, '', 'collection')::text)
            FROM (SELECT DISTINCT collection FROM new_rows) c;
        END IF;
    ELSIF TG_OP = 'UPDATE' THEN
        IF (SELECT count(*) FROM (SELECT FROM new_rows LIMIT 101) s) <= 100 THEN
            PERFORM pg_notify('vendara_documents',
                              json_build_array(o.collection, o.id, 'delete')::text)
            FROM old_rows o
            WHERE NOT EXISTS (SELECT FROM new_rows n
                              WHERE n.collection = o.collection AND n.id = o.id);
            PERFORM pg_notify('vendara_documents',
                              json_build_array(n.collection, n.id, 'update')::text)
            FROM new_rows n;
        ELSE
            PERFORM pg_notify('vendara_documents',
                              json_build_array(c.collection, '', 'collection')::text)
            FROM (SELECT collection FROM old_rows UNION SELECT collection FROM new_rows) c;
        END IF;
    ELSE
        IF (SELECT count(*) FROM (SELECT FROM old_rows LIMIT 101) s) <= 100 THEN
            PERFORM pg_notify('vendara_documents',
                              json_build_array(o.collection, o.id, 'delete')::text)
            FROM old_rows o;
        ELSE
            PERFORM pg_notify('vendara_documents',
                              json_build_array(c.collection, '', 'collection')::text)
            FROM (SELECT DISTINCT collection FROM old_rows) c;
        END IF;
    END IF;
    RETURN NULL;
END
$$;
DROP TRIGGER IF EXISTS vendara_documents_changed ON vendara_documents;
DROP TRIGGER IF EXISTS vendara_documents_notified_insert ON vendara_documents;
DROP TRIGGER IF EXISTS vendara_documents_notified_update ON vendara_documents;
DROP TRIGGER IF EXISTS vendara_documents_notified_delete ON vendara_documents;
CREATE TRIGGER vendara_documents_notified_insert AFTER INSERT ON vendara_documents
    REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_documents_notify_rows();
CREATE TRIGGER vendara_documents_notified_update AFTER UPDATE ON vendara_documents
    REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_documents_notify_rows();
CREATE TRIGGER vendara_documents_notified_delete AFTER DELETE ON vendara_documents
    REFERENCING OLD TABLE AS old_rows
    FOR EACH STATEMENT EXECUTE FUNCTION vendara_documents_notify_rows();
)sql";

// Run by every init: what each role may do with the audit trail. Clients insert the record's
// content only; its time, role and number are the server's. Tablets' login roles belong to
// "vendara_client" (see the README); init creates that role when its own role may.
constexpr const char *GrantsSql = R"sql(
REVOKE ALL ON vendara_audit FROM PUBLIC;
REVOKE UPDATE, DELETE, TRUNCATE, INSERT ON vendara_audit FROM CURRENT_USER;
GRANT SELECT, INSERT (actor, action, document, fields) ON vendara_audit TO CURRENT_USER;
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vendara_client') THEN
        BEGIN
            CREATE ROLE vendara_client NOLOGIN;
        EXCEPTION WHEN insufficient_privilege THEN
            RETURN;
        END;
    END IF;
    GRANT SELECT, INSERT, UPDATE, DELETE ON vendara_documents, vendara_field_index
        TO vendara_client;
    GRANT SELECT ON vendara_meta TO vendara_client;
    GRANT SELECT, INSERT (actor, action, document, fields) ON vendara_audit TO vendara_client;
    GRANT SELECT, INSERT, UPDATE, DELETE ON vendara_accounts TO vendara_client;
    GRANT SELECT, INSERT, DELETE ON vendara_write_keys TO vendara_client;
    GRANT SELECT, INSERT ON vendara_indexed_fields TO vendara_client;
END
$$;
)sql";

bool fail(PostgresConnection &connection, QString *error, const QString &text) {
    connection.script("ROLLBACK");
    if (error) {
        *error = text;
    }
    return false;
}

} // namespace

bool prepare(PostgresConnection &connection, bool initialize, QString *error) {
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
    // A migration may take long on a big store; waiting for another client's lock stays bounded.
    for (const char *sql : {"BEGIN", "SET LOCAL statement_timeout = 0", LockSql, MetaSql}) {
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
    const int found = version.rows() ? version.text(0, 0).toInt() : 0;
    if (found > Version) {
        return fail(connection, error,
                    QStringLiteral("the PostgreSQL store has schema version %1, newer than this "
                                   "Vendara Doctor knows (%2): update Vendara Doctor")
                        .arg(found)
                        .arg(Version));
    }
    static_assert(Version == 6, "add the migration from the previous version here");
    for (const auto &[version, sql, what] :
         {std::tuple{1, Version1Sql, "the store's tables"},
          std::tuple{2, Version2Sql, "the write keys"},
          std::tuple{3, Version3Sql, "the audit trail"},
          std::tuple{4, Version4Sql, "the account checks"},
          std::tuple{5, Version5Sql, "the field index without its foreign key"},
          std::tuple{6, Version6Sql, "the indexed fields and the change notices"}}) {
        if (found >= version) {
            continue;
        }
        PostgresResult created = connection.script(sql);
        if (!created.ok()) {
            return fail(connection, error,
                        QStringLiteral("cannot create %1: ").arg(QLatin1String(what)) +
                            created.error());
        }
    }
    PostgresResult granted = connection.script(GrantsSql);
    if (!granted.ok()) {
        return fail(connection, error,
                    QStringLiteral("cannot set the audit trail's privileges: ") + granted.error());
    }
    PostgresResult set = connection.exec(SetVersionSql, PostgresParams().integer(Version));
    if (!set.ok()) {
        return fail(connection, error, QStringLiteral("cannot prepare the store: ") + set.error());
    }
    PostgresResult commit = connection.script("COMMIT");
    if (!commit.ok()) {
        return fail(connection, error,
                    QStringLiteral("cannot prepare the store: ") + commit.error());
    }
    return true;
}

} // namespace vendara::PostgresSchema

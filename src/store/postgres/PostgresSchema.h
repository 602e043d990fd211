#pragma once

#include <QString>

namespace vendara {

class PostgresConnection;

// The tables and the change trigger of a shared store, and the statements that use them.
namespace PostgresSchema {

constexpr int Version = 6;
// The channel the triggers notify with a JSON array [collection, id, operation], or
// [collection, "", "collection"] for a statement that changed many documents of it.
constexpr const char *Channel = "vendara_documents";

// Creates or migrates the schema (`initialize`), or checks that it is there and of this
// version. False and a one-line `error` otherwise.
bool prepare(PostgresConnection &connection, bool initialize, QString *error);

} // namespace PostgresSchema

// Every statement the store runs. Values travel as parameters only.
namespace PostgresSql {

inline constexpr const char *Listen = "LISTEN vendara_documents";

inline constexpr const char *SelectOne =
    "SELECT id, data FROM vendara_documents WHERE collection = $1::text AND id = $2::text";
inline constexpr const char *SelectKeys =
    "SELECT d.collection, d.id, d.data FROM unnest($1::text[], $2::text[]) AS k(collection, id) "
    "JOIN vendara_documents d ON d.collection = k.collection AND d.id = k.id";
inline constexpr const char *SelectCollection =
    "SELECT id, data FROM vendara_documents WHERE collection = $1::text ORDER BY id";
// Keys in [$3, $4]: the reader applies the exact bounds (see PostgresIndexKey).
inline constexpr const char *SelectRange =
    "SELECT d.id, d.data FROM vendara_field_index f JOIN vendara_documents d "
    "ON d.collection = f.collection AND d.id = f.id "
    "WHERE f.collection = $1::text AND f.field = $2::bytea AND f.key >= $3::bytea "
    "AND f.key <= $4::bytea ORDER BY f.key, f.id";
// Counts per range [$3[i], $3[i + 1]) of the field's index keys, one statement for all the
// ranges; no document is read. Exact for the bounds DocumentStore::checkCountQuery allows.
inline constexpr const char *CountRanges =
    "SELECT (b.i - 1)::int8, count(f.id)::int8 FROM ("
    "SELECT u.i, u.k AS lo, lead(u.k) OVER (ORDER BY u.i) AS hi "
    "FROM unnest($3::bytea[]) WITH ORDINALITY AS u(k, i)) b "
    "LEFT JOIN vendara_field_index f ON f.collection = $1::text AND f.field = $2::bytea "
    "AND f.key >= b.lo AND f.key < b.hi "
    "WHERE b.hi IS NOT NULL GROUP BY b.i ORDER BY b.i";
inline constexpr const char *SelectOrderedAscending =
    "SELECT d.id, d.data FROM vendara_field_index f JOIN vendara_documents d "
    "ON d.collection = f.collection AND d.id = f.id "
    "WHERE f.collection = $1::text AND f.field = $2::bytea ORDER BY f.key, f.id";
inline constexpr const char *SelectOrderedDescending =
    "SELECT d.id, d.data FROM vendara_field_index f JOIN vendara_documents d "
    "ON d.collection = f.collection AND d.id = f.id "
    "WHERE f.collection = $1::text AND f.field = $2::bytea ORDER BY f.key DESC, f.id";

inline constexpr const char *Begin = "BEGIN";
inline constexpr const char *Commit = "COMMIT";
inline constexpr const char *Rollback = "ROLLBACK";

// The key of a write sent from a tablet's outbox, claimed in the write's own transaction: a
// write sent again after a lost answer finds its key and is not applied twice.
inline constexpr const char *ClaimWriteKey =
    "INSERT INTO vendara_write_keys (key) VALUES ($1::text) ON CONFLICT (key) DO NOTHING";
// A tablet sends its outbox as soon as the store is back; keys are kept well beyond that.
inline constexpr const char *ForgetOldWriteKeys =
    "DELETE FROM vendara_write_keys WHERE applied_at < now() - interval '30 days'";
// A batch: the transaction's actor, its documents locked in one statement, and its writes one
// statement per kind for many documents at once.
inline constexpr const char *SetActor = "SELECT set_config('vendara.actor', $1::text, true)";
inline constexpr const char *LockKeys =
    "SELECT d.collection, d.id, d.data FROM vendara_documents d "
    "JOIN unnest($1::text[], $2::text[]) AS k(collection, id) "
    "ON d.collection = k.collection AND d.id = k.id "
    "ORDER BY d.collection, d.id FOR UPDATE OF d";
// The fields that have index keys (see PostgresFieldRegistry). Every write transaction holds
// the registry's lock shared from its start; the client adding a field holds it exclusively
// while it fills in the field's keys.
inline constexpr const char *ShareRegistry = "SELECT pg_advisory_xact_lock_shared(7408330651)";
inline constexpr const char *LockRegistry = "SELECT pg_advisory_xact_lock(7408330651)";
inline constexpr const char *SelectIndexedFields =
    "SELECT collection, field FROM vendara_indexed_fields WHERE collection = ANY ($1::text[])";
inline constexpr const char *IsIndexed =
    "SELECT true FROM vendara_indexed_fields WHERE collection = $1::text AND field = $2::bytea";
inline constexpr const char *AddIndexedField =
    "INSERT INTO vendara_indexed_fields (collection, field) VALUES ($1::text, $2::bytea) "
    "ON CONFLICT DO NOTHING";
// New documents of a large batch, streamed in COPY's binary form (PostgresCopy): rows of
// collection, id, data, version and the written field names (text[]).
inline constexpr const char *CopyDocuments =
    "COPY vendara_documents (collection, id, data, version, written_fields) FROM STDIN "
    "(FORMAT binary)";
// $4: the names of the fields each write named, as a JSON array (for the audit trail).
inline constexpr const char *InsertDocuments =
    "INSERT INTO vendara_documents (collection, id, data, version, written_fields) "
    "SELECT t.collection, t.id, t.data, 1, "
    "ARRAY(SELECT jsonb_array_elements_text(convert_from(t.fields, 'UTF8')::jsonb)) "
    "FROM unnest($1::text[], $2::text[], $3::bytea[], $4::bytea[]) AS t(collection, id, data, "
    "fields)";
inline constexpr const char *UpdateDocuments =
    "UPDATE vendara_documents AS d SET data = t.data, version = d.version + 1, "
    "written_fields = ARRAY(SELECT jsonb_array_elements_text(convert_from(t.fields, "
    "'UTF8')::jsonb)) "
    "FROM unnest($1::text[], $2::text[], $3::bytea[], $4::bytea[]) AS t(collection, id, data, "
    "fields) "
    "WHERE d.collection = t.collection AND d.id = t.id";
inline constexpr const char *InsertAccountEvent =
    "INSERT INTO vendara_audit (actor, action) VALUES ($1::text, $2::text)";
// $1: microseconds since the epoch; $2: "collection/id" or empty for every document.
inline constexpr const char *SelectAudit =
    "SELECT (extract(epoch FROM at) * 1000000)::int8, actor, action, document, "
    "array_to_json(fields)::text FROM vendara_audit "
    "WHERE at >= 'epoch'::timestamptz + $1::int8 * interval '1 microsecond' "
    "AND ($2::text = '' OR document = $2::text) ORDER BY seq";
// The documents and their keys (the field index has no foreign key to remove them).
inline constexpr const char *DeleteDocuments =
    "WITH gone AS (DELETE FROM vendara_documents AS d "
    "USING unnest($1::text[], $2::text[]) AS t(collection, id) "
    "WHERE d.collection = t.collection AND d.id = t.id RETURNING d.collection, d.id) "
    "DELETE FROM vendara_field_index AS f USING gone "
    "WHERE f.collection = gone.collection AND f.id = gone.id";
inline constexpr const char *DeleteFieldKeys =
    "DELETE FROM vendara_field_index AS f "
    "USING unnest($1::text[], $2::text[], $3::bytea[]) AS t(collection, id, field) "
    "WHERE f.collection = t.collection AND f.id = t.id AND f.field = t.field";
inline constexpr const char *UpsertFieldKeys =
    "INSERT INTO vendara_field_index (collection, id, field, key) "
    "SELECT * FROM unnest($1::text[], $2::text[], $3::bytea[], $4::bytea[]) "
    "ON CONFLICT (collection, id, field) DO UPDATE SET key = excluded.key";

// Accounts: hashes are made and checked by the client (PasswordHash); no password is sent.
inline constexpr const char *AddAccount =
    "INSERT INTO vendara_accounts (name, hash) "
    "VALUES ($1::text, $2::text) ON CONFLICT (name) DO NOTHING";
inline constexpr const char *SetPassword =
    "UPDATE vendara_accounts SET hash = $2::text WHERE name = $1::text";
inline constexpr const char *AccountHash =
    "SELECT hash FROM vendara_accounts WHERE name = $1::text";
// $2: the hash checked; $3: its replacement, stored only if $2 is still the account's.
inline constexpr const char *RenewHash =
    "UPDATE vendara_accounts SET hash = $3::text WHERE name = $1::text AND hash = $2::text";
inline constexpr const char *RemoveAccount = "DELETE FROM vendara_accounts WHERE name = $1::text";
inline constexpr const char *AccountNames = "SELECT name FROM vendara_accounts ORDER BY name";

} // namespace PostgresSql

} // namespace vendara

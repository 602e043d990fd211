#pragma once

#include <QString>

struct sqlite3;

namespace vendara {

// The tables of an embedded store, and bringing an older store up to them.
namespace SqliteSchema {

// 2: the audit table (made by the same IF NOT EXISTS script on a version 1 store).
// 3: left for the account changes. 4: documents keyed by an integer, field names numbered,
// and the field index as one B-tree of small integer-keyed rows (see SqliteSchema.cpp).
constexpr int Version = 4;

// Checks the store's schema version; when it is older and `mayWrite`, migrates it under the
// write lock, all in one transaction. False and a one-line `error` when the store cannot be
// used as it is (newer, not yet migrated in a read-only program, or busy). `path` names the
// store in the "store busy" message.
bool prepare(sqlite3 *db, const QString &path, bool mayWrite, QString *error);

} // namespace SqliteSchema

} // namespace vendara

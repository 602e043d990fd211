#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vendara {

// Password hashes of doctor accounts, made and checked on this machine, so that a password
// never travels to a store server (nor into its log): Argon2id (libsodium) with a random
// salt of its own and its cost in each hash, for both account stores.
//
// Hashes made by a shared store before its schema version 4 (bcrypt of the password's
// SHA-256 in hex, made by the server's pgcrypto) are still recognised and checked here with
// libcrypt, so those accounts keep working; `check` says when such a hash should be replaced.
namespace PasswordHash {

// False and `error` when libsodium cannot be used.
bool initialize(QString *error);

// The Argon2id hash of `password` (at most AccountRules::MaxPasswordBytes), or nullopt and
// `error`.
std::optional<QByteArray> make(const QByteArray &password, QString *error);

enum class Match {
    No,
    Yes,
    YesOldForm, // right, and the hash is of the old form: store a new one
};

// Whether `password` matches `stored`. An empty `stored` (no such account) costs the same
// time as a real check and never matches; an empty password never matches.
Match check(const QByteArray &stored, const QByteArray &password);

} // namespace PasswordHash

} // namespace vendara

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vendara {

// What an account name and a password may be, the same for every account store and for
// vendara-admin: a name a doctor can type on the login screen and an administrator can read
// in a list, and a password that is never empty.
namespace AccountRules {

inline constexpr int MaxNameCharacters = 64;
inline constexpr int MaxPasswordBytes = 1024;

// Why `name` cannot name an account, or nullopt: 1 to 64 characters (code points), valid
// text, no spaces and no control or invisible formatting characters.
std::optional<QString> checkName(const QString &name);
// Why `password` cannot be a password, or nullopt: 1 to 1024 bytes. Any byte counts.
std::optional<QString> checkPassword(const QByteArray &password);

} // namespace AccountRules

} // namespace vendara

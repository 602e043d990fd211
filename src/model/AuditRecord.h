#pragma once

#include "model/Value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vendara {

// One line of the audit trail: who did what to which document, and when. Field names only,
// never values; sign-ins never carry a password.
struct AuditRecord {
    Timestamp at;
    QString actor;      // a doctor's account, "admin:<system user>", or "db:<role>" for SQL
    QString action;     // one of the AuditAction texts
    QString document;   // "collection/id"; empty for account events
    QStringList fields; // the fields the write named; empty for a delete
};

namespace AuditAction {
inline const QString Create = QStringLiteral("create");
inline const QString Update = QStringLiteral("update");
inline const QString Delete = QStringLiteral("delete");
inline const QString SignIn = QStringLiteral("sign-in");
inline const QString SignInFailed = QStringLiteral("sign-in failed");
inline const QString LogOff = QStringLiteral("log-off");
} // namespace AuditAction

// Which records to read: at or after `since`, of one document ("collection/id") when given.
struct AuditFilter {
    std::optional<Timestamp> since;
    QString document;
};

} // namespace vendara

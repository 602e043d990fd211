#pragma once

#include <QString>

namespace vendara {

struct AppServices;

// The store names the signed-in doctor in the audit trail of every write and records each
// sign-in and log-off the session events tell of (the name, never a password).
void recordSessionsInAudit(AppServices &services);
void recordFailedSignIn(AppServices &services, const QString &name);

} // namespace vendara

#pragma once

#include <QString>

namespace vendara {

struct AppServices;

// The signed-in doctor is kept in one place: the services every screen reads and the store,
// which names the doctor in the audit trail of every write. Sign-ins, failed sign-ins and
// log-offs are recorded there too (the name given, never a password).
void beginDoctorSession(AppServices &services, const QString &name);
void recordFailedSignIn(AppServices &services, const QString &name);
void endDoctorSession(AppServices &services);

} // namespace vendara

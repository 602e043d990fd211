#include "DoctorSession.h"

#include "model/DocumentStore.h"
#include "views/AppServices.h"

namespace vendara {

void beginDoctorSession(AppServices &services, const QString &name) {
    services.signedInDoctor = name;
    if (services.documents) {
        services.documents->setActor(name);
        services.documents->recordAccountEvent(AuditAction::SignIn, name);
    }
}

void recordFailedSignIn(AppServices &services, const QString &name) {
    if (services.documents) {
        services.documents->recordAccountEvent(AuditAction::SignInFailed, name);
    }
}

void endDoctorSession(AppServices &services) {
    if (services.signedInDoctor.isEmpty()) {
        return;
    }
    if (services.documents) {
        services.documents->recordAccountEvent(AuditAction::LogOff, services.signedInDoctor);
        services.documents->setActor(QString());
    }
    services.signedInDoctor.clear();
}

} // namespace vendara

/*
 * Ties the session signals to the document store's audit. On sign-in, the store's actor is set
 * before the event is recorded; on log-off, the event is recorded before the actor is cleared. A
 * failed sign-in is recorded by name alone. Without a document store, both functions do nothing.
 */
#include "app/DoctorSession.h"

#include "model/DocumentStore.h"
#include "views/AppServices.h"
#include "views/SessionEvents.h"

namespace vendara {

void recordSessionsInAudit(AppServices &services) {
    DocumentStore *store = services.documents;
    if (!store) {
        return;
    }
    // The store is the connection's context, so these handlers stop when the store is destroyed.
    QObject::connect(services.session.get(), &SessionEvents::signedIn, store,
                     [store](const QString &doctor) {
                         store->setActor(doctor);
                         store->recordAccountEvent(AuditAction::SignIn, doctor);
                     });
    QObject::connect(services.session.get(), &SessionEvents::loggedOff, store,
                     [store](const QString &doctor) {
                         store->recordAccountEvent(AuditAction::LogOff, doctor);
                         store->setActor(QString());
                     });
}

void recordFailedSignIn(AppServices &services, const QString &name) {
    if (services.documents) {
        services.documents->recordAccountEvent(AuditAction::SignInFailed, name);
    }
}

} // namespace vendara

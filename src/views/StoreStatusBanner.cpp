/*
 * Mirrors the store's sync status into the navigation controller's status text. The constructor
 * paints the current status at once, and every syncStatusChanged then repaints it through text().
 */
#include "views/StoreStatusBanner.h"

#include "platform/ui/NavigationController.h"

namespace vendara {

StoreStatusBanner::StoreStatusBanner(DocumentStore &store, NavigationController *navigation)
    : QObject(navigation)
    , m_navigation(navigation) {
    connect(&store, &DocumentStore::syncStatusChanged, this, &StoreStatusBanner::show);
    show(store.syncStatus());
}

void StoreStatusBanner::show(const SyncStatus &status) {
    if (m_navigation) {
        m_navigation->setStatusText(text(status, !m_navigation->statusText().isEmpty()));
    }
}

QString StoreStatusBanner::text(const SyncStatus &status, bool showing) {
    const QString changes =
        status.waiting == 1 ? tr("1 change") : tr("%1 changes").arg(status.waiting);
    if (!status.reachable) {
        return status.waiting > 0 ? tr("Offline: %1 waiting").arg(changes) : tr("Offline");
    }
    // Example: online with 3 waiting gives "Sending 3 changes…" only while some line already
    // shows, and empty otherwise; 0 waiting online is always empty.
    return status.waiting > 0 && showing ? tr("Sending %1…").arg(changes) : QString();
}

} // namespace vendara

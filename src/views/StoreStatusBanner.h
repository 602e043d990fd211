#pragma once

#include "model/DocumentStore.h"

#include <QObject>
#include <QPointer>

namespace vendara {

class NavigationController;

// Keeps the navigation stack's quiet status line in step with the clinic's store: while the
// store is out of reach or this tablet's changes wait to be sent, every screen with the bar
// says so ("Offline: 3 changes waiting"); when all is sent, nothing shows.
class StoreStatusBanner : public QObject {
    Q_OBJECT
public:
    StoreStatusBanner(DocumentStore &store, NavigationController *navigation);

    // The line for a status; empty when there is nothing to say. Online, a change is sent in
    // a moment: the line only follows the changes still waiting once it shows (`showing`), so
    // that an ordinary save does not flash it.
    static QString text(const SyncStatus &status, bool showing);

private:
    void show(const SyncStatus &status);

    QPointer<NavigationController> m_navigation;
};

} // namespace vendara

#pragma once

#include "store/postgres/PostgresConnection.h"

#include <QSet>
#include <QString>

#include <utility>

namespace vendara {

// Which fields of the shared store have keys in the field index, and adding one. Writers keep
// keys for the registered fields only (most fields are never queried by range or order); the
// first range, ordered or count query on a field registers it and fills in its keys from the
// stored documents, holding the registry's lock exclusively so that no write in progress can
// miss the field (writers hold it shared for their whole transaction). Used on the reader's
// connection and thread.
class PostgresFieldRegistry {
public:
    enum class State {
        Indexed,   // the field's keys are all there
        Unindexed, // not now (another client's write held the lock too long, or this role may
                   // not register fields): read the collection and decide on the client
        Failed,    // the statement failed; `failure` says why
    };
    State ensure(PostgresConnection &connection, const QString &collection, const QString &field,
                 PostgresResult &failure);
    // What this client knows no longer holds (a new connection, maybe to a rebuilt store).
    void forget();

    // How long adding a field waits for the writes in progress, in ms.
    static constexpr int LockWaitMs = 1000;

private:
    State add(PostgresConnection &connection, const QString &collection, const QString &field,
              PostgresResult &failure);

    QSet<std::pair<QString, QString>> m_indexed;
    QSet<std::pair<QString, QString>> m_refused; // may not register: scanned until reconnected
};

} // namespace vendara

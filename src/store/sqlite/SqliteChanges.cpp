/*
 * Carries the writes recorded in the changes table to live listeners and count listeners by
 * polling. A timer started by startWatching() compares SQLite's data_version with the last value
 * seen, and calls processChanges() when it differs. processChanges() reads the change rows past
 * m_lastSeq, re-reads each changed document once and hands every live query on that collection its
 * batch, recounting the affected count listeners. pruneChanges() trims old change rows as
 * m_lastSeq advances.
 */
#include "store/sqlite/SqliteEngine.h"

#include <sqlite3.h>

namespace vendara {

void SqliteEngine::startWatching(int intervalMs) {
    // A second call keeps the first timer and its interval.
    if (m_watch) {
        return;
    }
    m_watch = new QTimer(this);
    m_watch->setInterval(intervalMs);
    QObject::connect(m_watch, &QTimer::timeout, this, [this] {
        // While nobody listens, m_dataVersion is not updated, so a change made meanwhile is
        // noticed on the first tick after a listener arrives.
        if (m_live.isEmpty() && m_liveCounts.isEmpty()) {
            return;
        }
        qint64 version = -1;
        {
            SqliteReset reset(*m_dataVersionStmt);
            if (m_dataVersionStmt->step() == SQLITE_ROW) {
                version = m_dataVersionStmt->columnInt(0);
            }
        }
        if (version != m_dataVersion) {
            m_dataVersion = version;
            processChanges();
        }
    });
    m_watch->start();
}

void SqliteEngine::listen(quint64 listenerId, const Query &query) {
    auto live = std::make_shared<LiveQuery>(query);
    QString error;
    // A failed first read reports the error and leaves the listener unregistered, so it gets no
    // later batches.
    auto documents = read(query, &error);
    if (!documents) {
        if (m_sinks.error) {
            m_sinks.error(listenerId, StoreError{error});
        }
        return;
    }
    m_live.insert(listenerId, live);
    // reset() may return no snapshot; only one it returns is delivered.
    if (auto snapshot = live->reset(std::move(*documents)); snapshot && m_sinks.snapshot) {
        m_sinks.snapshot(listenerId, std::move(*snapshot));
    }
}

void SqliteEngine::stopListening(quint64 listenerId) {
    // The id is removed from both maps, because the caller does not say whether it listened to
    // documents or to counts.
    m_live.remove(listenerId);
    m_liveCounts.remove(listenerId);
}

void SqliteEngine::processChanges() {
    if (m_live.isEmpty() && m_liveCounts.isEmpty()) {
        // Nobody listens or counts: only where the changes end matters (a large import writes
        // 100,000).
        qint64 last = m_lastSeq;
        {
            SqliteReset reset(*m_maxSeq);
            if (m_maxSeq->step() == SQLITE_ROW) {
                last = m_maxSeq->columnInt(0);
            }
        }
        if (last > m_lastSeq) {
            pruneChanges(m_lastSeq, last);
            m_lastSeq = last;
        }
        return;
    }
    // The QSet keeps each document once, however many change rows it had.
    QHash<QString, QSet<QString>> changed; // collection -> ids
    qint64 first = -1;
    qint64 last = m_lastSeq;
    {
        SqliteReset reset(*m_changesSince);
        m_changesSince->bind(1, m_lastSeq);
        while (m_changesSince->step() == SQLITE_ROW) {
            const qint64 seq = m_changesSince->columnInt(0);
            if (first < 0) {
                first = seq;
            }
            last = seq;
            changed[m_changesSince->columnText(1)].insert(m_changesSince->columnText(2));
        }
    }
    if (first < 0) {
        return;
    }
    // If the first seq is not m_lastSeq + 1, rows in between are gone (for example m_lastSeq 10
    // and first 13), so a batch could miss documents and every query is re-read in full instead.
    const bool missedSome = first != m_lastSeq + 1;
    const qint64 previous = m_lastSeq;
    m_lastSeq = last;
    // m_lastSeq moves before any refresh, so a later call does not read these rows again.
    pruneChanges(previous, last);
    if (missedSome) {
        refreshAll();
        // An empty set recounts every count listener.
        recount({});
        return;
    }
    if (!m_liveCounts.isEmpty()) {
        QSet<QString> collections;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            collections.insert(it.key());
        }
        recount(collections);
    }
    // Read each changed document once, then give every interested query its batch.
    QHash<QString, std::vector<DocumentSnapshot>> states;
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        const QString &collection = it.value()->query().collection;
        auto ids = changed.constFind(collection);
        if (ids == changed.constEnd()) {
            continue;
        }
        // The first query on a collection reads its changed documents and later queries reuse that
        // batch; an id for which readDocument gives nothing is left out.
        if (!states.contains(collection)) {
            std::vector<DocumentSnapshot> &batch = states[collection];
            for (const QString &id : *ids) {
                if (auto document = readDocument(collection, id)) {
                    batch.push_back(std::move(*document));
                }
            }
        }
        if (auto snapshot = it.value()->apply(states[collection]); snapshot && m_sinks.snapshot) {
            m_sinks.snapshot(it.key(), std::move(*snapshot));
        }
    }
}

void SqliteEngine::pruneChanges(qint64 previous, qint64 last) {
    // Prunes only when last enters a new thousand (for example previous 1999, last 2003), so the
    // delete runs about once per thousand changes and keeps the newest ChangesKept rows.
    if (last / 1000 != previous / 1000 && last > ChangesKept) {
        SqliteReset reset(*m_pruneChanges);
        m_pruneChanges->bind(1, last - ChangesKept);
        m_pruneChanges->step();
    }
}

void SqliteEngine::refreshAll() {
    // Each query is read afresh and reset; an error goes to that query's listener alone, and the
    // other queries still refresh.
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        QString error;
        auto documents = read(it.value()->query(), &error);
        if (!documents) {
            if (m_sinks.error) {
                m_sinks.error(it.key(), StoreError{error});
            }
            continue;
        }
        if (auto snapshot = it.value()->reset(std::move(*documents));
            snapshot && m_sinks.snapshot) {
            m_sinks.snapshot(it.key(), std::move(*snapshot));
        }
    }
}

} // namespace vendara

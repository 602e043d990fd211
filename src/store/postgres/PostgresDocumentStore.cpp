/*
 * Opens the PostgreSQL store and routes every call to a reader or writer object, each running on
 * its own EventThread. Before the store is built, a short-lived connection checks the URL and
 * prepares the schema, and the outbox and snapshot cache files are opened when paths are given.
 * Work goes to the threads as queued calls through onReader and onWriter, and results come back as
 * queued calls to this object. With an outbox, writes pass through the OutboxReplayer, which calls
 * send and gets each answer with its sequence and round. Live results pass through m_overlay and
 * the snapshot cache, which stands in for the store when it is unreachable.
 */
#include "store/postgres/PostgresDocumentStore.h"

#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "store/offline/OutboxReplayer.h"
#include "store/postgres/PostgresReader.h"
#include "store/postgres/PostgresSchema.h"
#include "store/postgres/PostgresWriter.h"

namespace vendara {

std::unique_ptr<PostgresDocumentStore>
PostgresDocumentStore::open(const PostgresSettings &settings, StoreOpenMode mode, QString *error,
                            const QString &outboxPath, const QString &cachePath) {
    // The URL is refused before any file or connection is opened. `error` may be null, in which
    // case the caller only gets nullptr.
    if (auto refused = PostgresConnection::checkUrl(settings.url)) {
        if (error) {
            *error = *refused;
        }
        return nullptr;
    }
    std::unique_ptr<OutboxFile> outbox;
    if (!outboxPath.isEmpty()) {
        // If the outbox cannot be opened, the whole open fails, and `error` is passed through to
        // OutboxFile::open.
        outbox = OutboxFile::open(outboxPath, error);
        if (!outbox) {
            return nullptr;
        }
    }
    std::unique_ptr<SnapshotCacheFile> cache;
    // A cache path is used only together with an outbox; without an outbox it is ignored.
    if (outbox && !cachePath.isEmpty()) {
        // Without its cache a tablet still works: it only shows less while offline.
        QString why;
        cache = SnapshotCacheFile::open(cachePath, &why);
        if (!cache) {
            Console::line(QStringLiteral("Error : ") + why);
        }
    }
    // Checked once here, so that a missing or newer schema is one clear error at start-up.
    PostgresConnection connection(settings);
    QString why;
    // This connection only checks the schema. The reader and writer open connections of their own.
    const bool reachable = connection.open(&why);
    if (!reachable) {
        // Without an outbox, an unreachable store is fatal.
        if (!outbox) {
            if (error) {
                *error = QStringLiteral("cannot connect to the PostgreSQL store: ") + why;
            }
            return nullptr;
        }
        // A tablet starts without the clinic's store too: its changes wait in the outbox,
        // and the schema is checked when the store is back.
        Console::line(QStringLiteral("Store out of reach at start (%1); changes wait on this "
                                     "tablet until it is back")
                          .arg(why));
    } else {
        // Initialize creates or migrates the schema; any other mode only checks it. On failure,
        // prepare fills `error`, and the local connection closes as it goes out of scope.
        if (!PostgresSchema::prepare(connection, mode == StoreOpenMode::Initialize, error)) {
            return nullptr;
        }
        connection.close();
    }
    // `reachable` becomes the first value of m_readerOnline.
    return std::unique_ptr<PostgresDocumentStore>(
        new PostgresDocumentStore(settings, std::move(outbox), std::move(cache), reachable));
}

PostgresDocumentStore::PostgresDocumentStore(const PostgresSettings &settings,
                                             std::unique_ptr<OutboxFile> outbox,
                                             std::unique_ptr<SnapshotCacheFile> cache,
                                             bool reachable)
    : m_reader(new PostgresReader(settings))
    , m_writer(new PostgresWriter(settings)) {
    // m_address is set only with a cache, because it is used only to build cache keys.
    if (cache) {
        m_cache = std::make_unique<SnapshotCache>(std::move(cache));
        m_address = PostgresConnection::address(settings.url);
    }
    if (outbox) {
        // The replayer is a child of this object. It hands each entry back through send together
        // with its round.
        m_replayer = new OutboxReplayer(
            std::move(outbox),
            [this](const OutboxEntry &entry, quint64 round) { send(entry, round); }, this);
        connect(m_replayer, &OutboxReplayer::applied, this, [this](const OutboxEntry &entry) {
            // Shown as pending until this client's listeners have the store's results with it.
            QList<DocumentRef> refs;
            for (const auto &operation : entry.batch.operations()) {
                refs << operation.ref;
            }
            // The outbox sequence serves as the sync token. reader.sync echoes it through
            // sinks.synced, which passes it back to m_replayer->synced.
            const quint64 token = quint64(entry.sequence);
            onReader([refs, token](PostgresReader &reader) { reader.sync(refs, token); });
        });
        connect(m_replayer, &OutboxReplayer::pendingChanged, this,
                &PostgresDocumentStore::showPending);
        connect(m_replayer, &OutboxReplayer::statusChanged, this,
                &PostgresDocumentStore::updateStatus);
        connect(m_replayer, &OutboxReplayer::refused, this,
                [this](const OutboxEntry &, const StoreError &, const QString &message) {
                    Q_EMIT writeRefused(message);
                });
    }
    // Deliveries are queued to this object: once it is gone, pending ones are dropped.
    PostgresReader::Sinks sinks{
        [this](quint64 id, QuerySnapshot snapshot) { queueDelivery(id, std::move(snapshot)); },
        [this](quint64 id, StoreError error) { queueDeliveryError(id, std::move(error)); },
        {},
        {},
        [this](quint64 id, std::vector<qint64> counts) {
            queueCountDelivery(id, std::move(counts));
        },
    };
    // With an outbox, the error and snapshot sinks are replaced so that results go through the
    // cache and overlay (listenerError, storeSnapshot) instead of being delivered directly. The
    // connection and synced sinks are set only in this case.
    if (m_replayer) {
        sinks.error = [this](quint64 id, StoreError error) {
            QMetaObject::invokeMethod(
                this, [this, id, error] { listenerError(id, error); }, Qt::QueuedConnection);
        };
        sinks.snapshot = [this](quint64 id, QuerySnapshot snapshot) {
            QMetaObject::invokeMethod(
                this,
                [this, id, snapshot = std::make_shared<QuerySnapshot>(std::move(snapshot))] {
                    storeSnapshot(id, *snapshot);
                },
                Qt::QueuedConnection);
        };
        sinks.connection = [this](bool online) {
            QMetaObject::invokeMethod(
                this,
                [this, online] {
                    // Set before the replayer is told, so that updateStatus sees the new value.
                    m_readerOnline = online;
                    if (online) {
                        m_replayer->storeReachable();
                    } else {
                        // Listeners still waiting for their first results (the connection
                        // went while they were read) get the tablet's copy meanwhile.
                        for (auto it = m_cachedListeners.begin(); it != m_cachedListeners.end();
                             ++it) {
                            // Only listeners still in None with no store results are served from
                            // the cache. A lookup started here with nullopt delivers no error if
                            // it misses.
                            if (it->state == CachedListener::State::None &&
                                !m_overlay.hasStoreResults(it.key())) {
                                lookUpCache(it.key(), std::nullopt);
                            }
                        }
                    }
                    updateStatus();
                },
                Qt::QueuedConnection);
        };
        sinks.synced = [this](quint64 token) {
            QMetaObject::invokeMethod(
                this, [this, token] { m_replayer->synced(qint64(token)); }, Qt::QueuedConnection);
        };
    }
    // The sinks are installed before either thread starts and before reader.start() is queued.
    m_reader->setSinks(std::move(sinks));
    if (m_replayer) {
        // The status is shown at once from the start-up check, without waiting for the reader's
        // first connection report.
        m_readerOnline = reachable; // then as its connection goes and comes
        updateStatus();
    }
    m_readerThread.start(m_reader);
    m_writerThread.start(m_writer);
    onReader([](PostgresReader &reader) { reader.start(); });
}

PostgresDocumentStore::~PostgresDocumentStore() {
    // Writes already queued are finished first; reads would only be answered to nobody.
    m_readerThread.stop(EventThread::Queued::Drop);
    m_writerThread.stop(EventThread::Queued::Run);
}

// Queuing on `reader` runs `work` on the thread that object lives on, in the order the calls were
// made.
void PostgresDocumentStore::onReader(std::function<void(PostgresReader &)> work) {
    PostgresReader *reader = m_reader;
    QMetaObject::invokeMethod(
        reader, [reader, work = std::move(work)] { work(*reader); }, Qt::QueuedConnection);
}

void PostgresDocumentStore::onWriter(std::function<void(PostgresWriter &)> work) {
    PostgresWriter *writer = m_writer;
    QMetaObject::invokeMethod(
        writer, [writer, work = std::move(work)] { work(*writer); }, Qt::QueuedConnection);
}

void PostgresDocumentStore::updateStatus() {
    if (m_replayer) {
        // The store counts as online only when both the reader and the replayer can reach it;
        // waiting() is passed along with that.
        setSyncStatus({m_readerOnline && m_replayer->reachable(), m_replayer->waiting()});
    }
}

void PostgresDocumentStore::storeSnapshot(quint64 listenerId, const QuerySnapshot &snapshot) {
    // Once the store's results arrive, the listener goes back to None and any held error is
    // dropped. A cache load still in flight then finds the state is no longer LookingUp and does
    // nothing.
    auto cached = m_cachedListeners.find(listenerId);
    if (cached != m_cachedListeners.end()) {
        // The store's own results: kept for the next time it cannot be reached.
        cached->state = CachedListener::State::None;
        cached->unreachable.reset();
        m_cache->keep(cached->key, snapshot.documents);
    }
    // The overlay lays the replayer's pending batches over the store's results, and returns
    // nothing when there is nothing to show.
    if (auto shown = m_overlay.storeSnapshot(listenerId, snapshot, m_replayer->pendingBatches())) {
        deliver(listenerId, *shown);
    }
}

void PostgresDocumentStore::listenerError(quint64 listenerId, const StoreError &error) {
    auto cached = m_cachedListeners.find(listenerId);
    // Only Unavailable errors fall back to the cache, and only for a listener with a cache entry
    // that has never had store results. Every other error is delivered as it is.
    if (cached != m_cachedListeners.end() && error.code == StoreError::Code::Unavailable &&
        !m_overlay.hasStoreResults(listenerId)) {
        switch (cached->state) {
        case CachedListener::State::None:
            lookUpCache(listenerId, error);
            return;
        case CachedListener::State::LookingUp:
            // The error is held and delivered only if the lookup already in progress misses.
            cached->unreachable = error;
            return;
        case CachedListener::State::Served:
            return; // it shows the tablet's copy; the store's results follow when it is back
        case CachedListener::State::Missed:
            // A miss was already reported, so this error passes straight through.
            break;
        }
    }
    deliverError(listenerId, error);
}

void PostgresDocumentStore::lookUpCache(quint64 listenerId, std::optional<StoreError> unreachable) {
    auto cached = m_cachedListeners.find(listenerId);
    if (cached == m_cachedListeners.end()) {
        return;
    }
    // The state is set before load, and the callback acts only if it is still LookingUp.
    cached->state = CachedListener::State::LookingUp;
    cached->unreachable = std::move(unreachable);
    // The callback finds the listener again by id, because the listener may have been removed
    // while the load ran.
    m_cache->load(cached->key, [this, listenerId](std::optional<SnapshotCache::Documents> found) {
        auto cached = m_cachedListeners.find(listenerId);
        if (cached == m_cachedListeners.end() ||
            cached->state != CachedListener::State::LookingUp) {
            return; // gone, or the store's results came first
        }
        std::optional<QuerySnapshot> shown;
        if (found) {
            shown = m_overlay.cachedSnapshot(listenerId, std::move(*found),
                                             m_replayer->pendingBatches());
        }
        // A copy that was found but that the overlay turns down counts as a miss.
        if (shown) {
            cached->state = CachedListener::State::Served;
            cached->unreachable.reset();
            deliver(listenerId, *shown);
            return;
        }
        cached->state = CachedListener::State::Missed;
        // exchange clears the held error so it is delivered at most once. A lookup started with
        // nullopt misses without any error.
        if (const std::optional<StoreError> error = std::exchange(cached->unreachable, {})) {
            deliverError(listenerId, *error);
        }
    });
}

void PostgresDocumentStore::showPending() {
    for (const auto &[listenerId, snapshot] :
         m_overlay.pendingChanged(m_replayer->pendingBatches())) {
        deliver(listenerId, snapshot);
    }
}

bool PostgresDocumentStore::keep(const WriteBatch &batch, const QString &actor,
                                 WriteCompletion &completion) {
    // False tells doCommit to commit directly on the writer.
    if (!m_replayer) {
        return false;
    }
    QString error;
    // When enqueue fails, the completion still runs with the error, but it is posted so that it
    // runs after keep returns. keep still returns true so the batch is not also committed
    // directly.
    if (!m_replayer->enqueue(batch, actor, completion, &error)) {
        Console::line(QStringLiteral("Error : ") + error);
        MainQueue::post(this, [completion, error] {
            const StoreError e{error};
            complete(completion, &e);
        });
    }
    return true;
}

void PostgresDocumentStore::send(const OutboxEntry &entry, quint64 round) {
    onWriter([this, entry, round](PostgresWriter &writer) {
        std::optional<StoreError> error;
        // m_writerDownRound is read and written only inside writer lambdas. For example, entry A
        // in round 3 gets Unavailable and sets it to 3; entry B in round 3 then fails without
        // being sent, while entries in round 4 are tried again.
        if (round <= m_writerDownRound) {
            // A change before it in this round found the store gone: none after it may land.
            error =
                StoreError{QStringLiteral("waiting for the store"), StoreError::Code::Unavailable};
        } else {
            error = writer.commit(entry.batch, entry.actor, &entry.key);
            if (error && error->code == StoreError::Code::Unavailable) {
                m_writerDownRound = round;
            }
        }
        // The answer goes back to this object's thread, where the replayer is told the sequence,
        // round and error.
        QMetaObject::invokeMethod(
            this,
            [this, sequence = entry.sequence, round, error] {
                m_replayer->answered(sequence, round, error);
            },
            Qt::QueuedConnection);
    });
}

void PostgresDocumentStore::doGet(const Query &query, QueryCallback completion) {
    // This path is taken only with an outbox, while offline, for a single document. The overlay
    // returns a document only if a listener holds it; otherwise the read falls through to the
    // reader.
    if (m_replayer && !m_readerOnline && query.kind == Query::Kind::Document) {
        // Out of reach: a document a listener has is read as this tablet sees it.
        if (auto document = m_overlay.document({query.collection, query.documentId},
                                               m_replayer->pendingBatches())) {
            auto snapshot = std::make_shared<QuerySnapshot>();
            snapshot->hasPendingWrites = document->hasPendingWrites();
            // A missing document gives an empty snapshot that still carries the pending flag. One
            // that exists is reported as Added at index 0, coming from -1.
            if (document->exists()) {
                snapshot->documents.push_back(*document);
                snapshot->changes.push_back({DocumentChange::Added, *document, -1, 0});
            }
            // Posted so that the completion never runs inside doGet itself.
            MainQueue::post(this, [completion, snapshot] { completion(snapshot.get(), nullptr); });
            return;
        }
    }
    onReader([this, query, completion = std::move(completion)](PostgresReader &reader) {
        QString error;
        std::size_t damaged = 0;
        auto documents = reader.read(query, &error, &damaged);
        finishRead(completion, std::move(documents), error, damaged);
    });
}

void PostgresDocumentStore::doListen(quint64 listenerId, const Query &query) {
    if (m_replayer) {
        // The overlay learns about the listener before the reader is asked to listen.
        m_overlay.addListener(listenerId, query);
    }
    if (m_cache) {
        // The cache key is built from the store address, the actor and the query.
        m_cachedListeners.insert(listenerId, {SnapshotCacheFile::key(m_address, actor(), query)});
        if (!m_readerOnline) {
            lookUpCache(listenerId, std::nullopt); // at once, without waiting to be told
        }
    }
    onReader([listenerId, query](PostgresReader &reader) { reader.listen(listenerId, query); });
}

void PostgresDocumentStore::doGetCounts(const CountQuery &query, CountCallback completion) {
    onReader([this, query, completion = std::move(completion)](PostgresReader &reader) {
        QString error;
        auto counts = reader.count(query, &error);
        finishCounts(completion, std::move(counts), error);
    });
}

void PostgresDocumentStore::doListenCounts(quint64 listenerId, const CountQuery &query) {
    // Counts are the shared store's: a change waiting in the outbox counts once it is sent.
    onReader(
        [listenerId, query](PostgresReader &reader) { reader.listenCounts(listenerId, query); });
}

void PostgresDocumentStore::doStopListening(quint64 listenerId) {
    // Removing the cache entry makes any lookup still in flight return without delivering
    // anything.
    m_overlay.removeListener(listenerId);
    m_cachedListeners.remove(listenerId);
    onReader([listenerId](PostgresReader &reader) { reader.stopListening(listenerId); });
}

void PostgresDocumentStore::doCommit(WriteBatch batch, const QString &actor,
                                     WriteCompletion completion) {
    // True means the outbox took the write, or that its failure has already been posted to the
    // completion.
    if (keep(batch, actor, completion)) {
        return;
    }
    // The direct path with no outbox: an unreachable store makes the write fail, and finishWrite
    // reports the result.
    onWriter([this, batch = std::move(batch), actor, completion = std::move(completion)](
                 PostgresWriter &writer) { finishWrite(completion, writer.commit(batch, actor)); });
}

void PostgresDocumentStore::doRecordAccountEvent(const AuditRecord &record,
                                                 WriteCompletion completion) {
    // Account events always go straight to the writer, even when there is an outbox.
    onWriter([this, record, completion = std::move(completion)](PostgresWriter &writer) {
        finishWrite(completion, writer.recordAccountEvent(record));
    });
}

void PostgresDocumentStore::doReadAudit(const AuditFilter &filter, AuditCallback completion) {
    // Audit reads run on the reader thread, and finishAuditRead hands over the records or the
    // error text.
    onReader([this, filter, completion = std::move(completion)](PostgresReader &reader) {
        QString error;
        auto records = reader.readAudit(filter, &error);
        finishAuditRead(completion, std::move(records), error);
    });
}

} // namespace vendara

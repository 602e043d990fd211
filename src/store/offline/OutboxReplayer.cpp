/*
 * Replays the outbox to the store in rounds. m_items mirrors the file in sequence order. pump()
 * hands at most Window unanswered items of the current round to m_send. answered() either takes an
 * item out of the file, or, on Unavailable, starts a new round and holds until the retry timer
 * fires or storeReachable() is called. An applied item stays in m_items until synced(), so
 * pendingBatches() keeps laying it over the listeners' results until they catch up. The retry
 * delay doubles from FirstRetryMs up to LongestRetryMs and resets on any other answer.
 */
#include "store/offline/OutboxReplayer.h"

#include "platform/base/Console.h"

#include <algorithm>

namespace vendara {

OutboxReplayer::OutboxReplayer(std::unique_ptr<OutboxFile> file, Send send, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_send(std::move(send)) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_holding = false;
        pump();
    });
    int unreadable = 0;
    for (OutboxEntry &entry : m_file->entries(&unreadable)) {
        // Changes read back from the file have no completion and sentIn 0; m_round starts at 1, so
        // each of them counts as unsent.
        m_items.push_back({std::move(entry), {}, 0, false});
    }
    if (unreadable > 0) {
        Console::line(QStringLiteral("Error : %1 change(s) in the outbox %2 cannot be read by this "
                                     "version and are kept there")
                          .arg(unreadable)
                          .arg(m_file->path()));
    }
    if (!m_items.empty()) {
        Console::line(QStringLiteral("%1 change(s) made offline wait to be sent to the store")
                          .arg(m_items.size()));
    }
    // Once the owner has wired its signals.
    QMetaObject::invokeMethod(this, &OutboxReplayer::pump, Qt::QueuedConnection);
}

OutboxReplayer::~OutboxReplayer() = default;

bool OutboxReplayer::enqueue(const WriteBatch &batch, const QString &actor,
                             DocumentStore::WriteCompletion completion, QString *error) {
    // A fresh key for each change. It is stored with the change, so resends after a restart carry
    // the same key.
    auto entry = m_file->append(DocumentStore::generateId(), batch, actor, error);
    if (!entry) {
        return false;
    }
    m_items.push_back({std::move(*entry), std::move(completion), 0, false});
    Q_EMIT pendingChanged();
    Q_EMIT statusChanged();
    pump();
    return true;
}

OutboxReplayer::Item *OutboxReplayer::find(qint64 sequence) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [sequence](const Item &item) {
        return item.entry.sequence == sequence;
    });
    return it == m_items.end() ? nullptr : &*it;
}

// Walks the items in order. An item already handed over in this round counts as in flight; an item
// handed over in an earlier round is sent again. Example: with 70 unsent items, 64 go at once.
// When one is answered, it is either skipped as applied or gone, and the next pump() sends the
// 65th.
void OutboxReplayer::pump() {
    if (m_holding) {
        return;
    }
    int inFlight = 0;
    for (Item &item : m_items) {
        if (item.applied) {
            continue;
        }
        if (item.sentIn == m_round) {
            ++inFlight;
            continue;
        }
        if (inFlight >= Window) {
            break;
        }
        item.sentIn = m_round;
        ++inFlight;
        m_send(item.entry, m_round);
    }
}

void OutboxReplayer::setReachable(bool reachable) {
    if (m_reachable != reachable) {
        m_reachable = reachable;
        Q_EMIT statusChanged();
    }
}

void OutboxReplayer::answered(qint64 sequence, quint64 round,
                              const std::optional<StoreError> &error) {
    Item *item = find(sequence);
    if (!item || item->applied) {
        return; // already answered in an earlier round
    }
    if (error && error->code == StoreError::Code::Unavailable) {
        if (round != m_round) {
            return; // that round is over; the change went again
        }
        // Everything after it in this round is held back by the writer; all of it goes
        // again, in order, in the next round.
        ++m_round;
        m_holding = true;
        setReachable(false);
        m_retry.start(m_retryMs);
        // The delays go 250, 500, 1000, 2000, 4000, and then stay at 4000.
        m_retryMs = std::min(m_retryMs * 2, LongestRetryMs);
        return;
    }
    m_retryMs = FirstRetryMs;
    setReachable(true);
    QString fileError;
    if (!m_file->remove(sequence, &fileError)) {
        // Kept in the file, it would go again at the next start; its key makes that harmless.
        Console::line(QStringLiteral("Error : ") + fileError);
    }
    // The completion and the entry are copied out because forget() erases the item and signal
    // slots may call synced(), either of which leaves `item` dangling.
    const DocumentStore::WriteCompletion completion = std::move(item->completion);
    if (!error) {
        item->applied = true;
        const OutboxEntry entry = item->entry;
        Q_EMIT statusChanged();
        Q_EMIT applied(entry);
        if (completion) {
            completion(nullptr);
        }
    } else {
        const OutboxEntry entry = item->entry;
        // The path of the batch's first write names it in the log; it is empty for a batch with no
        // writes.
        const QString what = entry.batch.operations().empty()
                                 ? QString()
                                 : entry.batch.operations().front().ref.path();
        Console::line(QStringLiteral("Error : a change to %1 made while the store was out of "
                                     "reach was refused by the store: %2")
                          .arg(what, error->description));
        forget(sequence);
        // A condition the store found changed goes back to the code that set it, when that
        // code is still there to try again (the diagnosis counter renumbers); anything else
        // is announced.
        const bool makerDecides = completion && error->code == StoreError::Code::FailedPrecondition;
        if (!makerDecides) {
            Q_EMIT refused(entry, *error,
                           QStringLiteral("A change made while the clinic's store was out of reach "
                                          "could not be saved: %1")
                               .arg(error->description));
        }
        if (completion) {
            completion(&*error);
        }
    }
    // Answering frees a place in the window.
    pump();
}

// No new round is started. After an Unavailable the round was already advanced, so pump() resends
// everything.
void OutboxReplayer::storeReachable() {
    setReachable(true);
    m_retry.stop();
    m_retryMs = FirstRetryMs;
    m_holding = false;
    pump();
}

// Only an applied item is dropped. A sequence still waiting, or unknown, is ignored.
void OutboxReplayer::synced(qint64 sequence) {
    Item *item = find(sequence);
    if (item && item->applied) {
        forget(sequence);
    }
}

void OutboxReplayer::forget(qint64 sequence) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [sequence](const Item &item) {
        return item.entry.sequence == sequence;
    });
    if (it != m_items.end()) {
        m_items.erase(it);
        Q_EMIT pendingChanged();
        Q_EMIT statusChanged();
    }
}

// This includes applied items not yet synced, so the listeners keep seeing them until the store's
// results carry them.
std::vector<const WriteBatch *> OutboxReplayer::pendingBatches() const {
    std::vector<const WriteBatch *> batches;
    for (const Item &item : m_items) {
        if (!item.entry.isConditional()) {
            batches.push_back(&item.entry.batch);
        }
    }
    return batches;
}

// Applied items that are not yet synced are not counted.
int OutboxReplayer::waiting() const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const Item &item) { return !item.applied; }));
}

} // namespace vendara

#pragma once

#include "model/DocumentStore.h"
#include "store/offline/OutboxFile.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace vendara {

// Sends a tablet's outbox to the shared store, oldest change first, each under its key so that
// the store applies it exactly once however often it is sent. While the store is out of
// reach the changes wait (in the file, and in order); they go as soon as it is back. A change
// the store refuses is taken out, written to the console and announced; it is never dropped
// silently. Main thread only; the sending itself is the store's (`Send`), which answers
// through answered().
class OutboxReplayer : public QObject {
    Q_OBJECT
public:
    // Hands one change to the store's writer. Changes are handed over in order; the writer
    // must not apply a change of a round after one of the same round failed as Unavailable.
    using Send = std::function<void(const OutboxEntry &entry, quint64 round)>;

    OutboxReplayer(std::unique_ptr<OutboxFile> file, Send send, QObject *parent = nullptr);
    ~OutboxReplayer() override;

    // Keeps the change (on disk before this returns) and sends it when it can. False and
    // `error` when it cannot be kept. `completion` runs when the store has applied or refused
    // it.
    bool enqueue(const WriteBatch &batch, const QString &actor,
                 DocumentStore::WriteCompletion completion, QString *error);

    // The writer's answer for a change handed over in `round`.
    void answered(qint64 sequence, quint64 round, const std::optional<StoreError> &error);
    // The store can be reached again (its listening connection is back): send now.
    void storeReachable();
    // The listeners have the store's results after this applied change: it no longer needs
    // laying over them.
    void synced(qint64 sequence);

    // Changes not yet seen in the store's results, oldest first, that can be shown before
    // the store decides them (conditional changes are left to the store).
    std::vector<const WriteBatch *> pendingBatches() const;
    // Changes the store has not applied yet.
    int waiting() const;
    bool reachable() const { return m_reachable; }

    // Retry delays after a failed send: the first and the longest.
    static constexpr int FirstRetryMs = 250;
    static constexpr int LongestRetryMs = 4000;
    // Changes handed to the writer at a time.
    static constexpr int Window = 64;

Q_SIGNALS:
    // The store applied the change: the listeners' results must catch up (then synced()).
    void applied(const vendara::OutboxEntry &entry);
    // The store refused the change; `message` is for the doctor.
    void refused(const vendara::OutboxEntry &entry, const vendara::StoreError &error,
                 const QString &message);
    // pendingBatches() changed.
    void pendingChanged();
    // waiting() or reachable() changed.
    void statusChanged();

private:
    struct Item {
        OutboxEntry entry;
        DocumentStore::WriteCompletion completion;
        quint64 sentIn = 0; // round it was last handed over in; 0: not yet
        bool applied = false;
    };
    Item *find(qint64 sequence);
    void pump();
    void setReachable(bool reachable);
    void forget(qint64 sequence);

    std::unique_ptr<OutboxFile> m_file;
    Send m_send;
    std::deque<Item> m_items;
    quint64 m_round = 1;
    bool m_reachable = true;
    bool m_holding = false; // waiting for the retry timer or the store to come back
    QTimer m_retry;
    int m_retryMs = FirstRetryMs;
};

} // namespace vendara

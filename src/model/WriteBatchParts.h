#pragma once

#include "model/Document.h"
#include "model/WriteBatch.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vendara {

// A write too large to build at once (a whole file's import), handed to the store in parts
// while the next part is still being made: `DocumentStore::commitParts` applies them as they
// come, in one transaction, all of them once the maker finishes or none when it abandons or a
// part fails. The maker and the store may be on different threads. The maker always ends with
// `finish` or `abandon`: until then the store waits for more.
class WriteBatchParts {
public:
    // At most this many parts wait for the store: a fast maker then waits instead of holding
    // the whole write in memory.
    explicit WriteBatchParts(std::size_t waitingAtMost = 2)
        : m_waitingAtMost(waitingAtMost) {}
    // A whole batch, already checked, as the only part.
    explicit WriteBatchParts(WriteBatch checked)
        : m_waitingAtMost(1)
        , m_finished(true) {
        m_waiting.push_back(std::move(checked));
    }

    // Maker's side. `add` checks the part as a commit checks a batch, then waits while the
    // store is behind; false when the part is refused or the store has already failed, so the
    // maker can stop early (the completion says why).
    bool add(WriteBatch part);
    void finish();
    void abandon(const QString &why);

    // Store's side. The next part; nullopt at the end, or when nothing may be written:
    // `refusal()` then says why. `fail` tells the maker the store will take no more.
    std::optional<WriteBatch> next();
    std::optional<StoreError> refusal() const;
    void fail();
    // What the store is done with (the written parts' values), for the maker to free: memory
    // freed on a thread other than the one that made it contends with that thread's own
    // allocations, which in a large import costs more than the writing. What the maker does
    // not take is freed with this object.
    void giveBack(std::shared_ptr<void> spent);
    std::vector<std::shared_ptr<void>> takeSpent();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WriteBatch> m_waiting;
    std::size_t m_waitingAtMost;
    bool m_finished = false;
    bool m_failed = false;
    std::optional<StoreError> m_refusal;
    std::vector<std::shared_ptr<void>> m_spent;
};

} // namespace vendara

/*
 * Passes parts from a maker to the store through a bounded queue. One mutex guards it, and one
 * condition variable is notified on every change of state. The maker blocks in add() while the
 * queue is full. The store blocks in next() until a part arrives, the maker finishes or the write
 * is refused. A refusal (a bad part or abandon) and fail() both empty the queue, so no waiting
 * part reaches the store, and the first refusal's reason is the one kept.
 */
#include "model/WriteBatchParts.h"

#include "model/DocumentStore.h"

#include <utility>

namespace vendara {

bool WriteBatchParts::add(WriteBatch part) {
    // Checked here, on the maker's thread, so the store's thread only writes.
    if (auto bad = DocumentStore::checkBatch(part)) {
        std::lock_guard lock(m_mutex);
        // A later refusal does not replace the first reason.
        if (!m_refusal) {
            m_refusal = StoreError{*bad, StoreError::Code::InvalidArgument};
        }
        m_waiting.clear();
        m_changed.notify_all();
        return false;
    }
    part.encodeAhead();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock,
                   [this] { return m_failed || m_refusal || m_waiting.size() < m_waitingAtMost; });
    if (m_failed || m_refusal) {
        return false;
    }
    m_waiting.push_back(std::move(part));
    m_changed.notify_all();
    return true;
}

void WriteBatchParts::finish() {
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

void WriteBatchParts::abandon(const QString &why) {
    std::lock_guard lock(m_mutex);
    if (!m_refusal) {
        m_refusal = StoreError{QStringLiteral("the write was abandoned: ") + why,
                               StoreError::Code::FailedPrecondition};
    }
    m_waiting.clear();
    m_changed.notify_all();
}

std::optional<WriteBatch> WriteBatchParts::next() {
    std::unique_lock lock(m_mutex);
    // A finished maker with an empty queue means the end. A refusal returns nullopt even when
    // parts are still queued.
    m_changed.wait(lock, [this] { return m_refusal || m_finished || !m_waiting.empty(); });
    if (m_refusal || m_waiting.empty()) {
        return std::nullopt;
    }
    WriteBatch part = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Frees a place in the queue, waking a maker blocked in add().
    m_changed.notify_all();
    return part;
}

std::optional<StoreError> WriteBatchParts::refusal() const {
    std::lock_guard lock(m_mutex);
    return m_refusal;
}

void WriteBatchParts::giveBack(std::shared_ptr<void> spent) {
    std::lock_guard lock(m_mutex);
    m_spent.push_back(std::move(spent));
}

std::vector<std::shared_ptr<void>> WriteBatchParts::takeSpent() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_spent, {});
}

void WriteBatchParts::fail() {
    std::lock_guard lock(m_mutex);
    m_failed = true;
    m_waiting.clear();
    m_changed.notify_all();
}

} // namespace vendara

#pragma once

#include "model/WriteBatch.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vendara {

// One change kept in a tablet's outbox: a batch of writes applied all or none, the key under
// which the shared store applies it at most once, and its place in the order of sending.
struct OutboxEntry {
    qint64 sequence = 0;
    QString key;
    WriteBatch batch;
    QString actor; // who made it, as the audit trail names them

    // A write whose outcome depends on a condition on what the store holds when it gets
    // there: only the store can decide it.
    bool isConditional() const;

    // The batch as kept in the outbox file (exact values, CBOR), and back; nullopt when the
    // bytes are not a batch this program wrote.
    static QByteArray encodeBatch(const WriteBatch &batch);
    static std::optional<WriteBatch> decodeBatch(const QByteArray &bytes);
};

} // namespace vendara

/*
 * Turns the store's asynchronous callbacks into state that tests can wait on. Recorder and
 * WriteResult store what each callback was told, and waitUntil polls that state. readQuery and
 * commitBatch wrap getDocuments and commit in such a wait and fail the test on any error. at()
 * gives timestamps at an hour and minute of one fixed UTC day. StoreConformance is parameterised
 * by backend name: SetUp builds the backend and opens its first client, which put, get, read and
 * dayQuery then use.
 */
#pragma once

// What the store conformance suites share: a fresh store of each backend, and recorders of
// what listeners and writes were told.

#include "StoreBackends.h"
#include "support/TestSupport.h"

#include "model/DocumentStore.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace vendara::test {

// Owns a listener and keeps everything it was told.
class Recorder : public QObject {
public:
    std::vector<QuerySnapshot> snapshots;
    std::vector<StoreError> errors;

    // The callback treats a call without a snapshot as an error and copies *error, so that pointer
    // is expected to be set in that case.
    DocumentStore::QueryCallback callback() {
        return [this](const QuerySnapshot *snapshot, const StoreError *error) {
            if (snapshot) {
                snapshots.push_back(*snapshot);
            } else {
                errors.push_back(*error);
            }
        };
    }
    // Only snapshots count toward `count`, and the count is cumulative: waitFor(3) means a third
    // snapshot has arrived since the listener began.
    bool waitFor(size_t count, int ms = 5000) {
        return waitUntil([&] { return snapshots.size() >= count; }, ms);
    }
    // at() throws on an index past the recorded snapshots, rather than reading outside the vector.
    QStringList ids(size_t index) const {
        QStringList result;
        for (const auto &d : snapshots.at(index).documents) {
            result << d.id();
        }
        return result;
    }
};

struct WriteResult {
    bool done = false;
    std::optional<StoreError> error;
    // The completion captures `this`, so the WriteResult must outlive the write. `done` is set on
    // every call; `error` is set only when a StoreError is passed.
    DocumentStore::WriteCompletion completion() {
        return [this](const StoreError *e) {
            done = true;
            if (e) {
                error = *e;
            }
        };
    }
    bool wait() {
        return waitUntil([this] { return done; });
    }
};

// The store's answer to `query`; an error fails the test.
inline QuerySnapshot readQuery(DocumentStore &store, const Query &query) {
    QuerySnapshot result;
    bool done = false;
    // `done` is set whether or not an error arrived, so after a failed read the result is an empty
    // QuerySnapshot.
    store.getDocuments(query, [&](const QuerySnapshot *snapshot, const StoreError *error) {
        EXPECT_FALSE(error) << (error ? error->description.toStdString() : "");
        if (snapshot) {
            result = *snapshot;
        }
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return result;
}

// Commits `batch` and waits for it; an error fails the test.
inline void commitBatch(DocumentStore &store, WriteBatch batch) {
    WriteResult result;
    store.commit(std::move(batch), result.completion());
    ASSERT_TRUE(result.wait());
    // ASSERT inside this void helper returns only from the helper; the calling test continues.
    ASSERT_FALSE(result.error) << result.error->description.toStdString();
}

inline QString changeText(const DocumentChange &c) {
    // Formats a change as kind, id and old->new index, for example "added p1 -1->0". The tests
    // expect -1 for the side where the document is not in the results.
    return QStringLiteral("%1 %2 %3->%4")
        .arg(c.kind == DocumentChange::Added      ? QStringLiteral("added")
             : c.kind == DocumentChange::Modified ? QStringLiteral("modified")
                                                  : QStringLiteral("removed"))
        .arg(c.document.id())
        .arg(c.oldIndex)
        .arg(c.newIndex);
}

inline QStringList changeTexts(const QuerySnapshot &snapshot) {
    QStringList result;
    for (const auto &c : snapshot.changes) {
        result << changeText(c);
    }
    return result;
}

// Adds hour × 3600 + minute × 60 seconds to UTC midnight of one fixed day. at(24) is the next
// midnight, and at(30) or at(40) fall on the following day. Minutes above 59 simply carry over, so
// at(3, 61) equals at(4, 1).
inline Timestamp at(int hour, int minute = 0) {
    return Timestamp::fromDateTime(
        QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC).addSecs(hour * 3600 + minute * 60));
}

class StoreConformance : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // An unknown backend name, or a store that fails to open, stops the test here.
        backend = makeBackend(GetParam());
        ASSERT_TRUE(backend);
        store = backend->open();
        ASSERT_TRUE(store);
    }

    // Always writes in Replace mode and waits for the write to complete.
    void put(const QString &collection, const QString &id, const Value::Map &fields) {
        WriteResult result;
        store->set(store->document(collection, id), fields, DocumentStore::SetMode::Replace,
                   result.completion());
        ASSERT_TRUE(result.wait());
        ASSERT_FALSE(result.error) << result.error->description.toStdString();
    }

    // Returns nullopt only when no snapshot was delivered. A missing document comes back as a
    // snapshot whose exists() is false.
    std::optional<DocumentSnapshot> get(const QString &collection, const QString &id) {
        std::optional<DocumentSnapshot> found;
        bool done = false;
        store->getDocument(store->document(collection, id),
                           [&](const DocumentSnapshot *snapshot, const StoreError *error) {
                               EXPECT_FALSE(error);
                               if (snapshot) {
                                   found = *snapshot;
                               }
                               done = true;
                           });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return found;
    }

    QuerySnapshot read(const Query &query) { return readQuery(*store, query); }

    // Covers the range at(0) to at(24) on "appointment_date" in "appointments".
    Query dayQuery() const {
        return store->rangeQuery(store->collection(QStringLiteral("appointments")),
                                 QStringLiteral("appointment_date"), at(0), at(24));
    }

    std::unique_ptr<StoreBackend> backend;
    std::unique_ptr<DocumentStore> store;
};

} // namespace vendara::test

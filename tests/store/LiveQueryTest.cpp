/*
 * Checks that LiveQuery's snapshots describe each step correctly. Every change list, replayed in
 * order on the list the listener held before, must rebuild the new list. A reset or batch that
 * alters nothing must give no snapshot at all. Both reset and apply are exercised, starting from
 * five documents ordered by rank.
 */
#include "store/common/LiveQuery.h"

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// Each test document holds only a rank field, which is the field byRank orders on.
DocumentSnapshot doc(const char *id, int rank) {
    return DocumentSnapshot(QString::fromLatin1(id), Value::Map{{"rank", rank}});
}

// A snapshot with an empty value; the batches use it for a document that has been deleted.
DocumentSnapshot gone(const char *id) {
    return DocumentSnapshot(QString::fromLatin1(id), Value());
}

// The tests expect rising rank order: ranks 10 to 50 on e, d, c, b, a come out as a, b, c, d, e.
Query byRank() {
    Query query;
    query.kind = Query::Kind::Ordered;
    query.collection = QStringLiteral("c");
    query.field = QStringLiteral("rank");
    return query;
}

// Replays the changes on the old list: must give the new list, or the indices are wrong.
std::vector<QString> replay(std::vector<QString> list, const QuerySnapshot &snapshot) {
    for (const auto &change : snapshot.changes) {
        // A non-negative oldIndex names a position in the list as the earlier changes have left
        // it, so the document found there must be the changed one.
        if (change.oldIndex >= 0) {
            EXPECT_EQ(list.at(size_t(change.oldIndex)), change.document.id());
            list.erase(list.begin() + change.oldIndex);
        }
        // newIndex is where the document sits after this change; a negative value means it left
        // the list.
        if (change.newIndex >= 0) {
            list.insert(list.begin() + change.newIndex, change.document.id());
        }
    }
    return list;
}

std::vector<QString> ids(const QuerySnapshot &snapshot) {
    std::vector<QString> result;
    for (const auto &d : snapshot.documents) {
        result.push_back(d.id());
    }
    return result;
}

} // namespace

TEST(LiveQuery, BatchChangeIndicesReplayOntoTheOldList) {
    struct Case {
        const char *what;
        std::vector<DocumentSnapshot> batch;
    } cases[] = {
        {"swap first and last", {doc("a", 50), doc("e", 0)}},
        {"remove two, add one between", {gone("b"), gone("d"), doc("x", 25)}},
        {"everything moves", {doc("a", 5), doc("b", 4), doc("c", 3), doc("d", 2), doc("e", 1)}},
        {"unchanged data is no change", {doc("c", 30)}},
        {"leave by losing the field",
         {DocumentSnapshot("c", Value::Map{{"other", 1}}), doc("f", 60)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LiveQuery live(byRank());
        auto first =
            live.reset({doc("e", 50), doc("d", 40), doc("c", 30), doc("b", 20), doc("a", 10)});
        ASSERT_TRUE(first);
        const std::vector<QString> before = ids(*first);
        EXPECT_EQ(before, (std::vector<QString>{"a", "b", "c", "d", "e"}));
        auto next = live.apply(c.batch);
        // c already has rank 30, so the batch leaves every document as it was and apply returns
        // nothing.
        if (std::string(c.what) == "unchanged data is no change") {
            EXPECT_FALSE(next);
            continue;
        }
        ASSERT_TRUE(next);
        EXPECT_EQ(replay(before, *next), ids(*next));
        EXPECT_TRUE(std::is_sorted(next->documents.begin(), next->documents.end(),
                                   [](auto &x, auto &y) { return byRank().lessThan(x, y); }));
    }
}

TEST(LiveQuery, ResetDiffsAgainstWhatTheListenerHad) {
    LiveQuery live(byRank());
    live.reset({doc("a", 1), doc("b", 2), doc("c", 3)});
    // Against a1, b2, c3 the new set orders as c0, b2, d4. a is removed, c moves to the front and
    // d is added, while b is unchanged and gives no change, hence three.
    auto next = live.reset({doc("b", 2), doc("c", 0), doc("d", 4)});
    ASSERT_TRUE(next);
    ASSERT_EQ(next->changes.size(), 3u);
    EXPECT_EQ(next->changes[0].kind, DocumentChange::Removed);
    EXPECT_EQ(next->changes[0].document.id(), QStringLiteral("a"));
    EXPECT_EQ(replay({"a", "b", "c"}, *next), (std::vector<QString>{"c", "b", "d"}));
    // Resetting to the same documents again leaves nothing to tell.
    EXPECT_FALSE(live.reset({doc("b", 2), doc("c", 0), doc("d", 4)}));
}

// The audit trail, on every backend: one record per document a write changed, with the
// account the store was told, in the write's own transaction, and records nobody can change.

#include "StoreConformanceFixture.h"

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Adds audit helpers to the shared StoreConformance fixture, which provides store, backend and
// put.
class AuditTrailConformance : public StoreConformance {
protected:
    // Any read error fails an expectation. When no records come back, the result stays empty. The
    // default filter reads the whole trail.
    std::vector<AuditRecord> audit(const AuditFilter &filter = {}) {
        std::vector<AuditRecord> records;
        bool done = false;
        store->readAudit(filter, [&](const std::vector<AuditRecord> *found, const StoreError *e) {
            EXPECT_FALSE(e) << (e ? e->description.toStdString() : "");
            if (found) {
                records = *found;
            }
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return records;
    }

    // Returns the write's error and nothing on success, so ASSERT_FALSE(commit(...)) asserts that
    // the write succeeded.
    std::optional<StoreError> commit(WriteBatch batch) {
        WriteResult result;
        store->commit(std::move(batch), result.completion());
        EXPECT_TRUE(result.wait());
        return result.error;
    }

    // Renders a record as "actor action document [fields]". An account event has an empty
    // document, which gives the double space expected in the sign-in test.
    static QString text(const AuditRecord &r) {
        return QStringLiteral("%1 %2 %3 [%4]")
            .arg(r.actor, r.action, r.document, r.fields.join(QLatin1Char(',')));
    }
    QStringList texts(const AuditFilter &filter = {}) {
        QStringList lines;
        for (const AuditRecord &r : audit(filter)) {
            lines << text(r);
        }
        return lines;
    }
};

TEST_P(AuditTrailConformance, EachWriteLeavesOneRecordPerDocumentWithTheAccountAndFieldNames) {
    const Timestamp before = Timestamp::now();
    store->setActor(QStringLiteral("dr.rao"));
    // The expected record lists the field names alphabetically, not in the order they were given.
    ASSERT_FALSE(commit(WriteBatch().set(store->document("appointments", "a1"),
                                         {{"notes", "private words"}, {"case_category", 2}})));
    store->setActor(QStringLiteral("dr.mehta"));
    // One batch that touches two documents must give two records, both under the actor set just
    // before it.
    ASSERT_FALSE(commit(WriteBatch()
                            .update(store->document("appointments", "a1"),
                                    {{"notes", "changed"}, {"tags", arrayUnion({"x"})}})
                            .set(store->document("appointments", "a2"), {{"n", 1}})));
    // A delete records the document but no field names.
    ASSERT_FALSE(commit(WriteBatch().remove(store->document("appointments", "a2"))));
    // Removing what is not there changes nothing and records nothing.
    ASSERT_FALSE(commit(WriteBatch().remove(store->document("appointments", "never"))));

    const std::vector<AuditRecord> records = audit();
    QStringList lines;
    for (const AuditRecord &r : records) {
        lines << text(r);
        // Each record's time must fall within 5 s either side of the time span the test ran in.
        EXPECT_GE(r.at.micros, before.micros - 5'000'000); // server clocks may differ a little
        EXPECT_LE(r.at.micros, Timestamp::now().micros + 5'000'000);
    }
    EXPECT_EQ(lines, QStringList({"dr.rao create appointments/a1 [case_category,notes]",
                                  "dr.mehta update appointments/a1 [notes,tags]",
                                  "dr.mehta create appointments/a2 [n]",
                                  "dr.mehta delete appointments/a2 []"}));
    // Records carry field names only: neither written value may appear in any record.
    for (const AuditRecord &r : records) {
        EXPECT_FALSE(text(r).contains("private") || text(r).contains("changed"));
    }

    AuditFilter one;
    one.document = QStringLiteral("appointments/a2");
    // The filter on a2 keeps both of its records: the create and the delete.
    EXPECT_EQ(texts(one).size(), 2);
    AuditFilter later;
    // A since one minute in the future leaves nothing to return.
    later.since = Timestamp{Timestamp::now().micros + 60'000'000};
    EXPECT_TRUE(audit(later).empty());
}

TEST_P(AuditTrailConformance, AFailedWriteLeavesNoRecord) {
    store->setActor(QStringLiteral("dr.rao"));
    put("appointments", "a1", {{"n", 1}});
    const QStringList before = texts();
    ASSERT_EQ(before.size(), 1);
    // The last update targets a document that does not exist, so the whole batch fails. The
    // earlier set and update share its transaction, so they must leave no records either.
    const auto error = commit(WriteBatch()
                                  .set(store->document("appointments", "a2"), {{"n", 2}})
                                  .update(store->document("appointments", "a1"), {{"n", 3}})
                                  .update(store->document("appointments", "missing"), {{"n", 4}}));
    ASSERT_TRUE(error);
    EXPECT_EQ(texts(), before);
}

TEST_P(AuditTrailConformance, AccountEventsAreRecordedWithoutADocument) {
    WriteResult failed, signedIn, loggedOff;
    // All three events are started before any wait, and the trail must keep them in the order the
    // calls were made.
    store->recordAccountEvent(AuditAction::SignInFailed, QStringLiteral("dr.rao"),
                              failed.completion());
    store->recordAccountEvent(AuditAction::SignIn, QStringLiteral("dr.rao"), signedIn.completion());
    store->recordAccountEvent(AuditAction::LogOff, QStringLiteral("dr.rao"),
                              loggedOff.completion());
    ASSERT_TRUE(failed.wait() && signedIn.wait() && loggedOff.wait());
    EXPECT_FALSE(failed.error || signedIn.error || loggedOff.error);
    EXPECT_EQ(texts(), QStringList({"dr.rao sign-in failed  []", "dr.rao sign-in  []",
                                    "dr.rao log-off  []"}));
}

TEST_P(AuditTrailConformance, AClientCannotChangeOrDeleteAuditRecords) {
    store->setActor(QStringLiteral("dr.rao"));
    put("appointments", "a1", {{"n", 1}});
    const QStringList before = texts();
    ASSERT_EQ(before.size(), 1);
    const bool postgres = GetParam() == "postgres";
    // Each backend names the audit table differently, and %1 in each statement is replaced by that
    // name.
    const QString table = postgres ? QStringLiteral("vendara_audit") : QStringLiteral("audit");
    QStringList refused = {QStringLiteral("UPDATE %1 SET actor = 'someone else'"),
                           QStringLiteral("DELETE FROM %1")};
    if (postgres) {
        // The time and the database role are the server's own.
        refused << QStringLiteral("TRUNCATE %1")
                << QStringLiteral("INSERT INTO %1 (actor, action, at) VALUES ('x', 'create', "
                                  "now() - interval '1 year')");
    }
    for (const QString &sql : refused) {
        SCOPED_TRACE(sql.arg(table).toStdString());
        // Each statement run past the store must come back with a non-empty result, which the test
        // treats as a refusal.
        EXPECT_FALSE(backend->execBehindTheStore(sql.arg(table)).isEmpty());
    }
    // After every attempt, the trail must read exactly as it did before.
    EXPECT_EQ(texts(), before);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, AuditTrailConformance, ::testing::ValuesIn(testableBackends()),
                         [](const auto &info) { return info.param; });

// The quiet line under the navigation bar follows the store's reach and its waiting changes.

#include "support/TestSupport.h"

#include "platform/ui/NavigationController.h"
#include "views/StoreStatusBanner.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// A store whose reach the test sets, as a shared store reports it.
class StatusStore : public DocumentStore {
public:
    QString backendName() const override { return QStringLiteral("test"); }
    void report(SyncStatus status) { setSyncStatus(status); }

protected:
    void doGet(const Query &, QueryCallback) override {}
    void doListen(quint64, const Query &) override {}
    void doStopListening(quint64) override {}
    void doGetCounts(const CountQuery &, CountCallback) override {}
    void doListenCounts(quint64, const CountQuery &) override {}
    void doCommit(WriteBatch, const QString &, WriteCompletion) override {}
    void doRecordAccountEvent(const AuditRecord &, WriteCompletion) override {}
    void doReadAudit(const AuditFilter &, AuditCallback) override {}
};

} // namespace

TEST(StoreStatusBanner, ShowsWhileOfflineOrSendingAndNeverForAnOrdinarySave) {
    StatusStore store;
    auto *screen = new ViewController;
    NavigationController navigation(screen);
    navigation.resize(1024, 768);
    navigation.show();
    new StoreStatusBanner(store, &navigation);
    QLabel *banner = navigation.statusBanner();
    const int fullTop = screen->mapTo(&navigation, QPoint(0, 0)).y();

    const struct {
        SyncStatus status;
        const char *shows; // "" when hidden
    } steps[] = {
        {{true, 1}, ""}, // an ordinary save, sent in a moment: no flash
        {{true, 0}, ""},
        {{false, 0}, "Offline"},
        {{false, 1}, "Offline: 1 change waiting"},
        {{false, 3}, "Offline: 3 changes waiting"},
        {{true, 2}, "Sending 2 changes\u2026"},
        {{true, 0}, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.shows);
        store.report(step.status);
        EXPECT_EQ(navigation.statusText(), QString::fromUtf8(step.shows));
        EXPECT_EQ(banner->isVisible(), *step.shows != 0);
        // The screens make room for it rather than hide under it.
        const int top = screen->mapTo(&navigation, QPoint(0, 0)).y();
        EXPECT_EQ(top, fullTop + (*step.shows ? NavigationController::StatusHeight : 0));
        if (*step.shows) {
            EXPECT_EQ(banner->geometry().bottom() + 1, top);
        }
    }
}

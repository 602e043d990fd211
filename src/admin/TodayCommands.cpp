/*
 * Implements the admin commands that show today's appointments. today reads the appointments query
 * for todayRange once and prints each document, either as a JSON line or as its id and
 * appointmentSummary. watch listens on the same query and prints the changes of each later
 * snapshot. It runs the Qt event loop until a termination signal ends it. Both read words through
 * the session and open the store read-only first.
 */
#include "admin/TodayCommands.h"

#include "admin/AdminSession.h"
#include "admin/CommandLine.h"
#include "admin/DocumentText.h"
#include "model/AppointmentMapping.h"
#include "platform/base/TerminationSignals.h"

#include <QCoreApplication>

namespace vendara::TodayCommands {

namespace {

const QString Json = QStringLiteral("json");

} // namespace

int today(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral("Usage: vendara-admin today [--json]\nToday's appointments "
                                        "(device calendar and time zone), one per line.\n");
    // Declares --json as the only option name this command takes.
    CommandLine line({Json});
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    const QStringList rest = line.positional();
    const bool json = line.isSet(Json);
    // Any positional word is an error, quoting the first one.
    if (!rest.isEmpty()) {
        return session.usage(QStringLiteral("unexpected \"%1\"").arg(rest[0]), help);
    }
    if (!session.openStore(StoreOpenMode::Read)) {
        return 1;
    }
    // One snapshot of today's range; a failed read has already been reported by the session, so
    // only the status is returned.
    auto snapshot = session.read(appointmentsQuery(todayRange()));
    if (!snapshot) {
        return 1;
    }
    for (const DocumentSnapshot &document : snapshot->documents) {
        if (json) {
            session.printBytes(DocumentText::jsonLine(document));
        } else {
            session.print(document.id() + QStringLiteral("  ") +
                          DocumentText::appointmentSummary(*appointmentFromDocument(document)));
        }
    }
    return 0;
}

int watch(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin watch today\nPrints each change of today's appointments as it "
        "happens (added, modified, removed), until interrupted.\n");
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    if (line.positional() != QStringList{QStringLiteral("today")}) {
        return session.usage(QStringLiteral("watch takes \"today\""), help);
    }
    if (!session.openStore(StoreOpenMode::Read)) {
        return 1;
    }
    // Ctrl-C ends the watch cleanly.
    QObject owner;
    quitOnTerminationSignals(&owner);
    int status = 0;
    // The first delivery is the current set: only its size is printed, and changes are printed
    // from the next snapshot on.
    bool first = true;
    session.store().listen(
        &owner, appointmentsQuery(todayRange()),
        [&](const QuerySnapshot *snapshot, const StoreError *error) {
            // The error is printed and this delivery ends, but the event loop keeps running.
            if (error) {
                session.fail(error->description);
                return;
            }
            if (first) {
                first = false;
                session.print(QStringLiteral("watching %1 appointments of today")
                                  .arg(snapshot->documents.size()));
                return;
            }
            // Removed changes print only the id; added and modified ones also print the summary of
            // the document as it now is.
            for (const DocumentChange &change : snapshot->changes) {
                const QString id = change.document.id();
                if (change.kind == DocumentChange::Removed) {
                    session.print(QStringLiteral("removed ") + id);
                    continue;
                }
                session.print(
                    (change.kind == DocumentChange::Added ? QStringLiteral("added ")
                                                          : QStringLiteral("modified ")) +
                    id + QStringLiteral("  ") +
                    DocumentText::appointmentSummary(*appointmentFromDocument(change.document)));
            }
        });
    // Blocks here, with callbacks delivered from the loop, until the application is made to quit.
    QCoreApplication::exec();
    return status;
}

} // namespace vendara::TodayCommands

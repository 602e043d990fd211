#pragma once

#include <QStringList>

namespace vendara {

class AdminSession;

// vendara-admin's view of the day list: `today` prints today's appointments in the list's
// order, `watch today` each change of them as it happens. `args` are the words after the
// command's name; each returns the process exit status.
namespace TodayCommands {

int today(AdminSession &session, const QStringList &args);
int watch(AdminSession &session, const QStringList &args);

} // namespace TodayCommands

} // namespace vendara

#pragma once

#include <QStringList>

namespace vendara {

class AdminSession;

// vendara-admin's commands on single documents and collections: get PATH, set PATH
// field=value ..., add COLLECTION field=value ..., delete PATH and list COLLECTION. `args` are
// the words after the command's name; each returns the process exit status.
namespace DocumentCommands {

int get(AdminSession &session, const QStringList &args);
int set(AdminSession &session, const QStringList &args);
int add(AdminSession &session, const QStringList &args);
int remove(AdminSession &session, const QStringList &args);
int list(AdminSession &session, const QStringList &args);

} // namespace DocumentCommands

} // namespace vendara

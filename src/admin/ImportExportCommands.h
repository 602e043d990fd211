#pragma once

#include <QStringList>

namespace vendara {

class AdminSession;

// vendara-admin's whole-collection copies: `export COLLECTION` prints an exact JSON array that
// `import COLLECTION FILE.json` writes back in one transaction. `args` are the words after the
// command's name; each returns the process exit status.
namespace ImportExportCommands {

int importCollection(AdminSession &session, const QStringList &args);
int exportCollection(AdminSession &session, const QStringList &args);

} // namespace ImportExportCommands

} // namespace vendara

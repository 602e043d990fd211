#pragma once

#include <QStringList>

namespace vendara {

class Configuration;

// `vendara-admin account ...`: add NAME | passwd NAME | remove NAME | list, with
// --password-file FILE (else the password is read from the terminal without echo) and --help.
// `args` are the words after "account". Returns the process exit status.
int runAccountCommand(const QStringList &args, const Configuration &configuration);

} // namespace vendara

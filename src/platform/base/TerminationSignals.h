#pragma once

class QObject;

namespace vendara {

// SIGINT and SIGTERM end the program the ordinary way: QCoreApplication::quit() on the event
// loop, so the code after exec() and aboutToQuit handlers run. The signal handler only writes
// a byte to a socket pair that the event loop watches. The watch lasts as long as `owner`.
void quitOnTerminationSignals(QObject *owner);

} // namespace vendara

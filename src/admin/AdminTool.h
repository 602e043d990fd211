#pragma once

#include "admin/AdminSession.h"
#include "model/Configuration.h"

#include <QStringList>

namespace vendara {

// vendara-admin: the clinic's command-line tool. Every write goes through DocumentStore,
// as the app's do. Exit codes: 0 done, 1 failed, 2 bad usage.
class AdminTool {
public:
    explicit AdminTool(Configuration configuration);
    int run(const QStringList &arguments);

    // Whether the command `arguments` name lays out text (the demo's case sheets), which needs
    // a QGuiApplication; every other command runs with a QCoreApplication.
    static bool needsGuiApplication(const QStringList &arguments);

private:
    AdminSession m_session;
};

} // namespace vendara

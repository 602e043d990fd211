#pragma once

#include "platform/auth/PamOwnerAuthentication.h"

#include <QDir>
#include <QSaveFile>

namespace vendara::test {

// The PAM service of the tests (pam_wrapper + pam_matrix, set up by CMake) and the current
// user's password in it.
inline const QString PamTestService = QStringLiteral("vendara-test");
inline const QByteArray PamTestPassword = "owner-secret-42";

inline bool pamWrapperActive() {
    return qEnvironmentVariable("PAM_WRAPPER") == QLatin1String("1") &&
           !qEnvironmentVariableIsEmpty("VENDARA_TEST_PAM_PASSDB");
}

// Writes pam_matrix's password file for the user running the tests.
inline void writePamPassdb() {
    QSaveFile file(qEnvironmentVariable("VENDARA_TEST_PAM_PASSDB"));
    file.open(QIODevice::WriteOnly);
    file.write(PamOwnerAuthentication::currentUser().toLocal8Bit() + ':' + PamTestPassword + ':' +
               PamTestService.toUtf8() + '\n');
    file.commit();
}

} // namespace vendara::test

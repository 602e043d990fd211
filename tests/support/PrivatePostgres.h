#pragma once

#include "store/postgres/PostgresConnection.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace vendara::test {

// A PostgreSQL server of the test's own (scripts/services/postgres.start), which the test
// stops and starts again: other tests keep the shared server.
class PrivatePostgres {
public:
    static bool available() { return !qEnvironmentVariableIsEmpty("VENDARA_TEST_POSTGRES_URL"); }

    PrivatePostgres() {
        m_dir.setAutoRemove(true);
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
        // Durable: a stop is a crash, and a crash must keep every commit the server
        // acknowledged (the shared test server's asynchronous commit would lose the last ones).
        m_ready = run(QStringLiteral("postgres.start"), {m_dir.path(), QStringLiteral("durable")});
        QFile env(m_dir.filePath(QStringLiteral("env")));
        if (m_ready && env.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : env.readAll().split('\n')) {
                const qsizetype equals = line.indexOf('=');
                const QByteArray name = line.left(equals);
                const QByteArray value = line.mid(equals + 1);
                if (name == "VENDARA_TEST_POSTGRES_URL") {
                    m_settings.url = QString::fromUtf8(value);
                } else if (name == "VENDARA_TEST_POSTGRES_PASSWORD") {
                    m_settings.password = value;
                }
            }
        }
        m_ready = m_ready && !m_settings.url.isEmpty();
    }
    ~PrivatePostgres() { run(QStringLiteral("postgres.stop"), {m_dir.path()}); }

    bool ready() const { return m_ready; }
    PostgresSettings settings(const QString &applicationName = {}) const {
        PostgresSettings settings = m_settings;
        if (!applicationName.isEmpty()) {
            settings.url += QStringLiteral("?application_name=") + applicationName;
        }
        return settings;
    }
    // Changes server settings (ALTER SYSTEM, as the server's superuser over its socket) and
    // reloads them; true once a new session has them all.
    bool configure(const QList<std::pair<QByteArray, QByteArray>> &settings) {
        QFile portFile(m_dir.filePath(QStringLiteral("postgres/port")));
        if (!portFile.open(QIODevice::ReadOnly)) {
            return false;
        }
        PostgresSettings superuser;
        superuser.url = QStringLiteral("host=%1 port=%2 user=postgres dbname=postgres")
                            .arg(m_dir.filePath(QStringLiteral("postgres")),
                                 QString::fromLatin1(portFile.readAll().trimmed()));
        PostgresConnection connection(superuser);
        QString error;
        if (!connection.open(&error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        for (const auto &[name, value] : settings) {
            // Names and values are the test's own literals.
            const QByteArray sql = "ALTER SYSTEM SET " + name + " = '" + value + "'";
            PostgresResult set = connection.exec(sql.constData());
            if (!set.ok()) {
                ADD_FAILURE() << sql.toStdString() << ": " << set.error().toStdString();
                return false;
            }
        }
        connection.exec("SELECT pg_reload_conf()");
        for (int attempt = 0; attempt < 100; ++attempt) {
            PostgresConnection fresh(superuser);
            bool all = fresh.open(&error);
            for (const auto &[name, value] : settings) {
                const QByteArray sql = "SELECT current_setting('" + name + "')";
                all = all && fresh.exec(sql.constData()).text(0, 0).toUtf8() == value;
            }
            if (all) {
                return true;
            }
            QThread::msleep(50);
        }
        ADD_FAILURE() << "the server did not take the new settings";
        return false;
    }
    // The server's log file.
    QString logPath() const { return m_dir.filePath(QStringLiteral("postgres/server.log")); }

    // The outage: the server goes at once, as a pulled cable or a crash would look.
    bool stop() { return run(QStringLiteral("postgres.ctl"), {m_dir.path(), "stop"}); }
    bool start() { return run(QStringLiteral("postgres.ctl"), {m_dir.path(), "start"}); }

private:
    static bool run(const QString &script, QStringList arguments) {
        QProcess process;
        // The scripts run with the system's own PAM (runuser), not the screen tests' stand-in.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QStringList preload =
            environment.value(QStringLiteral("LD_PRELOAD"))
                .split(QRegularExpression(QStringLiteral("[: ]")), Qt::SkipEmptyParts);
        preload.removeIf([](const QString &library) { return library.contains("pam_wrapper"); });
        environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(':')));
        environment.remove(QStringLiteral("PAM_WRAPPER"));
        environment.remove(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"));
        process.setProcessEnvironment(environment);
        arguments.prepend(QStringLiteral(VENDARA_SERVICES_DIR "/") + script);
        process.start(QStringLiteral("bash"), arguments);
        const bool done = process.waitForFinished(60000) &&
                          process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        EXPECT_TRUE(done) << script.toStdString() << ": "
                          << process.readAllStandardError().toStdString();
        return done;
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/vendara-pg.XXXXXX")};
    PostgresSettings m_settings;
    bool m_ready = false;
};

} // namespace vendara::test

#pragma once

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <map>
#include <optional>

namespace vendara::test {

// A job as the test printer (scripts/services/printer.start) received it: its document and
// its attributes.
struct ReceivedJob {
    QString document;
    std::map<QString, QString> attributes; // IPP_JOB_NAME=..., IPP_SIDES=...
};

// The job of that name in the printer's spool (VENDARA_TEST_PRINTER_SPOOL), once its
// attributes are written.
inline std::optional<ReceivedJob> receivedJob(const QString &jobName) {
    const QDir spool(qEnvironmentVariable("VENDARA_TEST_PRINTER_SPOOL"));
    for (const QString &entry : spool.entryList({QStringLiteral("*.env")}, QDir::Files)) {
        QFile file(spool.filePath(entry));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        ReceivedJob job;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0) {
                job.attributes[line.left(equals)] = line.mid(equals + 1);
            }
        }
        if (job.attributes[QStringLiteral("IPP_JOB_NAME")] == jobName) {
            job.document = spool.filePath(entry.chopped(4));
            return job;
        }
    }
    return std::nullopt;
}

// A job name no other test run uses, so a spool shared by runs finds the right job.
inline QString uniqueJobName(const QString &prefix) {
    return prefix + QLatin1Char(' ') +
           QString::number(QRandomGenerator::system()->generate64() % 1000000000, 36);
}

} // namespace vendara::test

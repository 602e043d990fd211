#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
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

// Every job of that name in the printer's spool (VENDARA_TEST_PRINTER_SPOOL) whose attributes
// are written.
inline QList<ReceivedJob> receivedJobs(const QString &jobName) {
    QList<ReceivedJob> jobs;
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
            jobs.append(job);
        }
    }
    return jobs;
}

// The job of that name in the printer's spool, once its attributes are written.
inline std::optional<ReceivedJob> receivedJob(const QString &jobName) {
    const QList<ReceivedJob> jobs = receivedJobs(jobName);
    return jobs.isEmpty() ? std::nullopt : std::optional<ReceivedJob>(jobs.first());
}

// The documents of the jobs of that name received so far: for screens whose job name is
// fixed, what a new job is told apart from.
inline QSet<QString> receivedJobDocuments(const QString &jobName) {
    QSet<QString> documents;
    for (const ReceivedJob &job : receivedJobs(jobName)) {
        documents.insert(job.document);
    }
    return documents;
}

// A job of that name that is not among `earlier`.
inline std::optional<ReceivedJob> newReceivedJob(const QString &jobName,
                                                 const QSet<QString> &earlier) {
    for (const ReceivedJob &job : receivedJobs(jobName)) {
        if (!earlier.contains(job.document)) {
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

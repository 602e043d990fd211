#include "admin/DemoClinic.h"
#include "model/AppointmentMapping.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vendara;

TEST(DemoClinic, AppointmentsFallOnTheDayOfNowWhateverTheHour) {
    const QTimeZone zones[] = {QTimeZone("Asia/Kolkata"), QTimeZone("America/Los_Angeles"),
                               QTimeZone("Europe/London")};
    const QTime hours[] = {QTime(0, 5), QTime(9, 0), QTime(13, 30), QTime(23, 55)};
    for (const QTimeZone &zone : zones) {
        for (const QTime &hour : hours) {
            const QDateTime now(QDate(2026, 3, 29), hour, zone);
            SCOPED_TRACE(now.toString(Qt::ISODate).toStdString() + " " + zone.id().toStdString());
            const Query today = appointmentsQuery(dayRange(now, zone));
            const auto documents = DemoClinic::appointments(now, QStringLiteral("/photos"));
            ASSERT_GE(documents.size(), 10u);
            QSet<QString> ids;
            for (const DemoDocument &d : documents) {
                ids.insert(d.ref.id);
                EXPECT_EQ(d.ref.id.size(), 20);
                EXPECT_TRUE(today.matches(DocumentSnapshot(d.ref.id, Value(d.fields))));
            }
            EXPECT_EQ(ids.size(), qsizetype(documents.size()));
        }
    }
}

TEST(DemoClinic, DayHasEveryStateAndBothKindsOfReason) {
    const auto documents =
        DemoClinic::appointments(QDateTime::currentDateTime(), QStringLiteral("/p"));
    QSet<qint64> states;
    int withoutState = 0, withDiagnosis = 0, complaintOnly = 0, withPhoto = 0;
    for (const DemoDocument &d : documents) {
        const auto record = appointmentFromDocument(DocumentSnapshot(d.ref.id, Value(d.fields)));
        if (record->appointmentStatus) {
            states.insert(*record->appointmentStatus);
        } else {
            ++withoutState;
        }
        (record->diagnosis->empty() ? complaintOnly : withDiagnosis)++;
        if (record->patientImage) {
            EXPECT_TRUE(record->patientImage->startsWith("file:///p/"));
            ++withPhoto;
        }
    }
    EXPECT_EQ(states, (QSet<qint64>{2, 3, 4, 5}));
    EXPECT_GT(withoutState, 0);
    EXPECT_GT(withDiagnosis, 0);
    EXPECT_GT(complaintOnly, 0);
    EXPECT_GT(withPhoto, 0);
}

TEST(DemoClinic, CatalogsLoadFromResourcesWithTheirShapes) {
    QString error;
    const auto documents = DemoClinic::catalogs(&error);
    ASSERT_FALSE(documents.empty()) << error.toStdString();
    QSet<QString> collections;
    bool counter = false;
    for (const DemoDocument &d : documents) {
        collections.insert(d.ref.collection);
        if (d.ref.collection == "symptoms") {
            EXPECT_TRUE(d.fields.at("region_id").toInteger());
            EXPECT_TRUE(d.fields.at("symptoms").array());
        }
        if (d.ref.id == "diagnosis_count") {
            counter = true;
            EXPECT_TRUE(d.fields.at("count").toInteger());
        }
        if (d.ref.collection == "prescription") {
            EXPECT_TRUE(d.fields.at("drug_array").array());
            EXPECT_TRUE(d.fields.at("template_array").array());
        }
    }
    EXPECT_EQ(collections, (QSet<QString>{"symptoms", "diagnosis", "prescription"}));
    EXPECT_TRUE(counter);
}

TEST(DemoClinic, PhotosAreOwnerOnlyWhateverTheUmaskAndReplaceWiderOnes) {
    QTemporaryDir dir;
    const QString photos = dir.filePath(QStringLiteral("data/demo-photos"));
    QString error;
    ASSERT_TRUE(DemoClinic::installPhotos(photos, &error)) << error.toStdString();
    const QStringList names = QDir(photos).entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    // As an earlier version left them: open to everyone.
    ::chmod(QFile::encodeName(photos).constData(), 0755);
    ::chmod(QFile::encodeName(QDir(photos).filePath(names[0])).constData(), 0644);

    const mode_t saved = ::umask(0);
    const bool installed = DemoClinic::installPhotos(photos, &error);
    ::umask(saved);
    ASSERT_TRUE(installed) << error.toStdString();
    EXPECT_EQ(PrivateFiles::mode(photos), 0700);
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), names) << "a temporary file left";
    for (const QString &name : names) {
        const QString path = QDir(photos).filePath(name);
        EXPECT_EQ(PrivateFiles::mode(path), 0600) << path.toStdString();
        QFile copy(path), original(QStringLiteral(":/demo/photos/") + name);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll()) << path.toStdString();
    }
}

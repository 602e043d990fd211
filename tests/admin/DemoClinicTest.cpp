#include "admin/DemoClinic.h"
#include "model/AppointmentMapping.h"

#include <QSet>

#include <gtest/gtest.h>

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

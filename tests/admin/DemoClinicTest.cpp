/*
 * Checks the generated demo clinic. DemoClinic::appointments builds a day of appointment documents
 * for a given moment; the tests read them back through appointmentsQuery with dayRange and through
 * appointmentFromDocument. catalogs loads reference documents from resources, and installPhotos
 * copies resource images into a private directory. DemoHistory::earlierVisits takes today's
 * appointments and returns past visits, some with a PDF case sheet and progress-note PNG images.
 */
#include "admin/DemoClinic.h"
#include "admin/DemoHistory.h"
#include "model/AppointmentMapping.h"
#include "platform/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vendara;

// Times five minutes from either end of the day, in zones on both sides of UTC, must still put
// every appointment within the day that the query selects for that zone.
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
            // The set is as large as the list only if no two documents share an id.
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
            // Photo links are built from the photo directory passed in, "/p" here.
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
    // error is only printed when no documents come back.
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
    // The catalogs make up exactly these three collections, and one of them holds the
    // "diagnosis_count" counter document.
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

    // A zero umask would leave wide modes untouched, so installPhotos must set 0700 and 0600
    // itself; the mask is restored before the asserts so that a failure does not leave it at zero.
    const mode_t saved = ::umask(0);
    const bool installed = DemoClinic::installPhotos(photos, &error);
    ::umask(saved);
    ASSERT_TRUE(installed) << error.toStdString();
    EXPECT_EQ(PrivateFiles::mode(photos), 0700);
    // Listing hidden files too means a leftover temporary file, even one whose name starts with a
    // dot, changes the list.
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), names) << "a temporary file left";
    for (const QString &name : names) {
        const QString path = QDir(photos).filePath(name);
        EXPECT_EQ(PrivateFiles::mode(path), 0600) << path.toStdString();
        // Each installed copy must match its resource under :/demo/photos/ byte for byte.
        QFile copy(path), original(QStringLiteral(":/demo/photos/") + name);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll()) << path.toStdString();
    }
}

// Each booking lasts 30 minutes inside 08:30 to 12:00 or 14:00 to 17:00 in the given zone, so an
// 11:30 start passes and an 11:45 start fails.
TEST(DemoClinic, TodaysBookingsLieWithinTheClinicsHoursWhateverTheHourNow) {
    const QTimeZone zones[] = {QTimeZone("Asia/Kolkata"), QTimeZone("America/Los_Angeles")};
    const QTime hours[] = {QTime(0, 5), QTime(4, 16), QTime(13, 30), QTime(23, 55)};
    for (const QTimeZone &zone : zones) {
        for (const QTime &hour : hours) {
            const QDateTime now(QDate(2026, 3, 29), hour, zone);
            SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
            QDateTime previous;
            for (const DemoDocument &d : DemoClinic::appointments(now, QStringLiteral("/p"))) {
                const QDateTime start =
                    d.fields.at("appointment_date").toTimestamp()->toDateTime().toTimeZone(zone);
                const QDateTime end = start.addSecs(30 * 60);
                const bool morning = start.time() >= QTime(8, 30) && end.time() <= QTime(12, 0);
                const bool afternoon = start.time() >= QTime(14, 0) && end.time() <= QTime(17, 0);
                EXPECT_TRUE(morning || afternoon) << start.toString().toStdString();
                // Starts must strictly increase, so no two bookings share a time.
                EXPECT_TRUE(!previous.isValid() || previous < start);
                previous = start;
            }
        }
    }
}

TEST(DemoClinic, EarlierVisitsAreOfTodaysPatientsWithWellFormedFiles) {
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<DemoDocument> today = DemoClinic::appointments(now, QStringLiteral("/p"));
    const auto earlier = DemoHistory::earlierVisits(today, now);
    ASSERT_GE(earlier.size(), 4u);
    std::map<QString, QDate> newest;
    int sheets = 0, notes = 0;
    for (const DemoEarlierVisit &visit : earlier) {
        const QString patient = *visit.appointment.fields.at("patient_id").toString();
        const QDate date =
            visit.appointment.fields.at("appointment_date").toTimestamp()->toDateTime().date();
        EXPECT_LT(date, now.date());
        // Keeps each patient's latest earlier visit for the check at the end.
        newest[patient] = std::max(newest[patient], date);
        EXPECT_EQ(visit.appointment.ref.id.size(), 20);
        if (visit.caseSheet) {
            ++sheets;
            // Every cross-reference entry points at the start of its object.
            const QByteArray &pdf = visit.caseSheet->bytes;
            // lastIndexOf finds the newline before "xref", and +1 moves to the keyword; when it is
            // missing, -1 + 1 gives 0, which the assert rejects.
            const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
            ASSERT_GT(xref, 0);
            // The number just before %%EOF must be the byte offset of the xref keyword.
            EXPECT_TRUE(pdf.endsWith(QByteArray::number(xref) + "\n%%EOF\n"));
            const QList<QByteArray> lines = pdf.mid(xref).split('\n');
            for (int object = 1; object <= 6; ++object) {
                const qsizetype offset = lines.at(2 + object).left(10).toLongLong();
                EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj"))
                    << object;
            }
        }
        for (const auto &note : visit.progressNotes) {
            ++notes;
            QImage picture;
            // Each progress note must decode as a 2000-pixel-wide PNG whose file name starts with
            // its appointment's id.
            ASSERT_TRUE(picture.loadFromData(note.file.bytes, "PNG"));
            EXPECT_EQ(picture.width(), 2000);
            EXPECT_TRUE(note.file.name.startsWith(visit.appointment.ref.id + "-progress-note-"));
        }
    }
    EXPECT_GE(sheets, 3);
    EXPECT_GE(notes, 3);
    // Today's booking of each of these patients knows their last visit.
    for (const DemoDocument &d : today) {
        const QString patient = *d.fields.at("patient_id").toString();
        // Patients with no earlier visit are skipped; the others carry their newest earlier date
        // in dd/MM/yyyy form.
        if (newest.count(patient)) {
            EXPECT_EQ(d.fields.at("last_visit_date").toString(),
                      newest[patient].toString("dd/MM/yyyy"));
        }
    }
}

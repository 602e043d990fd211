/*
 * Checks how appointmentFromDocument turns a stored DocumentSnapshot into a CloudAppointmentData,
 * and how dayRange and appointmentsQuery select one local day's appointments. The mapping is
 * strict per field: a value of the wrong stored type leaves the field absent or at its default and
 * is never converted, and a list field fails as a whole when any element is wrong. The day tests
 * run through several time zones, including days with clock changes, and check the range bounds
 * against the zone's local start of day.
 */
#include "model/AppointmentMapping.h"

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// Every document gets the id appt1, which the mapping copies into appointmentId.
DocumentSnapshot doc(Value::Map fields) {
    return DocumentSnapshot(QStringLiteral("appt1"), Value(std::move(fields)));
}

// A complete diagnosis entry; only the id and name vary between calls, and the region is always r1
// Knee.
Value diagnosisMap(qint64 id, const char *name) {
    return Value::Map{{"diagnosis_id", id},
                      {"diagnosis_name", name},
                      {"region_id", "r1"},
                      {"region_name", "Knee"}};
}

} // namespace

// An empty document shows which fields have defaults: age becomes "0" and both lists become
// present but empty, while flag, date, status, amount, region, first name and reports stay absent.
TEST(AppointmentMapping, EmptyDocumentGivesOnlyIdentifierAndDefaults) {
    const auto record = appointmentFromDocument(doc({}));
    EXPECT_EQ(record->appointmentId, QStringLiteral("appt1"));
    EXPECT_EQ(record->patientAge, QStringLiteral("0"));
    ASSERT_TRUE(record->diagnosis);
    EXPECT_TRUE(record->diagnosis->empty());
    ASSERT_TRUE(record->patientSymptoms);
    EXPECT_TRUE(record->patientSymptoms->empty());
    EXPECT_FALSE(record->clinicalReports);
    EXPECT_FALSE(record->isFlagged);
    EXPECT_FALSE(record->appointmentDate);
    EXPECT_FALSE(record->appointmentStatus);
    EXPECT_FALSE(record->dueAmount);
    EXPECT_FALSE(record->region);
    EXPECT_FALSE(record->patientFirstName);
}

// Each case stores one key with one stored type, and a value of another type is never converted.
// Age 41.0 maps to "41" because it is whole, while 41.5 and the text "41" both fall back to "0"; a
// status of true and a flag of 1 both stay absent.
TEST(AppointmentMapping, EachFieldTakesOnlyItsStoredType) {
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 30), Qt::UTC);
    struct Case {
        const char *name;
        Value::Map fields;
        // Takes the mapped record by reference; each lambda checks only its own field.
        std::function<void(const CloudAppointmentData &)> check;
    } cases[] = {
        {"age as integer",
         {{"patient_age", 41}},
         [](auto &r) { EXPECT_EQ(r.patientAge, QStringLiteral("41")); }},
        {"age as text",
         {{"patient_age", "41"}},
         [](auto &r) { EXPECT_EQ(r.patientAge, QStringLiteral("0")); }},
        {"age as whole double",
         {{"patient_age", 41.0}},
         [](auto &r) { EXPECT_EQ(r.patientAge, QStringLiteral("41")); }},
        {"age with a fraction",
         {{"patient_age", 41.5}},
         [](auto &r) { EXPECT_EQ(r.patientAge, QStringLiteral("0")); }},
        {"date as timestamp",
         {{"appointment_date", Timestamp::fromDateTime(when)}},
         [when](auto &r) { EXPECT_EQ(r.appointmentDate, when); }},
        {"date as text",
         {{"appointment_date", "2026-12-13T09:30:00Z"}},
         [](auto &r) { EXPECT_FALSE(r.appointmentDate); }},
        {"complaint fills region",
         {{"complaint", "Knee pain"}, {"region", "ignored"}},
         [](auto &r) { EXPECT_EQ(r.region, QStringLiteral("Knee pain")); }},
        {"status integer",
         {{"appointment_status", 2}},
         [](auto &r) { EXPECT_EQ(r.appointmentStatus, 2); }},
        {"status as text",
         {{"appointment_status", "2"}},
         [](auto &r) { EXPECT_FALSE(r.appointmentStatus); }},
        {"status as boolean",
         {{"appointment_status", true}},
         [](auto &r) { EXPECT_FALSE(r.appointmentStatus); }},
        {"flag", {{"is_flagged", true}}, [](auto &r) { EXPECT_EQ(r.isFlagged, true); }},
        {"flag as number", {{"is_flagged", 1}}, [](auto &r) { EXPECT_FALSE(r.isFlagged); }},
        {"due amount integer",
         {{"due_amount", 1500}},
         [](auto &r) { EXPECT_EQ(r.dueAmount, 1500.0); }},
        {"due amount double",
         {{"due_amount", 99.5}},
         [](auto &r) { EXPECT_EQ(r.dueAmount, 99.5); }},
        {"due amount text", {{"due_amount", "99.5"}}, [](auto &r) { EXPECT_FALSE(r.dueAmount); }},
        {"notes",
         {{"notes", "Bring X-ray"}},
         [](auto &r) { EXPECT_EQ(r.appointmentNotes, QStringLiteral("Bring X-ray")); }},
        {"reports",
         {{"clinical_report", Value::Array{"a.png", "b.png"}}},
         [](auto &r) {
             // A list of texts is kept in order; an empty list is present and empty, but a single
             // number among the texts makes the whole list absent.
             EXPECT_EQ(r.clinicalReports,
                       QStringList({QStringLiteral("a.png"), QStringLiteral("b.png")}));
         }},
        {"empty reports",
         {{"clinical_report", Value::Array{}}},
         [](auto &r) { EXPECT_EQ(r.clinicalReports, QStringList()); }},
        {"reports with a number",
         {{"clinical_report", Value::Array{"a.png", 3}}},
         [](auto &r) { EXPECT_FALSE(r.clinicalReports); }},
        {"check-in",
         {{"check_in_time", Timestamp::fromDateTime(when)}},
         [when](auto &r) { EXPECT_EQ(r.checkedInTime, when); }},
        {"case category", {{"case_category", 3}}, [](auto &r) { EXPECT_EQ(r.caseCategory, 3); }},
    };
    // Each case maps its own fresh document, so one case's fields never reach another case's
    // check.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(*appointmentFromDocument(doc(c.fields)));
    }
}

// Diagnoses keep their stored order, and an entry with missing keys is kept with those fields
// absent instead of being dropped: the middle entry has id 7 but no name or region name.
TEST(AppointmentMapping, DiagnosesKeepOrderAndMissingKeys) {
    Value::Map withoutName{{"diagnosis_id", 7}, {"region_id", "r1"}};
    const auto record = appointmentFromDocument(
        doc({{"diagnosis",
              Value::Array{diagnosisMap(3, "Sprain"), withoutName, diagnosisMap(1, "Tear")}}}));
    ASSERT_EQ(record->diagnosis->size(), 3u);
    EXPECT_EQ((*record->diagnosis)[0], (Diagnosis{3, QStringLiteral("Sprain"), QStringLiteral("r1"),
                                                  QStringLiteral("Knee")}));
    EXPECT_EQ((*record->diagnosis)[1].diagnosisId, 7);
    EXPECT_FALSE((*record->diagnosis)[1].diagnosisName);
    EXPECT_FALSE((*record->diagnosis)[1].regionName);
    EXPECT_EQ((*record->diagnosis)[2].diagnosisName, QStringLiteral("Tear"));
}

// A single non-map element makes the whole list count as missing, which leaves it present and
// empty. The loop tries this for both keys, and a map where a list belongs is treated the same
// way.
TEST(AppointmentMapping, ListWithOneNonMapElementCountsAsMissing) {
    for (const char *field : {"diagnosis", "patient_symptoms"}) {
        SCOPED_TRACE(field);
        const auto record = appointmentFromDocument(
            doc({{field, Value::Array{diagnosisMap(1, "x"), "not a map"}}}));
        EXPECT_TRUE(record->diagnosis->empty());
        EXPECT_TRUE(record->patientSymptoms->empty());
    }
    const auto notAList = appointmentFromDocument(doc({{"diagnosis", diagnosisMap(1, "x")}}));
    EXPECT_TRUE(notAList->diagnosis->empty());
}

// Each symptom reads its symptoms, duration and type keys. The second entry's numeric symptoms
// value leaves every field absent, giving a default CloudSymptomObject, yet the entry is kept.
TEST(AppointmentMapping, SymptomsReadTheirThreeKeys) {
    const auto record = appointmentFromDocument(
        doc({{"patient_symptoms",
              Value::Array{Value::Map{{"symptoms", "Swelling"}, {"duration", "3"}, {"type", "Day"}},
                           Value::Map{{"symptoms", 5}}}}}));
    ASSERT_EQ(record->patientSymptoms->size(), 2u);
    EXPECT_EQ((*record->patientSymptoms)[0],
              (CloudSymptomObject{QStringLiteral("Swelling"), QStringLiteral("3"),
                                  QStringLiteral("Day")}));
    EXPECT_EQ((*record->patientSymptoms)[1], CloudSymptomObject{});
}

// Each case gives a zone, a local moment, the expected day length and the local time the day
// starts. The range must begin on that date at that time, end on the next date and contain the
// moment.
TEST(DayRange, CoversOneCalendarDayInTheZone) {
    struct Case {
        const char *zone;
        QDate date;
        QTime time;
        qint64 hours;    // length of the day
        QTime startTime; // local start of the day
    } cases[] = {
        {"Europe/London", QDate(2026, 12, 13), QTime(10, 0), 24, QTime(0, 0)},
        {"Europe/London", QDate(2026, 3, 29), QTime(23, 30), 23, QTime(0, 0)},
        {"Europe/London", QDate(2026, 10, 25), QTime(0, 30), 25, QTime(0, 0)},
        {"America/Los_Angeles", QDate(2026, 12, 13), QTime(23, 59), 24, QTime(0, 0)},
        {"Asia/Kolkata", QDate(2026, 12, 13), QTime(0, 0), 24, QTime(0, 0)},
        // Clocks jumped from midnight to 01:00: the day starts at 01:00 and is 23 hours.
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(12, 0), 23, QTime(1, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString());
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid());
        // Moments near the ends of the day, such as 23:30, 00:30 and 23:59, check that a time
        // close to midnight lands in the right day.
        const QDateTime now(c.date, c.time, zone);
        const DayRange range = dayRange(now, zone);
        EXPECT_EQ(range.start.toTimeZone(zone).date(), c.date);
        EXPECT_EQ(range.start.toTimeZone(zone).time(), c.startTime);
        EXPECT_EQ(range.end.toTimeZone(zone).date(), c.date.addDays(1));
        // The length is checked in seconds: a 23-hour spring-forward day is 82800 and a 25-hour
        // fall-back day is 90000.
        EXPECT_EQ(range.start.secsTo(range.end), c.hours * 3600);
        EXPECT_LE(range.start, now);
        EXPECT_GT(range.end, now);
    }
}

// Berlin is one hour ahead of UTC in winter, so local midnight is 23:00 UTC on the day before, and
// the range runs from 23:00 UTC to 23:00 UTC on the next day.
TEST(DayRange, QueryIsATimestampRangeOnAppointmentDate) {
    const QTimeZone zone("Europe/Berlin");
    const DayRange range = dayRange(QDateTime(QDate(2026, 12, 13), QTime(8, 0), zone), zone);
    const Query query = appointmentsQuery(range);
    EXPECT_EQ(query.collection, QStringLiteral("appointments"));
    EXPECT_EQ(query.field, QStringLiteral("appointment_date"));
    EXPECT_EQ(query.lower, Value(Timestamp::fromDateTime(
                               QDateTime(QDate(2026, 12, 12), QTime(23, 0), Qt::UTC))));
    EXPECT_EQ(query.upper, Value(Timestamp::fromDateTime(
                               QDateTime(QDate(2026, 12, 13), QTime(23, 0), Qt::UTC))));
    // The same moment stored as text does not match, because the query compares timestamps and a
    // string is not one.
    const DocumentSnapshot asText(QStringLiteral("a"),
                                  Value::Map{{"appointment_date", "2026-12-13T09:00:00Z"}});
    EXPECT_FALSE(query.matches(asText));
}

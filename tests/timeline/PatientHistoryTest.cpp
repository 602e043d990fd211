// The patient's appointments from the store turned into the timeline's rows: visits newest
// first with their date, time, complaint or diagnoses and state; the filed case sheets; the
// kept notes; other patients' documents left out.

#include "timeline/PatientHistory.h"
#include "model/AppointmentMapping.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vendara;

namespace {

// The zone every test time is built in and read back in; a time near midnight falls on the
// expected day only when both sides use this same zone.
const QTimeZone Kolkata("Asia/Kolkata");

// patient_id is set after the given fields, so it overrides any patient_id among them; the history
// selects appointments by this field.
DocumentSnapshot appointment(const QString &id, const QString &patient, Value::Map fields) {
    fields[QStringLiteral("patient_id")] = patient;
    return DocumentSnapshot(id, Value(std::move(fields)));
}

// Turns a wall-clock time in Kolkata into a stored timestamp: 23:50 on 14 Dec there is 18:20 UTC
// on the same day, since the zone is UTC+5:30.
Value when(int year, int month, int day, int hour, int minute) {
    return Timestamp::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), Kolkata));
}

// Builds the stored diagnosis array in the given order, with ids counting up from 1; a visit row
// joins the names in this order with ", ".
Value diagnoses(std::initializer_list<const char *> names) {
    Value::Array list;
    qint64 id = 1;
    for (const char *name : names) {
        list.push_back(diagnosisToValue(
            {id++, QString::fromUtf8(name), QStringLiteral("dxKnee"), QStringLiteral("Knee")}));
    }
    return list;
}

// Six appointments in no order: four for P1 (one with no date), one for P2 and one for P10, which
// only an exact patient id match leaves out; A-old, A-mid and P2's A-other carry case sheet
// addresses.
std::vector<DocumentSnapshot> clinic() {
    return {
        appointment(
            "A-old", "P1",
            {{"appointment_date", when(2026, 11, 2, 9, 30)},
             {"appointment_slot", "09:30 AM - 10:00 AM"},
             {"complaint", "Knee pain on stairs"},
             {"appointment_status", 4},
             {"diagnosis", diagnoses({"Osteoarthritis of the knee", "Patellar tendinitis"})},
             {"case_sheet_url", "file:///files/A-old.pdf"}}),
        appointment("A-today", "P1",
                    {{"appointment_date", when(2026, 12, 14, 23, 50)},
                     {"appointment_time", "11:50 PM"},
                     {"complaint", "Knee gives way"},
                     {"appointment_status", 2}}),
        appointment("A-other", "P2",
                    {{"appointment_date", when(2026, 12, 1, 10, 0)},
                     {"complaint", "Someone else's shoulder"},
                     {"case_sheet_url", "file:///files/A-other.pdf"}}),
        appointment("A-mid", "P1",
                    {{"appointment_date", when(2026, 11, 20, 14, 15)},
                     {"complaint", "Swelling after exercise"},
                     {"appointment_status", 5},
                     {"diagnosis", Value::Array{}},
                     {"case_sheet_url", "http://files.example:8080/dav/A-mid.pdf"}}),
        appointment("A-undated", "P1", {{"complaint", "Booked by phone, no date yet"}}),
        // A prefix of the identifier is another patient.
        appointment("A-prefix", "P10", {{"appointment_date", when(2026, 12, 2, 9, 0)}}),
    };
}

} // namespace

TEST(PatientHistory, VisitsAreThePatientsOwnNewestFirstWithDateTimeReasonAndState) {
    const PatientHistory history(QStringLiteral("P1"), clinic());
    const auto visits = history.visits(Kolkata);
    // complaintTitle is checked against isFirstVisit: true on every row that shows its complaint,
    // false on A-old, whose non-empty diagnosis list replaces the complaint; A-mid's empty list
    // keeps its complaint.
    struct Expected {
        const char *id, *date, *time, *complaint;
        bool complaintTitle;
        const char *state;
    };
    // Time comes from appointment_time, else appointment_slot, else the hour of the date in
    // 12-hour form (14:15 gives "2:15 PM"); an undated visit with neither field gets "".
    const Expected expected[] = {
        // 23:50 in Kolkata is still the 14th there, whatever the UTC date.
        {"A-today", "14/12/2026", "11:50 PM", "Knee gives way", true, "Waiting"},
        {"A-mid", "20/11/2026", "2:15 PM", "Swelling after exercise", true, "No Show"},
        {"A-old", "02/11/2026", "09:30 AM - 10:00 AM",
         "Osteoarthritis of the knee, Patellar tendinitis", false, "Complete"},
        {"A-undated", nullptr, "", "Booked by phone, no date yet", true, "Booked"},
    };
    // Four rows: A-other (P2) and A-prefix (P10) are dropped, and the undated visit sorts after
    // every dated one.
    ASSERT_EQ(visits.size(), std::size(expected));
    for (size_t i = 0; i < visits.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(visits[i].appointmentId, QString::fromLatin1(expected[i].id));
        // A visit with no appointment_date has no date value at all rather than an empty string.
        EXPECT_EQ(visits[i].appointmentDate,
                  expected[i].date ? std::optional(QString::fromLatin1(expected[i].date))
                                   : std::nullopt);
        EXPECT_EQ(visits[i].bookedTime, QString::fromLatin1(expected[i].time));
        EXPECT_EQ(visits[i].complaint, QString::fromUtf8(expected[i].complaint));
        EXPECT_EQ(visits[i].isFirstVisit, expected[i].complaintTitle);
        EXPECT_EQ(visits[i].status, QString::fromLatin1(expected[i].state));
    }
}

// A missing code, 0, 1 and any unknown code such as 9 all read as "Booked"; codes 2 to 5 each have
// their own word.
TEST(PatientHistory, StatesReadAsWords) {
    const std::pair<std::optional<qint64>, const char *> cases[] = {
        {std::nullopt, "Booked"}, {0, "Booked"},   {1, "Booked"},  {2, "Waiting"},
        {3, "In Consultation"},   {4, "Complete"}, {5, "No Show"}, {9, "Booked"}};
    for (const auto &[code, words] : cases) {
        EXPECT_EQ(PatientHistory::stateText(code), QString::fromLatin1(words));
    }
}

// Only P1 appointments with case_sheet_url, newest first: A-mid (20 Nov) before A-old (2 Nov). The
// title adds the visit date as dd/MM/yyyy in the given zone, and a sheet with no date is titled
// just "Case Sheet".
TEST(PatientHistory, CaseSheetsAreThoseWithAnAddressNewestFirst) {
    const PatientHistory history(QStringLiteral("P1"), clinic());
    const auto sheets = history.caseSheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].appointmentId, QStringLiteral("A-mid"));
    EXPECT_EQ(sheets[0].address, QUrl(QStringLiteral("http://files.example:8080/dav/A-mid.pdf")));
    EXPECT_EQ(sheets[0].title(Kolkata), QStringLiteral("Case Sheet 20/11/2026"));
    EXPECT_EQ(sheets[1].appointmentId, QStringLiteral("A-old"));
    EXPECT_EQ(FiledCaseSheet{}.title(Kolkata), QStringLiteral("Case Sheet"));
}

// Notes from all of the patient's appointments are merged and ordered by each note's own time,
// oldest first, whatever the appointment dates; an entry without note fields (here only "text") is
// skipped. Each note carries its appointment's id and complaint.
TEST(PatientHistory, KeptNotesOfEveryAppointmentOldestFirstAndForeignEntriesSkipped) {
    auto note = [](const char *name, int day) {
        return Value::Map{{"url", QStringLiteral("file:///files/%1").arg(QLatin1String(name))},
                          {"name", name},
                          {"time", when(2026, 11, day, 10, 0)},
                          {"doctor", "dr.rao"},
                          {"scale", 2.0}};
    };
    auto documents = clinic();
    // documents[0] and documents[3] are A-old and A-mid in clinic() order, replaced here so that
    // only these two carry notes.
    documents[0] = appointment(
        "A-old", "P1",
        {{"complaint", "Knee pain on stairs"},
         {"progress_notes", Value::Array{note("late.png", 25), Value::Map{{"text", "not ours"}}}}});
    documents[3] =
        appointment("A-mid", "P1", {{"progress_notes", Value::Array{note("early.png", 3)}}});
    const auto notes = PatientHistory(QStringLiteral("P1"), documents).progressNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].objectName, QStringLiteral("early.png"));
    EXPECT_EQ(notes[0].appointmentId, QStringLiteral("A-mid"));
    EXPECT_EQ(notes[1].objectName, QStringLiteral("late.png"));
    EXPECT_EQ(notes[1].complaint, QStringLiteral("Knee pain on stairs"));
    // The stored scale comes back as the same double.
    EXPECT_EQ(notes[1].scale, 2.0);
}

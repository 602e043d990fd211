/*
 * Pins the text, images and figures the appointment views derive from stored appointment data, the
 * parsing of estimate figures, and how the day list applies store changes and filters by status.
 * Small helpers build appointments and diagnoses with only the fields each case needs. Most tests
 * are tables of cases run through one function, each row giving the input and the exact result
 * expected.
 */
#include "appointments/AppointmentPresentation.h"
#include "appointments/DayAppointmentList.h"
#include "appointments/EstimatePopOverController.h"

#include <gtest/gtest.h>

using namespace vendara;

namespace {
CloudAppointmentData patient(std::optional<QString> first, std::optional<QString> last,
                             std::optional<QString> gender) {
    CloudAppointmentData a;
    a.patientFirstName = first;
    a.patientLastName = last;
    a.patientGender = gender;
    return a;
}

Diagnosis named(std::optional<QString> name) {
    Diagnosis d;
    d.diagnosisName = name;
    return d;
}
} // namespace

TEST(AppointmentPresentation, NameCarriesTheGenderInitialAsStored) {
    struct Case {
        CloudAppointmentData appointment;
        QString shown;
    };
    // The initial is the gender's first character with its case kept, so "female" gives "(f)"; an
    // empty or missing gender shows "(M)"; a missing name part becomes empty and leaves its space
    // in place.
    const std::vector<Case> cases = {
        {patient("Asha", "Menon", "Male"), "Asha Menon (M)"},
        {patient("Asha", "Menon", "female"), "Asha Menon (f)"},
        {patient("Asha", "Menon", ""), "Asha Menon (M)"},
        {patient("Asha", "Menon", std::nullopt), "Asha Menon (M)"},
        {patient(std::nullopt, "Menon", "F"), " Menon (F)"},
        {patient("Asha", std::nullopt, "F"), "Asha  (F)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(patientNameWithGender(c.appointment), c.shown);
    }
}

TEST(AppointmentPresentation, ComplaintOrDiagnosisNamesJoinedWithoutSpaces) {
    CloudAppointmentData a;
    a.region = QStringLiteral("Knee pain");
    struct Case {
        std::optional<std::vector<Diagnosis>> diagnosis;
        QString title, detail;
    };
    // A missing list titles the text DIAGNOSIS with no detail; only an empty list falls back to
    // COMPLAINT with the region; names are joined by a bare comma, and unnamed entries are dropped
    // without leaving an empty slot.
    const std::vector<Case> cases = {
        {std::nullopt, "DIAGNOSIS", ""},
        {std::vector<Diagnosis>{}, "COMPLAINT", "Knee pain"},
        {std::vector<Diagnosis>{named("Neck pain"), named("Low back pain")}, "DIAGNOSIS",
         "Neck pain,Low back pain"},
        {std::vector<Diagnosis>{named(std::nullopt), named("Sciatica")}, "DIAGNOSIS", "Sciatica"},
    };
    for (const Case &c : cases) {
        a.diagnosis = c.diagnosis;
        const ComplaintText text = complaintText(a);
        EXPECT_EQ(text.title, c.title);
        EXPECT_EQ(text.detail, c.detail);
    }
}

// A category outside the known images falls back to 0, so 97 gives category0, while a status is
// used as given, so 97 gives status97; only a missing status becomes 0.
TEST(AppointmentPresentation, CategoryImageFallsBackStatusImageDoesNot) {
    EXPECT_EQ(categoryImageName(std::nullopt), QStringLiteral("appointmentCategory0"));
    EXPECT_EQ(categoryImageName(2), QStringLiteral("appointmentCategory2"));
    EXPECT_EQ(categoryImageName(97), QStringLiteral("appointmentCategory0"));
    EXPECT_EQ(statusImageName(std::nullopt), QStringLiteral("appointmentStatus0"));
    EXPECT_EQ(statusImageName(97), QStringLiteral("appointmentStatus97"));
}

// Nothing is shown when the amount is missing or zero; the locale chooses the symbol and grouping,
// so Indian grouping writes 150000 as 1,50,000.
TEST(AppointmentPresentation, DueAmountInTheLocalesCurrencyOnlyWhenOwed) {
    EXPECT_FALSE(dueAmountText(std::nullopt));
    EXPECT_FALSE(dueAmountText(0.0));
    EXPECT_EQ(dueAmountText(1500.0, QStringLiteral("en_US")), QStringLiteral("$1,500.00"));
    EXPECT_EQ(dueAmountText(150000.0, QStringLiteral("en_IN")), QStringLiteral("₹1,50,000.00"));
}

TEST(AppointmentPresentation, MinutesWaitingDropsTheFraction) {
    // A fixed instant in UTC keeps every case independent of the clock and time zone the test runs
    // in.
    const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
    struct Case {
        std::optional<QDateTime> checkIn;
        QString shown;
    };
    // Minutes are truncated, not rounded: 59 min 59 s shows 59 and 30 s shows 0; a check-in in the
    // future shows a negative count, and a missing check-in shows 0.
    const std::vector<Case> cases = {
        {now.addSecs(-(59 * 60 + 59)), "59 Mins"},
        {now.addSecs(-90 * 60), "90 Mins"},
        {now.addSecs(-30), "0 Mins"},
        {now.addSecs(5 * 60), "-5 Mins"},
        {std::nullopt, "0 Mins"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(minutesWaiting(c.checkIn, now), c.shown);
    }
}

TEST(EstimateFigures, OnlyWholeNumbersWithAnOptionalSign) {
    // Only an optional sign followed by ASCII digits parses; a decimal point, a space on either
    // side, an exponent, a non-ASCII digit, an empty string or a value too large for 64 bits all
    // give 0.
    const std::vector<std::pair<QString, qint64>> cases = {
        {"300", 300}, {"+300", 300}, {"-20", -20}, {"12.5", 0}, {"", 0},
        {" 5", 0},    {"5 ", 0},     {"1e3", 0},   {"٣", 0},    {"99999999999999999999", 0}};
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(EstimatePopOverController::wholeNumber(text), value) << text.toStdString();
    }
}

namespace {
// The change carries a document holding only appointment_status, which is all the list needs for
// filtering.
DocumentChange change(DocumentChange::Kind kind, const QString &id, qint64 status) {
    DocumentChange c;
    c.kind = kind;
    c.document = DocumentSnapshot(
        id, Value(Value::Map{{QStringLiteral("appointment_status"), Value(status)}}));
    return c;
}

QStringList ids(const QList<CloudAppointmentDataRef> &list) {
    QStringList result;
    for (const auto &r : list) {
        result.append(*r->appointmentId);
    }
    return result;
}
} // namespace

// Added documents keep the order they were delivered in (b, a, c) rather than being sorted, and
// the waiting count is 2 for the two entries at status 2.
TEST(DayAppointmentList, AppliesChangesInDeliveryOrderAndFiltersByState) {
    DayAppointmentList list;
    QuerySnapshot first;
    first.changes = {change(DocumentChange::Added, "b", 2), change(DocumentChange::Added, "a", 5),
                     change(DocumentChange::Added, "c", 2)};
    list.apply(first);
    EXPECT_EQ(ids(list.dataSourceArray()), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(list.waitingCount(), 2);

    QuerySnapshot next;
    // A change to an id the list does not hold is ignored, b moves to status 4, and a is removed
    // whatever status the removal carries.
    next.changes = {change(DocumentChange::Modified, "zzz", 2), // not in the list: nothing
                    change(DocumentChange::Modified, "b", 4),
                    change(DocumentChange::Removed, "a", 0)};
    // After this, page 2 keeps only c, the one entry still at status 2, while allAppointmentsArray
    // still holds both b and c.
    list.setSelectedPage(2);
    list.apply(next);
    EXPECT_EQ(ids(list.allAppointmentsArray()), (QStringList{"b", "c"}));
    EXPECT_EQ(ids(list.dataSourceArray()), (QStringList{"c"}));
    EXPECT_EQ(list.waitingCount(), 1);
    EXPECT_EQ(ids(list.waitingAppointments()), (QStringList{"c"}));
}

TEST(AppointmentPresentation, StartHintSaysWhyOnlyWhenTheConsultationCannotStart) {
    struct Case {
        std::optional<qint64> status;
        std::optional<QString> hint;
    };
    // Status 3 is the only case with no hint; a missing status is treated like status 1.
    const std::vector<Case> cases = {
        {3, std::nullopt},
        {2, QStringLiteral("Waiting: call the patient in to start")},
        {4, QStringLiteral("Completed: this consultation is done")},
        {5, QStringLiteral("No show: the patient did not come")},
        {1, QStringLiteral("Not checked in: the patient has not arrived yet")},
        {std::nullopt, QStringLiteral("Not checked in: the patient has not arrived yet")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(startConsultationHint(c.status), c.hint) << c.status.value_or(-1);
    }
}

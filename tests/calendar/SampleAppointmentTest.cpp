/*
 * Checks appointmentFromSample, which turns a sample appointmentObject into the
 * CloudAppointmentData shown on the patient details. The first test loads the bundled appointments
 * through SampleFile and compares every mapped field of the first one. The second builds bare
 * samples in code to pin down how names are split, how severity is parsed and that absent fields
 * stay empty.
 */
#include "calendar/SampleAppointment.h"
#include "model/SampleFile.h"

#include <gtest/gtest.h>

using namespace vendara;

TEST(SampleAppointment, TheWeekGridsSampleBecomesAnAppointmentThePatientDetailsShow) {
    const auto samples = SampleFile::loadAppointments();
    // samples is tested before it is dereferenced, and front() on an empty list would be
    // undefined, so both checks come first.
    ASSERT_TRUE(samples && !samples->empty());
    const CloudAppointmentData appointment = appointmentFromSample(*samples->front());
    EXPECT_EQ(appointment.patientId, QStringLiteral("patient01"));
    EXPECT_EQ(appointment.appointmentId, QStringLiteral("APT-191021-001"));
    EXPECT_EQ(appointment.patientFirstName, QStringLiteral("Meera"));
    EXPECT_EQ(appointment.patientLastName, QStringLiteral("Nair"));
    EXPECT_EQ(appointment.patientAge, QStringLiteral("34"));
    EXPECT_EQ(appointment.patientGender, QStringLiteral("Female"));
    EXPECT_EQ(appointment.patientNumber, QStringLiteral("+91 98450 11201"));
    EXPECT_EQ(appointment.patientAddress, QStringLiteral("12 Lake View Road, Indiranagar"));
    EXPECT_EQ(appointment.lastVisitDate, QStringLiteral("05/10/2019"));
    // The complaint shows where there are no diagnoses.
    EXPECT_EQ(appointment.region, QStringLiteral("Knee pain on stairs"));
    EXPECT_EQ(appointment.diagnosis, std::vector<Diagnosis>());
    EXPECT_EQ(appointment.appointmentStatus, 2);
    EXPECT_EQ(appointment.appointmentTime, QStringLiteral("08:30AM - 08:45AM"));
    EXPECT_EQ(appointment.severity, 6);
    EXPECT_EQ(appointment.isFlagged, false);
    EXPECT_EQ(appointment.dueAmount, 0.0);
    EXPECT_EQ(appointment.caseCategory, 1);
    ASSERT_TRUE(appointment.patientSymptoms.has_value());
    EXPECT_EQ(*appointment.patientSymptoms,
              (std::vector<CloudSymptomObject>{
                  {QStringLiteral("Knee pain on stairs"), QStringLiteral("3 months"), std::nullopt},
                  {QStringLiteral("Swelling"), QStringLiteral("2 weeks"), std::nullopt}}));
    // Report ids are no picture addresses: the reports row stays hidden.
    EXPECT_EQ(appointment.clinicalReports, QStringList());
}

TEST(SampleAppointment, AbsentAndOddFields) {
    struct Case {
        const char *name;
        std::optional<QString> patientName;
        std::optional<QString> severity;
        std::optional<QString> first;
        std::optional<QString> last;
        std::optional<qint64> expectedSeverity;
    };
    // Names are trimmed and split at the first run of spaces: " Anna  Maria Rossi " gives Anna and
    // Maria Rossi, and a single word leaves no last name. Severity is trimmed and read as an
    // integer, so " 7 " gives 7, while a word such as "mild" gives no severity.
    const Case cases[] = {
        {"given name only", QStringLiteral("Farah"), QStringLiteral("3"), QStringLiteral("Farah"),
         std::nullopt, 3},
        {"three names", QStringLiteral(" Anna  Maria Rossi "), QStringLiteral(" 7 "),
         QStringLiteral("Anna"), QStringLiteral("Maria Rossi"), 7},
        {"severity in words", QStringLiteral("Rohan Das"), QStringLiteral("mild"),
         QStringLiteral("Rohan"), QStringLiteral("Das"), std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        appointmentObject sample;
        sample.patientName = c.patientName;
        sample.severity = c.severity;
        const CloudAppointmentData appointment = appointmentFromSample(sample);
        EXPECT_EQ(appointment.patientFirstName, c.first);
        EXPECT_EQ(appointment.patientLastName, c.last);
        EXPECT_EQ(appointment.severity, c.expectedSeverity);
        // A sample with only these two fields set leaves symptoms, status and region absent rather
        // than defaulted.
        EXPECT_FALSE(appointment.patientSymptoms.has_value());
        EXPECT_FALSE(appointment.appointmentStatus.has_value());
        EXPECT_FALSE(appointment.region.has_value());
    }
}

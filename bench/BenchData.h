/*
 * Builds the fields of one appointment document from an index and a time, so a benchmark can fill
 * a store with many documents that differ in a predictable way. Most values cycle with the index.
 * For i = 13, the status is 1 + 13 % 5 = 4, the category 13 % 6 = 1 and the age 20 + 13 % 60 = 33.
 * The gender is "Male" because 13 is odd, and due_amount is 250.0 * (13 % 8) = 1250.
 */
#pragma once

#include "model/Value.h"

#include <QDateTime>
#include <QString>

namespace vendara::bench {

// A realistic appointment document (about twenty fields, a diagnosis, a symptom).
inline Value::Map appointmentFields(int i, const QDateTime &when) {
    // The time is kept twice: as a Timestamp and as 12-hour text. check_in_time is 600 seconds
    // before it. is_flagged holds for every seventh index, starting at 0. Each document carries
    // exactly one diagnosis and one symptom.
    return Value::Map{
        {"appointment_date", Timestamp::fromDateTime(when)},
        {"appointment_time", when.toString(QStringLiteral("hh:mm AP"))},
        {"appointment_status", 1 + i % 5},
        {"case_id", QStringLiteral("CASE-%1").arg(i)},
        {"case_category", i % 6},
        {"complaint", QStringLiteral("Knee pain on stairs for %1 weeks").arg(i % 9)},
        {"notes", QStringLiteral("Review exercises; patient reports improvement.")},
        {"patient_id", QStringLiteral("P%1").arg(i)},
        {"patient_viewable_id", QStringLiteral("VD-%1").arg(i)},
        {"patient_first_name", QStringLiteral("Patient")},
        {"patient_last_name", QStringLiteral("Number %1").arg(i)},
        {"patient_age", 20 + i % 60},
        {"patient_gender", i % 2 ? "Male" : "Female"},
        {"patient_image", QStringLiteral("file:///photos/patient%1.svg").arg(i % 6)},
        {"patient_area", "Indiranagar"},
        {"patient_address", "12 Lake View Road"},
        {"due_amount", 250.0 * (i % 8)},
        {"is_flagged", i % 7 == 0},
        {"check_in_time", Timestamp::fromDateTime(when.addSecs(-600))},
        {"diagnosis", Value::Array{Value::Map{{"diagnosis_id", 13},
                                              {"diagnosis_name", "Osteoarthritis of the knee"},
                                              {"region_id", "dxKnee"},
                                              {"region_name", "Knee"}}}},
        {"patient_symptoms",
         Value::Array{Value::Map{{"symptoms", "Swelling"}, {"duration", "3"}, {"type", "Day"}}}},
    };
}

} // namespace vendara::bench

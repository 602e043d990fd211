/*
 * Builds the patient record that a consultation carries into its case sheet from an optional
 * appointment, and turns a step's scribble into the drawing and row height that the case sheet
 * stores. Both results come only from their arguments and share no state.
 */
#include "model/CaseSheetRecords.h"

namespace vendara {

caseSheetPatientDetails::caseSheetPatientDetails(
    std::optional<QString> name, std::optional<QString> age, std::optional<QString> gender,
    std::optional<QString> patientId, std::optional<QString> patientViewableId,
    std::optional<QDateTime> appointmentDate, std::optional<std::vector<Diagnosis>> diagnosis,
    std::optional<int> reviewIn, std::optional<QString> appointmentId)
    : diagnosis(std::move(diagnosis))
    , reviewIn(reviewIn)
    , m_name(std::move(name))
    , m_age(std::move(age))
    , m_gender(std::move(gender))
    , m_patientId(std::move(patientId))
    , m_patientViewableId(std::move(patientViewableId))
    , m_appointmentDate(std::move(appointmentDate))
    , m_appointmentId(std::move(appointmentId)) {}

// With no appointment, every field stays absent except `reviewIn`, which still gets
// `DefaultReviewInDays`. With an appointment, the name is `patientFirstName` alone, and the stored
// diagnoses are copied into the record's own `diagnosis`.
caseSheetPatientDetailsRef makeCaseSheetPatientDetails(const CloudAppointmentData *appointment) {
    if (!appointment) {
        return std::make_shared<caseSheetPatientDetails>(
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, DefaultReviewInDays, std::nullopt);
    }
    return std::make_shared<caseSheetPatientDetails>(
        appointment->patientFirstName, appointment->patientAge, appointment->patientGender,
        appointment->patientId, appointment->patientViewableId, appointment->appointmentDate,
        appointment->diagnosis, DefaultReviewInDays, appointment->appointmentId);
}

ScribbleNote noteFromScribble(const Drawing &drawing) {
    const QRectF bounds = drawing.bounds();
    // A drawing whose bounds have zero height counts as nothing drawn, so the note has no drawing
    // and a height of 0.
    if (bounds.height() == 0) {
        return {};
    }
    // The height is the bottom edge of the strokes and not their span. For example, bounds with a
    // top of 10 and a height of 40 give a row 50 high, so the empty space above the first stroke
    // is kept.
    return {drawing, bounds.top() + bounds.height()};
}

} // namespace vendara

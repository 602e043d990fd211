#pragma once

#include "model/CatalogRecords.h"
#include "model/CloudAppointmentData.h"
#include "platform/ink/Drawing.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vendara {

// The patient part of a consultation. One instance is made by the symptoms step and the same
// instance travels through every later step into the case sheet; only `diagnosis` and
// `reviewIn` change on the way.
class caseSheetPatientDetails {
public:
    caseSheetPatientDetails(std::optional<QString> name, std::optional<QString> age,
                            std::optional<QString> gender, std::optional<QString> patientId,
                            std::optional<QString> patientViewableId,
                            std::optional<QDateTime> appointmentDate,
                            std::optional<std::vector<Diagnosis>> diagnosis,
                            std::optional<int> reviewIn, std::optional<QString> appointmentId);

    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &age() const { return m_age; }
    const std::optional<QString> &gender() const { return m_gender; }
    const std::optional<QString> &patientId() const { return m_patientId; }
    const std::optional<QString> &patientViewableId() const { return m_patientViewableId; }
    const std::optional<QDateTime> &appointmentDate() const { return m_appointmentDate; }
    const std::optional<QString> &appointmentId() const { return m_appointmentId; }

    std::optional<std::vector<Diagnosis>> diagnosis;
    std::optional<int> reviewIn;

private:
    std::optional<QString> m_name;
    std::optional<QString> m_age;
    std::optional<QString> m_gender;
    std::optional<QString> m_patientId;
    std::optional<QString> m_patientViewableId;
    std::optional<QDateTime> m_appointmentDate;
    std::optional<QString> m_appointmentId;
};
using caseSheetPatientDetailsRef = std::shared_ptr<caseSheetPatientDetails>;

// Days until the review visit that every consultation proposes.
inline constexpr int DefaultReviewInDays = 15;

// The patient record of a consultation on `appointment` (all fields absent without one):
// the first name only, the stored diagnoses, a review in 15 days.
caseSheetPatientDetailsRef makeCaseSheetPatientDetails(const CloudAppointmentData *appointment);

struct caseSheetSymptoms {
    std::vector<Symptom> symptoms;
    std::optional<Drawing> symptomNotes;
    qreal symptomNoteHeight = 0;
};

struct caseSheetExamination {
    std::optional<Drawing> examinationNote;
    qreal examinationNoteHeight = 0;
};

struct caseSheetDiagnosis {
    std::vector<Diagnosis> diagnosis;
    std::optional<Drawing> diagnosisNotes;
    qreal diagnosisNoteHeight = 0;
};

struct caseSheetPrescription {
    // The catalog's own instances, with the quantities and food timing chosen.
    std::vector<DrugRef> prescription;
    std::optional<Drawing> prescriptionNotes;
    qreal prescriptionNoteHeight = 0;
};

// Everything a consultation hands to the case sheet. The value parts are copies taken when
// the doctor moved on; the patient record is the shared instance.
class CaseSheetModal {
public:
    CaseSheetModal(caseSheetPatientDetailsRef patientDetails,
                   std::optional<caseSheetSymptoms> symptoms,
                   std::optional<caseSheetExamination> examination,
                   std::optional<caseSheetDiagnosis> diagnosis,
                   std::optional<caseSheetPrescription> prescription)
        : patientDetails(std::move(patientDetails))
        , m_symptoms(std::move(symptoms))
        , m_examination(std::move(examination))
        , m_diagnosis(std::move(diagnosis))
        , m_prescription(std::move(prescription)) {}

    caseSheetPatientDetailsRef patientDetails;

    const std::optional<caseSheetSymptoms> &symptoms() const { return m_symptoms; }
    const std::optional<caseSheetExamination> &examination() const { return m_examination; }
    const std::optional<caseSheetDiagnosis> &diagnosis() const { return m_diagnosis; }
    const std::optional<caseSheetPrescription> &prescription() const { return m_prescription; }

private:
    std::optional<caseSheetSymptoms> m_symptoms;
    std::optional<caseSheetExamination> m_examination;
    std::optional<caseSheetDiagnosis> m_diagnosis;
    std::optional<caseSheetPrescription> m_prescription;
};
using CaseSheetModalRef = std::shared_ptr<CaseSheetModal>;

// A step's scribble as the case sheet keeps it: the drawing and the height of the row that
// shows it (the lowest point any stroke reaches), or no drawing and 0 when nothing was drawn.
struct ScribbleNote {
    std::optional<Drawing> drawing;
    qreal height = 0;
};
ScribbleNote noteFromScribble(const Drawing &drawing);

} // namespace vendara

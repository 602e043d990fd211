#pragma once

#include "model/CatalogRecords.h"
#include "model/CloudAppointmentData.h"
#include "platform/ink/Drawing.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// A consultation in progress as the tablet keeps it between runs of the application: what
// each step holds and the step reached. No widgets here: the steps copy their state in and
// out, and the draft is encoded on a worker thread.
namespace vendara {

enum class ConsultationStage { Symptoms = 0, Examination, Diagnosis, Prescription, CaseSheet };

// A chosen drug with what the doctor set on it (a value: the draft is read off the main
// thread, so it holds no shared catalog instance).
struct DraftDrug {
    std::optional<qint64> drugId;
    std::optional<QString> drugName;
    std::optional<QString> morningCount;
    std::optional<QString> afterNoonCount;
    std::optional<QString> eveningCount;
    std::optional<QString> nightCount;
    std::optional<QString> takingType;
    std::optional<QString> course;

    bool operator==(const DraftDrug &) const = default;
};
DraftDrug draftDrug(const Drug &drug);
// A drug of its own, standing in for the catalog's until the catalog arrives.
DrugRef drugFromDraft(const DraftDrug &drug);
// Puts the catalog's own instance (same id) in place of each chosen drug that is not one,
// with the quantities, food timing and course chosen: quantities show wherever the drug is
// listed, as when it was chosen from the list.
void adoptCatalogDrugs(std::vector<DrugRef> &chosen, const std::vector<DrugRef> &catalog);

struct ConsultationDraft {
    QString appointmentId;
    QDateTime startedAt;
    ConsultationStage reached = ConsultationStage::Symptoms;
    std::vector<Symptom> symptoms; // with durations and periods
    Drawing symptomNotes;
    Drawing examinationNotes;
    std::vector<Diagnosis> diagnoses;
    Drawing diagnosisNotes;
    std::vector<DraftDrug> drugs;
    Drawing prescriptionNotes;

    // The doctor went back to `stage`: the later steps' choices are gone with their screens.
    void leaveStepsAfter(ConsultationStage stage);
    // Nothing chosen or drawn yet on the first step: not worth offering to resume.
    bool isBlank() const;

    bool operator==(const ConsultationDraft &) const = default;
};

// CBOR: integers and doubles exact, drawings as their strokes' points.
QByteArray encodeConsultationDraft(const ConsultationDraft &draft);
// nullopt and why when the bytes are not a draft of ours.
std::optional<ConsultationDraft> decodeConsultationDraft(const QByteArray &bytes,
                                                         QString *error = nullptr);

// The draft's file for an appointment in `folder` (any identifier gives a plain file name).
QString consultationDraftPath(const QString &folder, const QString &appointmentId);

// "Resume the consultation started at 10:42", the time as the locale writes it (ICU
// locale id and IANA zone; empty: the device's).
QString resumeConsultationTitle(const QDateTime &startedAt, const QString &locale = {},
                                const QString &timeZone = {});

} // namespace vendara

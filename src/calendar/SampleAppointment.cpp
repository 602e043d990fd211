/*
 * Converts one sample appointment record into the cloud appointment shape field by field. It
 * splits the name, parses the severity text and maps each symptom. The name, severity, amount due
 * and symptoms are set only when the sample has them.
 */
#include "calendar/SampleAppointment.h"

namespace vendara {

CloudAppointmentData appointmentFromSample(const appointmentObject &sample) {
    CloudAppointmentData appointment;
    appointment.patientId = sample.patientId;
    appointment.appointmentId = sample.appointmentId;
    if (sample.patientName) {
        // simplified() collapses runs of whitespace first, so "Ana  Maria Silva" splits into "Ana"
        // and "Maria Silva"; a one-word name fills only the given name.
        const QString name = sample.patientName->simplified();
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        if (space < 0) {
            appointment.patientFirstName = name;
        } else {
            appointment.patientFirstName = name.left(space);
            appointment.patientLastName = name.mid(space + 1);
        }
    }
    appointment.patientAge = sample.age;
    appointment.patientGender = sample.gender;
    appointment.patientNumber = sample.patientPhoneNumber;
    appointment.patientAddress = sample.patientAddress;
    appointment.lastVisitDate = sample.lastVisited;
    appointment.region = sample.complaint;
    appointment.diagnosis = std::vector<Diagnosis>();
    appointment.appointmentStatus = sample.appointmentStatus;
    appointment.appointmentTime = sample.appointmentTime;
    appointment.appointmentNotes = sample.appointmentNotes;
    if (sample.severity) {
        bool whole = false;
        // Surrounding spaces are trimmed before parsing: " 3 " gives 3, while "3.5" or "high"
        // leaves severity unset.
        const qint64 severity = sample.severity->trimmed().toLongLong(&whole);
        if (whole) {
            appointment.severity = severity;
        }
    }
    appointment.isFlagged = sample.isFlagged;
    if (sample.dueAmount) {
        appointment.dueAmount = double(*sample.dueAmount);
    }
    appointment.caseCategory = sample.patientCategory;
    if (sample.symptoms) {
        std::vector<CloudSymptomObject> symptoms;
        for (const patientSymptomObject &symptom : *sample.symptoms) {
            // Each symptom keeps its name and duration, and the third field is left empty.
            symptoms.push_back({symptom.symptomName, symptom.duration, std::nullopt});
        }
        appointment.patientSymptoms = std::move(symptoms);
    }
    appointment.clinicalReports = QStringList();
    return appointment;
}

} // namespace vendara

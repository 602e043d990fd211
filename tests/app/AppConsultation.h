#pragma once

// A consultation in the running application, as a doctor goes through it on the demo day:
// the patient in consultation opened from the day view, then a choice and a stroke on every
// step. The state of the steps is read back as a consultation draft, so that two runs of the
// application can be compared.
#include "AppFlow.h"
#include "ConsultationDriving.h"

#include "appointments/DayViewController.h"
#include "appointments/PatientDetailsTableViewController.h"
#include "consultation/ConsultationDraft.h"
#include "consultation/DiagnosisViewController.h"
#include "consultation/ExaminationViewController.h"
#include "consultation/PrescriptionViewController.h"
#include "consultation/SelectedDrugCell1.h"
#include "consultation/SymptomCells.h"
#include "consultation/SymptomsViewController.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QMouseEvent>
#include <QTimeZone>

namespace vendara::test {

struct OpenedConsultation {
    CloudAppointmentData appointment;
    QString appointmentId;
    SymptomsViewController *symptoms = nullptr;
};

// From the day view's "Case Sheet" action on the patient in consultation to the first step.
inline OpenedConsultation openConsultation(AppDriver &driver) {
    OpenedConsultation opened;
    NavigationController *navigation = driver.navigation();
    auto *day = dayWithAppointments(driver);
    if (!day) {
        return opened;
    }
    const int row = consultationRow(day);
    if (row < 0) {
        ADD_FAILURE() << "the demo day has no patient in consultation";
        return opened;
    }
    opened.appointment = *day->dataSourceArray().at(row);
    opened.appointmentId = opened.appointment.appointmentId.value_or(QString());
    swipeAndTap(day, row, false, QStringLiteral("Case Sheet"));
    auto *details = waitForTop<PatientDetailsTableViewController>(navigation);
    if (!details || !details->startConsultationButton->isEnabled()) {
        ADD_FAILURE() << "no patient details to start from";
        return opened;
    }
    tap(details->startConsultationButton);
    opened.symptoms = waitForTop<SymptomsViewController>(navigation);
    return opened;
}

// A stroke with the pencil (the mouse of a desktop) through `points`.
inline void scribbleOn(QWidget *canvas, const QList<QPoint> &points) {
    QTest::mousePress(canvas, Qt::LeftButton, {}, points.first());
    for (const QPoint &point : points.mid(1)) {
        QMouseEvent move(QEvent::MouseMove, point, canvas->mapToGlobal(point), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.last());
}

// A symptom for three weeks, a diagnosis, a drug with an evening half and "After" food,
// and a stroke on each of the four steps; ends on the prescription. False (and a failure)
// when a step did not come.
inline bool consultThroughPrescription(NavigationController *navigation,
                                       SymptomsViewController *symptoms) {
    if (!waitUntil([&] { return symptoms->symptomsTableView()->rows() > 0; }, 10000) ||
        !tapRowNamed(symptoms->regionTableView(), QStringLiteral("Lower back")) ||
        !tapRowNamed(symptoms->symptomsTableView(), QStringLiteral("Low back pain"))) {
        ADD_FAILURE() << "no symptom to choose";
        return false;
    }
    auto *symptom =
        static_cast<selectedSymptomsCell *>(symptoms->selectedSymptomsTableView()->cell(0));
    tap(symptom->durationStepper->incrementButton());
    tap(symptom->durationStepper->incrementButton());
    symptoms->durationPeriodPicked({0, 0}, QStringLiteral("Week"));
    scribbleOn(symptoms->symptomsScribbleSpace(), {{40, 30}, {90, 44}, {160, 70}, {230, 66}});
    tap(symptoms->nextButton());

    auto *examination = waitForTop<ExaminationViewController>(navigation);
    if (!examination) {
        ADD_FAILURE() << "no examination step";
        return false;
    }
    scribbleOn(examination->examinationScribbleSpace(), {{60, 80}, {200, 84}, {330, 150}});
    scribbleOn(examination->examinationScribbleSpace(), {{70, 200}, {72, 260}});
    tap(examination->nextButton());

    auto *diagnosis = waitForTop<DiagnosisViewController>(navigation);
    if (!diagnosis || !waitUntil([&] { return diagnosis->regionTableView()->rows() > 0; }, 10000) ||
        !tapRowNamed(diagnosis->regionTableView(), QStringLiteral("Lower back")) ||
        !tapRowNamed(diagnosis->diagnosisTableView(), QStringLiteral("Sciatica"))) {
        ADD_FAILURE() << "no diagnosis to choose";
        return false;
    }
    scribbleOn(diagnosis->diagnosisScribbleSpace(), {{30, 30}, {120, 36}, {140, 90}});
    tap(diagnosis->nextButton());

    auto *prescription = waitForTop<PrescriptionViewController>(navigation);
    if (!prescription ||
        !waitUntil([&] { return prescription->drugsTableView()->rows() > 0; }, 10000) ||
        !tapRowNamed(prescription->drugsTableView(), QStringLiteral("Vitamin D3 60000 IU"))) {
        ADD_FAILURE() << "no drug to choose";
        return false;
    }
    auto *drug = static_cast<SelectedDrugCell1 *>(prescription->selectedDrugsTableView()->cell(0));
    tap(drug->eveningButton);
    tap(buttonWithText(prescription->menuController(), QStringLiteral("1/2")));
    tap(drug->foodTypeButton);
    tap(buttonWithText(prescription->pickerContentView, QStringLiteral("After")));
    scribbleOn(prescription->prescriptionScribbleSpace(), {{50, 50}, {150, 58}, {260, 75}});
    return true;
}

// What the open steps hold, as a draft (start time left out).
inline ConsultationDraft stateOfSteps(NavigationController *navigation,
                                      const QString &appointmentId) {
    ConsultationDraft state;
    state.appointmentId = appointmentId;
    state.startedAt = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    for (ViewController *screen : navigation->viewControllers()) {
        if (auto *step = qobject_cast<SymptomsViewController *>(screen)) {
            state.symptoms = step->selectedSymptoms;
            state.symptomNotes = step->symptomsScribbleSpace()->drawing();
        } else if (auto *step = qobject_cast<ExaminationViewController *>(screen)) {
            state.reached = ConsultationStage::Examination;
            state.examinationNotes = step->examinationScribbleSpace()->drawing();
        } else if (auto *step = qobject_cast<DiagnosisViewController *>(screen)) {
            state.reached = ConsultationStage::Diagnosis;
            state.diagnoses = step->selectedDiagnosisArray;
            state.diagnosisNotes = step->diagnosisScribbleSpace()->drawing();
        } else if (auto *step = qobject_cast<PrescriptionViewController *>(screen)) {
            state.reached = ConsultationStage::Prescription;
            for (const DrugRef &drug : step->selectedDrugsArray) {
                state.drugs.push_back(draftDrug(*drug));
            }
            state.prescriptionNotes = step->prescriptionScribbleSpace()->drawing();
        }
    }
    return state;
}

} // namespace vendara::test

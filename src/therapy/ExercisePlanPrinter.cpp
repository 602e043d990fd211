/*
 * Prints the exercise plan and files the printed PDF with its appointment. print builds an
 * ExercisePlanHandout, renders it and presents the print dialog. m_pdf and m_appointment hold what
 * that dialog shows until printControllerWillStartJob files them through fileDocument and reports
 * the address, or nullopt, through `filed`.
 */
#include "therapy/ExercisePlanPrinter.h"

#include "model/DocumentFiling.h"
#include "platform/base/Console.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ViewController.h"
#include "therapy/ExercisePlanHandout.h"
#include "therapy/TherapyPlanRecords.h"
#include "views/PrintFile.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

namespace vendara {

ExercisePlanPrinter::ExercisePlanPrinter(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

bool ExercisePlanPrinter::print(ViewController *screen, const std::vector<exerciseObjectRef> &plan,
                                const std::optional<TherapyAppointment> &appointment) {
    ExercisePlanHandout handout;
    handout.patientName = appointment ? appointment->patientName : QString();
    // The date is formatted from the current local time.
    handout.dateText =
        DateFormatter(QStringLiteral("dd MMM yyyy")).string(QDateTime::currentDateTime());
    handout.plan = plan;
    handout.logo = Assets::image(QStringLiteral("logo")).value_or(Image());
    // The printer owns the letterhead until print returns, and the handout only borrows it.
    // createPdf runs before it is destroyed.
    std::unique_ptr<QWidget> letterhead(m_services.letterhead ? m_services.letterhead() : nullptr);
    if (letterhead) {
        // Laid out at the page's content width and its preferred height, so it renders at its
        // final size.
        letterhead->resize(
            int(ExercisePlanHandout::PageSize.width() - 2 * ExercisePlanHandout::Margin),
            letterhead->sizeHint().height());
        letterhead->ensurePolished();
        handout.letterhead = letterhead.get();
    }
    QByteArray pdf = handout.createPdf();

    PrintInfo info;
    info.jobName = QStringLiteral("Exercise plan");
    info.duplex = PrintInfo::Duplex::ShortEdge;
    info.orientation = PrintInfo::Orientation::Portrait;
    // What a started job files is the plan its dialog was shown with: a dialog already up
    // keeps its own document.
    std::swap(m_pdf, pdf);
    std::optional<TherapyAppointment> shown = appointment;
    std::swap(m_appointment, shown);
    const bool presented = m_services.printFolder.isEmpty()
                               ? printDocument(m_pdf, info, this, screen)
                               : printDocument(m_pdf, info, this, screen, m_services.printFolder);
    // When nothing was presented and the shared controller reports printer options, the previous
    // document and appointment are swapped back.
    if (!presented && PrintController::shared()->printerOptions()) {
        std::swap(m_pdf, pdf);
        std::swap(m_appointment, shown);
    }
    return presented;
}

void ExercisePlanPrinter::printControllerWillStartJob(PrintController *) {
    // Without an appointment or both filing services nothing is filed, and `filed` is not called.
    if (!m_appointment || !m_services.files || !m_services.documents) {
        return;
    }
    const QString name = ExercisePlanHandout::objectName(m_appointment->appointmentId);
    if (name.isEmpty()) {
        Console::line(QStringLiteral("Error : exercise plan not stored: the appointment id "
                                     "cannot name a file"));
        // A name the appointment id cannot form is reported as a failed filing.
        if (filed) {
            filed(std::nullopt);
        }
        return;
    }
    DocumentFiling filing;
    filing.appointmentId = m_appointment->appointmentId;
    filing.objectName = name;
    filing.urlField = TherapyPlanRecords::ExercisePlanUrlField;
    // Guards the callback in case the printer is destroyed before filing finishes.
    QPointer<ExercisePlanPrinter> self(this);
    fileDocument(*m_services.files, *m_services.documents, filing, m_pdf,
                 [self](const std::optional<QUrl> &address) {
                     if (self && self->filed) {
                         self->filed(address);
                     }
                 });
}

} // namespace vendara

#pragma once

#include "model/SampleRecords.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"
#include "therapy/TherapyAppointment.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace vendara {

class DocumentStore;
class FileStore;
class ViewController;

// "Print plan": lays the plan out as the patient's handout, writes it as the print file and
// opens the print dialog (job "Exercise plan", short-edge duplex, portrait, no copies
// control). When a job starts, the handout is filed next to the case sheet and its address
// goes into the appointment's "exercise_plan_url".
class ExercisePlanPrinter : public QObject, public PrintControllerDelegate {
    Q_OBJECT
public:
    struct Services {
        FileStore *files = nullptr;
        DocumentStore *documents = nullptr;
        // The clinic's letterhead block, made anew for each handout.
        std::function<QWidget *()> letterhead;
        // Where the print file goes; empty: the documents folder.
        QString printFolder;
    };

    explicit ExercisePlanPrinter(Services services, QObject *parent = nullptr);

    // Opens the print dialog over `screen`; false when it cannot be shown.
    bool print(ViewController *screen, const std::vector<exerciseObjectRef> &plan,
               const std::optional<TherapyAppointment> &appointment);

    // The handout last laid out, as printed.
    QByteArray lastHandout() const { return m_pdf; }
    // Called when a filing has ended (the address, or nullopt).
    std::function<void(const std::optional<QUrl> &)> filed;

    void printControllerWillStartJob(PrintController *controller) override;

private:
    Services m_services;
    QByteArray m_pdf;
    std::optional<TherapyAppointment> m_appointment;
};

} // namespace vendara

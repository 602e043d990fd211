/*
 * Runs printing from a local file: present() opens a printer options dialog and starts a printer
 * search, and the dialog's cancel or print tap ends in dismiss() or printTapped(). A print reads
 * the file on the main thread, then sends it through cups on a two-thread pool. Results come back
 * through MainQueue::post to finishJob, which updates the job count, tells the delegate and calls
 * the completion saved by present(). m_options marks an open dialog, and present() refuses a
 * second one while it is set.
 */
#include "platform/ui/print/PrintController.h"

#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Settings.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/print/PrintOptionsViewController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace vendara {

namespace {

// Builds the cups job settings from the print info: each duplex mode maps to its sides keyword,
// and any orientation other than Portrait gives 4.
cups::JobSettings jobSettings(const PrintInfo &info, int copies) {
    cups::JobSettings settings;
    settings.jobName = info.jobName;
    switch (info.duplex) {
    case PrintInfo::Duplex::None:
        settings.sides = QStringLiteral("one-sided");
        break;
    case PrintInfo::Duplex::LongEdge:
        settings.sides = QStringLiteral("two-sided-long-edge");
        break;
    case PrintInfo::Duplex::ShortEdge:
        settings.sides = QStringLiteral("two-sided-short-edge");
        break;
    }
    settings.orientation = info.orientation == PrintInfo::Orientation::Portrait ? 3 : 4;
    settings.media = info.media;
    settings.copies = copies;
    return settings;
}

} // namespace

PrintController::PrintController(QObject *parent)
    : QObject(parent) {
    // One thread finds printers while another sends a job.
    m_pool.setMaxThreadCount(2);
}

// Waits for the printer search and print jobs still running, since their tasks capture this.
PrintController::~PrintController() {
    if (m_options) {
        m_options->dismiss(false);
    }
    m_pool.waitForDone();
}

// Made on first use with the application as parent; if that instance has been destroyed, the next
// call makes a new one.
PrintController *PrintController::shared() {
    static QPointer<PrintController> instance;
    if (!instance) {
        instance = new PrintController(QCoreApplication::instance());
    }
    return instance;
}

// Notes whether the delegate is a QObject, so that delegate() can tell a destroyed delegate from a
// plain pointer, which is returned as set.
void PrintController::setDelegate(PrintControllerDelegate *delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

PrintControllerDelegate *PrintController::delegate() const {
    // A delegate that is a QObject is dropped when it is destroyed.
    if (m_delegateIsObject && m_delegateObject.isNull()) {
        return nullptr;
    }
    return m_delegate;
}

// m_sources, when set, wins over the application settings "cups_server" and "printers".
cups::PrinterSources PrintController::sources() const {
    if (m_sources) {
        return *m_sources;
    }
    const Settings settings = Settings::application();
    cups::PrinterSources sources;
    sources.cupsServer = settings.value(QStringLiteral("cups_server"));
    sources.printerUris = cups::parsePrinterUris(settings.value(QStringLiteral("printers")));
    return sources;
}

bool PrintController::present(bool animated, Completion completion) {
    return present(Presentation::topmostInKeyWindow(), animated, std::move(completion));
}

// Fails with a dialog already open, no presenter or an item that is not a local file. The sources
// are read once here, so the search and a later job use the same ones.
bool PrintController::present(ViewController *presenter, bool animated, Completion completion) {
    if (m_options || !presenter || !m_item.isLocalFile()) {
        return false;
    }
    m_completion = std::move(completion);
    m_presentedSources = sources();
    m_options = new PrintOptionsViewController(this);
    presenter->present(m_options, animated);
    findPrinters();
    return true;
}

// The printers found on the pool are handed to the dialog on the main queue, and only if that
// dialog object still exists.
void PrintController::findPrinters() {
    const cups::PrinterSources sources = m_presentedSources;
    const QPointer<PrintOptionsViewController> dialog = m_options;
    m_pool.start([this, sources, dialog] {
        const QList<cups::Printer> printers = cups::findPrinters(sources);
        MainQueue::post(this, [this, printers, dialog] {
            if (dialog) {
                dialog->setPrinters(printers, m_lastPrinter);
            }
        });
    });
}

void PrintController::dismiss(bool animated) {
    if (!m_options) {
        return;
    }
    if (PrintControllerDelegate *current = delegate()) {
        current->printControllerWillDismissPrinterOptions(this);
    }
    // The completion is taken out before the dialog goes, so a later present() can store its own;
    // it reports no print and no error, and only if the controller still exists.
    const QPointer<PrintOptionsViewController> options = m_options;
    m_options = nullptr;
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    const QPointer<PrintController> self = this;
    options->dismiss(animated, [self, completion] {
        if (self && completion) {
            completion(self, false, nullptr);
        }
    });
}

void PrintController::cancelTapped() {
    dismiss(true);
}

// Keeps the printer for the next search, then hands the completion on to the job instead of
// calling it.
void PrintController::printTapped(const cups::Printer &printer, int copies) {
    if (!m_options) {
        return;
    }
    m_lastPrinter = printer;
    if (PrintControllerDelegate *current = delegate()) {
        current->printControllerWillDismissPrinterOptions(this);
    }
    m_options->dismiss(true);
    m_options = nullptr;
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    startJob(printer, copies, m_presentedSources, std::move(completion));
}

// m_jobs counts jobs from here until finishJob. A file that cannot be opened still reaches
// finishJob through the main queue, so each counted job is finished the same way.
void PrintController::startJob(const cups::Printer &printer, int copies,
                               const cups::PrinterSources &sources, Completion completion) {
    ++m_jobs;
    if (PrintControllerDelegate *current = delegate()) {
        current->printControllerWillStartJob(this);
    }
    // Read once the delegate has had its say: it may still be writing the file.
    const QString path = m_item.toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString error =
            QStringLiteral("cannot read the document %1: %2").arg(path, file.errorString());
        MainQueue::post(this, [this, error, completion] { finishJob(error, completion); });
        return;
    }
    const QByteArray pdf = file.readAll();
    const cups::JobSettings settings = jobSettings(m_printInfo, copies);
    const QString documentName = QFileInfo(path).fileName();
    m_pool.start([this, printer, sources, pdf, documentName, settings, completion] {
        const std::optional<QString> error =
            cups::printPdf(printer, sources.cupsServer, pdf, documentName, settings);
        MainQueue::post(this, [this, error, completion] { finishJob(error, completion); });
    });
}

// Without a completion an error goes to the console. With one, a failure is passed as a pointer to
// a PrintError that lives only during the call.
void PrintController::finishJob(const std::optional<QString> &error, const Completion &completion) {
    --m_jobs;
    if (PrintControllerDelegate *current = delegate()) {
        current->printControllerDidFinishJob(this);
    }
    if (!completion) {
        if (error) {
            Console::line(QStringLiteral("Error : ") + *error);
        }
        return;
    }
    if (error) {
        const PrintError failure{*error};
        completion(this, false, &failure);
    } else {
        completion(this, true, nullptr);
    }
}

} // namespace vendara

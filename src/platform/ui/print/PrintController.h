#pragma once

#include "platform/print/CupsPrinting.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <optional>

namespace vendara {

class PrintController;
class PrintOptionsViewController;
class ViewController;

// How a document is printed.
struct PrintInfo {
    enum class Duplex { None, LongEdge, ShortEdge };
    enum class Orientation { Portrait, Landscape };

    QString jobName; // shown in printer queues; the document's file name when empty
    Duplex duplex = Duplex::None;
    Orientation orientation = Orientation::Portrait;
    QString media = QStringLiteral("iso_a4_210x297mm"); // IPP media name; empty: the printer's
};

struct PrintError {
    QString localizedDescription;
};

// The calls a print dialog makes to whoever asked for it, in this order: options dismissed
// (printing or cancelled), then, when printing, job start and job finish. All on the main
// thread.
class PrintControllerDelegate {
public:
    virtual ~PrintControllerDelegate() = default;
    virtual void printControllerWillDismissPrinterOptions(PrintController *) {}
    // The printer options are gone and the document is about to be sent.
    virtual void printControllerWillStartJob(PrintController *) {}
    // The job has been handed to the printer, or has failed (the completion says which).
    virtual void printControllerDidFinishJob(PrintController *) {}
};

// The print dialog: the user picks a printer among those CUPS knows (its queues) and the IPP
// printers named by the application's settings ("printers": addresses such as
// ipp://printer.example:631/ipp/print, no CUPS scheduler needed), then prints or cancels.
// "cups_server" in the settings picks the CUPS server; by default libcups's own choice.
// The item printed is a PDF file, sent on a worker thread as one job.
class PrintController : public QObject {
    Q_OBJECT
public:
    // completed: the job was accepted by the printer. False with no error when cancelled.
    using Completion = std::function<void(PrintController *, bool completed, const PrintError *)>;

    explicit PrintController(QObject *parent = nullptr);
    // Waits for a job on its way to the printer.
    ~PrintController() override;

    // The application's one print dialog.
    static PrintController *shared();

    // Not owned. A delegate that is also a QObject is forgotten when it is destroyed, so a
    // screen that leaves while its job is being sent gets no call.
    PrintControllerDelegate *delegate() const;
    void setDelegate(PrintControllerDelegate *delegate);

    const PrintInfo &printInfo() const { return m_printInfo; }
    void setPrintInfo(const PrintInfo &info) { m_printInfo = info; }

    // A local PDF file; read when the job starts.
    QUrl printingItem() const { return m_item; }
    void setPrintingItem(const QUrl &fileUrl) { m_item = fileUrl; }

    bool showsNumberOfCopies() const { return m_showsCopies; }
    void setShowsNumberOfCopies(bool shows) { m_showsCopies = shows; }

    // Where printers are looked up; by default from Settings::application() at each
    // presentation.
    void setPrinterSources(const cups::PrinterSources &sources) { m_sources = sources; }

    // Shows the dialog above the key window's topmost screen (or above `presenter`). False
    // when it is already shown, no item is set or there is no window. The completion of a
    // job that is sent comes after printControllerDidFinishJob; a cancel's once the dialog is
    // gone.
    // Without a completion, a failed job is written to the console as "Error : " and the
    // description.
    bool present(bool animated, Completion completion = {});
    bool present(ViewController *presenter, bool animated, Completion completion = {});
    // Closes the dialog as a cancel would.
    void dismiss(bool animated);

    // The dialog while it is shown.
    PrintOptionsViewController *printerOptions() const { return m_options; }
    // Whether a job is being sent.
    bool isPrinting() const { return m_jobs > 0; }

private:
    friend class PrintOptionsViewController;
    void cancelTapped();
    void printTapped(const cups::Printer &printer, int copies);
    void startJob(const cups::Printer &printer, int copies, const cups::PrinterSources &sources,
                  Completion completion);
    void finishJob(const std::optional<QString> &error, const Completion &completion);
    void findPrinters();
    cups::PrinterSources sources() const;

    PrintControllerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    PrintInfo m_printInfo;
    QUrl m_item;
    bool m_showsCopies = true;
    std::optional<cups::PrinterSources> m_sources;
    cups::PrinterSources m_presentedSources;
    QPointer<PrintOptionsViewController> m_options;
    Completion m_completion;
    int m_jobs = 0;
    std::optional<cups::Printer> m_lastPrinter;
    QThreadPool m_pool;
};

} // namespace vendara

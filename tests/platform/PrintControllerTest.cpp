// The print dialog against the real IPP printer and CUPS scheduler that scripts/test starts
// (VENDARA_TEST_PRINTER_*, VENDARA_TEST_CUPS_SERVER): what the doctor taps, what arrives.

#include "ScreenTestSupport.h"
#include "support/PdfTools.h"
#include "support/ReceivedPrintJobs.h"

#include "platform/ui/Window.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

// Shorthand for reading test configuration from the environment; an unset variable reads as empty.
QString env(const char *name) {
    return qEnvironmentVariable(name);
}

// A port on which nothing listens.
quint16 closedPort() {
    // Port 0 lets the system choose a free port. The server is destroyed on return, so connections
    // to that port are then refused and a printer there never answers.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    return server.serverPort();
}

// What the dialog told its delegate and its completion, in order.
class Recorder : public PrintControllerDelegate {
public:
    void printControllerWillDismissPrinterOptions(PrintController *) override {
        calls << QStringLiteral("willDismiss");
    }
    void printControllerWillStartJob(PrintController *) override {
        calls << QStringLiteral("willStart");
    }
    void printControllerDidFinishJob(PrintController *) override {
        calls << QStringLiteral("didFinish");
    }
    // The completion appends "completed" or "not completed" and keeps any error's description. It
    // captures this, so the Recorder must outlive every job that uses it.
    PrintController::Completion completion() {
        return [this](PrintController *, bool completed, const PrintError *error) {
            calls << (completed ? QStringLiteral("completed") : QStringLiteral("not completed"));
            if (error) {
                this->error = error->localizedDescription;
            }
        };
    }
    // True once the completion has run; the delegate calls alone never make it true.
    bool done() const {
        return calls.contains(QStringLiteral("completed")) ||
               calls.contains(QStringLiteral("not completed"));
    }

    QStringList calls;
    QString error;
};

class PrintControllerTest : public ::testing::Test {
protected:
    // Every test gets a 3-page PDF as the printing item, a shown 1024x768 window with a presenter,
    // and the recorder as delegate.
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        m_document = m_temp.filePath(QStringLiteral("document.pdf"));
        ASSERT_TRUE(writeTestPdf(m_document, 3));
        m_window.resize(1024, 768);
        m_presenter = new ViewController;
        m_window.setRootViewController(m_presenter);
        m_window.show();
        m_controller.setDelegate(&m_recorder);
        m_controller.setPrintingItem(QUrl::fromLocalFile(m_document));
        // No queues of this machine's own scheduler: only what a test names.
        m_noScheduler.cupsServer = m_temp.filePath(QStringLiteral("no-cupsd.sock"));
    }

    // Presents the dialog and waits until it has listed the printers.
    PrintOptionsViewController *presentDialog() {
        // Waits up to 15 seconds for the dialog to appear and finish searching. When there is no
        // dialog it returns null after recording a failure, and callers then assert on it.
        EXPECT_TRUE(m_controller.present(m_presenter, true, m_recorder.completion()));
        PrintOptionsViewController *dialog = m_controller.printerOptions();
        EXPECT_TRUE(dialog);
        if (!dialog) {
            return nullptr;
        }
        EXPECT_TRUE(
            waitUntil([&] { return dialog->isAppeared() && !dialog->isSearching(); }, 15000));
        return dialog;
    }

    // Finds a printer by both name and URI and returns -1 if none matches; scheduler queues are
    // matched with an empty URI.
    int indexOf(PrintOptionsViewController *dialog, const QString &name, const QString &uri) {
        const QList<cups::Printer> printers = dialog->printers();
        for (int i = 0; i < printers.size(); ++i) {
            if (printers[i].name == name && printers[i].uri == uri) {
                return i;
            }
        }
        return -1;
    }

    QTemporaryDir m_temp;
    QString m_document;
    Window m_window;
    ViewController *m_presenter = nullptr;
    // Declared before m_controller, so the controller is destroyed first and never outlives its
    // delegate.
    Recorder m_recorder;
    PrintController m_controller;
    cups::PrinterSources m_noScheduler;
};

class PrintToRealPrinter : public PrintControllerTest {
protected:
    void SetUp() override {
        // The skip happens before the base SetUp, so a skipped test creates no window or document.
        if (env("VENDARA_TEST_PRINTER_URI").isEmpty() ||
            env("VENDARA_TEST_PRINTER_SPOOL").isEmpty()) {
            GTEST_SKIP() << "VENDARA_TEST_PRINTER_URI is not set (scripts/test starts an IPP "
                            "printer)";
        }
        PrintControllerTest::SetUp();
    }
};

} // namespace

TEST_F(PrintToRealPrinter, ConfiguredPrinterReceivesThePdfWithJobNameDuplexAndOrientation) {
    // The printer comes from the configuration, as on a clinic's tablet.
    const ScopedEnv printers("VENDARA_PRINTERS", qgetenv("VENDARA_TEST_PRINTER_URI"));
    const ScopedEnv server("VENDARA_CUPS_SERVER", m_noScheduler.cupsServer.toUtf8());
    // A unique job name keeps a job from another test or an earlier run from being taken for this
    // one.
    const QString jobName = uniqueJobName(QStringLiteral("P-0042"));
    PrintInfo info;
    info.jobName = jobName;
    info.duplex = PrintInfo::Duplex::ShortEdge;
    info.orientation = PrintInfo::Orientation::Portrait;
    m_controller.setPrintInfo(info);
    // Hiding the copies control is expected to send no copies attribute at all, as the check below
    // shows.
    m_controller.setShowsNumberOfCopies(false);

    PrintOptionsViewController *dialog = presentDialog();
    ASSERT_TRUE(dialog);
    // The printer's own name, selected; no copies control.
    ASSERT_EQ(dialog->printers().size(), 1);
    EXPECT_EQ(dialog->printers()[0].name, QStringLiteral("TestPrinter"));
    EXPECT_EQ(dialog->selectedPrinter(), dialog->printers()[0]);
    EXPECT_EQ(dialog->copiesControl(), nullptr);
    EXPECT_EQ(findVisible<QSpinBox>(dialog), nullptr);
    QStringList shown;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        shown << label->text();
    }
    // The chosen duplex and orientation appear as label text in the dialog.
    EXPECT_TRUE(shown.contains(QStringLiteral("Short edge"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Portrait")));

    tap(dialog->printButton());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.done(); }, 20000));
    // The order matters: options are dismissed before the job starts, and the completion comes
    // last.
    EXPECT_EQ(m_recorder.calls,
              (QStringList{QStringLiteral("willDismiss"), QStringLiteral("willStart"),
                           QStringLiteral("didFinish"), QStringLiteral("completed")}))
        << m_recorder.error.toStdString();
    EXPECT_EQ(m_controller.printerOptions(), nullptr);

    std::optional<ReceivedJob> job;
    // Polls the printer's spool and keeps the last lookup in job, so a match can be inspected
    // after the wait.
    ASSERT_TRUE(waitUntil([&] { return (job = receivedJob(jobName)).has_value(); }, 10000));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_SIDES")], QStringLiteral("two-sided-short-edge"));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_ORIENTATION_REQUESTED")],
              QStringLiteral("portrait"));
    // Media is A4 although PrintInfo sets none.
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_MEDIA")], QStringLiteral("iso_a4_210x297mm"));
    EXPECT_EQ(job->attributes[QStringLiteral("CONTENT_TYPE")], QStringLiteral("application/pdf"));
    EXPECT_EQ(job->attributes.count(QStringLiteral("IPP_COPIES")), 0u);
    QFile sent(m_document);
    QFile received(job->document);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly) && received.open(QIODevice::ReadOnly));
    // Sent directly, the printer gets the file's bytes unchanged.
    EXPECT_TRUE(sent.readAll() == received.readAll()) << "the printer got other bytes";
    EXPECT_EQ(pdfPageCount(job->document), 3);
}

TEST_F(PrintToRealPrinter, QueueOfTheCupsSchedulerIsListedAndPrintsTheDocument) {
    if (env("VENDARA_TEST_CUPS_SERVER").isEmpty()) {
        GTEST_SKIP() << "VENDARA_TEST_CUPS_SERVER is not set (scripts/test starts cupsd)";
    }
    cups::PrinterSources sources;
    sources.cupsServer = env("VENDARA_TEST_CUPS_SERVER");
    // The direct printer sits on a closed port, so it is listed but reported as not responding.
    sources.printerUris = {QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(closedPort())};
    m_controller.setPrinterSources(sources);
    const QString jobName = uniqueJobName(QStringLiteral("Queue"));
    PrintInfo info;
    info.jobName = jobName;
    info.duplex = PrintInfo::Duplex::ShortEdge;
    m_controller.setPrintInfo(info);

    PrintOptionsViewController *dialog = presentDialog();
    ASSERT_TRUE(dialog);
    // The queue first, then the direct printer that does not answer, listed as such.
    ASSERT_EQ(dialog->printers().size(), 2);
    // Scheduler queues carry an empty URI in the printer list; the queue is expected first.
    const int queue = indexOf(dialog, env("VENDARA_TEST_PRINTER_QUEUE"), QString());
    ASSERT_EQ(queue, 0);
    EXPECT_TRUE(dialog->printers()[1].details.startsWith(QStringLiteral("Not responding")))
        << dialog->printers()[1].details.toStdString();

    // The doctor picks the silent printer, then the queue.
    tap(dialog->printerCell(1));
    EXPECT_EQ(dialog->selectedPrinter(), dialog->printers()[1]);
    tap(dialog->printerCell(queue));
    EXPECT_EQ(dialog->selectedPrinter(), dialog->printers()[queue]);
    tap(dialog->printButton());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.done(); }, 20000));
    EXPECT_EQ(m_recorder.calls.last(), QStringLiteral("completed"))
        << m_recorder.error.toStdString();

    // Through the scheduler the document is filtered on its way, but keeps its pages. The
    // scheduler waits some 10 s before it tries again when another test's job keeps the
    // printer busy.
    std::optional<ReceivedJob> job;
    ASSERT_TRUE(waitUntil([&] { return (job = receivedJob(jobName)).has_value(); }, 60000));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_SIDES")], QStringLiteral("two-sided-short-edge"));
    EXPECT_EQ(pdfPageCount(job->document), 3);
}

TEST_F(PrintToRealPrinter, CopiesControlWhenShownSendsItsCount) {
    cups::PrinterSources sources = m_noScheduler;
    sources.printerUris = {env("VENDARA_TEST_PRINTER_URI")};
    m_controller.setPrinterSources(sources);
    const QString jobName = uniqueJobName(QStringLiteral("Copies"));
    PrintInfo info;
    info.jobName = jobName;
    m_controller.setPrintInfo(info);

    PrintOptionsViewController *dialog = presentDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->copiesControl());
    // 2 copies must reach the printer as IPP_COPIES.
    dialog->copiesControl()->setValue(2);
    tap(dialog->printButton());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.done(); }, 20000));
    EXPECT_EQ(m_recorder.calls.last(), QStringLiteral("completed"))
        << m_recorder.error.toStdString();
    std::optional<ReceivedJob> job;
    ASSERT_TRUE(waitUntil([&] { return (job = receivedJob(jobName)).has_value(); }, 10000));
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_COPIES")], QStringLiteral("2"));
    // No duplex was set in PrintInfo, so the job goes one-sided.
    EXPECT_EQ(job->attributes[QStringLiteral("IPP_SIDES")], QStringLiteral("one-sided"));
}

TEST_F(PrintToRealPrinter, CancellingTheDialogPrintsNothing) {
    cups::PrinterSources sources = m_noScheduler;
    sources.printerUris = {env("VENDARA_TEST_PRINTER_URI")};
    m_controller.setPrinterSources(sources);
    const QString jobName = uniqueJobName(QStringLiteral("Cancelled"));
    PrintInfo info;
    info.jobName = jobName;
    m_controller.setPrintInfo(info);

    PrintOptionsViewController *dialog = presentDialog();
    ASSERT_TRUE(dialog);
    // Printing was possible, so the empty result below comes from cancelling and not from a
    // disabled button.
    ASSERT_TRUE(dialog->printButton()->isEnabled());
    tap(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.done(); }));
    EXPECT_EQ(m_recorder.calls,
              (QStringList{QStringLiteral("willDismiss"), QStringLiteral("not completed")}));
    EXPECT_TRUE(m_recorder.error.isEmpty());
    EXPECT_EQ(m_presenter->presentedViewController(), nullptr);
    // Allows 1.5 seconds for a stray job to arrive before asserting that none did.
    settle(1500);
    EXPECT_FALSE(receivedJob(jobName).has_value());
    EXPECT_FALSE(m_controller.isPrinting());
}

TEST_F(PrintControllerTest, PrinterThatCannotBeReachedFailsTheJobOnTheConsole) {
    cups::PrinterSources sources = m_noScheduler;
    sources.printerUris = {QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(closedPort())};
    m_controller.setPrinterSources(sources);
    ConsoleCapture console;

    // Without a completion the failure goes to the console.
    ASSERT_TRUE(m_controller.present(m_presenter, false));
    PrintOptionsViewController *dialog = m_controller.printerOptions();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSearching(); }, 15000));
    ASSERT_EQ(dialog->printers().size(), 1);
    tap(dialog->printButton());
    // The delegate still gets didFinish when the job fails.
    ASSERT_TRUE(
        waitUntil([&] { return m_recorder.calls.contains(QStringLiteral("didFinish")); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !console.all().isEmpty(); }));
    const QStringList lines = console.all();
    // Exactly one console line, starting with the printer's host and port.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error : printer \"127.0.0.1:")))
        << lines[0].toStdString();
    EXPECT_FALSE(m_controller.isPrinting());
}

TEST_F(PrintControllerTest, MissingDocumentFailsTheJobAndNoPrinterMeansNoPrintButton) {
    m_controller.setPrinterSources(m_noScheduler);
    PrintOptionsViewController *dialog = presentDialog();
    ASSERT_TRUE(dialog);
    // Nothing to print to: the dialog says so and cannot print.
    EXPECT_TRUE(dialog->printers().isEmpty());
    EXPECT_FALSE(dialog->printButton()->isEnabled());
    // The printerStatus widget says there is nothing to print to.
    EXPECT_TRUE(findVisible<QWidget>(dialog, QStringLiteral("printerStatus")));
    tap(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.done(); }));

    // A document that is gone by the time the job starts.
    cups::PrinterSources sources = m_noScheduler;
    sources.printerUris = {QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(closedPort())};
    m_controller.setPrinterSources(sources);
    m_controller.setPrintingItem(QUrl::fromLocalFile(m_temp.filePath(QStringLiteral("gone.pdf"))));
    // Clearing is needed because done() looks for any completion entry, and the first run already
    // left one.
    m_recorder.calls.clear();
    dialog = presentDialog();
    ASSERT_TRUE(dialog);
    tap(dialog->printButton());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.done(); }));
    EXPECT_EQ(m_recorder.calls.last(), QStringLiteral("not completed"));
    EXPECT_TRUE(m_recorder.error.startsWith(QStringLiteral("cannot read the document")))
        << m_recorder.error.toStdString();
}

TEST_F(PrintControllerTest, DelegateThatLeavesDuringTheJobGetsNoCall) {
    // A screen is the delegate; it is gone before its job ends.
    class ScreenDelegate : public QObject, public Recorder {};
    auto *screen = new ScreenDelegate;
    m_controller.setDelegate(screen);
    cups::PrinterSources sources = m_noScheduler;
    sources.printerUris = {QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(closedPort())};
    m_controller.setPrinterSources(sources);
    bool completed = false;
    ASSERT_TRUE(
        m_controller.present(m_presenter, false, [&](PrintController *, bool, const PrintError *) {
            completed = true;
        }));
    PrintOptionsViewController *dialog = m_controller.printerOptions();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSearching(); }, 15000));
    tap(dialog->printButton());
    // Both calls before the job runs arrive synchronously within the tap.
    EXPECT_EQ(screen->calls,
              (QStringList{QStringLiteral("willDismiss"), QStringLiteral("willStart")}));
    // The delegate is deleted while the job to the closed port is still running; the job must
    // still end, and the completion still runs.
    delete screen;
    ASSERT_TRUE(waitUntil([&] { return completed; }, 20000));
    EXPECT_EQ(m_controller.delegate(), nullptr);
}

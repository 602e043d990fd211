// Start-up to the login screen shown: the real `vendara` process, offscreen, with a fresh
// store, timed from launch to the login screen's appearance (its "Biometric authentication
// turned off" console line). An in-process figure leaves out loading the program itself.
#include "app/AppDelegate.h"
#include "app/LoginTableViewController.h"
#include "platform/base/AllocatorTuning.h"
#include "platform/base/Console.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "platform/ui/Window.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Every path the child process writes to lies inside the temporary directory. VENDARA_STORE is
// removed so that a value set for the benchmark itself does not reach the child.
QProcessEnvironment environmentFor(const QTemporaryDir &dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("VENDARA_CONFIG"), dir.filePath(QStringLiteral("vendara.conf")));
    env.insert(QStringLiteral("VENDARA_DATA_DIR"), dir.filePath(QStringLiteral("data")));
    env.remove(QStringLiteral("VENDARA_STORE"));
    return env;
}

void BM_StartupToLoginShown(benchmark::State &state) {
    QTemporaryDir dir;
    // Owner-only permissions (0700), because the directory also serves as XDG_RUNTIME_DIR, which
    // Qt expects to be private to the user.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(environmentFor(dir));
        // With the channels merged, the marker is found whether the app writes it to standard
        // output or to standard error.
        app.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        app.start(QStringLiteral(VENDARA_APP), {});
        // Output builds up across reads, because the marker line can be split between two of them.
        QByteArray seen;
        while (!seen.contains("Biometric authentication turned off")) {
            // Each wait allows 10 seconds for more output. A launch that never prints the marker
            // ends the whole benchmark with an error and does not hang.
            if (!app.waitForReadyRead(10000)) {
                state.SkipWithError("the login screen did not show");
                return;
            }
            seen += app.readAll();
        }
        // The clock stops at the marker, so terminating the process and waiting for it to exit are
        // left out of the figure.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        app.terminate();
        // The wait up to 5 seconds keeps one iteration's process from overlapping the next launch.
        app.waitForFinished(5000);
    }
}
// Manual time reports the figure from SetIterationTime and not the loop's own timing. Ten launches
// keep the run short.
BENCHMARK(BM_StartupToLoginShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LaunchInProcess(benchmark::State &state) {
    QTemporaryDir dir;
    qputenv("VENDARA_CONFIG", dir.filePath(QStringLiteral("vendara.conf")).toUtf8());
    qputenv("VENDARA_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
    for (auto _ : state) {
        vendara::AppDelegate delegate{vendara::Configuration()};
        QString error;
        if (!delegate.didFinishLaunching(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        auto *navigation =
            qobject_cast<vendara::NavigationController *>(delegate.window()->rootViewController());
        auto *login =
            qobject_cast<vendara::LoginTableViewController *>(navigation->topViewController());
        // Events are pumped until the login screen reports that it has appeared; without this,
        // only construction would be timed.
        while (!login->isAppeared()) {
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(BM_LaunchInProcess)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    vendara::keepFreedMemoryForReuse(); // as the app's main() does
    QTemporaryDir runtime;
    // These are set before QApplication is constructed, because Qt chooses the platform plugin at
    // that point.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vendara::Console::setSink(nullptr);
    QApplication application(argc, argv);
    vendara::Style::install(application, vendara::AppStyleSheet); // screens look as in the app
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

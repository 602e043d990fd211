#pragma once

// What the per-keystroke screen benchmarks share: the doctor's typing, the screen in a tablet's
// window, and the program's start as the app's own.
#include "platform/base/AllocatorTuning.h"
#include "platform/base/Console.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "platform/ui/Window.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace vendara::bench {

// What the doctor types, one keystroke at a time, then deletes again.
inline QStringList typedThenDeleted(const QString &word) {
    QStringList texts;
    for (int n = 1; n <= word.size(); ++n) {
        texts << word.left(n);
    }
    for (int n = word.size() - 1; n >= 0; --n) {
        texts << word.left(n);
    }
    return texts;
}

// `screen` in a navigation stack, alone in a tablet-sized window, shown.
inline void showInTabletWindow(Window &window, ViewController *screen) {
    window.resize(1024, 768);
    window.setRootViewController(new NavigationController(screen));
    window.show();
}

// Runs the program's benchmarks offscreen, with the app's allocator and style sheet.
inline int runScreenBenchmarks(int argc, char **argv) {
    keepFreedMemoryForReuse(); // as the app's main() does
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Console::setSink([](const QString &) {});
    QApplication application(argc, argv);
    Style::install(application, AppStyleSheet); // screens look as in the app
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vendara::bench

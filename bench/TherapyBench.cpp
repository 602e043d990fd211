// The exercise chooser with a large clinic's catalogue of 5,000 exercises: a search keystroke
// as the rule alone, and on the screen (the filter, the list reloaded and the visible rows
// drawn again).
#include "KeystrokeBench.h"
#include "platform/ui/lists/TableView.h"
#include "therapy/ExerciseChoice.h"
#include "therapy/ExerciseSelectionViewController.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

using namespace vendara;

constexpr int ExerciseCount = 5000;

const char *const Names[] = {"Arm Stretch",    "Forearm Curl", "Leg Raise", "Hamstring Stretch",
                             "Quadriceps Set", "Glute Bridge", "Cat-Camel", "Chin Tuck",
                             "Calf Raise",     "Wall Slide",   "Bird Dog",  "Side Plank",
                             "Clamshell",      "Heel Slide",   "Pendulum",  "Wrist Flexion"};

std::vector<exerciseObjectRef> catalogue() {
    std::vector<exerciseObjectRef> exercises;
    exercises.reserve(ExerciseCount);
    for (int i = 1; i <= ExerciseCount; ++i) {
        auto exercise = std::make_shared<exerciseObject>();
        exercise->exerciseId = i;
        exercise->exerciseName = QStringLiteral("%1 %2").arg(QLatin1String(Names[i % 16])).arg(i);
        exercise->thumbnailUrlString = QStringLiteral("exerciseThumbnail-%1").arg(i % 9);
        exercises.push_back(std::move(exercise));
    }
    return exercises;
}

QStringList keystrokes() {
    return bench::typedThenDeleted(QStringLiteral("hamstring"));
}

void BM_ExerciseSearchPerKeystroke(benchmark::State &state) {
    const TextSearchIndex names = ExerciseChoice::nameIndex(catalogue());
    const QStringList texts = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        auto found = names.find(texts[next]);
        benchmark::DoNotOptimize(found.data());
        next = (next + 1) % texts.size();
    }
}
BENCHMARK(BM_ExerciseSearchPerKeystroke)->Unit(benchmark::kMicrosecond);

// A keystroke in the chooser's search bar, with 40 exercises ticked: the filter, the list
// reloaded with its ticks, and the rows in sight painted.
void BM_ChooserSearchKeystrokeOnScreen(benchmark::State &state) {
    auto *chooser = new ExerciseSelectionViewController;
    chooser->exerciseList = catalogue();
    for (int i = 0; i < 40; ++i) {
        chooser->selectedExercises.push_back(chooser->exerciseList->at(size_t(i * 97)));
    }
    Window window;
    bench::showInTabletWindow(window, chooser);
    QCoreApplication::processEvents();
    if (chooser->exerciseTableView()->numberOfRows(0) != ExerciseCount) {
        state.SkipWithError("the catalogue is not listed");
        return;
    }
    QLineEdit *field = chooser->searchBar();
    const QStringList texts = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        field->setText(texts[next]);
        // The rows in sight drawn as the screen would show them.
        chooser->exerciseTableView()->viewport()->repaint();
        next = (next + 1) % texts.size();
    }
}
BENCHMARK(BM_ChooserSearchKeystrokeOnScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return vendara::bench::runScreenBenchmarks(argc, argv);
}

// The prescription step with a large clinic's catalog: 5,000 drugs and 500 templates applied
// from one catalog document, and the drug search on every keystroke, both as the rule alone
// and on the screen (filter plus the drug list shown again).
#include "KeystrokeBench.h"
#include "consultation/ConsultationSteps.h"
#include "consultation/PrescriptionViewController.h"
#include "consultation/StepControls.h"
#include "consultation/StepRules.h"
#include "consultation/StepTable.h"
#include "model/ClinicalCatalog.h"
#include "model/Configuration.h"
#include "platform/ui/Storyboard.h"
#include "store/StoreFactory.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vendara;

// BM_ApplyPrescriptionCatalog fails a run whose vectors do not come back with these sizes.
constexpr int DrugCount = 5000;
constexpr int TemplateCount = 500;

// Twenty stems, picked by i % 20. Drug 1 is "Ibuprofen 1 mg" and drug 20 is "Paracetamol 20 mg".
// The number keeps every name distinct.
const char *const Stems[] = {"Paracetamol", "Ibuprofen",  "Diclofenac",      "Pantoprazole",
                             "Aceclofenac", "Etoricoxib", "Pregabalin",      "Gabapentin",
                             "Tramadol",    "Naproxen",   "Meloxicam",       "Omeprazole",
                             "Calcium",     "Vitamin D3", "Methylcobalamin", "Glucosamine",
                             "Tizanidine",  "Baclofen",   "Duloxetine",      "Serratiopeptidase"};

// Every third drug takes half a dose in the evening, and food alternates between After and Before.
// Template t lists ids (t * 37 + k * 911) % 5000 + 1 for k from 0 to 4. Template 1 holds 38, 949,
// 1860, 2771 and 3682. Every id falls between 1 and 5000, so each names a drug in the catalog.
Value::Map catalogDocument() {
    Value::Array drugs;
    for (int i = 1; i <= DrugCount; ++i) {
        drugs.push_back(Value::Map{
            {"drug_id", i},
            {"drug_name", QStringLiteral("%1 %2 mg").arg(QLatin1String(Stems[i % 20])).arg(i)},
            {"morning", "1"},
            {"after_noon", "0"},
            {"evening", i % 3 ? "0" : "1/2"},
            {"night", "1"},
            {"food", i % 2 ? "After" : "Before"},
            {"course", QStringLiteral("%1 days").arg(3 + i % 12)}});
    }
    Value::Array templates;
    for (int t = 1; t <= TemplateCount; ++t) {
        Value::Array ids;
        for (int k = 0; k < 5; ++k) {
            ids.push_back((t * 37 + k * 911) % DrugCount + 1);
        }
        templates.push_back(Value::Map{{"template_id", t},
                                       {"template_name", QStringLiteral("Template %1").arg(t)},
                                       {"drugs", Value(std::move(ids))}});
    }
    return {{"drug_array", Value(std::move(drugs))},
            {"template_array", Value(std::move(templates))}};
}

// Forty ids from 1 to 1 + 39 * 123 = 4798, all inside the catalog.
QList<qint64> favourites() {
    QList<qint64> ids;
    for (int i = 0; i < 40; ++i) {
        ids << 1 + i * 123;
    }
    return ids;
}

QStringList keystrokes() {
    return bench::typedThenDeleted(QStringLiteral("paracetamol"));
}

void BM_ApplyPrescriptionCatalog(benchmark::State &state) {
    // The snapshot is built once. Only applying it to the vectors is timed.
    const DocumentSnapshot document(QStringLiteral("catalog"), Value(catalogDocument()));
    const std::optional<QList<qint64>> favourite = favourites();
    for (auto _ : state) {
        // The vectors are fresh in each iteration, so every apply fills them from empty and the
        // size check below is meaningful.
        std::vector<DrugRef> drugs;
        std::vector<DrugTemplateRef> templates;
        applyPrescriptionCatalogDocument(document, favourite, drugs, templates);
        benchmark::DoNotOptimize(templates.data());
        if (drugs.size() != DrugCount || templates.size() != TemplateCount) {
            state.SkipWithError("the catalog did not load whole");
        }
    }
}
BENCHMARK(BM_ApplyPrescriptionCatalog)->Unit(benchmark::kMillisecond);

void BM_SearchDrugsPerKeystroke(benchmark::State &state) {
    std::vector<DrugRef> drugs;
    std::vector<DrugTemplateRef> templates;
    applyPrescriptionCatalogDocument(
        DocumentSnapshot(QStringLiteral("catalog"), Value(catalogDocument())), favourites(), drugs,
        templates);
    // The name index is built once, so each iteration times one search alone.
    const TextSearchIndex names = drugNameIndex(drugs);
    const QStringList texts = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        auto found = searchDrugs(drugs, names, texts[next]);
        benchmark::DoNotOptimize(found.data());
        // The texts are searched in turn, wrapping to the first after the last.
        next = (next + 1) % texts.size();
    }
}
BENCHMARK(BM_SearchDrugsPerKeystroke)->Unit(benchmark::kMicrosecond);

// A keystroke in the search bar of the prescription step: the filter and the drug list shown
// again, with the catalog above loaded from a SQLite store.
void BM_SearchKeystrokeOnScreen(benchmark::State &state) {
    QTemporaryDir dir;
    QString error;
    // Initialize sets the store up in an empty temporary directory, so each run starts with no
    // documents.
    auto store = openDocumentStore(QStringLiteral("sqlite:") + dir.filePath("bench.db"),
                                   Configuration(dir.filePath("vendara.conf")), &error,
                                   StoreOpenMode::Initialize);
    if (!store) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    bool written = false;
    // The callback marks completion whether or not an error is passed, and the wait below has no
    // time limit.
    store->set(store->document(QStringLiteral("prescription"), QStringLiteral("catalog")),
               catalogDocument(), DocumentStore::SetMode::Replace,
               [&](const StoreError *) { written = true; });
    while (!written) {
        QCoreApplication::processEvents();
    }
    Storyboard board(QStringLiteral("Main"));
    registerConsultationSteps(board, *store, [] { return ConsultationSettings{}; });
    auto *step = qobject_cast<PrescriptionViewController *>(
        board.instantiateViewController(QStringLiteral("prescription")));
    Window window;
    bench::showInTabletWindow(window, step);
    QElapsedTimer waited;
    waited.start();
    // Loading is asynchronous, so events run until the table shows all 5,000 drugs or 60 seconds
    // pass.
    while (step->drugsTableView()->rows() != DrugCount && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
    }
    if (step->drugsTableView()->rows() != DrugCount) {
        state.SkipWithError("the catalog did not arrive");
        return;
    }
    step->search();
    QLineEdit *field = step->medicineSearchBar()->textField();
    const QStringList texts = keystrokes();
    qsizetype next = 0;
    for (auto _ : state) {
        // Each iteration replaces the field's whole text with the next entry, wrapping to the
        // first after the last.
        field->setText(texts[next]);
        next = (next + 1) % texts.size();
    }
}
BENCHMARK(BM_SearchKeystrokeOnScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Setup and running are shared with the other screen benchmarks.
    return vendara::bench::runScreenBenchmarks(argc, argv);
}

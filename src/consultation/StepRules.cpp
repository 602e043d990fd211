/*
 * Stateless rules over the consultation steps' selection vectors and catalogs: chip text and size,
 * toggling and tag removal of symptoms, diagnoses and drugs, region lookup, drug search and fixed
 * choice tables. Each function works only on the lists it is handed, so reloading a table
 * afterwards is the caller's job. Matching differs by kind. Symptoms toggle by id but are removed
 * by full equality in removeEqualSymptom. Diagnoses always match by full equality. Drugs match by
 * the id read through DrugRef.
 */
#include "consultation/StepRules.h"

#include "model/AppointmentMapping.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

namespace vendara {

namespace {

// A whole number as the booking form writes it: an optional sign and decimal digits only.
std::optional<qint64> wholeNumber(const QString &text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A sign is allowed only as the first character. A lone "+" or "-" is rejected just below.
    const int start = text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-') ? 1 : 0;
    if (start == text.size()) {
        return std::nullopt;
    }
    for (int i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    // All characters are digits here, yet toLongLong still fails when the value overflows qint64,
    // and that also gives nullopt.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Only the first match is erased; the others keep their order.
template <typename T, typename Pred> bool removeFirst(std::vector<T> &list, Pred pred) {
    auto found = std::find_if(list.begin(), list.end(), pred);
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

} // namespace

QString chipText(const CloudSymptomObject &symptom) {
    const QString duration = symptom.duration.value_or(QString());
    QString text = symptom.symptom.value_or(QString()) + QStringLiteral(" - ") + duration +
                   QLatin1Char(' ') + symptom.type.value_or(QString());
    // An absent duration reads as "0", and one that is not a whole number (such as "2.5") counts
    // as 0. Neither is pluralised. Duration "3" with type "Day" gives "Fever - 3 Days".
    if (wholeNumber(symptom.duration.value_or(QStringLiteral("0"))).value_or(0) >= 2) {
        text += QLatin1Char('s');
    }
    return text;
}

QString periodTitle(const QString &period, qint64 duration) {
    // "Week" with 5 gives "Weeks", "Days" with 5 stays "Days", and "Day" with 1 stays "Day". Empty
    // text is never pluralised.
    if (duration < 2 || period.isEmpty() || period.endsWith(QLatin1Char('s'))) {
        return period;
    }
    return period + QLatin1Char('s');
}

QFont chipFont() {
    QFont font;
    // Falls back to the application font when this family is not installed. Either way the pixel
    // size is 16.
    if (QFontDatabase::hasFamily(QStringLiteral("SF Pro Display"))) {
        font = QFont(QStringLiteral("SF Pro Display"));
        font.setWeight(QFont::Medium);
    } else {
        font = QGuiApplication::font();
    }
    font.setPixelSize(16);
    return font;
}

QSizeF chipSize(qreal textWidth) {
    return {textWidth + 50, 56};
}

QSizeF chipSize(const QString &text) {
    return chipSize(QFontMetricsF(chipFont()).horizontalAdvance(text));
}

bool holdsSymptomWithId(const std::vector<Symptom> &selected, const std::optional<qint64> &id) {
    return std::any_of(selected.begin(), selected.end(),
                       [&](const Symptom &s) { return s.id == id; });
}

bool toggleSymptom(std::vector<Symptom> &selected, const Symptom &symptom) {
    // Matching is by id only, so a catalog entry whose other fields differ still toggles off. Two
    // symptoms that both lack an id match each other.
    if (removeFirst(selected, [&](const Symptom &s) { return s.id == symptom.id; })) {
        return false;
    }
    selected.push_back(symptom);
    return true;
}

bool removeEqualSymptom(std::vector<Symptom> &selected, const Symptom &symptom) {
    return removeFirst(selected, [&](const Symptom &s) { return s == symptom; });
}

void removeSymptomsWithTag(std::vector<Symptom> &selected, qint64 tag) {
    // An absent id counts as 0, so tag 0 also removes every symptom without an id.
    std::erase_if(selected, [&](const Symptom &s) { return s.id.value_or(0) == tag; });
}

std::optional<std::vector<Symptom>>
symptomsOfRegionNamed(const std::vector<SymptomsByRegion> &regions,
                      const std::optional<QString> &name) {
    if (!name) {
        return std::nullopt;
    }
    for (const SymptomsByRegion &region : regions) {
        // Returns a copy of the first matching region's symptoms.
        if (region.regionName == name) {
            return region.symptoms;
        }
    }
    return std::nullopt;
}

std::vector<Diagnosis> diagnosesOfRegionNamed(const std::vector<Diagnosis> &catalog,
                                              const std::optional<QString> &name) {
    // An absent name becomes empty text. That matches entries whose region name is present but
    // empty, never entries without one.
    const QString wanted = name.value_or(QString());
    std::vector<Diagnosis> result;
    for (const Diagnosis &diagnosis : catalog) {
        if (diagnosis.regionName && *diagnosis.regionName == wanted) {
            result.push_back(diagnosis);
        }
    }
    return result;
}

std::optional<QString> firstRegionName(const std::vector<DiagnosisRegion> &regions) {
    if (regions.empty()) {
        return std::nullopt;
    }
    return regions.front().regionName.value_or(QStringLiteral("Head"));
}

bool holdsDiagnosis(const std::vector<Diagnosis> &selected, const Diagnosis &diagnosis) {
    return std::find(selected.begin(), selected.end(), diagnosis) != selected.end();
}

bool toggleDiagnosis(std::vector<Diagnosis> &selected, const Diagnosis &diagnosis) {
    // Unlike symptoms, diagnoses toggle by full equality, so an entry differing in any field is
    // appended as another one.
    if (removeEqualDiagnosis(selected, diagnosis)) {
        return false;
    }
    selected.push_back(diagnosis);
    return true;
}

bool removeEqualDiagnosis(std::vector<Diagnosis> &selected, const Diagnosis &diagnosis) {
    return removeFirst(selected, [&](const Diagnosis &d) { return d == diagnosis; });
}

void removeDiagnosesWithTag(std::vector<Diagnosis> &selected, qint64 tag) {
    std::erase_if(selected, [&](const Diagnosis &d) { return d.diagnosisId.value_or(0) == tag; });
}

Value savedDiagnosisList(const std::vector<Diagnosis> &selected) {
    Value::Array list;
    for (const Diagnosis &d : selected) {
        // Each absent field is written as 0 or empty text, so every map carries the same four
        // values.
        list.push_back(diagnosisToValue({d.diagnosisId.value_or(0), d.diagnosisName.value_or(""),
                                         d.regionId.value_or(""), d.regionName.value_or("")}));
    }
    return Value(std::move(list));
}

int addDiagnosisPreferredHeight(int rows) {
    // One row gives 60 + 363 = 423 and four rows give 603. Five rows reach 300, which fails the
    // test and caps the height at 663. Zero rows give 363.
    return rows * 60 < 300 ? rows * 60 + 363 : 663;
}

QStringList diagnosisNamesToFile(const QStringList &typed) {
    QStringList names;
    for (const QString &text : typed) {
        // Blankness is judged on trimmed text, but the kept name is the untrimmed original.
        if (!text.trimmed().isEmpty()) {
            names << text;
        }
    }
    return names;
}

bool holdsDrugWithId(const std::vector<DrugRef> &selected, const std::optional<qint64> &drugId) {
    // Compares optional ids, so a drug without id matches a nullopt query.
    return std::any_of(selected.begin(), selected.end(),
                       [&](const DrugRef &d) { return d->drugId() == drugId; });
}

bool chooseDrug(std::vector<DrugRef> &selected, const DrugRef &drug) {
    if (holdsDrugWithId(selected, drug->drugId())) {
        return false;
    }
    selected.push_back(drug);
    return true;
}

void unchooseDrug(std::vector<DrugRef> &selected, const DrugRef &drug) {
    removeFirst(selected, [&](const DrugRef &d) { return d->drugId() == drug->drugId(); });
}

void chooseTemplate(std::vector<DrugRef> &selected, const DrugTemplate &drugTemplate) {
    // Drugs whose id is already chosen are skipped, keeping one entry per id.
    for (const DrugRef &drug : drugTemplate.drugs()) {
        chooseDrug(selected, drug);
    }
}

void unchooseTemplate(std::vector<DrugRef> &selected, const DrugTemplate &drugTemplate) {
    for (const DrugRef &drug : drugTemplate.drugs()) {
        unchooseDrug(selected, drug);
    }
}

void removeDrugsWithTag(std::vector<DrugRef> &selected, qint64 tag) {
    std::erase_if(selected, [&](const DrugRef &d) { return d->drugId().value_or(0) == tag; });
}

TextSearchIndex drugNameIndex(const std::vector<DrugRef> &drugs) {
    QStringList names;
    names.reserve(qsizetype(drugs.size()));
    for (const DrugRef &drug : drugs) {
        // A null name is an absent one.
        names.append(drug->drugName() ? *drug->drugName() : QString());
    }
    return TextSearchIndex(names);
}

std::vector<DrugRef> searchDrugs(const std::vector<DrugRef> &drugs, const TextSearchIndex &names,
                                 const QString &text) {
    // Positions from the index are used as positions in `drugs`, so both must come from the same
    // vector in the same order. The assertion checks sizes only in debug builds, and the bound
    // test below guards release builds.
    Q_ASSERT(names.size() == qsizetype(drugs.size()));
    if (text.isEmpty()) {
        return drugs;
    }
    std::vector<DrugRef> found;
    for (int position : names.find(text)) {
        if (size_t(position) < drugs.size()) {
            found.push_back(drugs[size_t(position)]);
        }
    }
    return found;
}

std::vector<DrugRef> searchDrugs(const std::vector<DrugRef> &drugs, const QString &text) {
    // Empty text returns every drug without building an index. Otherwise a fresh index is built on
    // every call, so per-keystroke search should keep one index and use the three-argument
    // overload.
    return text.isEmpty() ? drugs : searchDrugs(drugs, drugNameIndex(drugs), text);
}

DrugRef drugWithId(const std::vector<DrugRef> &drugs, qint64 drugId) {
    for (const DrugRef &drug : drugs) {
        // Returns a null DrugRef when no drug has this id.
        if (drug->drugId() && *drug->drugId() == drugId) {
            return drug;
        }
    }
    return nullptr;
}

QString templateDrugNames(const DrugTemplate &drugTemplate) {
    QStringList names;
    for (const DrugRef &drug : drugTemplate.drugs()) {
        // A nameless drug still takes a slot, giving text such as "A, , B".
        names << drug->drugName().value_or(QString());
    }
    return names.join(QStringLiteral(", "));
}

// Returns a pointer to a Drug member, so the caller writes through `drug.*field`. It must check
// for nullptr before doing so.
std::optional<QString> Drug::*quantityField(int slot) {
    switch (slot) {
    case 1:
        return &Drug::morningCount;
    case 2:
        return &Drug::afterNoonCount;
    case 3:
        return &Drug::eveningCount;
    case 4:
        return &Drug::nightCount;
    default:
        return nullptr;
    }
}

std::vector<ButtonDetail> foodTimingChoices() {
    // Entries are numbered 1 to 3 in the order they are shown.
    return {{QStringLiteral("-"), 1}, {QStringLiteral("Before"), 2}, {QStringLiteral("After"), 3}};
}

std::vector<ButtonDetail> diagnosisMenuEntries() {
    return {{QStringLiteral("Save"), 1},
            {QStringLiteral("Go to exercise"), 2},
            {QStringLiteral("Estimate"), 3},
            {QStringLiteral("Print"), 4}};
}

} // namespace vendara

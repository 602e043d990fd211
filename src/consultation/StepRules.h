#pragma once

#include "model/CatalogRecords.h"
#include "model/CloudAppointmentData.h"
#include "model/Value.h"
#include "platform/base/TextSearchIndex.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the consultation steps that need no screen: what a chip says and how big it
// is, what a tap does to a selection, which catalog entries a region shows, what a search
// finds, which drug field a quantity goes to.
namespace vendara {

// --- Booked symptoms (chips) ---

// "Fever - 3 Days": symptom, " - ", duration, " ", type, then "s" when the duration reads as
// a whole number of 2 or more. Absent parts are empty text.
QString chipText(const CloudSymptomObject &symptom);
// The font chips are measured and drawn in.
QFont chipFont();
// A chip is its text's width plus 50 wide and 56 high.
QSizeF chipSize(qreal textWidth);
QSizeF chipSize(const QString &text);

// --- Symptoms ---

// The period as a chosen symptom's row shows it beside its duration: "Day" for 1, "Days"
// for 2 or more. The symptom keeps the period as chosen.
QString periodTitle(const QString &period, qint64 duration);

bool holdsSymptomWithId(const std::vector<Symptom> &selected, const std::optional<qint64> &id);
// A tap on a catalog symptom: removes the first selected one with its id, else appends it.
// Returns whether it was appended.
bool toggleSymptom(std::vector<Symptom> &selected, const Symptom &symptom);
// Removes the first selected symptom equal in every field; returns whether one was.
bool removeEqualSymptom(std::vector<Symptom> &selected, const Symptom &symptom);
// The delete button: every selected symptom whose id (0 when absent) is `tag`.
void removeSymptomsWithTag(std::vector<Symptom> &selected, qint64 tag);
// The symptoms of the first region named `name`; none when no region has that name (a
// region without a name never matches).
std::optional<std::vector<Symptom>>
symptomsOfRegionNamed(const std::vector<SymptomsByRegion> &regions,
                      const std::optional<QString> &name);

// --- Diagnoses ---

// Entries of the catalog filed under a region of this name (absent name: empty text).
std::vector<Diagnosis> diagnosesOfRegionNamed(const std::vector<Diagnosis> &catalog,
                                              const std::optional<QString> &name);
// The name the screen shows first after a catalog delivery ("Head" when the first region
// has no name); nullopt when there is no region at all.
std::optional<QString> firstRegionName(const std::vector<DiagnosisRegion> &regions);
bool holdsDiagnosis(const std::vector<Diagnosis> &selected, const Diagnosis &diagnosis);
// Removes the first equal entry, else appends; returns whether it was appended.
bool toggleDiagnosis(std::vector<Diagnosis> &selected, const Diagnosis &diagnosis);
bool removeEqualDiagnosis(std::vector<Diagnosis> &selected, const Diagnosis &diagnosis);
void removeDiagnosesWithTag(std::vector<Diagnosis> &selected, qint64 tag);
// The appointment's "diagnosis" field as the diagnosis menu saves it: one map per entry with
// all four keys (0 and empty text for absent values).
Value savedDiagnosisList(const std::vector<Diagnosis> &selected);

// --- Add diagnosis ---

// The popup's height for `rows` input rows: 423 for one, 60 more per row, 663 from five on.
int addDiagnosisPreferredHeight(int rows);
// The names worth filing: texts that are not blank, kept exactly as typed.
QStringList diagnosisNamesToFile(const QStringList &typed);

// --- Drugs ---

bool holdsDrugWithId(const std::vector<DrugRef> &selected, const std::optional<qint64> &drugId);
// Appends the drug unless one with its id is chosen; returns whether it was appended.
bool chooseDrug(std::vector<DrugRef> &selected, const DrugRef &drug);
// Removes the first chosen drug with this drug's id.
void unchooseDrug(std::vector<DrugRef> &selected, const DrugRef &drug);
void chooseTemplate(std::vector<DrugRef> &selected, const DrugTemplate &drugTemplate);
// Removes one chosen entry per drug of the template, also drugs chosen singly before.
void unchooseTemplate(std::vector<DrugRef> &selected, const DrugTemplate &drugTemplate);
void removeDrugsWithTag(std::vector<DrugRef> &selected, qint64 tag);
// The drugs' names prepared for searching per keystroke; a drug without a name never matches.
TextSearchIndex drugNameIndex(const std::vector<DrugRef> &drugs);
// Drugs whose name holds `text` in any letter case, in catalog order; all for empty text.
// `names` is drugNameIndex(drugs).
std::vector<DrugRef> searchDrugs(const std::vector<DrugRef> &drugs, const TextSearchIndex &names,
                                 const QString &text);
std::vector<DrugRef> searchDrugs(const std::vector<DrugRef> &drugs, const QString &text);
// The first listed drug with this id (a drug without id never matches).
DrugRef drugWithId(const std::vector<DrugRef> &drugs, qint64 drugId);
// "Ibuprofen 400 mg, Pantoprazole 40 mg": the template row's detail text.
QString templateDrugNames(const DrugTemplate &drugTemplate);

// The quantity slots of a selected drug row (1 morning .. 4 night) and the field each
// writes; nullptr for any other slot.
std::optional<QString> Drug::*quantityField(int slot);
inline const QStringList QuantityChoices{QStringLiteral("0"), QStringLiteral("1/2"),
                                         QStringLiteral("1"), QStringLiteral("2")};
std::vector<ButtonDetail> foodTimingChoices();

// The slide-in menu of the diagnosis step.
std::vector<ButtonDetail> diagnosisMenuEntries();

} // namespace vendara

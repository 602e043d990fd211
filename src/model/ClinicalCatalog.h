#pragma once

#include "model/CatalogRecords.h"
#include "model/DocumentStore.h"

#include <QList>

#include <functional>
#include <optional>
#include <vector>

namespace vendara {

// Reading and writing the symptom, diagnosis and prescription catalogs and the doctor's
// favourite drugs. Listener deliveries and completions arrive on the main thread; failures
// are written to the console with their fixed prefixes.

// The symptom catalog, regions in "region_id" order. Nothing is delivered on failure.
void loadSymptomCatalog(DocumentStore &store,
                        std::function<void(std::vector<SymptomsByRegion>)> completion);
// One symptom document (exposed for tests); nullopt for a document of the wrong shape.
std::optional<SymptomsByRegion> symptomsFromDocument(const DocumentSnapshot &document);

// Applies one change of the diagnosis catalog to the caller's lists; entries only grow.
void applyDiagnosisCatalogChange(const DocumentChange &change,
                                 std::vector<DiagnosisRegion> &regions,
                                 std::vector<Diagnosis> &diagnoses,
                                 std::optional<qint64> &diagnosisCountOnServer);
// Listens to the diagnosis catalog; `onChange` runs after each delivery was applied.
ListenerRegistration listenDiagnosisCatalog(DocumentStore &store, QObject *owner,
                                            std::function<void(const DocumentChange &)> onChange);

// Adds the drugs and templates of one prescription document; `favourites` is the list of
// favourite drug ids, or nullopt when none is known.
void applyPrescriptionCatalogDocument(const DocumentSnapshot &document,
                                      const std::optional<QList<qint64>> &favourites,
                                      std::vector<DrugRef> &drugs,
                                      std::vector<DrugTemplateRef> &templates);
// Stars each drug whose id is in `favourites` and unstars the others; with `favouritesFirst`
// the favourites move to the front, each group keeping its order.
void markFavouriteDrugs(std::vector<DrugRef> &drugs, const QList<qint64> &favourites,
                        bool favouritesFirst);
// Listens to the prescription catalog and calls `onAdded` for each added document.
ListenerRegistration
listenPrescriptionCatalog(DocumentStore &store, QObject *owner,
                          std::function<void(const DocumentSnapshot &)> onAdded);

// "favourite_drugs" of a doctor document; empty when missing or not a list of integers.
QList<qint64> favouriteDrugsFrom(const DocumentSnapshot *doctor);
// Listens to the doctor document; on failure the callback is not called.
ListenerRegistration listenFavouriteDrugs(DocumentStore &store, QObject *owner,
                                          const QString &doctorId,
                                          std::function<void(QList<qint64>)> callback);
// Adds the drug to, or removes it from, the doctor's favourites (0 for an absent id).
void setDrugFavourite(DocumentStore &store, const QString &doctorId, std::optional<qint64> drugId,
                      bool favourite);

// Files new diagnoses in the catalog. Identifiers come from the counter document
// "diagnosis_count", taken in one atomic step in the store so that two tablets saving at
// once never hand out the same numbers; the entries are written in the same batch, so a
// counter never moves without its diagnoses nor the reverse. `completion` (may be
// empty) receives the identifiers given, in the order of `names`, or the error.
using DiagnosisIdsCompletion =
    std::function<void(const std::vector<qint64> *ids, const StoreError *error)>;
void addDiagnosesToRegion(DocumentStore &store, const QString &regionId, const QStringList &names,
                          DiagnosisIdsCompletion completion = {});
void addRegionWithDiagnoses(DocumentStore &store, const QString &regionName,
                            const QStringList &names, DiagnosisIdsCompletion completion = {});

// Takes `count` identifiers from the counter and commits, in the same batch, the writes
// `fill` adds for them (given the first identifier); the first is delivered.
void allocateDiagnosisIds(
    DocumentStore &store, int count, std::function<void(qint64 first, WriteBatch &)> fill,
    std::function<void(std::optional<qint64> first, const StoreError *)> completion);

} // namespace vendara

/*
 * Keeps the clinical catalog in vectors that the caller holds. The symptom catalog is read once,
 * while the diagnosis catalog, the prescription catalog and one doctor's favourite drugs are
 * followed through store listeners whose changes are folded in by the apply functions. Documents
 * that are not in the expected shape are logged through `Console` and skipped instead of failing
 * the load. New diagnoses get numbers from a counter document in the diagnosis collection, and the
 * counter's move and the new entries are committed in one batch.
 */
#include "model/ClinicalCatalog.h"

#include "platform/base/Console.h"

#include <QHash>

#include <algorithm>

namespace vendara {

namespace {

// Accepts a null field, so a missing field and a field of the wrong shape both end in the same
// skip.
const Value::Array *arrayOfMaps(const Value *value) {
    return value ? value->arrayOfMaps() : nullptr;
}

std::optional<qint64> integerAt(const Value::Map &map, const char *key) {
    return integerIn(map, QLatin1String(key));
}

std::optional<QString> stringAt(const Value::Map &map, const char *key) {
    return stringIn(map, QLatin1String(key));
}

// Gives nullopt when the field is missing or is not a string.
std::optional<QString> stringField(const DocumentSnapshot &document, const char *key) {
    const Value *value = document.field(QLatin1String(key));
    return value ? value->toString() : std::nullopt;
}

void skipped(const QString &what, const QString &why) {
    Console::line(QStringLiteral("Skipping %1: %2").arg(what, why));
}

// The id counter is a document of the same collection as the regions, which is why
// `applyDiagnosisCatalogChange` checks for its id before reading a document as a region.
const QString DiagnosisCollection = QStringLiteral("diagnosis");
const QString CounterId = QStringLiteral("diagnosis_count");

} // namespace

// Returns nullopt, after logging, when "symptoms" is not a list of maps. Otherwise each entry
// becomes a symptom with its id and name (each absent if missing) and a starting duration of 1
// "Day".
std::optional<SymptomsByRegion> symptomsFromDocument(const DocumentSnapshot &document) {
    const Value::Array *entries = arrayOfMaps(document.field(QLatin1String("symptoms")));
    if (!entries) {
        skipped(QStringLiteral("symptoms/") + document.id(),
                QStringLiteral("\"symptoms\" is not a list of maps"));
        return std::nullopt;
    }
    SymptomsByRegion region;
    const Value *regionId = document.field(QLatin1String("region_id"));
    region.regionId = regionId ? regionId->toInteger() : std::nullopt;
    region.regionName = stringField(document, "region_name");
    for (const Value &entry : *entries) {
        const Value::Map &map = *entry.map();
        region.symptoms.push_back(
            {integerAt(map, "id"), stringAt(map, "name"), 1, QStringLiteral("Day")});
    }
    return region;
}

// `completion` runs only when the read succeeds. It gets the regions in the query's `region_id`
// order, with any malformed documents left out.
void loadSymptomCatalog(DocumentStore &store,
                        std::function<void(std::vector<SymptomsByRegion>)> completion) {
    const Query query = store.orderedQuery(store.collection(QStringLiteral("symptoms")),
                                           QStringLiteral("region_id"), true);
    store.getDocuments(query, [completion = std::move(completion)](const QuerySnapshot *snapshot,
                                                                   const StoreError *error) {
        // On an error the failure is only logged and `completion` is never called.
        if (error) {
            Console::line(QStringLiteral("Error while fetching symptoms : ") + error->description);
            return;
        }
        std::vector<SymptomsByRegion> regions;
        for (const DocumentSnapshot &document : snapshot->documents) {
            if (auto region = symptomsFromDocument(document)) {
                regions.push_back(std::move(*region));
            }
        }
        completion(std::move(regions));
    });
}

// The counter document only updates `diagnosisCountOnServer`, which becomes nullopt if "count" is
// missing or not an integer. Documents that no longer exist are ignored. Regions and diagnoses are
// appended only when an equal one is not already held, so repeated snapshots of the same document
// add nothing.
void applyDiagnosisCatalogChange(const DocumentChange &change,
                                 std::vector<DiagnosisRegion> &regions,
                                 std::vector<Diagnosis> &diagnoses,
                                 std::optional<qint64> &diagnosisCountOnServer) {
    const DocumentSnapshot &document = change.document;
    if (document.id() == CounterId) {
        const Value *count = document.field(QLatin1String("count"));
        diagnosisCountOnServer = count ? count->toInteger() : std::nullopt;
        return;
    }
    if (!document.exists()) {
        return; // entries are never removed while a screen is open
    }
    const Value::Array *entries = arrayOfMaps(document.field(QLatin1String("diagnosis")));
    if (!entries) {
        skipped(QStringLiteral("diagnosis/") + document.id(),
                QStringLiteral("\"diagnosis\" is not a list of maps"));
        return;
    }
    // The region id is the document id. Because equality compares both id and name, a region whose
    // name changes is appended again under the same id.
    const DiagnosisRegion region{document.id(), stringField(document, "region_name")};
    if (std::find(regions.begin(), regions.end(), region) == regions.end()) {
        regions.push_back(region);
    }
    for (const Value &entry : *entries) {
        const Value::Map &map = *entry.map();
        // Each diagnosis carries its region's id and name, so the flat list can be grouped by
        // region later.
        Diagnosis diagnosis{integerAt(map, "diagnosis_id"), stringAt(map, "diagnosis_name"),
                            region.regionId, region.regionName};
        if (std::find(diagnoses.begin(), diagnoses.end(), diagnosis) == diagnoses.end()) {
            diagnoses.push_back(std::move(diagnosis));
        }
    }
}

// Every change of every snapshot is handed on in order, including changes to the counter document
// and removals, and `applyDiagnosisCatalogChange` deals with both.
ListenerRegistration listenDiagnosisCatalog(DocumentStore &store, QObject *owner,
                                            std::function<void(const DocumentChange &)> onChange) {
    return store.listen(
        owner, store.collection(DiagnosisCollection),
        [onChange = std::move(onChange)](const QuerySnapshot *snapshot, const StoreError *error) {
            if (error) {
                Console::line(QStringLiteral("Error fetching diagnosis : ") + error->description);
                return;
            }
            for (const DocumentChange &change : snapshot->changes) {
                onChange(change);
            }
        });
}

// The whole document is skipped unless both arrays are lists of maps. Drugs from this document are
// appended to `drugs`, and their favourite flag is set only when `favourites` is known (otherwise
// it stays absent).
void applyPrescriptionCatalogDocument(const DocumentSnapshot &document,
                                      const std::optional<QList<qint64>> &favourites,
                                      std::vector<DrugRef> &drugs,
                                      std::vector<DrugTemplateRef> &templates) {
    const QString where = QStringLiteral("prescription/") + document.id();
    const Value::Array *drugEntries = arrayOfMaps(document.field(QLatin1String("drug_array")));
    const Value::Array *templateEntries =
        arrayOfMaps(document.field(QLatin1String("template_array")));
    if (!drugEntries || !templateEntries) {
        skipped(where,
                QStringLiteral("\"drug_array\" and \"template_array\" must be lists of maps"));
        return;
    }
    for (const Value &entry : *drugEntries) {
        const Value::Map &map = *entry.map();
        auto drug = std::make_shared<Drug>(integerAt(map, "drug_id"), stringAt(map, "drug_name"));
        drug->morningCount = stringAt(map, "morning");
        drug->afterNoonCount = stringAt(map, "after_noon");
        drug->eveningCount = stringAt(map, "evening");
        drug->nightCount = stringAt(map, "night");
        drug->takingType = stringAt(map, "food");
        drug->course = stringAt(map, "course");
        if (favourites) {
            // A drug without an integer id cannot be a favourite.
            drug->isFavourited = drug->drugId() && favourites->contains(*drug->drugId());
        }
        drugs.push_back(std::move(drug));
    }
    // Favourites move to the front of the whole vector, drugs from earlier documents included, and
    // the relative order inside each group is kept. For example, [A, B★, C, D★] becomes [B★, D★,
    // A, C].
    std::stable_partition(drugs.begin(), drugs.end(),
                          [](const DrugRef &drug) { return drug->isFavourited == true; });

    // The first listed drug of each id, for the templates to name.
    QHash<qint64, DrugRef> firstWithId;
    firstWithId.reserve(qsizetype(drugs.size()));
    for (const DrugRef &drug : drugs) {
        if (drug->drugId() && !firstWithId.contains(*drug->drugId())) {
            firstWithId.insert(*drug->drugId(), drug);
        }
    }
    for (const Value &entry : *templateEntries) {
        const Value::Map &map = *entry.map();
        const auto templateId = integerAt(map, "template_id");
        const QString name =
            QStringLiteral("template %1 of %2")
                .arg(templateId ? QString::number(*templateId) : QStringLiteral("?"), where);
        auto ids = map.find(QLatin1String("drugs"));
        const Value::Array *idList = ids == map.end() ? nullptr : ids->second.array();
        // Every listed id must be an integer or the whole template is skipped. An empty list
        // passes and gives a template with no drugs.
        const bool allIntegers =
            idList && std::all_of(idList->begin(), idList->end(),
                                  [](const Value &v) { return v.toInteger().has_value(); });
        if (!allIntegers) {
            skipped(name, QStringLiteral("\"drugs\" is not a list of drug ids"));
            continue;
        }
        std::vector<DrugRef> members;
        for (const Value &id : *idList) {
            // An unknown id is logged and dropped, and the template is still added with the drugs
            // that were found.
            const DrugRef found = firstWithId.value(*id.toInteger());
            if (!found) {
                skipped(QStringLiteral("drug %1 in %2").arg(*id.toInteger()).arg(name),
                        QStringLiteral("no such drug in the catalog"));
                continue;
            }
            members.push_back(found);
        }
        // Templates are appended without any duplicate check, and they start with `isFavourited`
        // set to false.
        templates.push_back(std::make_shared<DrugTemplate>(
            templateId, stringAt(map, "template_name"), std::move(members)));
    }
}

// Recomputes the flag for every drug, so a drug that has left the list is cleared, and a drug
// without an id is always false. Reordering happens only when `favouritesFirst` is set, with the
// same stable partition as on load.
void markFavouriteDrugs(std::vector<DrugRef> &drugs, const QList<qint64> &favourites,
                        bool favouritesFirst) {
    for (const DrugRef &drug : drugs) {
        drug->isFavourited = drug->drugId() && favourites.contains(*drug->drugId());
    }
    if (favouritesFirst) {
        std::stable_partition(drugs.begin(), drugs.end(),
                              [](const DrugRef &drug) { return drug->isFavourited == true; });
    }
}

// Only Added changes reach `onAdded`. Modified and removed prescription documents are not passed
// on.
ListenerRegistration
listenPrescriptionCatalog(DocumentStore &store, QObject *owner,
                          std::function<void(const DocumentSnapshot &)> onAdded) {
    return store.listen(
        owner, store.collection(QStringLiteral("prescription")),
        [onAdded = std::move(onAdded)](const QuerySnapshot *snapshot, const StoreError *error) {
            if (error) {
                Console::line(QStringLiteral("Error while fetching prescriptions from server : ") +
                              error->description);
                return;
            }
            for (const DocumentChange &change : snapshot->changes) {
                if (change.kind == DocumentChange::Added) {
                    onAdded(change.document);
                }
            }
        });
}

// Gives an empty list when there is no doctor, no field, or no list. A single non-integer element
// also empties the whole result instead of dropping just that element: for example, [3, "x", 5]
// gives an empty list.
QList<qint64> favouriteDrugsFrom(const DocumentSnapshot *doctor) {
    const Value *value = doctor ? doctor->field(QLatin1String("favourite_drugs")) : nullptr;
    const Value::Array *array = value ? value->array() : nullptr;
    if (!array) {
        return {};
    }
    QList<qint64> ids;
    for (const Value &element : *array) {
        auto id = element.toInteger();
        if (!id) {
            return {};
        }
        ids << *id;
    }
    return ids;
}

// `callback` runs on every snapshot of the doctor document that has no error. Errors are only
// logged.
ListenerRegistration listenFavouriteDrugs(DocumentStore &store, QObject *owner,
                                          const QString &doctorId,
                                          std::function<void(QList<qint64>)> callback) {
    return store.listen(
        owner, store.document(QStringLiteral("doctors"), doctorId),
        [callback = std::move(callback)](const DocumentSnapshot *doctor, const StoreError *error) {
            if (error) {
                Console::line(QStringLiteral("Error while fetching doctor details from server : ") +
                              error->description);
                return;
            }
            callback(favouriteDrugsFrom(doctor));
        });
}

void setDrugFavourite(DocumentStore &store, const QString &doctorId, std::optional<qint64> drugId,
                      bool favourite) {
    // An absent id is written as 0. The single id is then added or removed through `arrayUnion` or
    // `arrayRemove` instead of the whole list being rewritten.
    const Value::Array ids{Value(drugId.value_or(0))};
    store.update(
        store.document(QStringLiteral("doctors"), doctorId),
        {{QStringLiteral("favourite_drugs"), favourite ? arrayUnion(ids) : arrayRemove(ids)}});
}

// Reserves `count` consecutive ids after the counter's value. For example, a counter of 41 with
// count 3 moves it to 44 and passes 42 to both `fill` and `completion`, so the ids are 42, 43 and
// 44. `completion` runs once: with the first id, with the read or commit error, or with the last
// lost-race error once retries run out.
void allocateDiagnosisIds(
    DocumentStore &store, int count, std::function<void(qint64 first, WriteBatch &)> fill,
    std::function<void(std::optional<qint64>, const StoreError *)> completion) {
    // Read the counter, then move it on only if nobody else did in between; otherwise read
    // again. The store checks and writes in one step, with the writes that use the numbers.
    struct Attempt : std::enable_shared_from_this<Attempt> {
        DocumentStore &store;
        int count;
        std::function<void(qint64, WriteBatch &)> fill;
        std::function<void(std::optional<qint64>, const StoreError *)> completion;
        // The decrement comes before the test, so there are at most 50 attempts in all: the first
        // plus 49 reruns.
        int triesLeft = 50;

        Attempt(DocumentStore &s, int n, decltype(fill) f, decltype(completion) c)
            : store(s)
            , count(n)
            , fill(std::move(f))
            , completion(std::move(c)) {}

        void run() {
            // Each callback holds this pointer, which keeps the Attempt alive after the temporary
            // made at the end of `allocateDiagnosisIds` is gone.
            auto self = shared_from_this();
            const DocumentRef counter = store.document(DiagnosisCollection, CounterId);
            store.getDocument(counter, [self, counter](const DocumentSnapshot *document,
                                                       const StoreError *error) {
                if (error) {
                    self->completion(std::nullopt, error);
                    return;
                }
                const Value *stored = document->field(QLatin1String("count"));
                // A missing or non-integer count is read as 0, so the first allocation starts at
                // id 1.
                const qint64 current = stored && stored->toInteger() ? *stored->toInteger() : 0;
                const qint64 last = current + self->count;
                auto written = [self, current](const StoreError *error) {
                    const bool lostRace =
                        error && (error->code == StoreError::Code::FailedPrecondition ||
                                  error->code == StoreError::Code::AlreadyExists);
                    if (lostRace && --self->triesLeft > 0) {
                        self->run();
                    } else if (error) {
                        self->completion(std::nullopt, error);
                    } else {
                        self->completion(current + 1, nullptr);
                    }
                };
                WriteBatch batch;
                // With no counter document, `create` claims it. A writer that loses that race gets
                // AlreadyExists and reads again.
                if (!document->exists()) {
                    batch.create(counter, {{QStringLiteral("count"), last}});
                } else {
                    // A counter document without "count" is claimed by the field's absence
                    // being replaced; a second writer then sees a value and retries.
                    batch.updateIf(counter,
                                   stored ? Value::Map{{QStringLiteral("count"), *stored}}
                                          : Value::Map{},
                                   {{QStringLiteral("count"), last}});
                }
                // `fill` writes into the same batch, so the entries that use the ids are stored
                // only if the counter move succeeds.
                if (self->fill) {
                    self->fill(current + 1, batch);
                }
                self->store.commit(std::move(batch), written);
            });
        }
    };
    std::make_shared<Attempt>(store, count, std::move(fill), std::move(completion))->run();
}

namespace {

// The catalog entries for `names`, numbered from `first`.
Value::Array diagnosisEntries(const QStringList &names, qint64 first) {
    // Numbers the names in order from `first`: for example, ["a", "b"] with first 42 gives ids 42
    // and 43.
    Value::Array entries;
    for (qsizetype i = 0; i < names.size(); ++i) {
        entries.push_back(Value::Map{{"diagnosis_id", first + i}, {"diagnosis_name", names[i]}});
    }
    return entries;
}

// `completion` gets the list of allocated ids only on success, and gets null plus the error
// otherwise. Without a `completion`, errors are only logged.
void addDiagnoses(DocumentStore &store, const QStringList &names, DiagnosisIdsCompletion completion,
                  std::function<void(Value::Array entries, WriteBatch &)> write) {
    allocateDiagnosisIds(
        store, int(names.size()),
        [names, write](qint64 first, WriteBatch &batch) {
            write(diagnosisEntries(names, first), batch);
        },
        [names, completion](std::optional<qint64> first, const StoreError *error) {
            std::vector<qint64> ids;
            // When no first id came back, the list stays empty.
            for (qsizetype i = 0; first && i < names.size(); ++i) {
                ids.push_back(*first + i);
            }
            if (completion) {
                completion(error ? nullptr : &ids, error);
            } else if (error) {
                Console::line(QStringLiteral("Error : ") + error->description);
            }
        });
}

} // namespace

// Adds the numbered entries to the existing region document's "diagnosis" list, in the batch that
// moves the counter.
void addDiagnosesToRegion(DocumentStore &store, const QString &regionId, const QStringList &names,
                          DiagnosisIdsCompletion completion) {
    addDiagnoses(store, names, std::move(completion),
                 [&store, regionId](Value::Array entries, WriteBatch &batch) {
                     batch.update(store.document(DiagnosisCollection, regionId),
                                  {{QStringLiteral("diagnosis"), arrayUnion(std::move(entries))}});
                 });
}

// Adds a new document to the diagnosis collection that holds the region name and the numbered
// entries, written in the same batch as the counter move.
void addRegionWithDiagnoses(DocumentStore &store, const QString &regionName,
                            const QStringList &names, DiagnosisIdsCompletion completion) {
    addDiagnoses(store, names, std::move(completion),
                 [&store, regionName](Value::Array entries, WriteBatch &batch) {
                     batch.add(store.collection(DiagnosisCollection),
                               {{QStringLiteral("region_name"), regionName},
                                {QStringLiteral("diagnosis"), Value(std::move(entries))}});
                 });
}

} // namespace vendara

/*
 * Turns a document's writes into the fields it will hold, checking each rule before anything is
 * stored. applyUpdateWrite and applySetWrite change one document's optional field map in place and
 * report any refusal as a StoreError. planBatch replays a whole batch the same way: it loads each
 * document once through the caller's `load`, keeps a working copy per path, and collects in
 * WrittenNames the names of the fields each operation touched. Every write ends with a size check
 * through tooLarge and checkDocumentSize, and any refusal stops the batch before `outcomes` is
 * filled.
 */
#include "model/DocumentWrite.h"

#include "model/ValueCodec.h"

#include <QHash>

#include <algorithm>

namespace vendara {

// Sizes up to and including ValueCodec::MaxDocumentBytes pass. Above it, the reason gives the size
// in MiB with one decimal and the limit in whole MiB; the shift right by 20 drops any remainder
// below 1 MiB. For example, 3145728 bytes reads as 3.0 MiB.
std::optional<QString> checkDocumentSize(const QString &what, qint64 bytes) {
    if (bytes <= ValueCodec::MaxDocumentBytes) {
        return std::nullopt;
    }
    return QStringLiteral("%1 would take %2 MiB; a document may take at most %3 MiB")
        .arg(what)
        .arg(double(bytes) / (1 << 20), 0, 'f', 1)
        .arg(ValueCodec::MaxDocumentBytes >> 20);
}

namespace {
// Refuses a document whose stored form would be too big, with InvalidArgument. When the caller
// already has the encoded bytes, their size is used; otherwise the size is computed from `fields`.
std::optional<StoreError> tooLarge(const DocumentRef &ref, const Value::Map &fields,
                                   const QByteArray &encoded = {}) {
    // A null array means no bytes were given; an empty but non-null one counts as zero bytes.
    const qsizetype size = encoded.isNull() ? ValueCodec::encodedSize(fields) : encoded.size();
    if (auto error = checkDocumentSize(ref.path(), size)) {
        return StoreError{*error, StoreError::Code::InvalidArgument};
    }
    return std::nullopt;
}
} // namespace

StoreError damagedDocumentError(const DocumentRef &ref) {
    return StoreError{QStringLiteral("%1 is damaged in the store and cannot be changed field by "
                                     "field; replace it whole or delete it")
                          .arg(ref.path())};
}

// Needs an existing document: a missing one is NotFound. Each field of `expected` must be present
// with an equal value, else the result is FailedPrecondition and `fields` is left untouched. Only
// after every check passes are the updates applied.
std::optional<StoreError> applyUpdateWrite(const DocumentRef &ref,
                                           std::optional<Value::Map> &fields,
                                           const FieldUpdates &updates,
                                           const Value::Map *expected) {
    if (!fields) {
        return StoreError{QStringLiteral("No document to update: ") + ref.path(),
                          StoreError::Code::NotFound};
    }
    if (expected) {
        for (const auto &[name, value] : *expected) {
            auto it = fields->find(name);
            if (it == fields->end() || !(it->second == value)) {
                return StoreError{QStringLiteral("%1 changed: %2 is no longer %3")
                                      .arg(ref.path(), name, value.debugText()),
                                  StoreError::Code::FailedPrecondition};
            }
        }
    }
    // The updates change `fields` in place before the size check, so when that check refuses,
    // `fields` already holds the updated map.
    applyUpdates(*fields, updates);
    return tooLarge(ref, *fields); // array unions can grow a document past the limit
}

// With `mustNotExist`, an existing document is AlreadyExists. A merge onto an existing document
// overwrites only the named fields and keeps the rest. A merge onto a missing document, or any
// plain set, makes `fields` exactly `newFields`: merging {b:2} into {a:1} gives {a:1,b:2}, while
// setting it gives {b:2}.
std::optional<StoreError> applySetWrite(const DocumentRef &ref, std::optional<Value::Map> &fields,
                                        const Value::Map &newFields, bool merge,
                                        bool mustNotExist) {
    if (fields && mustNotExist) {
        return StoreError{QStringLiteral("Document already exists: ") + ref.path(),
                          StoreError::Code::AlreadyExists};
    }
    if (merge && fields) {
        for (const auto &[name, value] : newFields) {
            fields->insert_or_assign(name, value);
        }
    } else {
        fields = newFields;
    }
    return tooLarge(ref, *fields);
}

std::optional<StoreError> planBatch(const WriteBatch &batch,
                                    const std::function<StoredDocument(const DocumentRef &)> &load,
                                    std::vector<DocumentOutcome> &outcomes) {
    // Copies the batch so that the rvalue overload can move the operations out of the copy.
    return planBatch(WriteBatch(batch), load, outcomes);
}

namespace {

// The names a batch wrote to one document, sorted and without repeats when taken.
class WrittenNames {
public:
    void add(const Value::Map &fields) { addKeys(fields); }
    void add(const FieldUpdates &updates) { addKeys(updates); }
    void clear() {
        m_names.clear();
        m_sorted = true;
    }
    // Documents of one kind name the same fields: equal names share `like`'s list.
    void shareWith(const QStringList *like) { m_like = like; }
    const QStringList &names() const { return m_names; }
    // Sorts and removes repeats only when keys were appended to a non-empty list. For example, Set
    // {a,b} then Merge {a,c} collect a,b,a,c and come out as a,b,c.
    QStringList take() {
        if (!m_sorted) {
            std::sort(m_names.begin(), m_names.end());
            m_names.erase(std::unique(m_names.begin(), m_names.end()), m_names.end());
        }
        return std::move(m_names);
    }

private:
    // A map's keys are in order already: a document written once needs no sort.
    template <typename Map> void addKeys(const Map &map) {
        if (map.empty()) {
            return;
        }
        // A first write whose keys match the previous document's list takes that list through
        // QStringList's implicit sharing, so many documents of one kind hold one list.
        if (m_names.isEmpty() && m_like && sameKeys(map, *m_like)) {
            m_names = *m_like; // shared, not copied
            return;
        }
        // Keys appended to names already present may repeat or fall out of order, so only a first
        // set of keys counts as sorted.
        m_sorted = m_names.isEmpty();
        m_names.reserve(m_names.size() + qsizetype(map.size()));
        for (const auto &entry : map) {
            m_names.append(entry.first);
        }
    }

    // Compares position by position, so a list holding the same names in another order does not
    // match.
    template <typename Map> static bool sameKeys(const Map &map, const QStringList &names) {
        if (qsizetype(map.size()) != names.size()) {
            return false;
        }
        auto name = names.begin();
        for (const auto &entry : map) {
            if (entry.first != *name++) {
                return false;
            }
        }
        return true;
    }

    QStringList m_names;
    bool m_sorted = true;
    const QStringList *m_like = nullptr;
};

} // namespace

// Keeps one Working entry per path, in order of first touch, and applies each operation to that
// entry's `after` map. The first refusal, including a failed load, returns at once and leaves
// `outcomes` untouched.
std::optional<StoreError> planBatch(WriteBatch &&batch,
                                    const std::function<StoredDocument(const DocumentRef &)> &load,
                                    std::vector<DocumentOutcome> &outcomes) {
    using Kind = WriteBatch::Operation::Kind;
    // Per document: the outcome being built, whether its stored bytes are unreadable, and the
    // names written so far.
    struct Working {
        DocumentOutcome outcome;
        bool damaged = false; // until the batch replaces or deletes it
        WrittenNames names;
    };
    std::vector<Working> working;
    // The pointer handed to `shareWith` below points into the previous entry, so it holds only
    // while `working` does not reallocate. Each operation adds at most one entry.
    working.reserve(batch.size());
    QHash<QString, std::size_t> index; // path -> position in `working`
    index.reserve(qsizetype(batch.size()));
    for (WriteBatch::Operation &operation : batch.takeOperations()) {
        const QString path = operation.ref.path();
        auto found = index.constFind(path);
        if (found == index.constEnd()) {
            // A path is loaded only the first time it appears; later operations on it see what
            // earlier ones changed.
            StoredDocument stored = load(operation.ref);
            if (stored.error) {
                return stored.error;
            }
            Working fresh;
            if (!working.empty()) {
                fresh.names.shareWith(&working.back().names.names());
            }
            fresh.outcome.ref = operation.ref;
            // `before` keeps the stored state for the outcome, while `after` is the copy the
            // operations change.
            fresh.outcome.before = stored.fields;
            fresh.outcome.after = std::move(stored.fields);
            fresh.damaged = stored.damaged;
            // `found` now gives the new entry's position, so the code below treats first and later
            // touches alike.
            found = index.insert(path, working.size());
            working.push_back(std::move(fresh));
        }
        Working &document = working[*found];
        std::optional<Value::Map> &fields = document.outcome.after;
        const bool keepsFields = operation.kind == Kind::Merge || operation.kind == Kind::Update ||
                                 operation.kind == Kind::UpdateIf;
        // A damaged document has no readable fields to keep, so writes that keep other fields are
        // refused until a Set or Delete clears the flag below.
        if (document.damaged && keepsFields) {
            return damagedDocumentError(operation.ref);
        }
        std::optional<StoreError> refused;
        switch (operation.kind) {
        case Kind::Set:
            if (fields) {
                // The old names count as well: a document {x,y} set to {y,z} names x, y and z.
                document.names.add(*fields); // dropped or replaced
            }
            document.names.add(operation.fields);
            fields = std::move(operation.fields);
            // A Set brought with its encoded bytes is checked on their size as given.
            refused = tooLarge(operation.ref, *fields, operation.encoded);
            break;
        case Kind::Merge:
            document.names.add(operation.fields);
            if (fields) {
                for (auto &[name, value] : operation.fields) {
                    fields->insert_or_assign(name, std::move(value));
                }
            } else {
                // A merge onto a missing document makes it hold exactly the merged fields.
                fields = std::move(operation.fields);
            }
            refused = tooLarge(operation.ref, *fields);
            break;
        case Kind::Create:
            // Also refused when an earlier operation in the same batch made the document.
            if (fields) {
                return StoreError{QStringLiteral("Document already exists: ") +
                                      operation.ref.path(),
                                  StoreError::Code::AlreadyExists};
            }
            document.names.add(operation.fields);
            fields = std::move(operation.fields);
            refused = tooLarge(operation.ref, *fields, operation.encoded);
            break;
        case Kind::Update:
            // Names are added after the call; on refusal the batch returns below, so they never
            // reach an outcome.
            refused = applyUpdateWrite(operation.ref, fields, operation.updates, nullptr);
            document.names.add(operation.updates);
            break;
        case Kind::UpdateIf:
            refused =
                applyUpdateWrite(operation.ref, fields, operation.updates, &operation.expected);
            document.names.add(operation.updates);
            break;
        case Kind::Delete:
            fields.reset();
            // A delete names no fields, and a write after it in the same batch starts a new list.
            document.names.clear();
            break;
        }
        if (refused) {
            return refused;
        }
        // What was made ahead stands only for a whole document written last.
        document.outcome.encoded = operation.kind == Kind::Set || operation.kind == Kind::Create
                                       ? std::move(operation.encoded)
                                       : QByteArray();
        // Set and Delete leave nothing of the stored bytes behind, so field-keeping writes may
        // follow them.
        if (operation.kind == Kind::Set || operation.kind == Kind::Delete) {
            document.damaged = false;
        }
    }
    // Only after every operation passed are outcomes appended, after any already in the vector.
    outcomes.reserve(outcomes.size() + working.size());
    for (Working &document : working) {
        if (!document.outcome.before && !document.outcome.after) {
            continue; // a document made and deleted again, or deleted while absent
        }
        if (document.outcome.after) {
            // Only documents that exist afterwards get names; a deleted one keeps an empty list.
            document.outcome.fields = document.names.take();
        }
        outcomes.push_back(std::move(document.outcome));
    }
    return std::nullopt;
}

} // namespace vendara

#include "DocumentWrite.h"

#include <QHash>

#include <set>
#include "ValueCodec.h"

namespace vendara {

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
std::optional<StoreError> tooLarge(const DocumentRef &ref, const Value::Map &fields) {
    if (auto error = checkDocumentSize(ref.path(), ValueCodec::encodedSize(fields))) {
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
    applyUpdates(*fields, updates);
    return tooLarge(ref, *fields); // array unions can grow a document past the limit
}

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
    using Kind = WriteBatch::Operation::Kind;
    struct Working {
        DocumentOutcome outcome;
        bool damaged = false; // until the batch replaces or deletes it
        std::set<QString> fields;
    };
    std::vector<Working> working;
    QHash<QString, std::size_t> index; // path -> position in `working`
    for (const WriteBatch::Operation &operation : batch.operations()) {
        const QString path = operation.ref.path();
        auto found = index.constFind(path);
        if (found == index.constEnd()) {
            StoredDocument stored = load(operation.ref);
            if (stored.error) {
                return stored.error;
            }
            Working fresh;
            fresh.outcome.ref = operation.ref;
            fresh.outcome.before = stored.fields;
            fresh.outcome.after = std::move(stored.fields);
            fresh.damaged = stored.damaged;
            found = index.insert(path, working.size());
            working.push_back(std::move(fresh));
        }
        Working &document = working[*found];
        std::optional<Value::Map> &fields = document.outcome.after;
        const bool keepsFields = operation.kind == Kind::Merge || operation.kind == Kind::Update ||
                                 operation.kind == Kind::UpdateIf;
        if (document.damaged && keepsFields) {
            return damagedDocumentError(operation.ref);
        }
        std::optional<StoreError> refused;
        switch (operation.kind) {
        case Kind::Set:
            if (fields) {
                for (const auto &[name, value] : *fields) {
                    document.fields.insert(name); // dropped or replaced
                }
            }
            refused = applySetWrite(operation.ref, fields, operation.fields, false, false);
            break;
        case Kind::Merge:
            refused = applySetWrite(operation.ref, fields, operation.fields, true, false);
            break;
        case Kind::Create:
            refused = applySetWrite(operation.ref, fields, operation.fields, false, true);
            break;
        case Kind::Update:
            refused = applyUpdateWrite(operation.ref, fields, operation.updates, nullptr);
            break;
        case Kind::UpdateIf:
            refused =
                applyUpdateWrite(operation.ref, fields, operation.updates, &operation.expected);
            break;
        case Kind::Delete:
            fields.reset();
            document.fields.clear();
            break;
        }
        if (refused) {
            return refused;
        }
        if (operation.kind == Kind::Set || operation.kind == Kind::Delete) {
            document.damaged = false;
        }
        for (const auto &[name, value] : operation.fields) {
            document.fields.insert(name);
        }
        for (const auto &[name, update] : operation.updates) {
            document.fields.insert(name);
        }
    }
    outcomes.reserve(outcomes.size() + working.size());
    for (Working &document : working) {
        if (!document.outcome.before && !document.outcome.after) {
            continue; // a document made and deleted again, or deleted while absent
        }
        if (document.outcome.after) {
            for (const QString &name : document.fields) {
                document.outcome.fields.append(name);
            }
        }
        outcomes.push_back(std::move(document.outcome));
    }
    return std::nullopt;
}

} // namespace vendara

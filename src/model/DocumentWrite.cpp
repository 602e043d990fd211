#include "DocumentWrite.h"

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

} // namespace vendara

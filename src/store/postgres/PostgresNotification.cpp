/*
 * Turns a notification payload into a ChangeNotice: it must parse as a JSON array of exactly three
 * strings, and the third decides the kind. "truncate" flags everything, "collection" flags the
 * whole named collection, and insert, update and delete name one document; any other word gives
 * nullopt.
 */
#include "store/postgres/PostgresNotification.h"

#include "model/JsonValue.h"

namespace vendara {

std::optional<ChangeNotice> parseChangeNotice(const QByteArray &payload) {
    const auto value = JsonValue::parse(payload);
    const Value::Array *keys = value ? value->array() : nullptr;
    if (!keys || keys->size() != 3) {
        return std::nullopt;
    }
    const auto collection = (*keys)[0].toString();
    const auto id = (*keys)[1].toString();
    const auto operation = (*keys)[2].toString();
    if (!collection || !id || !operation) {
        return std::nullopt;
    }
    if (*operation == QLatin1String("truncate")) {
        return ChangeNotice{{}, {}, true};
    }
    if (*operation == QLatin1String("collection")) {
        return ChangeNotice{*collection, {}, false, true};
    }
    if (*operation != QLatin1String("insert") && *operation != QLatin1String("update") &&
        *operation != QLatin1String("delete")) {
        return std::nullopt;
    }
    return ChangeNotice{*collection, *id, false};
}

} // namespace vendara

/*
 * Converts the therapy plan's lab requests and exercises to and from the document store's Value
 * form, as arrays of maps with fixed keys. Writing turns each optional field into its value or an
 * empty Value. Reading walks the stored array and skips entries that are not maps, then rebuilds
 * each record. When a catalogue record matches, reading returns that record instead, so screens
 * get the same objects they list.
 */
#include "therapy/TherapyPlanRecords.h"

#include <algorithm>

namespace vendara::TherapyPlanRecords {

namespace {
Value optionalText(const std::optional<QString> &text) {
    // An absent field is still written, as an empty Value, so every stored map carries all its
    // keys.
    return text ? Value(*text) : Value();
}

std::optional<QString> textIn(const Value::Map &map, const char *key) {
    return stringIn(map, QLatin1String(key));
}
} // namespace

Value labRequestsValue(const std::vector<labRequestObject> &requests) {
    Value::Array array;
    // One map per request, in the same order as the list, so reading it back restores the order.
    array.reserve(requests.size());
    for (const labRequestObject &request : requests) {
        array.emplace_back(
            Value::Map{{QStringLiteral("request_id"), optionalText(request.requestId)},
                       {QStringLiteral("request_name"), optionalText(request.requestName)},
                       {QStringLiteral("region_name"), optionalText(request.regionName)}});
    }
    return Value(std::move(array));
}

std::vector<labRequestObject> labRequestsFrom(const Value &stored,
                                              const std::vector<labRequestObject> &catalogue) {
    std::vector<labRequestObject> requests;
    const Value::Array *array = stored.array();
    // A missing field or a value of another type reads as an empty list rather than an error.
    if (!array) {
        return requests;
    }
    for (const Value &entry : *array) {
        const Value::Map *map = entry.map();
        if (!map) {
            continue;
        }
        labRequestObject request;
        request.requestId = textIn(*map, "request_id");
        request.requestName = textIn(*map, "request_name");
        request.regionName = textIn(*map, "region_name");
        // All three fields must be equal, absent ones counting as equal only to absent. If the
        // catalogue has since renamed a test, the stored copy is returned unchanged.
        const auto known = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const labRequestObject &candidate) {
                                            return candidate.requestId == request.requestId &&
                                                   candidate.requestName == request.requestName &&
                                                   candidate.regionName == request.regionName;
                                        });
        // A catalogue match is returned as a copy of the catalogue's record, so its values replace
        // the stored ones.
        requests.push_back(known != catalogue.end() ? *known : request);
    }
    return requests;
}

Value exercisePlanValue(const std::vector<exerciseObjectRef> &plan) {
    Value::Array array;
    array.reserve(plan.size());
    for (const exerciseObjectRef &exercise : plan) {
        array.emplace_back(
            Value::Map{{QStringLiteral("exercise_id"),
                        exercise->exerciseId ? Value(*exercise->exerciseId) : Value()},
                       {QStringLiteral("exercise_name"), optionalText(exercise->exerciseName)}});
    }
    return Value(std::move(array));
}

std::vector<exerciseObjectRef> exercisePlanFrom(const Value &stored,
                                                const std::vector<exerciseObjectRef> &catalogue) {
    std::vector<exerciseObjectRef> plan;
    const Value::Array *array = stored.array();
    if (!array) {
        return plan;
    }
    for (const Value &entry : *array) {
        const Value::Map *map = entry.map();
        if (!map) {
            continue;
        }
        // Each stored entry gets its own new shared record, used only when no catalogue entry
        // matches.
        auto exercise = std::make_shared<exerciseObject>();
        exercise->exerciseId = integerIn(*map, QLatin1String("exercise_id"));
        exercise->exerciseName = textIn(*map, "exercise_name");
        // Matching uses exerciseObject's equality on the pointed-to records. On a match the plan
        // holds the catalogue's own shared pointer rather than the new record.
        const auto known = std::find_if(
            catalogue.begin(), catalogue.end(),
            [&](const exerciseObjectRef &candidate) { return *candidate == *exercise; });
        plan.push_back(known != catalogue.end() ? *known : exercise);
    }
    return plan;
}

} // namespace vendara::TherapyPlanRecords

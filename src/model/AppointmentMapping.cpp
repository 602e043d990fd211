/*
 * Maps an appointment document from the store into a CloudAppointmentData record, turns a
 * diagnosis back into a store value, and builds the query for one day's appointments. The field
 * readers return nullopt for a missing field, so a record field stays empty rather than failing,
 * and the symptom and diagnosis lists are built from arrays of maps. dayRange turns a moment into
 * the local day around it, and appointmentsQuery asks for the appointments whose date falls in
 * that range.
 */
#include "model/AppointmentMapping.h"

#include <cmath>
#include <limits>

namespace vendara {

namespace {

std::optional<QString> readString(const DocumentSnapshot &d, const char *key) {
    const Value *v = d.field(QLatin1String(key));
    return v ? v->toString() : std::nullopt;
}

// A whole number, stored as an integer or as a double without a fraction.
std::optional<qint64> wholeNumber(const Value *v) {
    if (!v) {
        return std::nullopt;
    }
    // An integer is taken as it is. Otherwise a double counts only when it is finite and whole:
    // 42.0 gives 42, while 42.5, infinity and NaN give nullopt.
    if (auto i = v->toInteger()) {
        return i;
    }
    if (auto d = v->toDouble()) {
        // The range check keeps the conversion defined; 2^63 itself does not fit.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9223372036854775808.0 &&
            *d < 9223372036854775808.0) {
            return qint64(*d);
        }
    }
    return std::nullopt;
}

std::optional<qint64> readInteger(const DocumentSnapshot &d, const char *key) {
    return wholeNumber(d.field(QLatin1String(key)));
}

std::optional<QDateTime> readDate(const DocumentSnapshot &d, const char *key) {
    const Value *v = d.field(QLatin1String(key));
    if (auto t = v ? v->toTimestamp() : std::nullopt) {
        return t->toDateTime(); // UTC; screens show it in the device's zone
    }
    return std::nullopt;
}

const Value::Array *arrayOfMaps(const DocumentSnapshot &d, const char *key) {
    const Value *v = d.field(QLatin1String(key));
    return v ? v->arrayOfMaps() : nullptr;
}

std::optional<QString> mapString(const Value::Map &map, const char *key) {
    return stringIn(map, QLatin1String(key));
}

} // namespace

CloudAppointmentDataRef appointmentFromDocument(const DocumentSnapshot &document) {
    auto record = std::make_shared<CloudAppointmentData>();

    std::vector<CloudSymptomObject> symptoms;
    if (const Value::Array *array = arrayOfMaps(document, "patient_symptoms")) {
        symptoms.reserve(array->size());
        for (const Value &element : *array) {
            const Value::Map &map = *element.map();
            symptoms.push_back(
                {mapString(map, "symptoms"), mapString(map, "duration"), mapString(map, "type")});
        }
    }
    std::vector<Diagnosis> diagnoses;
    if (const Value::Array *array = arrayOfMaps(document, "diagnosis")) {
        diagnoses.reserve(array->size());
        for (const Value &element : *array) {
            const Value::Map &map = *element.map();
            auto id = map.find(QLatin1String("diagnosis_id"));
            // The id may be stored as an integer or as a whole double; a missing key or a value
            // with a fraction leaves the id empty.
            diagnoses.push_back({id == map.end() ? std::nullopt : wholeNumber(&id->second),
                                 mapString(map, "diagnosis_name"), mapString(map, "region_id"),
                                 mapString(map, "region_name")});
        }
    }

    // The record's id is the document's own id, not one of its fields.
    record->appointmentId = document.id();
    record->caseId = readString(document, "case_id");
    record->caseStatus = readString(document, "case_status");
    record->caseCategory = readInteger(document, "case_category");
    record->appointmentDate = readDate(document, "appointment_date");
    record->appointmentInformation = readString(document, "appointment_information");
    record->appointmentNotes = readString(document, "notes");
    record->appointmentSlot = readString(document, "appointment_slot");
    record->appointmentTime = readString(document, "appointment_time");
    record->appointmentStatus = readInteger(document, "appointment_status");
    record->checkedInTime = readDate(document, "check_in_time");
    record->severity = readInteger(document, "severity");
    // is_flagged here and due_amount below are assigned only when the field is present; otherwise
    // the record keeps its initial value.
    if (const Value *flag = document.field(QLatin1String("is_flagged"))) {
        record->isFlagged = flag->toBool();
    }
    record->diagnosis = std::move(diagnoses);
    record->region = readString(document, "complaint");
    record->patientSymptoms = std::move(symptoms);
    record->patientId = readString(document, "patient_id");
    record->patientViewableId = readString(document, "patient_viewable_id");
    record->patientFirstName = readString(document, "patient_first_name");
    record->patientLastName = readString(document, "patient_last_name");
    record->patientNumber = readString(document, "patient_number");
    // A missing or non-whole age becomes "0", not an empty value.
    record->patientAge = QString::number(readInteger(document, "patient_age").value_or(0));
    record->patientGender = readString(document, "patient_gender");
    record->patientImage = readString(document, "patient_image");
    if (const Value *due = document.field(QLatin1String("due_amount"))) {
        record->dueAmount = due->toNumber();
    }
    record->lastVisitDate = readString(document, "last_visit_date");
    record->patientAddress = readString(document, "patient_address");
    record->patientArea = readString(document, "patient_area");
    // The report list is kept only when every element is text. A single non-text element leaves
    // clinicalReports as the record was created, while an empty array gives an empty list.
    if (const Value *reports = document.field(QLatin1String("clinical_report"))) {
        if (const Value::Array *array = reports->array()) {
            QStringList addresses;
            bool allText = true;
            for (const Value &element : *array) {
                auto text = element.toString();
                allText = allText && text.has_value();
                if (text) {
                    addresses << *text;
                }
            }
            if (allText) {
                record->clinicalReports = addresses;
            }
        }
    }
    return record;
}

Value diagnosisToValue(const Diagnosis &diagnosis) {
    Value::Map map;
    // Only present fields become keys, so a partly filled diagnosis produces a map without the
    // absent keys.
    if (diagnosis.diagnosisId) {
        map.emplace(QStringLiteral("diagnosis_id"), *diagnosis.diagnosisId);
    }
    if (diagnosis.diagnosisName) {
        map.emplace(QStringLiteral("diagnosis_name"), *diagnosis.diagnosisName);
    }
    if (diagnosis.regionId) {
        map.emplace(QStringLiteral("region_id"), *diagnosis.regionId);
    }
    if (diagnosis.regionName) {
        map.emplace(QStringLiteral("region_name"), *diagnosis.regionName);
    }
    return Value(std::move(map));
}

DayRange dayRange(const QDateTime &now, const QTimeZone &zone) {
    // The day is the calendar date of now as seen in zone, not in now's own zone. The range runs
    // from that day's start to the next day's start, so on a clock-change day it covers 23 or 25
    // hours.
    const QDate today = now.toTimeZone(zone).date();
    // startOfDay picks the first valid moment when midnight is skipped by a clock change.
    return {today.startOfDay(zone), today.addDays(1).startOfDay(zone)};
}

DayRange todayRange() {
    // Uses the device's clock and zone; dayRange takes both as arguments, so callers can pass
    // fixed ones instead.
    return dayRange(QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

Query appointmentsQuery(const DayRange &range) {
    Query query;
    query.kind = Query::Kind::Range;
    query.collection = QStringLiteral("appointments");
    query.field = QStringLiteral("appointment_date");
    query.lower = Timestamp::fromDateTime(range.start);
    query.upper = Timestamp::fromDateTime(range.end);
    return query;
}

} // namespace vendara

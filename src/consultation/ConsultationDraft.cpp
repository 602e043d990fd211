/*
 * Keeps a consultation in progress as CBOR bytes and reads it back into a ConsultationDraft, and
 * provides the helpers around the draft. The encoder writes one map: the format version, the
 * appointment, the start time, the step reached, a list per step and each step's drawing as
 * strokes of flattened points. The decoder refuses the bytes outright when they do not parse, are
 * not a map or carry another version. Otherwise a Reader collects the first problem it meets while
 * every field is read, so one error message explains a refusal. Drugs travel as DraftDrug values;
 * adoptCatalogDrugs later swaps them for the catalog's shared instances.
 */
#include "consultation/ConsultationDraft.h"

#include "platform/i18n/DateFormatter.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QTimeZone>

namespace vendara {

namespace {

// The decoder refuses any other value here, a missing "version" included, since toInteger() then
// gives 0.
constexpr qint64 FormatVersion = 1;

// --- writing ---

void put(QCborMap &map, const char *key, const std::optional<QString> &value) {
    // An absent value writes no key at all; Reader::text and Reader::integer turn a missing key
    // back into nullopt, so absence survives the round trip.
    if (value) {
        map.insert(QLatin1String(key), *value);
    }
}

void put(QCborMap &map, const char *key, const std::optional<qint64> &value) {
    if (value) {
        map.insert(QLatin1String(key), *value);
    }
}

// One map per item, filled by `fill`.
template <typename Item, typename Fill>
QCborArray encodeEach(const std::vector<Item> &items, Fill fill) {
    // Items keep their order, and the lambda decides which keys each map gets.
    QCborArray array;
    for (const Item &item : items) {
        QCborMap map;
        fill(map, item);
        array << map;
    }
    return array;
}

QCborValue encodeDrawing(const Drawing &drawing) {
    QCborArray strokes;
    for (const Stroke &stroke : drawing.strokes()) {
        QCborArray points;
        for (const StrokePoint &point : stroke.points) {
            // Four numbers per point, in this order: x, y, pressure, time offset. A stroke of 3
            // points gives a list of 12 numbers, which is why the reader requires a multiple of 4.
            points << point.location.x() << point.location.y() << point.pressure
                   << point.timeOffset;
        }
        // The colour is stored as its unsigned 32-bit RGBA in a 64-bit integer, so it is never
        // negative and reads back exactly.
        strokes << QCborMap{{QStringLiteral("kind"), qint64(stroke.ink.kind)},
                            {QStringLiteral("color"), qint64(stroke.ink.color.rgba())},
                            {QStringLiteral("width"), stroke.ink.width},
                            {QStringLiteral("points"), points}};
    }
    return strokes;
}

// --- reading ---

struct Reader {
    QString error;

    // Only the first failure is kept, so later errors caused by it do not replace the real reason.
    bool fail(const QString &why) {
        if (error.isEmpty()) {
            error = why;
        }
        return false;
    }
    // A missing key is not an error: the field is just absent. A key of the wrong type records an
    // error and also yields nullopt.
    std::optional<QString> text(const QCborMap &map, const char *key) {
        const QCborValue value = map.value(QLatin1String(key));
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return value.toString();
    }
    std::optional<qint64> integer(const QCborMap &map, const char *key) {
        const QCborValue value = map.value(QLatin1String(key));
        if (value.isUndefined()) {
            return std::nullopt;
        }
        if (!value.isInteger()) {
            fail(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return value.toInteger();
    }
    // A missing key gives an empty list with no error. A value that is not a list records an error
    // and gives an empty list too, so the loops over it simply do nothing.
    QCborArray array(const QCborMap &map, const char *key) {
        const QCborValue value = map.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isArray()) {
            fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
        }
        return value.toArray();
    }
    // All or nothing: the first damaged stroke fails the read and returns an empty drawing,
    // dropping the strokes already restored.
    Drawing drawing(const QCborMap &map, const char *key) {
        Drawing drawing;
        for (const QCborValue &entry : array(map, key)) {
            const QCborMap stroke = entry.toMap();
            const QCborArray points = stroke.value(QStringLiteral("points")).toArray();
            // A kind that is missing or not an integer becomes -1, which the range check below
            // rejects; only 0 and 1 are accepted.
            const qint64 kind = stroke.value(QStringLiteral("kind")).toInteger(-1);
            if (!entry.isMap() || points.size() % 4 != 0 || kind < 0 || kind > 1 ||
                !stroke.value(QStringLiteral("width")).isDouble()) {
                fail(QStringLiteral("a stroke of \"%1\" is damaged").arg(QLatin1String(key)));
                return {};
            }
            Stroke restored;
            restored.ink.kind = Ink::Kind(kind);
            // A missing colour reads as 0.
            restored.ink.color =
                QColor::fromRgba(QRgb(quint32(stroke.value(QStringLiteral("color")).toInteger())));
            restored.ink.width = stroke.value(QStringLiteral("width")).toDouble();
            for (qsizetype i = 0; i < points.size(); i += 4) {
                restored.points.push_back({{points.at(i).toDouble(), points.at(i + 1).toDouble()},
                                           points.at(i + 2).toDouble(),
                                           points.at(i + 3).toDouble()});
            }
            drawing.append(std::move(restored));
        }
        return drawing;
    }
};

} // namespace

// Copies the drug's id, name and the doctor's settings into a plain value that holds no shared
// pointer.
DraftDrug draftDrug(const Drug &drug) {
    return {drug.drugId(),     drug.drugName(), drug.morningCount, drug.afterNoonCount,
            drug.eveningCount, drug.nightCount, drug.takingType,   drug.course};
}

DrugRef drugFromDraft(const DraftDrug &draft) {
    // A new instance built from the draft's id and name, carrying the saved settings; it is not
    // the catalog's object.
    auto drug = std::make_shared<Drug>(draft.drugId, draft.drugName);
    drug->morningCount = draft.morningCount;
    drug->afterNoonCount = draft.afterNoonCount;
    drug->eveningCount = draft.eveningCount;
    drug->nightCount = draft.nightCount;
    drug->takingType = draft.takingType;
    drug->course = draft.course;
    return drug;
}

void adoptCatalogDrugs(std::vector<DrugRef> &chosen, const std::vector<DrugRef> &catalog) {
    for (DrugRef &drug : chosen) {
        // Skipped: drugs without an id, and drugs that already are one of the catalog's instances
        // (the pointers are compared, not the ids).
        if (!drug->drugId() || std::find(catalog.begin(), catalog.end(), drug) != catalog.end()) {
            continue;
        }
        const auto own = std::find_if(catalog.begin(), catalog.end(), [&](const DrugRef &entry) {
            return entry->drugId() == drug->drugId();
        });
        // A drug whose id the catalog lacks keeps its own instance.
        if (own == catalog.end()) {
            continue;
        }
        (*own)->morningCount = drug->morningCount;
        (*own)->afterNoonCount = drug->afterNoonCount;
        (*own)->eveningCount = drug->eveningCount;
        (*own)->nightCount = drug->nightCount;
        (*own)->takingType = drug->takingType;
        (*own)->course = drug->course;
        // Two chosen drugs with the same id both end up on one catalog instance, holding the
        // settings of the later one.
        drug = *own;
    }
}

// Clears only what belongs to steps after `stage`. For example, Diagnosis clears the drugs and
// prescription notes and keeps the examination and diagnosis data. Symptoms are never cleared
// here.
void ConsultationDraft::leaveStepsAfter(ConsultationStage stage) {
    reached = stage;
    if (stage < ConsultationStage::Examination) {
        examinationNotes = {};
    }
    if (stage < ConsultationStage::Diagnosis) {
        diagnoses.clear();
        diagnosisNotes = {};
    }
    if (stage < ConsultationStage::Prescription) {
        drugs.clear();
        prescriptionNotes = {};
    }
}

bool ConsultationDraft::isBlank() const {
    // Any symptom, any stroke, or having moved past the first step makes the draft worth keeping.
    return reached == ConsultationStage::Symptoms && symptoms.empty() && symptomNotes.isEmpty();
}

QByteArray encodeConsultationDraft(const ConsultationDraft &draft) {
    const QCborArray symptoms =
        encodeEach(draft.symptoms, [](QCborMap &map, const Symptom &symptom) {
            put(map, "id", symptom.id);
            put(map, "name", symptom.name);
            put(map, "duration", symptom.duration);
            put(map, "period", symptom.period);
        });
    const QCborArray diagnoses =
        encodeEach(draft.diagnoses, [](QCborMap &map, const Diagnosis &diagnosis) {
            put(map, "id", diagnosis.diagnosisId);
            put(map, "name", diagnosis.diagnosisName);
            put(map, "region_id", diagnosis.regionId);
            put(map, "region_name", diagnosis.regionName);
        });
    const QCborArray drugs = encodeEach(draft.drugs, [](QCborMap &map, const DraftDrug &drug) {
        put(map, "id", drug.drugId);
        put(map, "name", drug.drugName);
        put(map, "morning", drug.morningCount);
        put(map, "after_noon", drug.afterNoonCount);
        put(map, "evening", drug.eveningCount);
        put(map, "night", drug.nightCount);
        put(map, "food", drug.takingType);
        put(map, "course", drug.course);
    });
    // The start is stored as milliseconds since the epoch and the step as its enum value, 0 for
    // Symptoms to 4 for CaseSheet.
    QCborMap map{{QStringLiteral("version"), FormatVersion},
                 {QStringLiteral("appointment_id"), draft.appointmentId},
                 {QStringLiteral("started_at"), draft.startedAt.toMSecsSinceEpoch()},
                 {QStringLiteral("reached"), qint64(draft.reached)},
                 {QStringLiteral("symptoms"), symptoms},
                 {QStringLiteral("symptom_notes"), encodeDrawing(draft.symptomNotes)},
                 {QStringLiteral("examination_notes"), encodeDrawing(draft.examinationNotes)},
                 {QStringLiteral("diagnoses"), diagnoses},
                 {QStringLiteral("diagnosis_notes"), encodeDrawing(draft.diagnosisNotes)},
                 {QStringLiteral("drugs"), drugs},
                 {QStringLiteral("prescription_notes"), encodeDrawing(draft.prescriptionNotes)}};
    return map.toCborValue().toCbor();
}

std::optional<ConsultationDraft> decodeConsultationDraft(const QByteArray &bytes, QString *error) {
    QCborParserError parseError;
    // A value that does not parse, or is not a map, gives an empty map below, so the checks need
    // both the parse error and isMap().
    const QCborValue value = QCborValue::fromCbor(bytes, &parseError);
    Reader read;
    const QCborMap map = value.toMap();
    if (parseError.error != QCborError::NoError || !value.isMap()) {
        read.fail(QStringLiteral("not a consultation draft"));
    } else if (map.value(QStringLiteral("version")).toInteger() != FormatVersion) {
        read.fail(QStringLiteral("a draft of another version"));
    }
    ConsultationDraft draft;
    // Every field is read even after a failure here; the one check at the end discards the whole
    // draft.
    if (read.error.isEmpty()) {
        draft.appointmentId = read.text(map, "appointment_id").value_or(QString());
        const auto started = read.integer(map, "started_at");
        // The instant is restored in UTC; it is the same moment as the one written.
        draft.startedAt =
            started ? QDateTime::fromMSecsSinceEpoch(*started, QTimeZone::utc()) : QDateTime();
        const qint64 reached = read.integer(map, "reached").value_or(-1);
        // A draft must name its appointment, have a valid start, and a step between Symptoms and
        // CaseSheet.
        if (draft.appointmentId.isEmpty() || !draft.startedAt.isValid() || reached < 0 ||
            reached > qint64(ConsultationStage::CaseSheet)) {
            read.fail(QStringLiteral("the appointment, start or step is missing"));
        }
        draft.reached = ConsultationStage(reached);
        for (const QCborValue &entry : read.array(map, "symptoms")) {
            // An entry that is not a map becomes an empty map, which yields a symptom with every
            // field absent and records no error.
            const QCborMap item = entry.toMap();
            draft.symptoms.push_back({read.integer(item, "id"), read.text(item, "name"),
                                      read.integer(item, "duration"), read.text(item, "period")});
        }
        for (const QCborValue &entry : read.array(map, "diagnoses")) {
            const QCborMap item = entry.toMap();
            draft.diagnoses.push_back({read.integer(item, "id"), read.text(item, "name"),
                                       read.text(item, "region_id"),
                                       read.text(item, "region_name")});
        }
        for (const QCborValue &entry : read.array(map, "drugs")) {
            const QCborMap item = entry.toMap();
            // The quantities, food timing and course are read as text, matching the optional
            // strings of DraftDrug.
            draft.drugs.push_back({read.integer(item, "id"), read.text(item, "name"),
                                   read.text(item, "morning"), read.text(item, "after_noon"),
                                   read.text(item, "evening"), read.text(item, "night"),
                                   read.text(item, "food"), read.text(item, "course")});
        }
        draft.symptomNotes = read.drawing(map, "symptom_notes");
        draft.examinationNotes = read.drawing(map, "examination_notes");
        draft.diagnosisNotes = read.drawing(map, "diagnosis_notes");
        draft.prescriptionNotes = read.drawing(map, "prescription_notes");
    }
    if (!read.error.isEmpty()) {
        if (error) {
            *error = read.error;
        }
        return std::nullopt;
    }
    return draft;
}

QString consultationDraftPath(const QString &folder, const QString &appointmentId) {
    // The SHA-256 hex digest, cut to 40 characters, names the file, so an identifier with slashes
    // or other characters still gives a flat name inside `folder`, for example
    // "<folder>/consultation-<40 hex digits>.draft".
    return folder + QStringLiteral("/consultation-") +
           QString::fromLatin1(
               QCryptographicHash::hash(appointmentId.toUtf8(), QCryptographicHash::Sha256)
                   .toHex()
                   .left(40)) +
           QStringLiteral(".draft");
}

QString resumeConsultationTitle(const QDateTime &startedAt, const QString &locale,
                                const QString &timeZone) {
    // The short time pattern of `locale`, applied in `timeZone`, gives only the hour and minute of
    // the start.
    const DateFormatter time(DateFormatter::timePattern(DateFormatter::Style::Short, locale),
                             locale, timeZone);
    return QStringLiteral("Resume the consultation started at ") + time.string(startedAt);
}

} // namespace vendara

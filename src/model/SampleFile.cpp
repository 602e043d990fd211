/*
 * Turns JSON sample files of appointments, reports, exercises and lab requests into model records,
 * read either from a folder or from text the caller hands in. The bytes are first checked as
 * strict UTF-8 and then parsed with JsonValue, and the top level must be an array of objects. Each
 * object goes through a Fields reader to a builder for its record. All Fields of one file share
 * one Decoding, which keeps only the first error with its path, such as
 * "[2].symptoms[0].duration", and the whole array is dropped on any error. load() prints that
 * error on the Console under the file name, while decodeText() returns it to the caller.
 */
#include "model/SampleFile.h"

#include "model/JsonValue.h"
#include "model/Value.h"
#include "platform/base/Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <type_traits>

namespace vendara::SampleFile {

namespace {

// What a JSON value is, as an error message says it. Timestamps and bytes can only come
// from JsonValue's {"$timestamp": ...} / {"$bytes": ...} wrappers, i.e. from objects.
QString kindOf(const Value &value) {
    // Timestamp, Bytes and Map all answer "an object", because in JSON each of them is written as
    // an object.
    switch (value.type()) {
    case Value::Type::Null:
        return QStringLiteral("null");
    case Value::Type::Boolean:
        return QStringLiteral("a boolean");
    case Value::Type::Integer:
        return QStringLiteral("an integer");
    case Value::Type::Double:
        return QStringLiteral("a number with a fraction or exponent");
    case Value::Type::String:
        return QStringLiteral("a string");
    case Value::Type::Array:
        return QStringLiteral("an array");
    case Value::Type::Timestamp:
    case Value::Type::Bytes:
    case Value::Type::Map:
        return QStringLiteral("an object");
    }
    // Reached only for a Type outside the listed cases; the message then has an empty kind.
    return {};
}

// Keeps the first failure of a file; later reads of the same file answer nothing.
class Decoding {
public:
    // An empty message means no failure yet; every message passed to failWith in this file is
    // non-empty.
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // For example: "[0].age: expected a string, found an integer".
    void fail(const QString &path, const char *expected, const Value &found) {
        failWith(QStringLiteral("%1: expected %2, found %3")
                     .arg(path, QLatin1String(expected), kindOf(found)));
    }
    // Later failures are dropped, so the error reported is the first one met in reading order.
    void failWith(const QString &message) {
        if (m_error.isEmpty()) {
            m_error = message;
        }
    }

private:
    QString m_error;
};

// Typed reads of one JSON object's fields. A missing key or null is absent; any other value
// of the wrong type fails the file.
class Fields {
public:
    // Only references to the object and the Decoding are kept, so both must outlive this reader;
    // `path` is the prefix for messages, such as "[3]" or "[3].images[1]".
    Fields(const Value::Map &object, QString path, Decoding &decoding)
        : m_object(object)
        , m_path(std::move(path))
        , m_decoding(decoding) {}

    // A present value that toString() rejects fails the file at this key, and the field stays
    // absent.
    std::optional<QString> text(const char *key) {
        const Value *value = find(key);
        if (!value) {
            return std::nullopt;
        }
        if (auto text = value->toString()) {
            return text;
        }
        fail(key, "a string", *value);
        return std::nullopt;
    }

    // JSON integers only: 41.0 or 4.1e1 is a number of another kind, as everywhere in the app.
    std::optional<qint64> integer(const char *key) {
        const Value *value = find(key);
        if (!value) {
            return std::nullopt;
        }
        // Because toInteger() takes only integer values, 41.0 fails here as "a number with a
        // fraction or exponent".
        if (auto number = value->toInteger()) {
            return number;
        }
        fail(key, "an integer", *value);
        return std::nullopt;
    }

    // Only values toBool() accepts pass; 0, 1 or "true" fail the file.
    std::optional<bool> boolean(const char *key) {
        const Value *value = find(key);
        if (!value) {
            return std::nullopt;
        }
        if (auto flag = value->toBool()) {
            return flag;
        }
        fail(key, "true or false", *value);
        return std::nullopt;
    }

    // Padded Base64 without whitespace; "" is present and empty.
    std::optional<QByteArray> base64(const char *key) {
        const Value *value = find(key);
        if (!value) {
            return std::nullopt;
        }
        // A non-string value fails as a wrong type, while a string with bad content fails below as
        // "not Base64 text", with no found-kind.
        const auto text = value->toString();
        if (!text) {
            fail(key, "a Base64 string", *value);
            return std::nullopt;
        }
        // Qt alone would take "Q" as no bytes and unpadded text as complete.
        auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        // "QQ==" passes, while "QQ" has length 2 and fails even where Qt would decode it.
        // Characters outside Latin-1 become '?' in toLatin1(), which the aborting decode rejects.
        if (text->size() % 4 != 0 || !decoded) {
            m_decoding.failWith(QStringLiteral("%1: not Base64 text").arg(pathOf(key)));
            return std::nullopt;
        }
        // Moves the bytes out of the decoding result instead of copying them.
        return std::move(decoded.decoded);
    }

    // A missing key or null gives absent, and [] gives an empty list. The first non-string element
    // fails the file with a path like "[1].reportIds[2]" and drops the whole list.
    std::optional<QStringList> textList(const char *key) {
        const Value::Array *elements = list(key);
        if (!elements) {
            return std::nullopt;
        }
        QStringList result;
        result.reserve(qsizetype(elements->size()));
        for (size_t i = 0; i < elements->size(); ++i) {
            const auto text = (*elements)[i].toString();
            if (!text) {
                m_decoding.fail(elementPath(key, i), "a string", (*elements)[i]);
                return std::nullopt;
            }
            result.append(*text);
        }
        return result;
    }

    // A list of nested records, each built by `decode(Fields &)`.
    template <typename Decode>
    auto objectList(const char *key, Decode decode)
        -> std::optional<std::vector<std::invoke_result_t<Decode, Fields &>>> {
        // Each element gets its own Fields with the path "key[i]" and the shared Decoding, so a
        // failure deep in a nested record reports its full path.
        const Value::Array *elements = list(key);
        if (!elements) {
            return std::nullopt;
        }
        std::vector<std::invoke_result_t<Decode, Fields &>> result;
        result.reserve(elements->size());
        for (size_t i = 0; i < elements->size(); ++i) {
            const Value::Map *object = (*elements)[i].map();
            if (!object) {
                m_decoding.fail(elementPath(key, i), "an object", (*elements)[i]);
                return std::nullopt;
            }
            Fields fields(*object, elementPath(key, i), m_decoding);
            result.push_back(decode(fields));
            // The record is built in full before this check, and the first failure stops the list
            // and leaves the field absent.
            if (m_decoding.failed()) {
                return std::nullopt;
            }
        }
        return result;
    }

private:
    const Value::Map &m_object;
    QString m_path;
    Decoding &m_decoding;

    // nullptr for a missing key and for null, which mean the same.
    const Value *find(const char *key) const {
        // Once the file has failed, every read answers absent, so the rest of the current builder
        // reads nothing more.
        if (m_decoding.failed()) {
            return nullptr;
        }
        const auto it = m_object.find(QLatin1String(key));
        // A JSON null is treated the same as a missing key.
        if (it == m_object.end() || it->second.isNull()) {
            return nullptr;
        }
        return &it->second;
    }

    const Value::Array *list(const char *key) {
        const Value *value = find(key);
        if (!value) {
            return nullptr;
        }
        if (const Value::Array *elements = value->array()) {
            return elements;
        }
        fail(key, "an array", *value);
        return nullptr;
    }

    // With m_path "[2]" and key "symptoms", pathOf gives "[2].symptoms" and elementPath(…, 0)
    // gives "[2].symptoms[0]".
    QString pathOf(const char *key) const { return m_path + QLatin1Char('.') + QLatin1String(key); }
    QString elementPath(const char *key, size_t index) const {
        return QStringLiteral("%1[%2]").arg(pathOf(key)).arg(index);
    }
    void fail(const char *key, const char *expected, const Value &found) {
        m_decoding.fail(pathOf(key), expected, found);
    }
};

// The records `decode` builds, one per JSON object.
template <typename Decode> using Records = std::vector<std::invoke_result_t<Decode, Fields &>>;

// Each field is read on its own; missing keys leave it absent, and keys not read here are ignored.
patientSymptomObject symptomFrom(Fields &f) {
    patientSymptomObject s;
    s.symptomId = f.text("symptomId");
    s.symptomName = f.text("symptomName");
    s.duration = f.text("duration");
    s.regionId = f.text("regionId");
    s.regionName = f.text("regionName");
    return s;
}

// The record is returned even after a read has failed; decodeArray then drops the whole list, so
// it is never used.
appointmentObjectRef appointmentFrom(Fields &f) {
    auto a = std::make_shared<appointmentObject>();
    a->sortId = f.integer("sortId");
    a->patientId = f.text("patientId");
    a->patientName = f.text("patientName");
    a->age = f.text("age");
    a->gender = f.text("gender");
    a->patientPhoneNumber = f.text("patientPhoneNumber");
    a->patientAddress = f.text("patientAddress");
    a->dueAmount = f.integer("dueAmount");
    a->lastVisited = f.text("lastVisited");
    a->isFlagged = f.boolean("isFlagged");
    a->isFirstVisit = f.boolean("isFirstVisit");
    a->patientCategory = f.integer("patientCategory");
    a->appointmentId = f.text("appointmentId");
    a->appointmentDate = f.text("appointmentDate");
    a->appointmentTime = f.text("appointmentTime");
    a->appointmentStatus = f.integer("appointmentStatus");
    a->checkedInTime = f.text("checkedInTime");
    a->appointmentNotes = f.text("appointmentNotes");
    a->complaint = f.text("complaint");
    a->diagnosis = f.text("diagnosis");
    a->durationOfComplaint = f.text("durationOfComplaint");
    a->severity = f.text("severity");
    a->symptoms = f.objectList("symptoms", symptomFrom);
    a->reportIds = f.textList("reportIds");
    return a;
}

// Reads the same keys as appointmentFrom, except that there is no appointmentDate and there are
// amount and paidVia.
reportObjectRef reportFrom(Fields &f) {
    auto r = std::make_shared<reportObject>();
    r->sortId = f.integer("sortId");
    r->patientId = f.text("patientId");
    r->patientName = f.text("patientName");
    r->age = f.text("age");
    r->gender = f.text("gender");
    r->patientPhoneNumber = f.text("patientPhoneNumber");
    r->patientAddress = f.text("patientAddress");
    r->dueAmount = f.integer("dueAmount");
    r->lastVisited = f.text("lastVisited");
    r->isFlagged = f.boolean("isFlagged");
    r->isFirstVisit = f.boolean("isFirstVisit");
    r->patientCategory = f.integer("patientCategory");
    r->appointmentId = f.text("appointmentId");
    r->appointmentTime = f.text("appointmentTime");
    r->appointmentStatus = f.integer("appointmentStatus");
    r->checkedInTime = f.text("checkedInTime");
    r->amount = f.text("amount");
    r->paidVia = f.text("paidVia");
    r->appointmentNotes = f.text("appointmentNotes");
    r->complaint = f.text("complaint");
    r->diagnosis = f.text("diagnosis");
    r->durationOfComplaint = f.text("durationOfComplaint");
    r->severity = f.text("severity");
    r->symptoms = f.objectList("symptoms", symptomFrom);
    r->reportIds = f.textList("reportIds");
    return r;
}

// The three fields of one entry of an exercise's "images" list.
exerciseImageObjectRef exerciseImageFrom(Fields &f) {
    auto image = std::make_shared<exerciseImageObject>();
    image->imageId = f.integer("imageId");
    image->imageUrlString = f.text("imageUrlString");
    image->mod = f.text("mod");
    return image;
}

// Nested images are built by exerciseImageFrom under paths like "[0].images[1]", and writtenImage
// is read as padded Base64 bytes.
exerciseObjectRef exerciseFrom(Fields &f) {
    auto e = std::make_shared<exerciseObject>();
    e->exerciseId = f.integer("exerciseId");
    e->exerciseName = f.text("exerciseName");
    e->thumbnailUrlString = f.text("thumbnailUrlString");
    e->images = f.objectList("images", exerciseImageFrom);
    e->sets = f.integer("sets");
    e->reps = f.integer("reps");
    e->time = f.integer("time");
    e->preferredTime = f.text("preferredTime");
    e->writtenImage = f.base64("writtenImage");
    return e;
}

// Four optional text fields; any other type fails the file at that key.
labRequestObject labRequestFrom(Fields &f) {
    labRequestObject r;
    r.requestId = f.text("requestId");
    r.requestName = f.text("requestName");
    r.regionId = f.text("regionId");
    r.regionName = f.text("regionName");
    return r;
}

// The whole text as one array of records, or nothing with `decoding` saying why.
template <typename Decode>
std::optional<Records<Decode>> decodeArray(const QByteArray &json, Decode decode,
                                           Decoding &decoding) {
    // JsonValue would replace broken UTF-8 silently; a sample file must not lose text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString checked = utf8(json);
    // hasError() covers the whole input, so a single bad byte anywhere rejects the file before any
    // JSON is read.
    if (utf8.hasError()) {
        decoding.failWith(QStringLiteral("not valid UTF-8 text"));
        return std::nullopt;
    }
    QString parseError;
    // The parse message already carries the position and is kept after the "not valid JSON"
    // prefix.
    const auto document = JsonValue::parse(json, &parseError);
    if (!document) {
        decoding.failWith(QStringLiteral("not valid JSON: %1").arg(parseError));
        return std::nullopt;
    }
    // A top-level object, for example, fails as "top level: expected an array, found an object".
    const Value::Array *elements = document->array();
    if (!elements) {
        decoding.fail(QStringLiteral("top level"), "an array", *document);
        return std::nullopt;
    }
    Records<Decode> records;
    records.reserve(elements->size());
    for (size_t i = 0; i < elements->size(); ++i) {
        // Top-level records have no field name, so their path is the bare index, such as "[4]".
        const QString path = QStringLiteral("[%1]").arg(i);
        const Value::Map *object = (*elements)[i].map();
        if (!object) {
            decoding.fail(path, "an object", (*elements)[i]);
            return std::nullopt;
        }
        Fields fields(*object, path, decoding);
        records.push_back(decode(fields));
        // The first record that fails ends the loop, and records built before it are dropped with
        // the rest.
        if (decoding.failed()) {
            return std::nullopt;
        }
    }
    return records;
}

template <typename Decode>
std::optional<Records<Decode>> load(const QString &folder, const char *name, Decode decode) {
    const QString fileName = QLatin1String(name) + QLatin1String(".json");
    const QString path = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        return std::nullopt; // no such file: the screen keeps its list, silently
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Console::line(QStringLiteral("error:%1: %2").arg(fileName, file.errorString()));
        return std::nullopt;
    }
    const QByteArray json = file.readAll();
    // readAll() gives no sign of a failed read by itself, so the device error is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError) {
        Console::line(QStringLiteral("error:%1: %2").arg(fileName, file.errorString()));
        return std::nullopt;
    }
    Decoding decoding;
    auto records = decodeArray(json, decode, decoding);
    if (!records) {
        Console::line(QStringLiteral("error:%1: %2").arg(fileName, decoding.error()));
    }
    return records;
}

} // namespace

// A Qt resource path; load() opens it with QDir, QFileInfo and QFile like any folder on disk.
QString resourceFolder() {
    return QStringLiteral(":/samples");
}

namespace {
// On success `error` is left untouched, and it is also skipped when null; the caller sees failure
// only through nullopt.
template <typename Decode>
std::optional<Records<Decode>> decodeText(const QByteArray &json, Decode decode, QString *error) {
    Decoding decoding;
    auto records = decodeArray(json, decode, decoding);
    if (!records && error) {
        *error = decoding.error();
    }
    return records;
}
} // namespace

std::optional<std::vector<appointmentObjectRef>> decodeAppointments(const QByteArray &json,
                                                                    QString *error) {
    // Each decode function pairs decodeText with one builder; the four differ only in the record
    // type.
    return decodeText(json, appointmentFrom, error);
}

std::optional<std::vector<exerciseObjectRef>> decodeExercises(const QByteArray &json,
                                                              QString *error) {
    return decodeText(json, exerciseFrom, error);
}

std::optional<std::vector<labRequestObject>> decodeLabRequests(const QByteArray &json,
                                                               QString *error) {
    return decodeText(json, labRequestFrom, error);
}

std::optional<std::vector<reportObjectRef>> decodeReports(const QByteArray &json, QString *error) {
    return decodeText(json, reportFrom, error);
}

std::optional<std::vector<appointmentObjectRef>> loadAppointments(const QString &folder) {
    // The file's base name is the appointmentData constant, to which load() adds ".json".
    return load(folder, appointmentData, appointmentFrom);
}

std::optional<std::vector<exerciseObjectRef>> loadExercises(const QString &folder) {
    // Same as loadAppointments, with the exercise name and exerciseFrom.
    return load(folder, exercise, exerciseFrom);
}

std::optional<std::vector<labRequestObject>> loadLabRequests(const QString &folder) {
    return load(folder, labRequest, labRequestFrom);
}

std::optional<std::vector<reportObjectRef>> loadReports(const QString &folder) {
    // Same again, with the reportData name and reportFrom.
    return load(folder, reportData, reportFrom);
}

} // namespace vendara::SampleFile

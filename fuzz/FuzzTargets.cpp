/*
 * Runs each fuzz target's raw bytes through one parser and checks, with FUZZ_CHECK, properties
 * that must hold for any input. A failed check prints the condition and aborts. Returning 0 means
 * the input passed. Inputs the parsers reject pass as long as they give an error message. Parsed
 * values must survive a write-and-read round trip: through ValueCodec in documentDecoder, and
 * through exact JSON (checkJsonRoundTrip and hasIsoForm) in exportReader and valueSyntax.
 */
#include "FuzzTargets.h"

#include "admin/DocumentText.h"
#include "admin/ValueSyntax.h"
#include "model/JsonValue.h"
#include "model/SampleFile.h"
#include "model/ValueCodec.h"
#include "store/postgres/PostgresNotification.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace vendara::fuzz {

namespace {

// A property every input must keep; a finding when it does not.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__,          \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Wraps the fuzzer's buffer as a QByteArray; the size is narrowed to qsizetype, so the bytes are
// read exactly as given, embedded zeros included.
QByteArray bytesOf(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Timestamps the JSON text cannot hold (past year 9999 or before year 1) have no ISO form.
bool hasIsoForm(const Value &value) {
    switch (value.type()) {
    case Value::Type::Timestamp:
        // A timestamp passes only if printing it in ISO form and parsing that text back gives an
        // equal timestamp; arrays and maps below pass only if every element does, checked
        // recursively.
        return Timestamp::fromIsoString(value.toTimestamp()->toIsoString()) == value.toTimestamp();
    case Value::Type::Array:
        for (const Value &element : *value.array()) {
            if (!hasIsoForm(element)) {
                return false;
            }
        }
        return true;
    case Value::Type::Map:
        for (const auto &[key, element] : *value.map()) {
            if (!hasIsoForm(element)) {
                return false;
            }
        }
        return true;
    default:
        return true;
    }
}

// What the exact JSON form writes reads back as the same value.
void checkJsonRoundTrip(const Value &value) {
    // Only values that exact JSON can express, and that are nested no deeper than MaxFieldNesting
    // + 3, are required to round-trip; the others return without any check.
    if (!hasIsoForm(value) || nestingDepth(value) > MaxFieldNesting + 3) {
        return;
    }
    const QByteArray text = JsonValue::write(value);
    QString error;
    const auto back = JsonValue::parse(text, &error);
    if (!back || !(*back == value)) {
        // Only the first 200 bytes of the written text are printed, so a huge value still gives a
        // readable report before the abort.
        std::fprintf(stderr, "exact JSON does not read back: %s (%s)\n", text.left(200).constData(),
                     qPrintable(error));
        std::abort();
    }
}

} // namespace

int documentDecoder(const uint8_t *data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const auto value = ValueCodec::decode(bytes);
    // Bytes that do not decode are not a finding; only values the decoder accepts are held to the
    // properties below.
    if (!value) {
        return 0;
    }
    // The reader allows a document's fields MaxFieldNesting levels, no more.
    FUZZ_CHECK(nestingDepth(*value) <= MaxFieldNesting + 1);
    const QByteArray again = ValueCodec::encode(*value);
    // encodedSize must predict exactly how many bytes encode writes for the same value.
    FUZZ_CHECK(ValueCodec::encodedSize(*value) == again.size());
    const auto back = ValueCodec::decode(again);
    // Decoding what was just encoded must succeed and give a value equal to the first decode.
    FUZZ_CHECK(back && *back == *value);
    // decodeMap must succeed exactly when the full decode gave a map, and fail for every other
    // top-level type.
    FUZZ_CHECK(ValueCodec::decodeMap(bytes).has_value() == (value->map() != nullptr));
    return 0;
}

int exportReader(const uint8_t *data, size_t size) {
    const QByteArray text = bytesOf(data, size);
    // The same bytes are tried first as a single JSON value and then as a whole export, so both
    // readers are exercised by every input.
    if (const auto value = JsonValue::parse(text)) {
        checkJsonRoundTrip(*value);
    }
    QString error;
    const auto documents = DocumentText::parseExport(text, &error);
    if (!documents) {
        // A refused export must say why; an empty error on failure is a finding.
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    // What export writes of each document reads back as the same identifier and fields.
    for (const auto &document : *documents) {
        const Value fields(document.fields);
        // Documents holding a timestamp with no ISO form are skipped, since their exact line could
        // not read back equal.
        if (!hasIsoForm(fields)) {
            continue;
        }
        // A document without an identifier is written under "generated". The line is wrapped in
        // brackets so that it parses as a one-document export.
        const DocumentSnapshot snapshot(document.id.value_or(QStringLiteral("generated")), fields);
        const auto back =
            DocumentText::parseExport("[" + DocumentText::exactLine(snapshot) + "]", &error);
        FUZZ_CHECK(back && back->size() == 1);
        // The written line carries the identifier, so it must come back even when the input
        // document had none.
        FUZZ_CHECK((*back)[0].id == snapshot.id());
        FUZZ_CHECK(Value((*back)[0].fields) == fields);
    }
    return 0;
}

int sampleFiles(const uint8_t *data, size_t size) {
    const QByteArray json = bytesOf(data, size);
    QString error;
    // Each reader either gives records or says why it does not.
    const bool appointments = SampleFile::decodeAppointments(json, &error).has_value();
    FUZZ_CHECK(appointments || !error.isEmpty());
    error.clear();
    const bool exercises = SampleFile::decodeExercises(json, &error).has_value();
    FUZZ_CHECK(exercises || !error.isEmpty());
    error.clear();
    const bool labRequests = SampleFile::decodeLabRequests(json, &error).has_value();
    FUZZ_CHECK(labRequests || !error.isEmpty());
    error.clear();
    const bool reports = SampleFile::decodeReports(json, &error).has_value();
    FUZZ_CHECK(reports || !error.isEmpty());
    return 0;
}

int valueSyntax(const uint8_t *data, size_t size) {
    // The words arrive as text: vendara-admin refuses arguments that are not UTF-8 first.
    const QString text = QString::fromUtf8(bytesOf(data, size));
    QString error;
    const auto value = ValueSyntax::parse(text, &error);
    if (!value) {
        FUZZ_CHECK(!error.isEmpty());
    } else if (text != QLatin1String("@now")) {
        checkJsonRoundTrip(*value);
    }
    // Cleared so that a failed parseAssignment must give its own message and not rely on the one
    // from ValueSyntax::parse.
    error.clear();
    const auto assignment = ValueSyntax::parseAssignment(text, &error);
    FUZZ_CHECK(assignment || !error.isEmpty());
    if (assignment) {
        // An accepted assignment must have a non-empty name with no '=' in it.
        FUZZ_CHECK(!assignment->first.isEmpty() && !assignment->first.contains(QLatin1Char('=')));
    }
    return 0;
}

int notificationPayload(const uint8_t *data, size_t size) {
    const auto notice = parseChangeNotice(bytesOf(data, size));
    // A notice that covers everything must name neither a collection nor a document.
    if (notice && notice->everything) {
        FUZZ_CHECK(notice->collection.isEmpty() && notice->id.isEmpty());
    }
    return 0;
}

} // namespace vendara::fuzz

#pragma once

#include <cstddef>
#include <cstdint>

// The parsers of outside input, each as one function of the bytes it reads. libFuzzer drives
// them in the fuzz build (scripts/fuzz); the corpus replay test runs every saved input through
// the same functions in the normal build. Each returns 0, and aborts when a property that must
// hold for every input does not (a crash, or a value that does not read back as written).
namespace vendara::fuzz {

// Stored document bytes to values (ValueCodec).
int documentDecoder(const uint8_t *data, size_t size);
// The export/import JSON reader (JsonValue, DocumentText::parseExport).
int exportReader(const uint8_t *data, size_t size);
// The four sample file readers (SampleFile).
int sampleFiles(const uint8_t *data, size_t size);
// The value syntax of vendara-admin's set and add (ValueSyntax).
int valueSyntax(const uint8_t *data, size_t size);
// The PostgreSQL change notification payload (parseChangeNotice).
int notificationPayload(const uint8_t *data, size_t size);

struct Target {
    const char *name; // also the corpus folder: fuzz/corpus/<name>
    int (*run)(const uint8_t *, size_t);
};
inline constexpr Target Targets[] = {
    {"document_decoder", documentDecoder},
    {"export_reader", exportReader},
    {"sample_files", sampleFiles},
    {"value_syntax", valueSyntax},
    {"notification_payload", notificationPayload},
};

} // namespace vendara::fuzz

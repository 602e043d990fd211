#pragma once

#include <QByteArray>

#include <vector>

namespace vendara {

// Writes a PDF file's objects into memory in the order they are made, each under a number
// reserved ahead, and ends it with the cross-reference table that readers seek by.
class PdfFile {
public:
    PdfFile();

    int reserve();
    // `body` is the whole object between "obj" and "endobj".
    void write(int number, const QByteArray &body);
    // A stream with `dictionary` entries (without << >>) besides its length and filter.
    // Compressed unless `compress` is false (data that is compressed already).
    void writeStream(int number, const QByteArray &dictionary, const QByteArray &data,
                     bool compress = true);
    // The file, with `root` as its catalog. Every reserved number must have been written.
    QByteArray finish(int root);

private:
    void begin(int number);

    QByteArray m_out;
    std::vector<qsizetype> m_offsets; // by number - 1
};

// Appends `value` in PDF's number syntax, rounded to `decimals` places, trailing zeros off.
void appendPdfNumber(QByteArray &out, double value, int decimals = 3);
// Appends a resource dictionary's entry "/<prefix><number> <object> 0 R ".
void appendPdfResource(QByteArray &entries, const char *prefix, int number, int object);

} // namespace vendara

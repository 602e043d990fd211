/*
 * Rewrites a PDF so each font dictionary's BaseFont carries the six-letter subset tag found on the
 * matching FontName, working on the raw bytes. readXref locates the one cross-reference table
 * through the single startxref. Each in-use object's text, up to its stream or endobj, is scanned
 * twice: first to collect tags by untagged name, then to find BaseFont names to tag. The output
 * copies the input with the tags spliced in, then rewrites every xref offset and the startxref
 * value, shifted by the bytes inserted before them.
 */
#include "PdfSubsetFontNames.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace vendara {

namespace {

bool isDelimiter(char c) {
    return QByteArrayView(" \t\r\n\f/<>[]()%").contains(c);
}

// The name that starts at `from` (after its "/"): up to the next delimiter.
QByteArray nameAt(const QByteArray &pdf, qsizetype from) {
    qsizetype end = from;
    while (end < pdf.size() && !isDelimiter(pdf[end])) {
        ++end;
    }
    return pdf.mid(from, end - from);
}

// Byte positions in the input, kept so the output can copy around them and rewrite only the
// offsets.
struct XrefTable {
    qsizetype start = -1;           // of "xref"
    qsizetype entriesStart = -1;    // of the first entry line
    std::vector<qsizetype> offsets; // per object; -1 for a free entry
    qsizetype startxrefValue = -1;  // where the number after "startxref" begins
    qsizetype startxrefValueEnd = -1;
};

// The single cross-reference section of a PDF without incremental updates (what Qt writes).
bool readXref(const QByteArray &pdf, XrefTable *table) {
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) {
        return false;
    }
    // 9 is the length of "startxref"; what follows is whitespace and then the table's byte offset.
    qsizetype p = startxref + 9;
    while (p < pdf.size() && isDelimiter(pdf[p])) {
        ++p;
    }
    table->startxrefValue = p;
    while (p < pdf.size() && pdf[p] >= '0' && pdf[p] <= '9') {
        ++p;
    }
    table->startxrefValueEnd = p;
    bool ok = false;
    table->start = pdf.mid(table->startxrefValue, p - table->startxrefValue).toLongLong(&ok);
    if (!ok || table->start < 0 || !pdf.mid(table->start).startsWith("xref") ||
        pdf.count("startxref") != 1) {
        return false;
    }
    const qsizetype header = pdf.indexOf('\n', table->start) + 1;
    const qsizetype headerEnd = pdf.indexOf('\n', header);
    const QList<QByteArray> range = pdf.mid(header, headerEnd - header).trimmed().split(' ');
    // Only one subsection starting at object 0 is accepted, so the header line must read "0
    // <count>".
    if (header <= 0 || headerEnd < 0 || range.size() != 2 || range[0] != "0") {
        return false;
    }
    const int count = range[1].toInt(&ok);
    table->entriesStart = headerEnd + 1;
    // Each entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, n or f at
    // index 17, and a two-byte line end.
    if (!ok || table->entriesStart + qsizetype(count) * 20 > pdf.size()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = pdf.mid(table->entriesStart + qsizetype(i) * 20, 20);
        if (entry.size() != 20 || (entry[17] != 'n' && entry[17] != 'f')) {
            return false;
        }
        // Free entries get -1, so later loops skip them and copy them unchanged.
        table->offsets.push_back(entry[17] == 'n' ? entry.left(10).toLongLong() : -1);
    }
    return true;
}

// Where an object's dictionary text ends: at its stream or its end, whichever comes first.
qsizetype dictionaryEnd(const QByteArray &pdf, qsizetype object) {
    // Stream data can hold any bytes, so the scan stops at whichever keyword comes first.
    const qsizetype stream = pdf.indexOf("stream", object);
    const qsizetype end = pdf.indexOf("endobj", object);
    if (stream < 0) {
        return end;
    }
    return end < 0 ? stream : std::min(stream, end);
}

} // namespace

QByteArray tagSubsetFontNames(const QByteArray &pdf) {
    XrefTable xref;
    if (!readXref(pdf, &xref)) {
        return pdf;
    }
    // The subsets' tagged names, by the name without the tag; a name with two tags is left.
    static const QRegularExpression tagged(QStringLiteral("^[A-Z]{6}\\+(.+)$"));
    QHash<QByteArray, QByteArray> tags;
    QList<QByteArray> ambiguous;
    std::vector<std::pair<qsizetype, qsizetype>> dictionaries; // [begin, end) of each object
    for (const qsizetype offset : xref.offsets) {
        if (offset < 0 || offset >= pdf.size()) {
            continue;
        }
        const qsizetype end = dictionaryEnd(pdf, offset);
        if (end < 0) {
            return pdf;
        }
        dictionaries.emplace_back(offset, end);
        // indexOf may find a match in a later object, hence the check against this object's end.
        const qsizetype fontName = pdf.indexOf("/FontName /", offset);
        if (fontName >= 0 && fontName < end) {
            const QByteArray name = nameAt(pdf, fontName + 11);
            // Six capital letters and a plus: "ABCDEF+Sans" maps Sans to the whole tagged name.
            const QRegularExpressionMatch match = tagged.match(QString::fromLatin1(name));
            if (match.hasMatch()) {
                const QByteArray plain = match.captured(1).toLatin1();
                // Two different tags for one plain name make it ambiguous; such names are removed
                // after the scan, so no BaseFont gets the wrong tag.
                if (tags.contains(plain) && tags[plain] != name) {
                    ambiguous.append(plain);
                }
                tags.insert(plain, name);
            }
        }
    }
    for (const QByteArray &name : ambiguous) {
        tags.remove(name);
    }
    // Where each tag goes: just after "/BaseFont /" of a font dictionary naming a subset.
    std::vector<std::pair<qsizetype, QByteArray>> insertions;
    for (const auto &[begin, end] : dictionaries) {
        const QByteArray text = pdf.mid(begin, end - begin);
        if (!text.contains("/Type /Font")) {
            continue;
        }
        const qsizetype at = text.indexOf("/BaseFont /");
        if (at < 0) {
            continue;
        }
        const QByteArray name = nameAt(pdf, begin + at + 11);
        const auto tag = tags.constFind(name);
        if (tag != tags.constEnd()) {
            // The inserted text is the tagged name minus the plain name, so "ABCDEF+", 7 bytes,
            // goes in before "Sans".
            insertions.emplace_back(begin + at + 11, tag->left(tag->size() - name.size()));
        }
    }
    if (insertions.empty()) {
        return pdf;
    }
    // Sorted by position so the splice loop copies the input in order.
    std::sort(insertions.begin(), insertions.end());
    // An offset moves by the size of every tag inserted before it: with 7-byte tags at 100 and
    // 500, an object at 300 moves by 7 and one at 600 by 14.
    const auto moved = [&insertions](qsizetype offset) {
        qsizetype shift = 0;
        for (const auto &[at, tag] : insertions) {
            if (at < offset) {
                shift += tag.size();
            }
        }
        return offset + shift;
    };

    QByteArray out;
    out.reserve(pdf.size() + qsizetype(insertions.size()) * 8);
    qsizetype copied = 0;
    for (const auto &[at, tag] : insertions) {
        out.append(pdf.constData() + copied, at - copied);
        out.append(tag);
        copied = at;
    }
    // Everything from the last insertion up to the first xref entry is copied unchanged.
    out.append(pdf.constData() + copied, xref.entriesStart - copied);
    for (size_t i = 0; i < xref.offsets.size(); ++i) {
        const QByteArray entry = pdf.mid(xref.entriesStart + qsizetype(i) * 20, 20);
        if (xref.offsets[i] < 0) {
            out.append(entry);
        } else {
            // Padded again to 10 digits so every entry stays 20 bytes long.
            out.append(QByteArray::number(moved(xref.offsets[i])).rightJustified(10, '0'));
            out.append(entry.mid(10));
        }
    }
    const qsizetype afterEntries = xref.entriesStart + qsizetype(xref.offsets.size()) * 20;
    out.append(pdf.constData() + afterEntries, xref.startxrefValue - afterEntries);
    // Only the startxref number is rewritten, and its digit count may grow; the trailing bytes
    // after it are copied as they are.
    out.append(QByteArray::number(moved(xref.start)));
    out.append(pdf.constData() + xref.startxrefValueEnd, pdf.size() - xref.startxrefValueEnd);
    return out;
}

} // namespace vendara

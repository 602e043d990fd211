/*
 * Builds a PDF file as one growing byte array. Object numbers come from reserve and can be written
 * in any order with write or writeStream, and each write records the byte offset where its object
 * starts. finish then appends the cross-reference table, trailer and startxref, which point
 * readers at those offsets. A number must be reserved before it is written, written only once, and
 * every reserved number must be written before finish. appendPdfNumber formats every number here
 * with no exponent and no trailing zeros. pdfDeflate compresses stream data in zlib format for
 * /FlateDecode.
 */
#include "platform/pdf/PdfFile.h"

#include <QtGlobal>

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vendara {

namespace {

QByteArray pdfDeflate(QByteArrayView data) {
    // The fastest level: the content is mostly numbers, and a document is made while the
    // doctor waits for it. libdeflate's is about twice as fast as zlib's and smaller.
    struct Compressor {
        libdeflate_compressor *compressor = libdeflate_alloc_compressor(1);
        ~Compressor() { libdeflate_free_compressor(compressor); }
    };
    // One compressor per thread, made on first use and freed when the thread ends, so documents
    // built on different threads never share its state.
    static thread_local Compressor compressor;
    if (!compressor.compressor) {
        qFatal("pdfDeflate: out of memory");
    }
    // The buffer is sized to libdeflate's worst-case bound for this input, then cut down to the
    // bytes actually written.
    QByteArray out(
        qsizetype(libdeflate_zlib_compress_bound(compressor.compressor, size_t(data.size()))),
        Qt::Uninitialized);
    const size_t size = libdeflate_zlib_compress(
        compressor.compressor, data.data(), size_t(data.size()), out.data(), size_t(out.size()));
    // The bound always suffices.
    Q_ASSERT(size > 0);
    out.truncate(qsizetype(size));
    return out;
}

} // namespace

PdfFile::PdfFile() {
    m_out.reserve(64 * 1024);
    // The binary comment line tells transfer tools that the file is not plain text.
    m_out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

int PdfFile::reserve() {
    // -1 marks a number reserved but not yet written. Numbers start at 1 because object 0 is the
    // free-list head of the cross-reference table.
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

void PdfFile::begin(int number) {
    // The number must have been reserved and not yet begun. The offset recorded is where "N 0 obj"
    // starts, and finish writes it into the table.
    Q_ASSERT(number >= 1 && number <= int(m_offsets.size()) && m_offsets[number - 1] < 0);
    m_offsets[number - 1] = m_out.size();
    appendPdfNumber(m_out, number);
    m_out += " 0 obj\n";
}

void PdfFile::write(int number, const QByteArray &body) {
    begin(number);
    m_out += body;
    m_out += "\nendobj\n";
}

void PdfFile::writeStream(int number, const QByteArray &dictionary, const QByteArray &data,
                          bool compress) {
    // Compression happens before anything is appended, so the /Length written is the count of
    // stored bytes; with compress false the data goes in unchanged.
    const QByteArray deflated = compress ? pdfDeflate(data) : QByteArray();
    const QByteArray &bytes = compress ? deflated : data;
    begin(number);
    m_out += "<<";
    m_out += dictionary;
    m_out += " /Length ";
    appendPdfNumber(m_out, double(bytes.size()));
    if (compress) {
        m_out += " /Filter /FlateDecode";
    }
    m_out += " >>\nstream\n";
    m_out += bytes;
    m_out += "\nendstream\nendobj\n";
}

QByteArray PdfFile::finish(int root) {
    // startxref must give the byte offset of the "xref" keyword, so it is taken before anything
    // more is appended.
    const qsizetype xref = m_out.size();
    m_out += "xref\n0 ";
    appendPdfNumber(m_out, double(m_offsets.size() + 1));
    // The section covers objects 0 to N, hence size + 1; entry 0 is the free-list head with
    // generation 65535.
    m_out += "\n0000000000 65535 f \n";
    char line[21];
    for (const qsizetype offset : m_offsets) {
        Q_ASSERT(offset >= 0);
        // Each entry is exactly 20 bytes, line end included.
        qsnprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offset));
        m_out.append(line, 20);
    }
    m_out += "trailer\n<< /Size ";
    appendPdfNumber(m_out, double(m_offsets.size() + 1));
    m_out += " /Root ";
    appendPdfNumber(m_out, root);
    m_out += " 0 R >>\nstartxref\n";
    appendPdfNumber(m_out, double(xref));
    m_out += "\n%%EOF\n";
    // The buffer is moved out rather than copied, so the file is finished once.
    return std::move(m_out);
}

// Rounds half away from zero through llround. For example, -1.2005 at 3 decimals scales to -1201
// and prints "-1.201"; 0.05 scales to 50, whose fraction becomes 5 at 2 places, printing "0.05".
void appendPdfNumber(QByteArray &out, double value, int decimals) {
    static constexpr double Scale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    decimals = std::clamp(decimals, 0, 8);
    // PDF has no syntax for NaN or infinity, so these are written as 0.
    if (!std::isfinite(value)) {
        value = 0;
    }
    long long scaled = std::llround(value * Scale[decimals]);
    char buffer[40];
    char *end = buffer;
    if (scaled < 0) {
        *end++ = '-';
        scaled = -scaled;
    }
    const auto unit = static_cast<long long>(Scale[decimals]);
    end = std::to_chars(end, buffer + sizeof buffer, scaled / unit).ptr;
    long long fraction = scaled % unit;
    if (fraction != 0) {
        int places = decimals;
        // Each trailing zero removed lowers the number of places. The loop ends because the
        // fraction is nonzero here.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        *end++ = '.';
        char digits[12];
        char *digitsEnd = std::to_chars(digits, digits + sizeof digits, fraction).ptr;
        // Leading zeros put the digits back in position: fraction 5 at 2 places writes one '0' and
        // then '5'.
        for (qsizetype zeros = places - (digitsEnd - digits); zeros > 0; --zeros) {
            *end++ = '0';
        }
        for (char *d = digits; d != digitsEnd; ++d) {
            *end++ = *d;
        }
    }
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += '0';
        return;
    }
    out.append(buffer, end - buffer);
}

void appendPdfResource(QByteArray &entries, const char *prefix, int number, int object) {
    entries += '/';
    entries += prefix;
    appendPdfNumber(entries, number);
    entries += ' ';
    appendPdfNumber(entries, object);
    entries += " 0 R ";
}

} // namespace vendara

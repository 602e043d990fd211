/*
 * Writes integers and one-dimensional arrays into a QByteArray in PostgreSQL's big-endian binary
 * form. appendArray writes the header shared by both array kinds, then writes each element through
 * a callback that supplies that element's length and bytes.
 */
#include "store/postgres/PostgresBinary.h"

#include <QtEndian>

namespace vendara::PostgresBinary {

namespace {

template <typename T> void appendBigEndian(QByteArray &out, T value) {
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename List, typename Append>
void appendArray(QByteArray &out, quint32 elementType, const List &values, Append appendElement) {
    const bool empty = values.isEmpty();
    // An empty array has zero dimensions and so no size or lower-bound fields. Three text values
    // give the 32-bit header 1, 0, TextOid, 3, 1, and then their elements.
    appendInt32(out, empty ? 0 : 1); // dimensions
    appendInt32(out, 0);             // no nulls
    appendInt32(out, qint32(elementType));
    if (!empty) {
        appendInt32(out, qint32(values.size()));
        appendInt32(out, 1); // lower bound
    }
    for (const auto &value : values) {
        appendElement(value);
    }
}

} // namespace

void appendInt16(QByteArray &out, qint16 value) {
    appendBigEndian(out, value);
}

void appendInt32(QByteArray &out, qint32 value) {
    appendBigEndian(out, value);
}

void appendInt64(QByteArray &out, qint64 value) {
    appendBigEndian(out, value);
}

void appendTextArray(QByteArray &out, const QStringList &values) {
    appendArray(out, TextOid, values, [&out](const QString &value) {
        // The length goes first: write the text, then fill in its length.
        const qsizetype at = out.size();
        appendInt32(out, 0);
        out += value.toUtf8();
        // The length is patched in once the UTF-8 size is known; "été" takes 5 bytes, so 5
        // overwrites the zero placeholder at `at`.
        qToBigEndian(qint32(out.size() - at - 4), out.data() + at);
    });
}

void appendBytesArray(QByteArray &out, const QList<QByteArray> &values) {
    appendArray(out, ByteaOid, values, [&out](const QByteArray &value) {
        appendInt32(out, qint32(value.size()));
        out += value;
    });
}

} // namespace vendara::PostgresBinary

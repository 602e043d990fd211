#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vendara::PostgresBinary {

constexpr quint32 ByteaOid = 17;
constexpr quint32 TextOid = 25;

void appendInt16(QByteArray &out, qint16 value);
void appendInt32(QByteArray &out, qint32 value);
void appendInt64(QByteArray &out, qint64 value);

// An array in PostgreSQL's binary form (what array_recv reads): one dimension, no nulls, each
// element as its length and bytes.
void appendTextArray(QByteArray &out, const QStringList &values);
void appendBytesArray(QByteArray &out, const QList<QByteArray> &values);

} // namespace vendara::PostgresBinary

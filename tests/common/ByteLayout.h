/*
 * Reads and writes big-endian numbers and length-prefixed text at a given offset of a byte array.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

// Big-endian items at a byte offset, for checking record layouts.
inline qint32 int32At(const QByteArray &b, int offset)
{
    return qFromBigEndian<qint32>(b.constData() + offset);
}

inline double doubleAt(const QByteArray &b, int offset)
{
    const quint64 bits = qFromBigEndian<quint64>(b.constData() + offset);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The byte at offset is the length: 03 41 42 43 gives "ABC". Unsigned, so 0xC8 counts 200, not
// -56.
inline QString pstringAt(const QByteArray &b, int offset)
{
    const int n = quint8(b.at(offset));
    return QString::fromUtf8(b.mid(offset + 1, n));
}

inline void putInt32(QByteArray &bytes, int offset, qint32 v)
{
    qToBigEndian<qint32>(v, bytes.data() + offset);
}

/*
 * Each value of a binary record has a matching write and read here, so a record must be read in
 * the order it was written. Failed reads show in the stream's status, which stays set until it is
 * reset: from then on numbers come back as 0 and texts as empty, so one ok() check after a whole
 * record is enough.
 */
#include "model/StreamIO.h"

#include <QStringDecoder>

namespace StreamIO {

void prepare(QDataStream &s)
{
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

void writeInt32(QDataStream &s, qint32 v)
{
    s << v;
}

void writeDouble(QDataStream &s, double v)
{
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    s << v;
}

void writeBool(QDataStream &s, bool v)
{
    s << quint8(v ? 1 : 0);
}

QByteArray utf8Cut(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // The byte at n is the first one dropped, so a continuation byte there means a split
    // character. With 254 ASCII letters and an "é" (2 bytes), n steps from 255 to 254 and the
    // whole "é" is left out.
    int n = maxBytes;
    // Step back over continuation bytes so the cut falls before a lead byte.
    while (n > 0 && (quint8(bytes.at(n)) & 0xC0) == 0x80)
        --n;
    return bytes.left(n);
}

QString decodeText(const QByteArray &bytes)
{
    // Stateless makes a sequence broken off at the end count as an error instead of being held for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

void writePString(QDataStream &s, const QString &text)
{
    const QByteArray bytes = utf8Cut(text, 255);
    // The cut to 255 above keeps this length within one byte.
    s << quint8(bytes.size());
    s.writeRawData(bytes.constData(), int(bytes.size()));
}

void writeDate(QDataStream &s, const DateTime &d)
{
    writeDouble(s, d.TotalSeconds());
}

QString colorText(const QColor &c)
{
    return QString::asprintf("&h%02X%02X%02X", c.red(), c.green(), c.blue());
}

void writeColor(QDataStream &s, const QColor &c)
{
    writePString(s, colorText(c));
}

qint32 readInt32(QDataStream &s)
{
    qint32 v = 0;
    s >> v;
    return s.status() == QDataStream::Ok ? v : 0;
}

double readDouble(QDataStream &s)
{
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    double v = 0;
    s >> v;
    return s.status() == QDataStream::Ok ? v : 0.0;
}

bool readBool(QDataStream &s)
{
    quint8 v = 0;
    s >> v;
    return s.status() == QDataStream::Ok && v != 0;
}

QString readPString(QDataStream &s)
{
    quint8 n = 0;
    s >> n;
    if (s.status() != QDataStream::Ok || n == 0)
        return QString();
    QByteArray bytes(n, Qt::Uninitialized);
    if (s.readRawData(bytes.data(), n) != n) {
        // A short raw read leaves the status alone, so it is set here for ok() to see.
        s.setStatus(QDataStream::ReadPastEnd);
        return QString();
    }
    return decodeText(bytes);
}

DateTime readDate(QDataStream &s)
{
    return DateTime::fromTotalSeconds(readDouble(s));
}

QString readColorText(QDataStream &s)
{
    return readPString(s);
}

} // namespace StreamIO

#pragma once

#include "model/DateTime.h"

#include <QColor>
#include <QDataStream>
#include <QString>

// The items of the binary records: Int32, Double (binary64), Boolean (one byte),
// PString (a length byte and up to 255 bytes of UTF-8), date (Double seconds) and
// colour (a PString "&hRRGGBB"). The byte order is the stream's own.
namespace StreamIO {

// Sets double precision for Doubles; call once on every stream a record touches.
void prepare(QDataStream &s);

void writeInt32(QDataStream &s, qint32 v);
void writeDouble(QDataStream &s, double v);
void writeBool(QDataStream &s, bool v);
// Longer texts are cut to 255 bytes on a UTF-8 character boundary.
void writePString(QDataStream &s, const QString &text);
void writeDate(QDataStream &s, const DateTime &d);
void writeColor(QDataStream &s, const QColor &c);

qint32 readInt32(QDataStream &s);
double readDouble(QDataStream &s);
// Any byte but 0 reads as true.
bool readBool(QDataStream &s);
// UTF-8, or Latin-1 where the bytes are not UTF-8.
QString readPString(QDataStream &s);
DateTime readDate(QDataStream &s);
// The raw colour text; turn it into a colour with Module1::HexToColor.
QString readColorText(QDataStream &s);

// Whether every read so far found its bytes.
inline bool ok(const QDataStream &s)
{
    return s.status() == QDataStream::Ok;
}

// "&h" followed by two hexadecimal digits each of red, green and blue.
QString colorText(const QColor &c);
// The UTF-8 bytes of text, cut to at most maxBytes on a character boundary.
QByteArray utf8Cut(const QString &text, int maxBytes);
// Decodes bytes as UTF-8, or Latin-1 where they are not valid UTF-8.
QString decodeText(const QByteArray &bytes);

} // namespace StreamIO

#pragma once

// Bytes for files that hold a plan document, or only look as if they did.

#include "files/KLVDocument.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>

namespace DocumentBytes {

// doc as a plan document; empty when it cannot be written.
inline QByteArray of(const KLVDocument &doc)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    return doc.write(s) ? bytes : QByteArray();
}

// The open plan with course 3's repair half-time at -3 hours, a value no field accepts.
inline QByteArray negativeHalfLife()
{
    KLVDocument doc = KLVDocument::fromPlan();
    doc.course[2].Thalf = -3;
    return of(doc);
}

// A small PNG picture; empty when it cannot be made.
inline QByteArray pngPicture()
{
    QByteArray picture;
    QBuffer buffer(&picture);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(&buffer, "PNG") ? picture : QByteArray();
}

} // namespace DocumentBytes

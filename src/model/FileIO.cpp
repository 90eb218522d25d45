#include "model/FileIO.h"

#include "model/StreamIO.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace FileIO {

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString decodeLines(const QByteArray &bytes)
{
    QString text = StreamIO::decodeText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString fieldText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

bool saveAtomically(const QString &path, const std::function<bool(QIODevice &)> &write,
                    QString *errorText)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        if (write(file) && file.error() == QFileDevice::NoError && file.commit())
            return true;
        file.cancelWriting();
    }
    if (errorText)
        *errorText = file.errorString();
    return false;
}

bool saveBinary(const QString &path, const std::function<void(QDataStream &)> &write,
                QString *errorText)
{
    return saveAtomically(
        path,
        [&](QIODevice &device) {
            QDataStream s(&device);
            s.setByteOrder(QDataStream::BigEndian);
            write(s);
            return s.status() == QDataStream::Ok;
        },
        errorText);
}

} // namespace FileIO

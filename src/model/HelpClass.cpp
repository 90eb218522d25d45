#include "model/HelpClass.h"

#include "model/Paths.h"
#include "model/StreamIO.h"

#include <QFile>
#include <QFileInfo>

void HelpClass::Load(const QString &name)
{
    fileName = name;
    const QString folder = Paths::dataRoot();
    if (folder.isEmpty())
        return;
    // Only a bare name inside the folder; anything with a folder part finds nothing.
    const QString path = Paths::childPath(folder, name);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    file.close();

    QString content = StreamIO::decodeText(bytes);
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = content;
    valid = true;
}

void HelpClass::Init()
{
    text.clear();
    fileName.clear();
    valid = false;
}

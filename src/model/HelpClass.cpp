#include "model/HelpClass.h"

#include "model/FileIO.h"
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
    const std::optional<QByteArray> bytes = FileIO::readAll(path);
    if (!bytes)
        return;
    text = FileIO::decodeLines(*bytes);
    valid = true;
}

void HelpClass::Init()
{
    text.clear();
    fileName.clear();
    valid = false;
}

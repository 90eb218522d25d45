/*
 * Defines the file types with their extension and four-character codes, and builds the dialog
 * filter from them: "klv" gives "klv (*.klv)", while a type without extension gives "text (*)".
 */
#include "files/FileTypes.h"

QString FileType::nameFilter() const
{
    if (extension.isEmpty())
        return name + QStringLiteral(" (*)");
    return QStringLiteral("%1 (*.%2)").arg(name, extension);
}

namespace FileTypes {

FileType Text()
{
    return {QStringLiteral("text"), QString(), QStringLiteral("TEXT"), QStringLiteral("R*ch")};
}

FileType Klv()
{
    return {QStringLiteral("klv"), QStringLiteral("klv"), QStringLiteral("KLVB"),
            QStringLiteral("KLVC")};
}

FileType Pref()
{
    return {QStringLiteral("pref"), QString(), QStringLiteral("pref"), QStringLiteral("KLVC")};
}

} // namespace FileTypes

#pragma once

#include <QString>

// A file type the program declares to the desktop and filters its file dialogs by.
struct FileType
{
    QString name; // "text", "klv", "pref"
    QString extension; // without the dot; empty for none
    QString macType; // four-character codes, carried where the platform has them
    QString macCreator;

    // The file dialog filter, "klv (*.klv)"; a type without extension matches every file.
    QString nameFilter() const;
};

namespace FileTypes {

FileType Text(); // plain text files: data points, plot picture settings
FileType Klv(); // plan documents, the restore document, the database's temporary document
FileType Pref(); // the settings files

} // namespace FileTypes

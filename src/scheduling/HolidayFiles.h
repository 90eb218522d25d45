#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace Module1 {

// The folder of the holiday rule files: shipped beside the application, and the user's own
// in the user's data folder.
inline QString HolidaysFolderName()
{
    return QStringLiteral("KLVHolidays");
}

// The rule file LoadHolidays reads for a rule set's name: the file of that name with ".txt"
// added (unless it ends in ".txt" already), else a file of the name itself (any other ending,
// or none); the user's copy when there is one (whatever it is), else the shipped file. Empty
// when the name is no bare file name or no such file exists.
QString HolidaysFilePath(const QString &name);
// The holiday menus' entries: "none", then one name per rule file of the user's folder, then
// of the shipped one (each in name order; a name in both, letter case ignored, listed once,
// the user's). A final lower-case ".txt" is dropped; other names stay whole, so each name
// listed leads LoadHolidays back to its file. Hidden files, folders and the leftovers of an
// interrupted save are left out.
QStringList holidayMenuNames();
// The folder new rule files are saved in, in the user's data folder (created when missing).
QString HolidaysSaveFolder();

// Empties gHolidays (default month names) and reads the rule file of that name into it. A
// missing file or a name that is no bare file name leaves it empty without a message. A
// damaged file, or one that is there but cannot be read, gives its message once; loading the
// same unchanged file again stays quiet unless reportAgain is set (the user's own Open
// command).
void LoadHolidays(const QString &name, bool reportAgain = false);
// The holiday rules a plan or the user chose: name becomes gHolidaysFileName, then its rule
// file is read (LoadHolidays, with reportAgain as there).
void UseHolidays(const QString &name, bool reportAgain = false);
// The name LoadHolidays was last given, whether or not its file was there: the rules in force
// are that name's. Empty before the first load.
QString LoadedHolidaysName();

// Writes gHolidays as a rule file to the stream; false without a stream or when the stream
// failed. The stream's owner closes (commits) it.
bool SaveHolidays(QTextStream *stream);
// Writes gHolidays to the file atomically; a failure gives a message, returns false and keeps
// the old file.
bool SaveHolidays(const QString &filePath);

// The names of month's rules (dated skip days left out) that apply in year, joined by ", ".
QString GetHolidays(qint32 month, qint32 year);

// Adds (when not yet there) or removes (the last match) the plan's skip day of that date.
void AddHolidayToList(qint32 year, qint32 month, qint32 day, bool add);
// Removes every skip day of the plan.
void ClearUserHolidays();

} // namespace Module1

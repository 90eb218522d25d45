/*
 * Finds, lists, loads and saves the holiday rule files, and keeps the plan's own skip days. A load
 * empties gHolidays, resolves the name to a path in the user's or the shipped folder, reads and
 * decodes the bytes and hands the text to gHolidays. Two function-local statics carry state
 * between loads: the name last asked for and the stamp of the file last reported as bad. Skip days
 * live apart from the rules, in gUserHolidays, and no load here touches them.
 */
#include "scheduling/HolidayFiles.h"

#include "model/FileIO.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// The damaged or unreadable rule file last reported, so a reload of the same file stays quiet.
struct FileStamp
{
    QString path;
    QDateTime modified;
    // No real file has this size, so a cleared stamp matches none and the next bad file is
    // reported.
    qint64 size = -1;
    bool operator==(const FileStamp &) const = default;
};

FileStamp &lastReported()
{
    static FileStamp stamp;
    return stamp;
}

QString &loadedName()
{
    // Created on first use, so it does not depend on the order in which globals are initialised.
    static QString name;
    return name;
}

QString withTxt(const QString &name)
{
    if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return name;
    return name + QLatin1String(".txt");
}

// The holiday folders that exist, the user's first: its copies are read before the shipped.
QStringList holidayFolders()
{
    QStringList folders;
    for (const QString &root : {Paths::userDataFolder(), Paths::dataRoot()}) {
        if (root.isEmpty())
            continue;
        // Both roots hold a folder of the same name. The order of this list decides precedence in
        // the path lookup and in the menu alike.
        const QString folder = root + QLatin1Char('/') + Module1::HolidaysFolderName();
        if (QFileInfo(folder).isDir())
            folders << folder;
    }
    return folders;
}

} // namespace

namespace Module1 {

QString HolidaysFilePath(const QString &name)
{
    const QString fileName = withTxt(name);
    for (const QString &folder : holidayFolders()) {
        const QString path = Paths::childPath(folder, fileName);
        if (path.isEmpty())
            return QString();
        // The user's copy counts whatever it is: a broken one is reported, not passed over
        // for the shipped rules.
        const QFileInfo info(path);
        // exists() follows a link and is false for a dangling one, so isSymLink() is needed to
        // count a broken link as the user's copy.
        if (info.exists() || info.isSymLink())
            return path;
        // The menus list files of other endings under their whole name.
        if (fileName != name) {
            // For "rules.dat" the lookup tries "rules.dat.txt" first, then "rules.dat", both in
            // this folder before the next one. A user's file of the whole name therefore wins over
            // a shipped ".txt" file.
            const QString whole = Paths::childPath(folder, name);
            if (!whole.isEmpty() && QFileInfo(whole).isFile())
                return whole;
        }
    }
    return QString();
}

QStringList holidayMenuNames()
{
    QStringList names {QStringLiteral("none")};
    QStringList seen;
    for (const QString &folder : holidayFolders()) {
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &entry : entries) {
            QString name = entry.fileName();
            if (name.startsWith(QLatin1Char('.')) || !entry.isFile()
                || FileIO::isSaveTemporary(name))
                continue;
            // Only a lower-case ".txt" is dropped: LoadHolidays adds exactly that back, so
            // "France.TXT" keeps its ending to be found again.
            if (name.endsWith(QLatin1String(".txt")) && name.size() > 4)
                name.chop(4);
            // The user's folder is scanned first, so its spelling of a name is the one kept.
            if (seen.contains(name, Qt::CaseInsensitive))
                continue;
            seen << name;
            names << name;
        }
    }
    return names;
}

QString HolidaysSaveFolder()
{
    const QString user = Paths::userDataFolder();
    if (user.isEmpty())
        return QString();
    const QString folder = user + QLatin1Char('/') + HolidaysFolderName();
    // The result of mkpath is not checked here; the path is returned even when the folder could
    // not be created.
    QDir().mkpath(folder);
    return folder;
}

void UseHolidays(const QString &name, bool reportAgain)
{
    gHolidaysFileName = name;
    LoadHolidays(gHolidaysFileName, reportAgain);
}

QString LoadedHolidaysName()
{
    return loadedName();
}

void LoadHolidays(const QString &name, bool reportAgain)
{
    // Emptied before any check, so each early return below leaves no rules of the previous set in
    // force.
    gHolidays.Init();
    loadedName() = name;
    // The name may come from a plan document: only a bare file name inside the folder is read.
    if (Paths::childPath(HolidaysFolderName(), withTxt(name)).isEmpty()) {
        // HolidaysFilePath gives the same empty path for a refused name and for a missing file.
        // The separate test lets only the refused name be logged.
        qWarning().noquote() << "Kalvora: refused holidays file name" << name;
        lastReported() = FileStamp();
        return;
    }
    const QString path = HolidaysFilePath(name);
    if (path.isEmpty()) {
        // Clearing the stamp ends the quiet period: a damaged file loaded again after a missing
        // one gives its message again.
        lastReported() = FileStamp();
        return;
    }
    const QFileInfo info(path);
    const FileStamp stamp {info.absoluteFilePath(), info.lastModified(), info.size()};
    // Path, modification time and size must all match for silence, so an edited file that is still
    // damaged is reported anew.
    const bool report = reportAgain || !(lastReported() == stamp);
    QString reason;
    const std::optional<QByteArray> bytes = FileIO::readAll(path, nullptr, &reason);
    if (!bytes) {
        // Without its rules every holiday would silently drop out of the course lengths.
        if (report) {
            Msg::beep();
            Msg::show(QStringLiteral("The KLV holidays file \"%1\" could not be read.")
                          .arg(info.fileName()),
                      reason + QStringLiteral(" No holidays are taken into account."),
                      Msg::Icon::Warning);
        }
        // Stored even when no message was shown, so the stamp describes the latest failure.
        lastReported() = stamp;
        return;
    }
    QString text = FileIO::decodeLines(*bytes);

    // The stream reads from text without copying it, so text must be declared first and outlive
    // it.
    QTextStream stream(&text, QIODevice::ReadOnly);
    QString message;
    if (gHolidays.Read(stream, &message)) {
        lastReported() = FileStamp();
        return;
    }
    if (report) {
        Msg::beep();
        Msg::show(message, QString(), Msg::Icon::Warning);
    }
    lastReported() = stamp;
}

bool SaveHolidays(QTextStream *stream)
{
    if (!stream)
        return false;
    gHolidays.Write(*stream);
    // Text still in the stream's buffer could fail to be written later. Flushing first lets the
    // status cover it.
    stream->flush();
    return stream->status() == QTextStream::Ok;
}

bool SaveHolidays(const QString &filePath)
{
    QString reason;
    // The callback returns the stream's status, so a failed write counts as a failed save.
    const bool ok = FileIO::saveAtomically(
        filePath,
        [](QIODevice &file) {
            QTextStream stream(&file);
            return SaveHolidays(&stream);
        },
        &reason);
    if (!ok)
        Msg::show(QStringLiteral("The KLV holidays file \"%1\" could not be saved.")
                      .arg(QFileInfo(filePath).fileName()),
                  reason, Msg::Icon::Warning);
    return ok;
}

QString GetHolidays(qint32 month, qint32 year)
{
    QStringList names;
    // The comparison drops skip days and any higher schedule code. A rule of year 0 applies in
    // every year.
    for (const MyDateClass &e : gHolidays.dateList)
        if (e.month == month && e.schedule < kHolidaySkipDay && (e.year == 0 || e.year == year))
            names.append(e.name);
    return names.join(QLatin1String(", "));
}

void AddHolidayToList(qint32 year, qint32 month, qint32 day, bool add)
{
    QList<MyDateClass> &list = gUserHolidays.dateList;
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const MyDateClass &e = list[i];
        // The year must be equal, so an entry of year 0 is found only when year is 0. The loop
        // runs on after a match, which leaves found at the last one.
        if (e.schedule == kHolidaySkipDay && e.year == year && e.month == month && e.day == day)
            found = i;
    }
    if (add && found < 0) {
        MyDateClass e;
        e.year = year;
        e.month = month;
        e.day = day;
        e.schedule = kHolidaySkipDay;
        // A skip day carries the closed status, which the holiday lookup returns as the answer for
        // that date.
        e.enabled = kHolidayClosed;
        e.name = QStringLiteral("unknown");
        e.comment = QStringLiteral("user defined");
        list.append(e);
    } else if (!add && found >= 0) {
        list.removeAt(found);
    }
    // numDays repeats the list's length and must be set again after each change to the list.
    gUserHolidays.numDays = qint32(list.size());
}

void ClearUserHolidays()
{
    QList<MyDateClass> &list = gUserHolidays.dateList;
    // Entries with another schedule code stay in the list.
    list.removeIf([](const MyDateClass &e) { return e.schedule == kHolidaySkipDay; });
    gUserHolidays.numDays = qint32(list.size());
}

} // namespace Module1

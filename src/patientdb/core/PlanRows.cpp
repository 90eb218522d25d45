#include "patientdb/core/PlanRows.h"

#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/FileIO.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "patientdb/core/DatabaseLayer.h"
#include "planwindow/core/PlanDocuments.h"
#include "printing/core/PageFrame.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>

namespace PlanRows {

namespace {

using DatabaseLayer::Table;

QString courseColumn(int k, const char *what)
{
    return QStringLiteral("Course") + QString::number(k + 1) + QLatin1String(what);
}

QString notIncluded()
{
    static const QString text = QString::fromLatin1(kNotIncluded);
    return text;
}

bool deleteKey(const QString &key)
{
    return DatabaseLayer::MySQLExecute(QStringLiteral("DELETE FROM Patients WHERE Filename = ?"),
                                       {key});
}

bool locationKnown()
{
    return Module1::gPrefs.databaseLocation == kLocalDatabase
        || Module1::gPrefs.databaseLocation == kRemoteDatabase;
}

// The last day of an included course as the automatic deletion counts it: start + length.
QDate courseEnd(const RegimenClass &course)
{
    const qint32 days = std::clamp<qint32>(course.numDays, 0, 36500);
    return course.startDate.date().addDays(days);
}

} // namespace

std::optional<QByteArray> PlanImage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QDataStream stream(&buffer);
    if (!Module1::SaveFile(&stream) || stream.status() != QDataStream::Ok || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<PatientRow> RowFromPlan(const QDate &today)
{
    const std::optional<QByteArray> image = PlanImage();
    if (!image)
        return std::nullopt;
    const PatientClass &patient = Module1::gPatient;
    PatientRow row;
    row.name = Module1::GetPatientName();
    row.ID = patient.ID.isEmpty() ? today.toString(Qt::ISODate) : patient.ID;
    row.site = patient.site;
    row.revision = patient.revision;
    row.filename = Module1::BuildFileName(row.name, row.ID, row.site, row.revision);
    row.doctor = Module1::gDoctorName;
    row.resident = Module1::gResidentName;
    row.planner = Module1::gPlannerName;
    row.gender = patient.gender;
    row.stage = patient.stage;
    row.protocol = patient.protocol;
    row.misc = patient.misc;
    row.emailCC = patient.emailcc;
    row.emailOK = patient.emailOK;
    row.image = *image;
    for (int k = 0; k < 8; ++k) {
        const RegimenClass &course = Module1::gCourse[k];
        CourseSlot &slot = row.course[k];
        slot.name = course.include ? course.name : notIncluded();
        slot.date = course.include ? course.startDate.date() : today;
        slot.planComplete = course.planComplete;
    }
    return row;
}

namespace {

// The columns a store writes. The key comes last, so a field it is built from is named first.
QList<QPair<QString, QVariant>> recordOf(const PatientRow &row)
{
    // clang-format off
    QList<QPair<QString, QVariant>> record = {
        {QStringLiteral("Name"), row.name},
        {QStringLiteral("ID"), row.ID},
        {QStringLiteral("Site"), row.site},
        {QStringLiteral("Revision"), row.revision},
        {QStringLiteral("Doctor"), row.doctor},
        {QStringLiteral("Resident"), row.resident},
        {QStringLiteral("Planner"), row.planner},
        {QStringLiteral("Gender"), row.gender},
        {QStringLiteral("Stage"), row.stage},
        {QStringLiteral("Protocol"), row.protocol},
        {QStringLiteral("Misc"), row.misc},
        {QStringLiteral("EmailCC"), row.emailCC},
        {QStringLiteral("EmailOK"), row.emailOK},
        {QStringLiteral("KLVFileImage"), row.image},
    };
    // clang-format on
    for (int k = 0; k < 8; ++k) {
        record.append({courseColumn(k, "Name"), row.course[k].name});
        record.append({courseColumn(k, "Date"), DatabaseLayer::dateValue(row.course[k].date)});
        record.append({courseColumn(k, "Plan"), row.course[k].planComplete});
    }
    record.append({QStringLiteral("Filename"), row.filename});
    return record;
}

} // namespace

bool StoreRow(const PatientRow &row)
{
    const QList<QPair<QString, QVariant>> record = recordOf(row);
    DatabaseLayer::Transaction transaction;
    if (!transaction.active()
        || !DatabaseLayer::LockKey(QStringLiteral("AddPatientToDatabase"), row.filename))
        return false;
    const std::optional<QStringList> keys
        = DatabaseLayer::MatchingKeys(QStringLiteral("AddPatientToDatabase"), row.filename);
    if (!keys)
        return false;
    for (const QString &key : *keys) {
        if (!deleteKey(key))
            return false;
    }
    if (!DatabaseLayer::MyInsertRecord(Table::Patients, record))
        return false;
    return transaction.commit();
}

bool AddPatientToDatabase()
{
    const std::optional<PatientRow> row = RowFromPlan(DateTime::now().date());
    if (!row) {
        Msg::show(QStringLiteral("The plan was not stored in the patient database: its "
                                 "document could not be written."),
                  QString(), Msg::Icon::Warning);
        return false;
    }
    // Nothing is stored from a text the tables cannot keep (a NUL pasted into a field), nor
    // under a key longer than both engines take.
    if (DatabaseLayer::refuseUnstorableText(
            recordOf(*row),
            {QStringLiteral("The plan was not stored in the patient database: its field "),
             QStringLiteral("."),
             QStringLiteral("Remove the character (it can come in with pasted text) and save "
                            "again.")}))
        return false;
    if (const qsizetype bytes = DatabaseLayer::keyBytes(row->filename);
        bytes > DatabaseLayer::kMaxKeyBytes) {
        Msg::show(QStringLiteral("The plan was not stored in the patient database: its name, ID, "
                                 "site and revision are too long together."),
                  QStringLiteral("Its key takes %1 bytes, where at most %2 fit. Shorten one of "
                                 "them and save again.")
                      .arg(bytes)
                      .arg(DatabaseLayer::kMaxKeyBytes),
                  Msg::Icon::Warning);
        return false;
    }
    if (locationKnown() && !DatabaseLayer::currentEngine()) {
        Msg::show(QStringLiteral("The plan was not stored: the patient database is not "
                                 "connected."),
                  QStringLiteral("Connect to the database in KLV preferences and save again."),
                  Msg::Icon::Warning);
        return false;
    }
    if (StoreRow(*row))
        return true;
    Msg::show(QStringLiteral("The plan of ") + row->filename
                  + QStringLiteral(" was not stored in the patient database."),
              QStringLiteral("A plan stored there before under this name is kept."),
              Msg::Icon::Warning);
    return false;
}

bool SavePatientToDatabase()
{
    if (Module1::gPrefs.saveLocalPatient) {
        Module1::gUserCanceled = false;
        Module1::DoSave();
        Module1::gUserCanceled = false;
    }
    return AddPatientToDatabase();
}

std::optional<QByteArray> GetPatientFromDatabase(const QString &key)
{
    QSqlQuery rows;
    if (!DatabaseLayer::MySQLSelect(QStringLiteral("GetPatientFromDatabase"),
                                    QStringLiteral("SELECT KLVFileImage FROM Patients "
                                                   "WHERE Filename = ?"),
                                    {key}, rows))
        return std::nullopt;
    if (!rows.next())
        return std::nullopt;
    return rows.value(0).toByteArray();
}

bool OpenPatientFromDatabase(const QString &key,
                             const std::function<bool(const QString &path)> &open)
{
    const std::optional<QByteArray> image = GetPatientFromDatabase(key);
    if (!image) {
        Msg::show(QStringLiteral("Could not get ") + key + QStringLiteral(" from database"),
                  QString(), Msg::Icon::Warning);
        return false;
    }
    // An image that would not open is reported under the stored plan's name, not under the
    // name of the file that hands it to the plan window.
    if (!Module1::CheckPlanImage(*image, key))
        return false;
    QTemporaryDir folder; // private to the user, removed on return
    if (!folder.isValid()) {
        Msg::show(QStringLiteral("Could not open ") + key,
                  QStringLiteral("No temporary folder could be made."), Msg::Icon::Warning);
        return false;
    }
    const QString path = folder.filePath(QLatin1String(PlanDocuments::kTempImageName));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*image) != image->size() || !file.commit()) {
        Msg::show(QStringLiteral("Could not open ") + key, file.errorString(), Msg::Icon::Warning);
        return false;
    }
    return open ? open(path) : PlanDocuments::OpenDocument(path);
}

bool DoDeleteDBPatient(const QString &key)
{
    Msg::Request request;
    request.text = QStringLiteral("Delete ") + key + QStringLiteral(" from database?");
    request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    request.defaultButton = 0;
    request.cancelButton = 1;
    request.icon = Msg::Icon::Warning;
    if (Msg::ask(request) != 0)
        return false;
    DatabaseLayer::Transaction transaction;
    if (!transaction.active() || !deleteKey(key))
        return false;
    return transaction.commit();
}

QDate cutOffDay(const QDate &today, int days)
{
    return today.addDays(-qint64(days));
}

namespace {

std::function<void()> s_beforeAutoDelete;

// Appends one line to the deletion log: when, the key, and the cut-off day.
void logDeletion(const QString &key, const QDate &cutOff)
{
    const QString line = DateTime::now().isoDateTime() + QLatin1Char('\t') + FileIO::fieldText(key)
        + QStringLiteral("\tcut-off ") + cutOff.toString(Qt::ISODate) + QLatin1Char('\n');
    qInfo().noquote() << "Kalvora: automatic deletion removed" << key
                      << "from the patient database (every course ended before"
                      << cutOff.toString(Qt::ISODate) + QLatin1Char(')');
    const QString path = deletionLogFile();
    QString reason;
    const QString target = path.isEmpty() ? QString() : FileIO::saveTarget(path, &reason);
    QFile file(target);
    if (target.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append)
        || !FileIO::writeAll(file, line.toUtf8()))
        qWarning().noquote() << "Kalvora: the deletion of" << key << "could not be logged in"
                             << path << (reason.isEmpty() ? file.errorString() : reason);
}

} // namespace

QString deletionLogFile()
{
    return Paths::writablePath(QStringLiteral("KLVDeletions.log"));
}

void setBeforeAutoDeleteForTesting(std::function<void()> step)
{
    s_beforeAutoDelete = std::move(step);
}

std::optional<int> AutoDeletePatients()
{
    PrefsClass &prefs = Module1::gPrefs;
    if (!prefs.autoDelete)
        return 0;
    if (prefs.autoDeleteDays < 1)
        prefs.autoDeleteDays = 30;
    const QDate cutOff = cutOffDay(DateTime::now().date(), prefs.autoDeleteDays);

    // Every slot's date before the cut-off is needed (a course ends after it starts); the
    // stored plans then tell when the included courses end.
    QString sql = QStringLiteral("SELECT Filename, KLVFileImage");
    QString where;
    QVariantList values;
    for (int k = 0; k < 8; ++k) {
        sql += QStringLiteral(", ") + courseColumn(k, "Name") + QStringLiteral(", ")
            + courseColumn(k, "Date");
        where += (k ? QStringLiteral(" AND ") : QString()) + QLatin1Char('(')
            + courseColumn(k, "Date") + QStringLiteral(" < ?)");
        values.append(DatabaseLayer::dateValue(cutOff));
    }
    sql += QStringLiteral(" FROM Patients WHERE ") + where;

    struct Candidate
    {
        QString key;
        QByteArray image;
    };
    QList<Candidate> doomed;
    {
        QSqlQuery rows;
        if (!DatabaseLayer::MySQLSelect(QStringLiteral("AutoDeletePatients"), sql, values, rows))
            return std::nullopt;
        while (rows.next()) {
            const QString key = rows.value(0).toString();
            const QByteArray image = rows.value(1).toByteArray();
            bool ended = true;
            std::optional<KLVDocument> plan;
            for (int k = 0; k < 8 && ended; ++k) {
                const QDate stored = DatabaseLayer::readDate(rows.value(3 + 2 * k));
                if (!stored.isValid() || stored >= cutOff) {
                    ended = false;
                    break;
                }
                if (rows.value(2 + 2 * k).toString() == notIncluded())
                    continue;
                if (!plan) {
                    // An image from another client is untrusted: the validated reader.
                    KLVDocument doc = KLVDocument::fromPlan();
                    QByteArray bytes = image;
                    QDataStream stream(&bytes, QIODevice::ReadOnly);
                    stream.setByteOrder(QDataStream::BigEndian);
                    if (image.isEmpty() || doc.read(stream) != KLVDocument::ReadStatus::Ok) {
                        qInfo().noquote() << "Kalvora: automatic deletion kept" << key
                                          << "(its stored plan cannot be read)";
                        ended = false;
                        break;
                    }
                    plan = doc;
                }
                if (courseEnd(plan->course[k]) >= cutOff)
                    ended = false;
            }
            if (ended)
                doomed.append({key, image});
        }
    }
    if (s_beforeAutoDelete)
        s_beforeAutoDelete();

    // Another client may have stored a candidate again since it was read: the delete repeats
    // the cut-off conditions and the plan that was judged, so a newer row stays. (A row without
    // a plan holds no included course; its dates alone decide.)
    const QString remove = QStringLiteral("DELETE FROM Patients WHERE Filename = ? AND ") + where;
    const QString removeJudged = remove + QStringLiteral(" AND KLVFileImage = ?");
    DatabaseLayer::Transaction transaction;
    if (!transaction.active())
        return std::nullopt;
    QStringList removed;
    for (const Candidate &candidate : doomed) {
        QVariantList bound = {candidate.key};
        bound += values;
        if (!candidate.image.isEmpty())
            bound.append(candidate.image);
        int rows = 0;
        if (!DatabaseLayer::MySQLExecute(candidate.image.isEmpty() ? remove : removeJudged, bound,
                                         &rows))
            return std::nullopt;
        if (rows > 0)
            removed.append(candidate.key);
    }
    if (!transaction.commit())
        return std::nullopt;
    for (const QString &key : removed)
        logDeletion(key, cutOff);
    return int(removed.size());
}

namespace {

// A course slot as the date window of the list statement sees it.
struct SlotDay
{
    bool inUse = false; // the name is not "not included" (a NULL name is in use)
    qint32 day = -1; // the date's first ten characters YYYY-MM-DD as YYYYMMDD; -1: NULL
    bool longer = false; // more text follows them (a time of day)
};
using RowDays = std::array<SlotDay, 8>;

// The lists read last, each with the statement it came from and the version of the data it
// read: while the data is unchanged, the same statement gives the same rows in the same order,
// so another staff filter or another refresh reads nothing again. Dropped when the version
// changes and with the other caches; none is kept while caches are off.
struct KeptList
{
    DatabaseLayer::DataVersion version;
    QString sql;
    QVariantList values;
    QList<ListRow> rows; // every row of the statement, before the staff filter
    // The slots of every row as stored, when every stored date is text beginning YYYY-MM-DD
    // (or NULL) and every name text or NULL: a date window is then the same on these as in
    // the statement, and a list of every plan answers it.
    QList<RowDays> days;
    bool plainDays = false;
};
constexpr qsizetype kKeptLists = 4; // the list, the outlook, the e-mail's look-ahead

QList<KeptList> &keptLists()
{
    static KeptCaches::Cache<QList<KeptList>> lists("patient lists of the local file");
    return lists.contents();
}

// YYYYMMDD of a text that begins YYYY-MM-DD; nothing for any other.
std::optional<qint32> dayOfText(const QString &text)
{
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    qint32 day = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        day = day * 10 + (c - u'0');
    }
    return day;
}

// A slot as the statement compares it, from its name and date values and their texts;
// nothing when its values are not plain.
std::optional<SlotDay> slotDay(const QVariant &name, const QString &nameText, const QVariant &date,
                               const QString &dateText)
{
    SlotDay slot;
    if (name.isNull())
        slot.inUse = true;
    else if (name.metaType().id() == QMetaType::QString)
        slot.inUse = nameText != QLatin1String(kNotIncluded);
    else
        return std::nullopt;
    if (date.isNull())
        return slot;
    if (date.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const std::optional<qint32> day = dayOfText(dateText);
    if (!day)
        return std::nullopt;
    slot.day = *day;
    slot.longer = dateText.size() > 10;
    return slot;
}

// The statement's date window on a slot: in use, date >= first and date <= last as texts
// compare (the bounds are ten characters: a longer date of the last day lies after it).
bool inWindow(const SlotDay &slot, qint32 first, qint32 last)
{
    return slot.inUse && slot.day >= 0 && slot.day >= first
        && (slot.day < last || (slot.day == last && !slot.longer));
}

// A bound as YYYYMMDD, when it is written as ten characters.
std::optional<qint32> boundDay(const QDate &day)
{
    return day.isValid() ? dayOfText(DatabaseLayer::dateValue(day).toString()) : std::nullopt;
}

// A list statement. A slot without an included course comes without its name and date, so the
// thousands of such slots are not made into values; the statement ends with the mark of those
// slots (bit k for slot k).
struct ListStatement
{
    QString sql;
    QVariantList values;
};

// Reads the rows of a list statement in the order the database returns them. Only the rows
// that pass keep (when given) are read whole; days, when given, gets their slots (and false
// in plain when a value is not plain). False when the select failed (reported by the layer).
bool readListRows(const QString &caller, const ListStatement &statement,
                  const std::function<bool(const ListRow &)> &keep, QList<ListRow> &list,
                  QList<RowDays> *days = nullptr, bool *plain = nullptr)
{
    QSqlQuery rows;
    if (!DatabaseLayer::MySQLSelect(caller, statement.sql, statement.values, rows))
        return false;
    const QString notIncludedText = notIncluded();
    while (rows.next()) {
        ListRow row;
        row.doctor = rows.value(4).toString();
        row.resident = rows.value(5).toString();
        row.planner = rows.value(6).toString();
        if (keep && !keep(row))
            continue;
        row.name = rows.value(0).toString();
        row.ID = rows.value(1).toString();
        row.site = rows.value(2).toString();
        row.revision = rows.value(3).toString();
        row.emailOK = rows.value(7).toBool();
        row.emailCC = rows.value(8).toString();
        RowDays rowDays;
        const int unused = rows.value(9 + 3 * 8).toInt();
        for (int k = 0; k < 8; ++k) {
            CourseSlot &course = row.course[k];
            if (unused & (1 << k)) {
                course.name = notIncludedText;
                continue; // rowDays[k]: not in use
            }
            course.planComplete = rows.value(11 + 3 * k).toBool();
            const QVariant name = rows.value(9 + 3 * k);
            const QVariant date = rows.value(10 + 3 * k);
            course.name = name.toString();
            const QString dateText
                = date.metaType().id() == QMetaType::QString ? date.toString() : QString();
            const std::optional<SlotDay> slot = slotDay(name, course.name, date, dateText);
            if (slot && slot->day >= 0) {
                // What readDate makes of it, without reading the text again.
                const qint32 day = slot->day;
                course.date = slot->longer && dateText.at(10).isDigit()
                    ? QDate()
                    : QDate(day / 10000, day / 100 % 100, day % 100);
            } else {
                course.date = DatabaseLayer::readDate(date);
            }
            if (days && *plain) {
                if (slot)
                    rowDays[k] = *slot;
                else
                    *plain = false;
            }
        }
        list.append(std::move(row));
        if (days && *plain)
            days->append(rowDays);
    }
    return true;
}

// The list's statement with a condition (may be empty) and the values it binds.
ListStatement listStatement(const QString &where = QString(), const QVariantList &whereValues = {})
{
    QStringList columns = DatabaseLayer::listColumns().mid(0, 9);
    QStringList unused;
    QVariantList values;
    QVariantList unusedValues;
    for (int k = 0; k < 8; ++k) {
        const QString name = courseColumn(k, "Name");
        const QString date = courseColumn(k, "Date");
        const QString plan = courseColumn(k, "Plan");
        const QString empty
            = QStringLiteral("CASE WHEN ") + name + QStringLiteral(" = ? THEN NULL ELSE ");
        columns << empty + name + QStringLiteral(" END") << empty + date + QStringLiteral(" END")
                << plan;
        values << notIncluded() << notIncluded();
    }
    for (int k = 0; k < 8; ++k) {
        unused << QStringLiteral("CASE WHEN ") + courseColumn(k, "Name")
                + QStringLiteral(" = ? THEN ") + QString::number(1 << k)
                + QStringLiteral(" ELSE 0 END");
        unusedValues << notIncluded();
    }
    columns << unused.join(QStringLiteral(" + "));
    ListStatement statement;
    statement.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM Patients")
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    statement.values = values + unusedValues + whereValues;
    return statement;
}

} // namespace

std::optional<QList<ListRow>> SelectPatients(const ListFilter &filter, const QString &caller,
                                             bool *fileChanged)
{
    // A list never comes from a file that was replaced at its path meanwhile (a backup
    // restored while Kalvora runs): the user is told, and the file now there is read.
    if (!DatabaseLayer::LocalFileBeforeRead(fileChanged))
        return std::nullopt;
    const ListStatement all = listStatement();
    ListStatement statement = all;
    if (filter.firstDay) {
        QStringList terms;
        QVariantList values;
        for (int k = 0; k < 8; ++k) {
            // An empty course title may be stored as NULL, which "<>" alone would drop.
            terms.append(QStringLiteral("((") + courseColumn(k, "Name")
                         + QStringLiteral(" IS NULL OR ") + courseColumn(k, "Name")
                         + QStringLiteral(" <> ?) AND ") + courseColumn(k, "Date")
                         + QStringLiteral(" >= ? AND ") + courseColumn(k, "Date")
                         + QStringLiteral(" <= ?)"));
            values << notIncluded() << DatabaseLayer::dateValue(*filter.firstDay)
                   << DatabaseLayer::dateValue(filter.lastDay);
        }
        statement = listStatement(
            QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values);
    }

    const auto matches = [](const QString &wanted, const QString &stored) {
        return wanted.isEmpty() || wanted.compare(stored, Qt::CaseInsensitive) == 0;
    };
    const auto keep = [&filter, &matches](const ListRow &row) {
        return matches(filter.doctor, row.doctor) && matches(filter.resident, row.resident)
            && matches(filter.planner, row.planner);
    };
    const bool anyStaff
        = !filter.doctor.isEmpty() || !filter.resident.isEmpty() || !filter.planner.isEmpty();

    const std::optional<DatabaseLayer::DataVersion> version
        = KeptCaches::enabled() ? DatabaseLayer::CurrentDataVersion() : std::nullopt;
    if (!version) {
        QList<ListRow> list;
        if (!readListRows(caller, statement, keep, list))
            return std::nullopt;
        return list;
    }

    QList<KeptList> &kept = keptLists();
    // Lists of another version of the data are of no more use.
    kept.removeIf([&version](const KeptList &list) { return !(list.version == *version); });
    // The kept list of a statement, read (and kept) when there is none; nothing when the
    // select failed.
    const auto keptOf = [&](const ListStatement &read) -> std::optional<const KeptList *> {
        const auto found = std::find_if(kept.cbegin(), kept.cend(), [&](const KeptList &list) {
            return list.sql == read.sql && list.values == read.values;
        });
        if (found != kept.cend())
            return &*found;
        // The slots are gathered for the list of every plan only.
        KeptList list {*version, read.sql, read.values,
                       {},       {},       read.sql == all.sql && read.values == all.values};
        if (!readListRows(caller, read, {}, list.rows, &list.days, &list.plainDays))
            return std::nullopt;
        if (!list.plainDays)
            list.days.clear();
        if (kept.size() >= kKeptLists)
            kept.removeFirst();
        kept.append(std::move(list));
        return &kept.constLast();
    };

    // A date window over the kept list of every plan: the same rows, in the same order. With
    // none kept, the list of every plan is read for it: the window's list and outlook, and the
    // e-mail's look-aheads, then read the file once.
    const std::optional<qint32> first = filter.firstDay ? boundDay(*filter.firstDay) : std::nullopt;
    const std::optional<qint32> last = boundDay(filter.lastDay);
    if (first && last) {
        const std::optional<const KeptList *> every = keptOf(all);
        if (!every)
            return std::nullopt;
        if ((*every)->plainDays) {
            QList<ListRow> list;
            for (qsizetype i = 0; i < (*every)->rows.size(); ++i) {
                const RowDays &days = (*every)->days.at(i);
                if (std::any_of(days.begin(), days.end(),
                                [&](const SlotDay &slot) { return inWindow(slot, *first, *last); })
                    && keep((*every)->rows.at(i)))
                    list.append((*every)->rows.at(i));
            }
            return list;
        }
    }

    const std::optional<const KeptList *> found = keptOf(statement);
    if (!found)
        return std::nullopt;
    if (!anyStaff)
        return (*found)->rows;
    QList<ListRow> list;
    for (const ListRow &row : std::as_const((*found)->rows)) {
        if (keep(row))
            list.append(row);
    }
    return list;
}

std::optional<QDate> ParseTypedDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date;
    Msg::show(QStringLiteral("\"") + text + QStringLiteral("\" is not a date."),
              QStringLiteral("Type the date as YYYY-MM-DD, for example 2026-03-02."),
              Msg::Icon::Warning);
    return std::nullopt;
}

} // namespace PlanRows

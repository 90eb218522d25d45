/*
 * Moves plans between the plan in memory and the Patients table: a row is built from the Module1
 * globals and stored, a stored image is handed back to the plan window, and rows are deleted on
 * request or by age. Each change to the table runs inside a DatabaseLayer::Transaction next to a
 * detail::KeptListEdit that is told of the same deletions and insertions, and the two are finished
 * by one kept.commit(transaction). A return before that commit abandons the change, so new code
 * must keep the order: create the edit, open the transaction, change the rows, tell the edit,
 * commit.
 */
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
#include "patientdb/core/PlanRows_Private.h"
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

using detail::courseColumn;
using detail::notIncluded;

// Deletes the rows stored under key; the kept list is told which.
bool deleteKey(const QString &key, detail::KeptListEdit &kept)
{
    // Asked before the DELETE runs, while the key still has its rows; kept hears of them only if
    // the statement succeeds.
    const QList<qint64> rows = kept.rowsOf(key);
    if (!DatabaseLayer::MySQLExecute(QStringLiteral("DELETE FROM Patients WHERE Filename = ?"),
                                     {key}))
        return false;
    // Nothing is committed here. StoreRow and DoDeleteDBPatient own the transaction and must still
    // commit it.
    kept.deleted(rows);
    return true;
}

// Decides whether a lacking engine gets the "not connected" message in AddPatientToDatabase. With
// any other location value that message is skipped and the store is attempted.
bool locationKnown()
{
    return Module1::gPrefs.databaseLocation == kLocalDatabase
        || Module1::gPrefs.databaseLocation == kRemoteDatabase;
}

// The last day of an included course as the automatic deletion counts it: start + length.
QDate courseEnd(const RegimenClass &course)
{
    // A negative length counts as 0 days and an enormous one stops at 36500, so a damaged number
    // cannot throw the date far off. A start of 2026-03-02 with 5 days gives 2026-03-07.
    const qint32 days = std::clamp<qint32>(course.numDays, 0, 36500);
    return course.startDate.date().addDays(days);
}

} // namespace

// Writes the current plan into memory through the same SaveFile routine that takes any stream. An
// empty result counts as a failure even if SaveFile reports success, so a row from RowFromPlan
// never carries an empty image.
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

// Snapshots the globals without changing them. The image is made first, so a plan that cannot be
// written yields no row at all. The date passed in fills two gaps: an empty ID becomes that day,
// such as 2026-03-02, and a course that is not included is dated with it.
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
    // Built from the row's ID, after the fallback above, so the key and the ID column agree even
    // when the plan has no ID.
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
    // All eight slots are filled, whatever the plan includes. Dating an unused slot today also
    // holds off the automatic deletion, which wants every slot's date before the cut-off: stored
    // on 2026-03-02 with a 30 day limit, the row can go from 2026-04-02 at the earliest.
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
        // AutoDeletePatients selects these columns through the same courseColumn helper, and
        // compares the name with notIncluded() and the date with its cut-off, so a change in what
        // is stored here must be matched there.
        record.append({courseColumn(k, "Name"), row.course[k].name});
        record.append({courseColumn(k, "Date"), DatabaseLayer::dateValue(row.course[k].date)});
        record.append({courseColumn(k, "Plan"), row.course[k].planComplete});
    }
    record.append({QStringLiteral("Filename"), row.filename});
    return record;
}

} // namespace

// Replaces rather than updates: every row whose key matches is deleted, then the new one is
// inserted, all in one transaction. AddPatientToDatabase tells the user that an earlier plan is
// kept when this returns false, so no step may commit on its own.
bool StoreRow(const PatientRow &row)
{
    const QList<QPair<QString, QVariant>> record = recordOf(row);
    // Declared before the transaction, so on an early return the transaction is destroyed first
    // and the list edit after it.
    detail::KeptListEdit kept(QStringLiteral("AddPatientToDatabase"));
    DatabaseLayer::Transaction transaction;
    // The lock is tried only in an active transaction, and before the matching keys are read, so
    // that the list of rows to replace is taken under it.
    if (!transaction.active()
        || !DatabaseLayer::LockKey(QStringLiteral("AddPatientToDatabase"), row.filename))
        return false;
    // No value means the lookup failed and the store stops. An empty list simply means a new plan:
    // the loop below does nothing and only the insert runs.
    const std::optional<QStringList> keys
        = DatabaseLayer::MatchingKeys(QStringLiteral("AddPatientToDatabase"), row.filename);
    if (!keys)
        return false;
    for (const QString &key : *keys) {
        if (!deleteKey(key, kept))
            return false;
    }
    // The old rows are already deleted within the transaction at this point, so a failed insert
    // must leave without a commit.
    if (!DatabaseLayer::MyInsertRecord(Table::Patients, record))
        return false;
    kept.inserted(row.filename);
    return kept.commit(transaction);
}

// Runs the checks that need no table first, then stores. Each refusal before StoreRow leaves the
// table as it was.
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
    // The limit is in bytes, not characters, and a key of exactly kMaxKeyBytes still passes.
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

// The local copy is optional and its outcome does not matter here: the result tells only whether
// the database took the plan.
bool SavePatientToDatabase()
{
    if (Module1::gPrefs.saveLocalPatient) {
        // Cleared on both sides of DoSave, so an earlier cancel does not reach it and a cancel
        // during it does not linger after the database store.
        Module1::gUserCanceled = false;
        Module1::DoSave();
        Module1::gUserCanceled = false;
    }
    return AddPatientToDatabase();
}

// A failed query and an unknown key both give no value. A row whose image column is empty gives an
// empty array instead, so callers must not take a value to mean a usable plan.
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

// The plan travels from the row through a check and a temporary file to the opener. A given open
// function takes the place of PlanDocuments::OpenDocument. Either one must finish reading the file
// before it returns, because the folder goes away with this call.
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
    // The file has a fixed name instead of the key, so characters in a key that a file name cannot
    // hold do no harm.
    const QString path = folder.filePath(QLatin1String(PlanDocuments::kTempImageName));
    QSaveFile file(path);
    // QSaveFile puts the file at its path only on commit, so the opener may run only after that. A
    // short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(*image) != image->size() || !file.commit()) {
        Msg::show(QStringLiteral("Could not open ") + key, file.errorString(), Msg::Icon::Warning);
        return false;
    }
    return open ? open(path) : PlanDocuments::OpenDocument(path);
}

// False covers both a declined question and a failed delete, so a caller cannot tell them apart.
bool DoDeleteDBPatient(const QString &key)
{
    Msg::Request request;
    request.text = QStringLiteral("Delete ") + key + QStringLiteral(" from database?");
    request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    request.defaultButton = 0;
    request.cancelButton = 1;
    request.icon = Msg::Icon::Warning;
    // The answer is the button's index, 0 being Yes; anything else leaves the row alone.
    if (Msg::ask(request) != 0)
        return false;
    detail::KeptListEdit kept(QStringLiteral("DoDeleteDBPatient"));
    DatabaseLayer::Transaction transaction;
    return transaction.active() && deleteKey(key, kept) && kept.commit(transaction);
}

// The cut-off day itself is still kept, since the comparisons with it are strict: 30 days before
// 2026-03-31 is 2026-03-01, and only earlier dates count as past. Widening before the minus keeps
// the negation from overflowing.
QDate cutOffDay(const QDate &today, int days)
{
    return today.addDays(-qint64(days));
}

namespace {

// Called by AutoDeletePatients between judging the rows and deleting them, the moment at which
// another client could change one. Empty means no step.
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
    // An empty path or a refused target leaves this empty, and the test below then stops before
    // opening anything. The rows are already gone by now, so a log that cannot be written only
    // gives a warning.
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

// Works in two passes: the first reads and judges the rows without changing anything, the second
// deletes the doomed ones in a single transaction. Returns 0 when switched off, the number of rows
// really removed on success, and no value when a query or the commit fails.
std::optional<int> AutoDeletePatients()
{
    PrefsClass &prefs = Module1::gPrefs;
    if (!prefs.autoDelete)
        return 0;
    // The replacement is written into the preferences too. Without it, 0 days would put the
    // cut-off at today and take plans that ended yesterday.
    if (prefs.autoDeleteDays < 1)
        prefs.autoDeleteDays = 30;
    // Worked out once, so the selection, the judgement, the delete and the log share one day even
    // if midnight passes meanwhile.
    const QDate cutOff = cutOffDay(DateTime::now().date(), prefs.autoDeleteDays);

    // Every slot's date before the cut-off is needed (a course ends after it starts); the
    // stored plans then tell when the included courses end.
    QString sql = QStringLiteral("SELECT Filename, KLVFileImage");
    QString where;
    QVariantList values;
    for (int k = 0; k < 8; ++k) {
        // Fixes the result columns read below: 0 is the key, 1 the image, then name and date in
        // turn, at 2 + 2k and 3 + 2k. Slot k = 2 is therefore at 6 and 7.
        sql += QStringLiteral(", ") + courseColumn(k, "Name") + QStringLiteral(", ")
            + courseColumn(k, "Date");
        where += (k ? QStringLiteral(" AND ") : QString()) + QLatin1Char('(')
            + courseColumn(k, "Date") + QStringLiteral(" < ?)");
        // One value for each of the eight placeholders in where; the delete reuses both together.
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
        // Lives only in this block, so the query is finished before the delete's transaction
        // opens.
        QSqlQuery rows;
        if (!DatabaseLayer::MySQLSelect(QStringLiteral("AutoDeletePatients"), sql, values, rows))
            return std::nullopt;
        while (rows.next()) {
            const QString key = rows.value(0).toString();
            const QByteArray image = rows.value(1).toByteArray();
            bool ended = true;
            // Decoded at most once per row, and only when a slot names an included course; a row
            // of unused slots is judged by its dates alone.
            std::optional<KLVDocument> plan;
            for (int k = 0; k < 8 && ended; ++k) {
                // Repeats the SQL condition on the date as read here, so a date that does not
                // convert keeps the row.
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
                // An end on the cut-off day keeps the row. With a cut-off of 2026-03-01 and a
                // start of 2026-02-20, 9 days end on 2026-03-01 and stay, while 8 days end on
                // 2026-02-28 and may go.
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
    detail::KeptListEdit kept(QStringLiteral("AutoDeletePatients"));
    DatabaseLayer::Transaction transaction;
    if (!transaction.active())
        return std::nullopt;
    QStringList removed;
    for (const Candidate &candidate : doomed) {
        // The order must follow the placeholders: the key, the eight dates, then the image if
        // removeJudged is used.
        QVariantList bound = {candidate.key};
        bound += values;
        if (!candidate.image.isEmpty())
            bound.append(candidate.image);
        const QList<qint64> keptRows = kept.rowsOf(candidate.key);
        int rows = 0;
        // One failed delete gives up the whole run, including rows already deleted in this
        // transaction.
        if (!DatabaseLayer::MySQLExecute(candidate.image.isEmpty() ? remove : removeJudged, bound,
                                         &rows))
            return std::nullopt;
        // No row hit means it was changed or removed since it was read; it is then neither counted
        // nor logged.
        if (rows > 0) {
            removed.append(candidate.key);
            kept.deleted(keptRows);
        }
    }
    if (!kept.commit(transaction))
        return std::nullopt;
    // Logged only after the commit, so the log never names a row that a failed commit left in
    // place.
    for (const QString &key : removed)
        logDeletion(key, cutOff);
    return int(removed.size());
}

// Blanks around the text are ignored, but a day that does not exist, such as 2026-02-30, is
// refused. The message is shown here, so a caller needs none of its own.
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

#pragma once

#include "patientdb/core/ChunkedList.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// The plans kept as rows of the Patients table: storing the open plan, fetching a stored plan
// back into the plan window, deleting by hand and automatically, and the patient list's
// query. Every statement goes through the database layer with bound values.
namespace PlanRows {

// The name column of a course slot that holds no included course.
inline constexpr char kNotIncluded[] = "not included";

struct CourseSlot
{
    QString name; // the course title, or kNotIncluded
    QDate date; // start date; the day of storing for a slot without an included course
    bool planComplete = false;
    bool operator==(const CourseSlot &) const = default;
};

// One row as the store writes it.
struct PatientRow
{
    QString filename; // the key: BuildFileName(name, ID, site, revision)
    QString name, ID, site, revision, doctor, resident, planner, gender, stage, protocol, misc,
        emailCC;
    bool emailOK = true;
    QByteArray image; // the plan document
    std::array<CourseSlot, 8> course;
};

// The open plan's document image, written in memory; nothing when the writer failed.
std::optional<QByteArray> PlanImage();
// The row of the open plan, with today as the day of storing; nothing when the image could
// not be made.
std::optional<PatientRow> RowFromPlan(const QDate &today);

// Stores a row: the rows whose key equals row.filename without regard to letter case are
// deleted and the row inserted in one transaction, during which no other client stores that
// key; any failure rolls back, so the old row stays. Database errors are reported by the
// layer; false when nothing was stored.
bool StoreRow(const PatientRow &row);
// Stores the open plan. Not connected, no document image, a text holding a character the
// tables cannot keep (named), or a key longer than DatabaseLayer::kMaxKeyBytes: says so,
// stores nothing and returns false.
bool AddPatientToDatabase();
// "Save to Database": first the plan document when the preferences ask for it (also when
// that save is cancelled the row is stored), then the row.
bool SavePatientToDatabase();

// The stored document image of a key; nothing when the select failed or there is no row.
std::optional<QByteArray> GetPatientFromDatabase(const QString &key);
// Fetches a stored plan and opens it: the image goes into a private temporary folder as
// "KLVTempFileImage.klv" (so the open names the plan after its patient), open is called with
// that path (it must read through the validated document reader; the default is
// PlanDocuments::OpenDocument), and the folder is removed afterwards. A key without a row
// shows "Could not get <key> from database"; an image the document reader refuses shows its
// message naming the key, and open is not called.
bool OpenPatientFromDatabase(const QString &key,
                             const std::function<bool(const QString &path)> &open = {});

// Asks "Delete <key> from database?" (Yes/No, caution); on Yes deletes the row in one
// transaction. True when the delete was committed.
bool DoDeleteDBPatient(const QString &key);
// The automatic deletion (when gPrefs.autoDelete is set; autoDeleteDays below 1 becomes 30):
// a row goes when every included course has ended (start + course length, from the stored
// plan) and every other slot was stored before the cut-off day (today - autoDeleteDays). A
// row whose plan cannot be read stays, and so does a row stored again (by another client)
// after the candidates were read: the delete repeats their conditions. Each deletion is
// appended to deletionLogFile(). The number of rows deleted, or nothing when a statement
// failed (then nothing is deleted).
std::optional<int> AutoDeletePatients();
// The log of the automatic deletions in the user's data folder, one line each: date and time,
// key, cut-off day (TAB-separated, UTF-8). Empty when there is no such folder.
QString deletionLogFile();
// Tests: runs between the reading of the candidates and their deletion.
void setBeforeAutoDeleteForTesting(std::function<void()> step);
// The cut-off day of the automatic deletion for a number of days.
QDate cutOffDay(const QDate &today, int days);

// One row of the patient list: the columns it shows, never the image. A slot without an
// included course is read without its date and plan flag (no list shows them).
struct ListRow
{
    QString name, ID, site, revision, doctor, resident, planner, emailCC;
    bool emailOK = false;
    std::array<CourseSlot, 8> course;
    // Slot k holds an included course.
    bool included(int k) const { return course[k].name != QLatin1String(kNotIncluded); }
    bool operator==(const ListRow &) const = default;
};

} // namespace PlanRows

// Kept in lists of thousands: moved as bytes when a list grows.
Q_DECLARE_TYPEINFO(PlanRows::ListRow, Q_RELOCATABLE_TYPE);

namespace PlanRows {

struct ListFilter
{
    // Empty: all. Names match without regard to letter case.
    QString doctor, resident, planner;
    // The date window: a row is listed when an included course starts within it (both ends
    // included). No first day: no date condition.
    std::optional<QDate> firstDay;
    QDate lastDay;
};

// A row of a list as the kept list holds it: lists handed out share their rows with it, and
// their chunks (a list of every plan changed by a row shares all but a chunk with the one before).
using ListedRow = std::shared_ptr<const ListRow>;
using ListedRows = ChunkedList<ListedRow>;

// The patient list's query, its rows in the list's order (by Name, ID, Site, Revision and the
// further listed columns, then by the order of storing); nothing when the select failed
// (reported by the layer). A local file replaced at its path meanwhile is told and the file
// now there read (DatabaseLayer::LocalFileBeforeRead; fileChanged, when given, is set when that
// happened or the file was found gone).
// The list of every plan is kept between calls: another staff filter or a date window is
// answered from it, the program's own stores and deletes put their rows into it or take them
// out (PlanRows::StoreRow, DoDeleteDBPatient, AutoDeletePatients), and another client's writes
// are followed through the database's change log (DatabaseLayer::ChangesBetween) by reading
// the rows they changed; where the log cannot tell, every row is read again. With the caches
// off (KeptCaches) every call reads afresh; on a server without a change log this login can
// read, lists are kept only while a ListReading is open.
std::optional<ListedRows> ListPatients(const ListFilter &filter,
                                       const QString &caller = QStringLiteral("BuildPatientDBList"),
                                       bool *fileChanged = nullptr);
// The same rows as copies.
std::optional<QList<ListRow>> SelectPatients(const ListFilter &filter,
                                             const QString &caller
                                             = QStringLiteral("BuildPatientDBList"),
                                             bool *fileChanged = nullptr);

// One action of the database window (an Update, a save, a delete, the window shown): on a
// server without a change log, while one is open the lists read of it are kept, so the list and
// the outlook of one action read the server once; the program's own write drops them. Nested
// ones share the outermost. Elsewhere the data's version tells when to read again.
class ListReading
{
public:
    ListReading();
    ~ListReading();
    ListReading(const ListReading &) = delete;
    ListReading &operator=(const ListReading &) = delete;
};

// Tests: how many times the list of every plan was read whole (every row of the table) since
// the program started.
qint64 fullReadsForTesting();

// A date typed by the user (YYYY-MM-DD); an invalid text shows a message naming it and gives
// nothing, so it never reaches a statement.
std::optional<QDate> ParseTypedDate(const QString &text);

} // namespace PlanRows

#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>

// The plan window's plan-wide file commands without widgets: a new plan, opening plan
// documents, the document scan, the BED table export and the recent-documents list. The
// window calls these and then refreshes its controls and the other windows.
namespace PlanDocuments {

// The name under which the patient database hands a stored plan over.
inline constexpr char kTempImageName[] = "KLVTempFileImage.klv";
// The suggested name of the BED table export.
inline constexpr char kBEDExportName[] = "KLVBED.txt";
// Entries of the recent-documents list at most.
inline constexpr int kMaxRecentDocuments = 20;
// Rows (fractions 1..kBEDTableSize) and columns (doses per fraction) of the BED table.
inline constexpr int kBEDTableSize = 50;

// The plan window's title for the open plan: "Kalvora" without a document name, else
// "Kalvora: " and gFileName.
QString PlanTitle();

// Resets the plan globals to a new plan: no document name, empty patient and staff, the
// preferences' holidays file with no user holidays, default plot and model settings, the
// tissue set and alpha/beta ratio of the effect shown back to their defaults, eight fresh
// courses with only the first included, and the equivalent course from the first course.
// The active course index and the effect shown are kept. Refreshing the windows is the
// caller's.
void ResetPlan();

// Opens the plan document at path into the plan. On success gFileName becomes the file's
// name (for the database image, the name built from the loaded patient's fields). A
// document that cannot be read leaves the plan and gFileName as they were (the reader shows
// its message). Refreshing the windows is the caller's.
bool OpenDocument(const QString &path);
// Reads the plan the program left at its last close (Module1::LoadRestore) and lays its
// fraction dates, as OpenDocument does; false when no restore document was read.
bool OpenRestore();

// The full path of the document named fileName in the patients folder: fileName must be a
// bare file name of an existing file there; else an empty text.
QString PatientDocumentPath(const QString &fileName);
// Opens the document named fileName from the patients folder; false, with nothing changed,
// when there is no such document.
bool OpenPatientDocument(const QString &fileName);

// Opens a stored plan image of the patient database: the image is written into a private
// temporary folder under kTempImageName and opened from there, so the plan is named after
// its patient. False when the image could not be written or read.
bool OpenDatabaseImage(const QByteArray &image);

// "Save to Database": hands the open plan to the patient database window's savePlan hook
// (WindowHooks::database); without that window the command does nothing.
void SavePatientToDatabase();

// Reads whose plan a document holds into the scan buffers (gTempPatientName,
// gTempDoctorName, gTempPatientID, gTempCourse, gTempHolidays), which are cleared first;
// the open plan is not touched. Reading stops after the user holidays, and the course records
// are kept as the document stores them. False without a stream, for a file whose first field
// is no code the full reader knows, or for a damaged document (the buffers then stay
// cleared); true otherwise. The stream's device is closed before returning.
bool LoadFileScan(QDataStream *stream);
bool ScanDocument(const QString &path);

// The dose per fraction of column k (0..kBEDTableSize-1), in cGy: 20, 40, ... 1000.
double BEDColumnDose(int k);
// The BED table of the active course for the tissue shown (gAcuteEffects) under the plan's
// model: a header line and one line per number of fractions, tab-separated, no line ends.
QStringList BEDTableLines();
// Writes BEDTableLines to path atomically, each line ended by a line feed. A failure shows
// a message, keeps any file already there and returns false.
bool ExportBEDTable(const QString &path);

// The file names of the newest plan documents (".klv", not hidden, no folders) of the
// patients folder, newest first, at most kMaxRecentDocuments.
QStringList RecentPatientDocuments();
// The same for any folder.
QStringList RecentDocumentsIn(const QString &folder);

} // namespace PlanDocuments

#include "planwindow/core/PlanDocuments.h"

#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/FileIO.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/PlanDefaults.h"
#include "model/PlotDefaults.h"
#include "model/StreamIO.h"
#include "model/WindowHooks.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelParameters.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/TreatmentDays.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace PlanDocuments {

namespace {

constexpr qint32 kLastWithoutUserHolidays = 104;
constexpr qint32 kLastWithoutPatientID = 105;
constexpr qint32 kSixteenCourses = 107;
constexpr qint32 kOldCourseRecords = 4;
constexpr qint32 kVersion107CourseRecords = 16;

constexpr double kBEDColumnStep = 20.0; // cGy
const QString kCellMask = QStringLiteral("####.00");

bool isTempImageName(const QString &name)
{
    return name.compare(QLatin1String(kTempImageName), Qt::CaseInsensitive) == 0;
}

void clearScanBuffers()
{
    using namespace Module1;
    gTempPatientName.clear();
    gTempDoctorName.clear();
    gTempPatientID.clear();
    for (int i = 0; i < int(gTempCourse.size()); ++i) {
        gTempCourse[i] = RegimenClass();
        gTempCourse[i].Init(i);
    }
    gTempHolidays.Init();
}

void skipItems(QDataStream &s, int count, void (*read)(QDataStream &))
{
    for (int i = 0; i < count; ++i)
        read(s);
}
void skipInt(QDataStream &s)
{
    StreamIO::readInt32(s);
}
void skipDouble(QDataStream &s)
{
    StreamIO::readDouble(s);
}
void skipBool(QDataStream &s)
{
    StreamIO::readBool(s);
}
void skipText(QDataStream &s)
{
    StreamIO::readPString(s);
}

// What the scan takes from a document, collected before any of it reaches the buffers.
struct ScanResult
{
    QString patientName;
    QString doctorName;
    QString patientID;
    std::array<RegimenClass, 8> course;
    QList<MyDateClass> holidays;
};

// Reads the document up to the end of its user holidays, each group under the version gate
// of the full reader (a gate is the last version without that group). The course records are
// kept as stored: none of the full reader's corrections is applied. False when the data ends
// early or holds more course records than a document can.
bool scanStream(QDataStream &s, qint32 version, ScanResult &out)
{
    skipItems(s, 3, skipInt);
    const qint32 storedCount = StreamIO::readInt32(s);
    skipItems(s, 3, skipInt);
    for (qint32 gate : {113, 129, 137})
        if (version > gate)
            skipItems(s, 8, skipInt);

    skipItems(s, 16, skipDouble);
    if (version > 135)
        skipItems(s, 8, skipDouble);

    skipItems(s, 8, skipBool);
    for (qint32 gate : {124, 128, 131, 138})
        if (version > gate)
            skipItems(s, 8, skipBool);
    for (qint32 gate : {130, 131})
        if (version > gate)
            skipItems(s, 16, skipBool);

    skipItems(s, 4, skipText);
    out.patientName = StreamIO::readPString(s);
    skipItems(s, 2, skipText);
    out.doctorName = StreamIO::readPString(s);
    if (version > kLastWithoutPatientID) {
        out.patientID = StreamIO::readPString(s);
        skipItems(s, 7, skipText);
    }
    if (version > 112) {
        skipItems(s, 8, skipText);
        if (version > 126)
            skipItems(s, 16, skipText);
        skipItems(s, 8, skipText);
    }
    if (!StreamIO::ok(s))
        return false;

    qint32 records = storedCount;
    if (version == kSixteenCourses)
        records = kVersion107CourseRecords;
    else if (version < kSixteenCourses)
        records = kOldCourseRecords;
    else if (records > KLVDocument::kMaxCourseRecords)
        return false;

    // The equivalent course goes into element 0, which course record 0 then replaces.
    out.course[0].Read(s);
    const qint32 last = qint32(out.course.size()) - 1;
    for (qint32 i = 0; i < records && StreamIO::ok(s); ++i) {
        RegimenClass &slot = out.course[std::min(i, last)];
        slot.Read(s);
        slot.courseNum = i;
    }
    if (!StreamIO::ok(s))
        return false;

    if (version > kLastWithoutUserHolidays) {
        HolidayClass holidays;
        if (!holidays.ReadBinary(s, version) || !StreamIO::ok(s))
            return false;
        out.holidays = holidays.dateList;
    }
    return true;
}

double cellValue(RegimenClass &course, int n, double dose, double ab, qint32 lqMode, double dt,
                 double dtk)
{
    course.numFractions = n;
    course.RxFrac = dose;
    switch (course.type) {
    case 4: // permanent implant
        course.totalDose = Module1::GetIsotopeThalf(course.isotope) * (course.doseRate * 1.44);
        return Module1::CalcBEDPerm(course, ab);
    case 3: // LDR
        course.totalDose = n * Module1::GetDosePerFraction(course);
        return n * Module1::CalcBEDLDR(course, ab);
    case 1: // SRS
    case 2: // HDR
    case 5: // SBRT
        course.totalDose = n * Module1::GetDosePerFraction(course);
        return Module1::CalcBEDSBRT(course, course.Alpha, ab, lqMode, dt, dtk,
                                    Module1::gAcuteEffects);
    default: // EBRT
        course.totalDose = n * Module1::GetDosePerFraction(course);
        return Module1::CalcBED(course, ab);
    }
}

// The table writes no digit before the point below 1 (".21", "-.50").
QString tableNumber(double value)
{
    QString text = Format(value, kCellMask);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

QString cellText(double value)
{
    // A model without a finite answer leaves the cell empty rather than writing a number.
    return std::isfinite(value) ? tableNumber(value) : QString();
}

} // namespace

QString PlanTitle()
{
    if (Module1::gFileName.isEmpty())
        return QStringLiteral("Kalvora");
    return QStringLiteral("Kalvora: ") + Module1::gFileName;
}

void ResetPlan()
{
    using namespace Module1;
    // Where a new plan differs from the start-up: the holiday file comes from the
    // preferences, the user holidays are cleared in place, the calendar is asked for the gaps
    // again, the x range of the NTCP plot is automatic, only the effect shown gets its default
    // tissue back, course 1 is included and the equivalent course keeps course 1's colour
    // with its doses. The transition doses, the plot choice, the curve styles, the calendar
    // font and the active course stay as they were.
    setPlanDefaults();

    // The new plan's rules hold for its recalculation, whether or not the calendar is shown.
    UseHolidays(gPrefs.holidays);
    ClearUserHolidays();

    gPlotAutoX = true;

    InitBEDPlotColors();
    g2WeekOutlookStartDate = DateTime::today12().TotalSeconds();

    setDefaultTissue(gAcuteEffects);

    for (int i = 0; i < int(gCourse.size()); ++i)
        gCourse[i].Init(i);
    gCourse[0].include = true;

    initEquivalentCourse();
    gAlt.BID = false;
    gAlt.totalDose = gCourse[0].totalDose;
    gAlt.numFractions = gCourse[0].numFractions;
    gAlt.RxFrac = gCourse[0].RxFrac;
    gAlt.numDays = CalcNumDays(gAlt);
    gAlt.doseRate = 0.0;
    gAlt.time = 0.0;
    gAlt.matchTR = true;
    gAlt.autoStart = true;
    gAlt.targetBED = 0.0;
    gAlt.type = 0;
}

namespace {

// The fraction dates of the plan's courses and of the equivalent course, which a document does
// not store: only the dates, the recalculation sets each course's length by its type.
void layFractionDates()
{
    for (RegimenClass &c : Module1::gCourse)
        Module1::CalcNumDays(c);
    Module1::CalcNumDays(Module1::gAlt);
}

} // namespace

bool OpenRestore()
{
    const bool read = Module1::LoadRestore();
    layFractionDates();
    return read;
}

bool OpenDocument(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!Module1::LoadKLVFile(path))
        return false;
    layFractionDates();
    // The document names its holiday rules: they hold from its first recalculation on.
    Module1::UseHolidays(Module1::gHolidaysFileName);
    const QString name = QFileInfo(path).fileName();
    Module1::gFileName = isTempImageName(name) ? Module1::DefaultDocumentName() : name;
    return true;
}

QString PatientDocumentPath(const QString &fileName)
{
    const QString folder = Module1::GetPatientFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    const QString path = Paths::childPath(folder, fileName);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return path;
}

bool OpenPatientDocument(const QString &fileName)
{
    const QString path = PatientDocumentPath(fileName);
    return !path.isEmpty() && OpenDocument(path);
}

bool OpenDatabaseImage(const QByteArray &image)
{
    QTemporaryDir dir; // private to the user, removed on return
    if (!dir.isValid())
        return false;
    const QString path = dir.filePath(QLatin1String(kTempImageName));
    if (!FileIO::saveBytes(path, image))
        return false;
    return OpenDocument(path);
}

void SavePatientToDatabase()
{
    // A copy, so a hook that installs or clears hooks cannot pull a function from under us.
    const auto savePlan = WindowHooks::database().savePlan;
    WindowHooks::call(savePlan);
}

bool LoadFileScan(QDataStream *stream)
{
    if (!stream)
        return false;
    clearScanBuffers();
    QIODevice *device = stream->device();
    if (!device)
        return false;

    stream->setByteOrder(QDataStream::BigEndian);
    StreamIO::prepare(*stream);
    bool ok = false;
    if (device->isSequential() || device->seek(0)) {
        const qint32 version = StreamIO::readInt32(*stream);
        // A code the full reader does not know (zeros, a picture, 101 or below) is no plan.
        if (!StreamIO::ok(*stream) || version < KLVDocument::kFirstVersionCode
            || version > KLVDocument::kMaxVersionCode) {
            ok = false;
        } else {
            ScanResult result;
            result.course = Module1::gTempCourse;
            if (scanStream(*stream, version, result)) {
                using namespace Module1;
                gTempPatientName = result.patientName;
                gTempDoctorName = result.doctorName;
                if (version > kLastWithoutPatientID)
                    gTempPatientID = result.patientID;
                gTempCourse = result.course;
                if (version > kLastWithoutUserHolidays)
                    gTempHolidays.dateList = result.holidays;
                ok = true;
            }
        }
    }
    device->close();
    return ok;
}

bool ScanDocument(const QString &path)
{
    QFile file;
    if (!FileIO::openForReading(file, path)) {
        clearScanBuffers();
        return false;
    }
    QDataStream s(&file);
    return LoadFileScan(&s);
}

double BEDColumnDose(int k)
{
    return kBEDColumnStep * (k + 1);
}

QStringList BEDTableLines()
{
    using namespace Module1;
    RegimenClass work;
    work.Init(0);
    if (gCourseNum >= 0 && gCourseNum < qint32(gCourse.size()))
        gCourse[gCourseNum].Copy(work, true);
    const bool acute = gAcuteEffects;
    const double ab = GetABRatio(acute);
    const qint32 lqMode = GetLQMode(acute);
    const double dt = GetDTDose(acute);
    const double dtk = GetDTkFactor(acute);
    work.doseRxPct = 100.0;
    work.doseTxPct = 100.0;

    QStringList lines;
    lines.reserve(kBEDTableSize + 1);
    QStringList header {QStringLiteral("NumF|DpF")};
    for (int k = 0; k < kBEDTableSize; ++k)
        header.append(tableNumber(BEDColumnDose(k)));
    lines.append(header.join(QLatin1Char('\t')));

    for (int n = 1; n <= kBEDTableSize; ++n) {
        QStringList row {QString::number(n)};
        for (int k = 0; k < kBEDTableSize; ++k)
            row.append(cellText(cellValue(work, n, BEDColumnDose(k), ab, lqMode, dt, dtk)));
        lines.append(row.join(QLatin1Char('\t')));
    }
    return lines;
}

bool ExportBEDTable(const QString &path)
{
    const QStringList lines = BEDTableLines();
    QString error;
    const bool written = FileIO::saveAtomically(
        path,
        [&lines](QIODevice &device) {
            QTextStream out(&device);
            for (const QString &line : lines)
                out << line << '\n';
            out.flush();
            return out.status() == QTextStream::Ok;
        },
        &error);
    if (written)
        return true;
    Msg::show(QStringLiteral("The BED table \"%1\" could not be written.")
                  .arg(QFileInfo(path).fileName()),
              error + QStringLiteral(" The file already there was kept."), Msg::Icon::Warning);
    return false;
}

QStringList RecentDocumentsIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    struct Entry
    {
        QString name;
        QDateTime modified;
    };
    QList<Entry> entries;
    const QFileInfoList infos
        = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &info : infos) {
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')) || !info.isFile())
            continue;
        if (!name.endsWith(QLatin1String(".klv"), Qt::CaseInsensitive))
            continue;
        entries.append({name, info.lastModified()});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.modified < b.modified; });
    QStringList names;
    for (auto it = entries.crbegin(); it != entries.crend() && names.size() < kMaxRecentDocuments;
         ++it)
        names.append(it->name);
    return names;
}

QStringList RecentPatientDocuments()
{
    return RecentDocumentsIn(Module1::GetPatientFolder());
}

} // namespace PlanDocuments

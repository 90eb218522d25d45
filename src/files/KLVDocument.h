#pragma once

#include "model/HolidayClass.h"
#include "model/IsoEffectClass.h"
#include "model/PatientClass.h"
#include "model/RegimenClass.h"

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QList>
#include <QString>
#include <array>

// Everything a klv plan document carries, held apart from the open plan so that a document is
// read completely before any of it reaches the plan. fromPlan() takes the open plan's values,
// toPlan() puts them back; write() and read() are the document's byte layout (big-endian).
class KLVDocument
{
public:
    // How a read ended. Only Ok leaves a document worth applying.
    enum class ReadStatus {
        Ok, // the whole document was read
        Truncated, // the data ended inside the document
        Foreign, // not a plan document (its first field is no version code the reader knows)
        Damaged, // a count beyond anything a document can hold, or data after its end
        BadValue, // a value no field or dialog of the program takes (refusedValue says which)
    };

    // Block 2, Int32 settings
    qint32 courseNum = 0;
    qint32 model = 0;
    qint32 whichPreview = 0;
    qint32 plotLastX = 0;
    qint32 whichPlot = 0;
    qint32 fontSizeIndex = 0;
    qint32 plotWidth = 0;
    qint32 plotHeight = 0;
    qint32 plotFirstX = 0;
    qint32 plotDivisions = 0;
    qint32 calendarFontSizeIndex = 0;
    qint32 numYLogs = 0;
    qint32 tdColumn = 0;
    qint32 tdIndex = 0;
    qint32 srcLeft = 0;
    qint32 srcTop = 0;
    qint32 srcWidth = 0;
    qint32 srcHeight = 0;
    qint32 plotXmajorIncr = 0;
    qint32 plotYmajorIncr = 0;
    qint32 numXLogs = 0;
    qint32 lqModeAcute = 0;
    qint32 lqModeLate = 0;

    // Block 3, Double settings
    double klv = 0;
    double tdDosePerFraction = 0; // cGy
    double abAcute = 0; // Gy
    double abLate = 0; // Gy
    double plotLowY = 0;
    double plotHiY = 0;
    double plotLateFactor = 0;
    double twoWeekOutlookStartDate = 0; // seconds of the date type
    double destWidth = 0;
    double destHeight = 0;
    double destLeft = 0;
    double destTop = 0;
    double dtAcute = 0; // Gy
    double dtLate = 0; // Gy
    double isoEffectTDmax = 0;
    double isoEffectDpFmax = 0;
    double dtkAcute = 0;
    double dtkLate = 0;
    double gaRatioAcute = 0;
    double gaRatioLate = 0;

    // Block 4, Boolean settings (the patient's emailOK travels in patient)
    bool plotAutoY = false;
    bool acuteEffects = false;
    bool inclProlif = false;
    bool genericProlif = false;
    bool auto2WeekOutlook = false;
    bool plotAcute = false;
    bool plotLate = false;
    bool plotAlpha = false;
    bool plotBeta = false;
    bool plotLQ = false;
    bool plotLQL = false;
    bool plotLegend = false;
    bool plotDataPoints = false;
    bool plotLQLX = false;
    bool plotN = false;
    bool acute2Heavy = false;
    bool late2Heavy = false;
    bool acuteHeavy = false;
    bool lateHeavy = false;
    bool acute2Dashed = false;
    bool late2Dashed = false;
    bool acuteDashed = false;
    bool lateDashed = false;
    bool saveLandscape = false;
    bool plotDRF = false;
    bool plotXmajor = false;
    bool plotXminor = false;
    bool plotYmajor = false;
    bool plotYminor = false;
    bool use2ABAcute = false;
    bool plotDpF = false;
    bool useTangentAcute = false;
    bool useTangentLate = false;
    bool use2ABLate = false;
    bool plotAutoX = false;
    bool plotNTCPasBED = false;
    bool listNTTasBED = false;
    std::array<bool, 17> bedHeavy {}; // 0..15 are stored
    std::array<bool, 17> bedDashed {}; // 0..15 are stored

    // Block 5, texts and colours (the patient's texts travel in patient)
    QString acuteName;
    QString lateName;
    QString residentName;
    QString plannerName;
    QString presetName;
    QString doctorName;
    QString holidaysFileName;
    QColor acuteColor;
    QColor lateColor;
    QColor late2Color;
    QColor acute2Color;
    QColor majorGridColor;
    QColor minorGridColor;
    std::array<QColor, 17> bedColor; // 0..15 are stored
    QString fontName;
    QString calendarFontName;

    PatientClass patient;

    // Blocks 6 to 9
    RegimenClass alt;
    std::array<RegimenClass, 8> course;
    HolidayClass userHolidays;
    QList<double> xData; // same length as yData
    QList<double> yData;
    QList<IsoEffectClass> isoEffect; // 16 sets

    // The open plan's values.
    static KLVDocument fromPlan();
    // Makes these values the open plan's.
    void toPlan() const;

    // Writes the whole document from position 0; false when the stream failed.
    bool write(QDataStream &stream) const;
    // Reads a document from position 0 over these values, which stand for what a document
    // does not carry, and repairs what it must. After any status but Ok the values are partly
    // read and must be dropped. version receives the document's code.
    ReadStatus read(QDataStream &stream, qint32 *version = nullptr);
    // After a BadValue read: the value refused and where it stood, as the message says it
    // ("course 3 has a repair half-time (T 1/2) of -3 hrs, which Kalvora does not accept").
    QString refusedValue;

    // Counts a document can hold; a larger count marks it as damaged.
    static constexpr qint32 kMaxCourseRecords = 8; // the plan's courses
    static constexpr qint32 kMaxDataPoints = 1000000;
    static constexpr qint32 kIsoEffectSets = 16;
    // The codes of the documents the reader knows. Codes up to 101 held nothing a plan is made
    // of; codes above the last are no version a Kalvora program writes.
    static constexpr qint32 kFirstVersionCode = 102;
    static constexpr qint32 kMaxVersionCode = 9999;

    // Offsets of a document as this build writes it (bytes from the start).
    static constexpr int kIntBlockOffset = 4;
    static constexpr int kDoubleBlockOffset = kIntBlockOffset + 31 * 4;
    static constexpr int kBoolBlockOffset = kDoubleBlockOffset + 24 * 8;
    static constexpr int kTextBlockOffset = kBoolBlockOffset + 72;

private:
    void repairAfterRead();
};

namespace Module1 {

// The plan document writer and reader on a stream the caller opened on the whole file.
// SaveFile writes the open plan; false without a stream or when the stream failed. LoadFile
// reads a document of any version and replaces the open plan only when the whole document
// was read. A damaged document, a file whose first field is no code the reader knows (a file
// of zeros, a picture) and a document holding a value no field or dialog takes (not finite,
// or below 0 where no editor takes that) show a message and leave the plan as it was.
bool SaveFile(QDataStream *stream);
bool LoadFile(QDataStream *stream);

// The same on a file: SaveKLVFile writes the open plan to path atomically (a failure shows a
// message and keeps the file already there); LoadKLVFile opens path and reads it with the
// reader above, naming the file in its message.
bool SaveKLVFile(const QString &path);
bool LoadKLVFile(const QString &path);

// Reads a document's bytes as LoadFile does, leaving the open plan alone: true when LoadFile
// would take them; otherwise shows LoadKLVFile's message, naming the document name, and
// returns false. For a document handed over in a file whose name means nothing to the user.
bool CheckPlanImage(const QByteArray &image, const QString &name);

} // namespace Module1

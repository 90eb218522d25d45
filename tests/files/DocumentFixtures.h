/*
 * Sets up plan state and turns it into document bytes by two routes that can be compared. fillPlan
 * writes into the Module1 globals, and KLVDocument::fromPlan takes a snapshot of them, both in
 * planBytes and in the Builder constructor. planBytes hands that snapshot to the program's own
 * writer, while Builder::bytes lays the groups out by hand according to the version. Call fillPlan
 * before either route when the distinct values matter, since later changes to the globals do not
 * reach a Builder that already exists.
 */
#pragma once

// Plan fixtures for the plan document tests: a plan with a distinct value in every stored
// field, and a document builder that lays out any version of the format on its own, so the
// reader and the writer are checked against an independent copy of the layout.

#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/StreamIO.h"
#include "model/Version.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <optional>

namespace DocumentFixtures {

// Toggles instead of setting a fixed value, so the result differs from the start-up value
// whichever that was. A second fillPlan without a reset in between turns the flags back.
inline void flip(bool &b)
{
    b = !b;
}

// Changes every field the document stores away from its start-up value.
inline void fillPlan()
{
    using namespace Module1;
    // Within each group of integers that Builder writes together, the values taken from here
    // differ, so two swapped fields show up. The two LQ modes, both 1, are the exception.
    gCourseNum = 3;
    gModel = 1;
    gWhichPreview = 4;
    gPlotLastX = 77;
    gWhichPlot = 7;
    gFontSizeIndex = 5;
    gPlotWidth = 611;
    gPlotHeight = 622;
    gPlotFirstX = 3;
    gPlotDivisions = 7;
    gCalendarFontSizeIndex = 4;
    gNumYLogs = 6;
    gTDColumn = 9;
    // Must stay below the size of gTolerance, which gets four entries at the end of this function.
    gTDindex = 2;
    gSrcLeft = 11;
    gSrcTop = 12;
    gSrcWidth = 413;
    gSrcHeight = 414;
    gPlotXmajorIncr = 4;
    gPlotYmajorIncr = 25;
    gNumXLogs = 3;
    gLQModeAcute = 1;
    gLQModeLate = 1;

    gKLV = 12.5;
    gTDDosePerFraction = 200;
    gABAcute = 8.5;
    gABLate = 2.5;
    gPlotLowY = -10;
    gPlotHiY = 350;
    gPlotLateFactor = 0.75;
    // Held as a count of seconds, because the document stores this date among its doubles.
    g2WeekOutlookStartDate = DateTime::fromYMD(2027, 3, 5, 12).TotalSeconds();
    // These four fractions are powers of two, so they are exact in binary and can be compared
    // without a tolerance.
    gDestWidth = 0.5;
    gDestHeight = 0.25;
    gDestLeft = 0.125;
    gDestTop = 0.0625;
    gDTAcute = 18;
    gDTLate = 5.5;
    gIsoEffectTDmax = 150;
    gIsoEffectDpFmax = 120;
    gDTkAcute = 1.25;
    gDTkLate = 0.8;
    gGARatioAcute = 4;
    gGARatioLate = 6;

    // A stored flag left out of this list keeps its start-up value, and a reader that skipped it
    // could then go unnoticed. Add new flags here as well as to the groups in Builder::bytes.
    for (bool *b :
         {&gPlotAutoY,     &gAcuteEffects,    &gInclProlif,     &gGenericProlif, &gAuto2WeekOutlook,
          &gPlotAcute,     &gPlotLate,        &gPlotAlpha,      &gPlotBeta,      &gPlotLQ,
          &gPlotLQL,       &gPlotLegend,      &gPlotDataPoints, &gPlotLQLX,      &gPlotN,
          &gAcute2Heavy,   &gLate2Heavy,      &gAcuteHeavy,     &gLateHeavy,     &gAcute2Dashed,
          &gLate2Dashed,   &gAcuteDashed,     &gLateDashed,     &gSaveLandscape, &gPlotDRF,
          &gPlotXmajor,    &gPlotXminor,      &gPlotYmajor,     &gPlotYminor,    &gUse2ABAcute,
          &gPlotDpF,       &gUseTangentAcute, &gUseTangentLate, &gUse2ABLate,    &gPlotAutoX,
          &gPlotNTCPasBED, &gListNTTasBED,    &gPatient.emailOK})
        flip(*b);
    for (int i = 0; i < 16; ++i) {
        gBEDHeavy[i] = !gBEDHeavy[i];
        gBEDDashed[i] = !gBEDDashed[i];
        // Components stay within 0 to 255 over the whole loop: entry 0 is (0, 255, 1) and entry 15
        // is (150, 105, 76).
        gBEDColor[i] = QColor(i * 10, 255 - i * 10, i * 5 + 1);
    }

    gAcuteName = QStringLiteral("Skin");
    gLateName = QStringLiteral("Rectum");
    // The accented letter makes the text encoding of stored strings part of the check.
    gResidentName = QStringLiteral("Dr Résident");
    gPlannerName = QStringLiteral("P. Lanner");
    gPresetName = QStringLiteral("Prostate 78");
    gDoctorName = QStringLiteral("Dr Who");
    gHolidaysFileName = QStringLiteral("Canada");
    gFontName = QStringLiteral("Liberation Sans");
    gCalendarFontName = QStringLiteral("DejaVu Sans");
    gAcuteColor = QColor(1, 2, 3);
    gLateColor = QColor(4, 5, 6);
    gLate2Color = QColor(7, 8, 9);
    gAcute2Color = QColor(10, 11, 12);
    gMajorGridColor = QColor(200, 201, 202);
    gMinorGridColor = QColor(230, 231, 232);

    gPatient.name = QStringLiteral("Doe");
    gPatient.ID = QStringLiteral("12345");
    gPatient.site = QStringLiteral("Prostate");
    gPatient.stage = QStringLiteral("T2a");
    gPatient.misc = QStringLiteral("second opinion");
    gPatient.protocol = QStringLiteral("RTOG 0415");
    gPatient.gender = QStringLiteral("F");
    gPatient.emailcc = QStringLiteral("cc@example.org");
    gPatient.revision = QStringLiteral("2");

    // The numbers agree with each other: 28 fractions of 250 give 7000.
    gAlt.numFractions = 28;
    gAlt.RxFrac = 250;
    gAlt.totalDose = 7000;
    gAlt.KLVdPower = 1.4;
    gAlt.name = QStringLiteral("Equivalent");
    // Each course gets its own fraction count, dose, name and dates, so a misplaced record can be
    // recognised. Course index 2 has 12 fractions of 182, total 2184. The type wraps after 5, so
    // the last two courses repeat types 0 and 1.
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = gCourse[i];
        c.type = i % 6;
        c.numFractions = 10 + i;
        c.RxFrac = 180 + i;
        c.totalDose = c.numFractions * c.RxFrac;
        c.savedosePerFrac = 100 + i;
        c.include = i % 2 == 0;
        c.sequence = i % 3;
        c.KLVdPower = 1.5 + i * 0.01;
        c.KLVTNPower = -0.2 + i * 0.01;
        c.name = QStringLiteral("Course %1").arg(i + 1);
        c.NTCP_comment = QStringLiteral("comment %1").arg(i);
        c.startDate = DateTime::fromYMD(2027, 3, 1 + i, 12);
        c.endDate = DateTime::fromYMD(2027, 4, 1 + i, 12);
    }

    gUserHolidays.Init();
    // The entry with the other rule sits in the middle, so leaving it out must close a gap and not
    // just shorten the list. The entries for month 3, day 10 and month 5, day 12 remain.
    for (int i = 0; i < 3; ++i) {
        MyDateClass e;
        e.year = 2027;
        e.month = 3 + i;
        e.day = 10 + i;
        e.schedule = i == 1 ? kHolidayFixedDate : kHolidaySkipDay; // the rule 0 one is not stored
        e.enabled = kHolidayClosed;
        e.name = QStringLiteral("unknown");
        e.comment = QStringLiteral("user defined %1").arg(i);
        gUserHolidays.dateList.append(e);
    }

    // Both lists need the same length, because Builder::bytes takes the number of points from
    // xData and indexes yData with it.
    gXData = {100, 200, 300};
    gYData = {0.5, 0.25, 0.125};

    // Course numbers run through 0 to 7 twice, while abRatio, BED and DT differ in every set, so
    // sets sharing a course can still be told apart.
    for (int i = 0; i < 16; ++i) {
        IsoEffectClass &set = gIsoEffectPlotData[i];
        set.enable = i % 2 == 0;
        set.courseNum = i % 8;
        set.abRatio = 1.5 + i;
        set.BED = 60 + i;
        set.DT = 6 + i;
        set.alpha = 0.3 + i * 0.01;
        set.acuteColor = QColor(i, 2 * i, 3 * i);
        set.lateDashed = i % 3 == 0;
    }

    // The stored tolerance entry index must name an entry.
    gTolerance = QList<ToleranceClass>(4);
}

// Makes no stream settings of its own; byte order and the like are left to KLVDocument::write.
inline QByteArray planBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    KLVDocument::fromPlan().write(s);
    return bytes;
}

// Lays out a document of version v from the values of d, with only the groups that version
// carries. records are the course records after the equivalent course; countField is the
// course count of block 2; holidays the user holidays block's entries (all written).
struct Builder
{
    qint32 v = VersionCode;
    // Scalars, strings, points and effect sets are read from here when bytes() runs, so a test may
    // change them after construction. Courses and holidays are copied out in the constructor;
    // change records and holidays for those.
    KLVDocument d;
    QList<RegimenClass> records;
    // Written as it stands and never derived from records, so changing it does not change how many
    // course records follow. Version 107 writes sixteen records while this still says 8.
    qint32 countField = 8;
    QList<MyDateClass> holidays;
    // Counts written in place of the true ones; the records written stop at the true number.
    std::optional<qint32> holidayCount;
    // With three points, a count of 5 writes 5 followed by three pairs, a count of 2 writes two
    // pairs, and a negative count writes none. setCount works the same way, but holidayCount
    // changes only the number, and every entry in holidays is still written.
    std::optional<qint32> pointCount;
    std::optional<qint32> setCount;

    explicit Builder(qint32 version) : v(version), d(KLVDocument::fromPlan())
    {
        for (const RegimenClass &c : d.course)
            records.append(c);
        // Applies the storing rule once, here. bytes() does not filter, so a test can append an
        // entry with another rule and have it written.
        for (const MyDateClass &e : d.userHolidays.dateList)
            if (e.schedule == kHolidaySkipDay)
                holidays.append(e);
        // Old versions carry fewer or more course records.
        if (v < 107) {
            // Version 106 thus has four records, 107 sixteen and 108 eight.
            records = records.mid(0, 4);
        } else if (v == 107) {
            // The extras copy the last course but carry fraction counts 100 to 107 and the names
            // Extra 9 to Extra 16, which tells them from the real eight.
            for (int i = 0; i < 8; ++i) {
                RegimenClass extra = d.course[7];
                extra.numFractions = 100 + i;
                extra.name = QStringLiteral("Extra %1").arg(i + 9);
                records.append(extra);
            }
        }
    }

    // The groups carry no tags, so their order and the version tests are the format itself; moving
    // or dropping one shifts everything after it. Each call builds the bytes afresh and leaves the
    // Builder unchanged.
    QByteArray bytes() const
    {
        using namespace StreamIO;
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QDataStream s(&buffer);
        // Must come before the first write, as it affects only values written afterwards.
        s.setByteOrder(QDataStream::BigEndian);
        prepare(s);
        writeInt32(s, v);
        for (qint32 x : {d.courseNum, d.model, d.whichPreview, countField, d.plotLastX, d.whichPlot,
                         d.fontSizeIndex})
            writeInt32(s, x);
        if (v > 113)
            for (qint32 x : {d.plotWidth, d.plotHeight, d.plotFirstX, d.plotDivisions,
                             d.calendarFontSizeIndex, d.numYLogs, d.tdColumn, d.tdIndex})
                writeInt32(s, x);
        // The closing zero fills the eighth place of the group; the next group pads six places
        // likewise.
        if (v > 129)
            for (qint32 x : {d.srcLeft, d.srcTop, d.srcWidth, d.srcHeight, d.plotXmajorIncr,
                             d.plotYmajorIncr, d.numXLogs, 0})
                writeInt32(s, x);
        if (v > 137)
            for (qint32 x : {d.lqModeAcute, d.lqModeLate, 0, 0, 0, 0, 0, 0})
                writeInt32(s, x);

        // The zeros in fifth and last place hold positions. Without the fifth, plotLowY and all
        // later doubles would move up by one.
        for (double x : {d.klv, d.tdDosePerFraction, d.abAcute, d.abLate, 0.0, d.plotLowY,
                         d.plotHiY, d.plotLateFactor, d.twoWeekOutlookStartDate, d.destWidth,
                         d.destHeight, d.destLeft, d.destTop, d.dtAcute, d.dtLate, 0.0})
            writeDouble(s, x);
        if (v > 135)
            for (double x : {d.isoEffectTDmax, d.isoEffectDpFmax, d.dtkAcute, d.dtkLate,
                             d.gaRatioAcute, d.gaRatioLate, 0.0, 0.0})
                writeDouble(s, x);

        for (bool x : {d.plotAutoY, d.acuteEffects, d.inclProlif, d.genericProlif,
                       d.auto2WeekOutlook, d.plotAcute, d.plotLate, d.patient.emailOK})
            writeBool(s, x);
        if (v > 124)
            for (bool x : {d.plotAlpha, d.plotBeta, d.plotLQ, d.plotLQL, d.plotLegend,
                           d.plotDataPoints, d.plotLQLX, d.plotN})
                writeBool(s, x);
        if (v > 128)
            for (bool x : {d.acute2Heavy, d.late2Heavy, d.acuteHeavy, d.lateHeavy, d.acute2Dashed,
                           d.late2Dashed, d.acuteDashed, d.lateDashed})
                writeBool(s, x);
        if (v > 131)
            for (bool x : {d.saveLandscape, d.plotDRF, d.plotXmajor, d.plotXminor, d.plotYmajor,
                           d.plotYminor, d.use2ABAcute, d.plotDpF})
                writeBool(s, x);
        // Groups do not follow in order of version: these flags come before the heavy and dashed
        // ones, which older versions already have.
        if (v > 138)
            for (bool x : {d.useTangentAcute, d.useTangentLate, d.use2ABLate, d.plotAutoX,
                           d.plotNTCPasBED, d.listNTTasBED, false, false})
                writeBool(s, x);
        if (v > 130)
            for (int i = 0; i < 16; ++i)
                writeBool(s, d.bedHeavy[i]);
        if (v > 131)
            for (int i = 0; i < 16; ++i)
                writeBool(s, d.bedDashed[i]);

        for (const QString &x : {d.acuteName, d.lateName, d.patient.revision, d.residentName,
                                 d.patient.name, d.plannerName, d.presetName, d.doctorName})
            writePString(s, x);
        if (v > 105)
            for (const QString &x :
                 {d.patient.ID, d.holidaysFileName, d.patient.site, d.patient.stage,
                  d.patient.protocol, d.patient.misc, d.patient.gender, d.patient.emailcc})
                writePString(s, x);
        if (v > 112) {
            for (const QColor &c : {d.acuteColor, d.lateColor, d.late2Color, d.acute2Color,
                                    d.majorGridColor, d.minorGridColor})
                writeColor(s, c);
            // Fixed strings, here and in the six after the font names, keep places in the layout
            // and do not depend on d.
            writePString(s, QStringLiteral("000000"));
            writePString(s, QStringLiteral("000000"));
            // Versions 113 to 126 have the colours above but not these sixteen, so the font names
            // follow directly.
            if (v > 126)
                for (int i = 0; i < 16; ++i)
                    writeColor(s, d.bedColor[i]);
            writePString(s, d.fontName);
            writePString(s, d.calendarFontName);
            for (int i = 0; i < 6; ++i)
                writePString(s, QStringLiteral("none"));
        }

        // The inner layout of a course record comes from RegimenClass::Write, which is not given
        // v, so these records do not vary with the version. The effect sets at the end are written
        // the same way.
        d.alt.Write(s);
        for (const RegimenClass &c : records)
            c.Write(s);

        if (v > 104) {
            writeInt32(s, holidayCount.value_or(qint32(holidays.size())));
            for (const MyDateClass &e : holidays) {
                // Versions 105 to 108 have the holiday block without a year, so each entry starts
                // with its month.
                if (v >= 109)
                    writeInt32(s, e.year);
                for (qint32 x : {e.month, e.day, e.schedule, e.enabled})
                    writeInt32(s, x);
                writePString(s, e.name);
                writePString(s, e.comment);
            }
        }
        if (v > 125) {
            const qint32 count = pointCount.value_or(qint32(d.xData.size()));
            writeInt32(s, count);
            // Coordinates alternate, x then y for each point, and are not stored as two separate
            // lists.
            for (qint32 i = 0; i < qMin(count, qint32(d.xData.size())); ++i) {
                writeDouble(s, d.xData[i]);
                writeDouble(s, d.yData[i]);
            }
        }
        if (v > 136) {
            const qint32 count = setCount.value_or(qint32(d.isoEffect.size()));
            writeInt32(s, count);
            for (qint32 i = 0; i < qMin(count, qint32(d.isoEffect.size())); ++i)
                d.isoEffect[i].Write(s);
        }
        return out;
    }
};

} // namespace DocumentFixtures

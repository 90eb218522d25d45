/*
 * Saves one treatment course as an untagged binary record and loads it again, including records of
 * older layouts. Write produces just the current layout, while Read uses the leading number to
 * decide which later blocks are present. Both walk the values in the same order, so a change on
 * one side needs its match on the other, and a new block needs a version threshold. The colour,
 * the fraction dates and the enabled-day count are not stored; Read keeps the first two from the
 * course and recounts the third.
 */
#include "model/RegimenClass.h"

#include "model/StreamIO.h"
#include "model/Version.h"

#include <cmath>
#include <limits>

namespace {

// Layout thresholds of the course record.
constexpr qint32 kFirstVersionCode = 100; // a smaller first Int32 is the type of an old record
// The last version without the block; Read tests this one with > and the two below by their first
// version.
constexpr qint32 kLastWithoutExtraDoubles = 122;
constexpr qint32 kFirstWithLateRepairSwitch = 141;
constexpr qint32 kFirstWithIntendedMarks = 155;

// Fillers for six reserved strings. Read skips them by count and ignores their text, so the number
// must stay six.
const char *const kSpareTexts[]
    = {"string2", "string3", "string4", "string5", "string6", "string7"};

// Drops the fraction; a value outside Int32 saturates and NaN gives 0, so the cast is defined.
qint32 truncToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (v <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(std::trunc(v));
}

// Zero, negative and NaN percentages read as 100.
double positivePctOr100(double v)
{
    // A comparison with NaN is false, so NaN takes the fallback without a test of its own.
    return v > 0 ? v : 100.0;
}

} // namespace

void RegimenClass::Write(QDataStream &s) const
{
    StreamIO::prepare(s);
    // Bit i stands for weekday i: Monday to Friday sets bits 1 to 5, 2 + 4 + 8 + 16 + 32 = 62.
    qint32 mask = 0;
    for (int i = 0; i < 7; ++i)
        if (dayEnabled[i])
            mask += 1 << i;

    // Has to be at least kFirstVersionCode, or Read would take it for the course type of an old
    // record.
    StreamIO::writeInt32(s, VersionCode);
    StreamIO::writeInt32(s, type);
    StreamIO::writeInt32(s, EBRTLockedField);
    StreamIO::writeInt32(s, 0);
    StreamIO::writeInt32(s, 0);
    StreamIO::writeInt32(s, numDays);
    StreamIO::writeInt32(s, numFractions);
    StreamIO::writeInt32(s, LDRLockedField);
    StreamIO::writeInt32(s, isotope);
    StreamIO::writeInt32(s, gap);
    StreamIO::writeInt32(s, courseNum);
    // The slot is an Int32, so a saved dose of 187.5 cGy comes back as 187.
    StreamIO::writeInt32(s, truncToInt32(savedosePerFrac));
    StreamIO::writeInt32(s, TxDaysPerWk);
    StreamIO::writeInt32(s, sequence);
    StreamIO::writeInt32(s, mask);
    StreamIO::writeInt32(s, truncToInt32(savetotalDose));
    StreamIO::writeInt32(s, savenumFractions);

    for (double v : {KLV, NTCP, doseRate, time, targetBED, RBE, RxFrac, Tk, KLVdPower, KLVTNPower,
                     Tgap, Thalf, k, Tpot, Alpha, Beta, LateRepair, NTCP_N0})
        StreamIO::writeDouble(s, v);
    // Reserved doubles. Together with LateRepair, NTCP_N0 and doseTxPct they form the eight values
    // that Read expects just in records after version 122.
    for (int i = 0; i < 5; ++i)
        StreamIO::writeDouble(s, 0.0);
    for (double v : {doseTxPct, doseRxPct, AcuteBED, LateBED, AcutePC, LateRC, totalDose})
        StreamIO::writeDouble(s, v);
    StreamIO::writeDate(s, startDate);
    StreamIO::writeDate(s, endDate);

    for (bool v : {BID, include, planComplete, useK, matchTR, useLateRepair, simulation, autoStart,
                   AcuteIntended, LateIntended})
        StreamIO::writeBool(s, v);
    for (int i = 0; i < 6; ++i)
        StreamIO::writeBool(s, false);

    StreamIO::writePString(s, name);
    for (const char *spare : kSpareTexts)
        StreamIO::writePString(s, QString::fromLatin1(spare));
    StreamIO::writePString(s, NTCP_comment);
}

void RegimenClass::Read(QDataStream &s)
{
    StreamIO::prepare(s);
    // Work on a copy so a record cut short leaves this course as it was.
    RegimenClass r = *this;

    qint32 version = StreamIO::readInt32(s);
    // A first number of 155 is a version and the type follows; a first number of 2 is itself the
    // type (kHDR), and version 0 then selects the oldest layout.
    if (version >= kFirstVersionCode) {
        r.type = StreamIO::readInt32(s);
    } else {
        r.type = version;
        version = 0;
    }
    r.EBRTLockedField = StreamIO::readInt32(s);
    StreamIO::readInt32(s);
    StreamIO::readInt32(s);
    r.numDays = StreamIO::readInt32(s);
    r.numFractions = StreamIO::readInt32(s);
    r.LDRLockedField = StreamIO::readInt32(s);
    r.isotope = StreamIO::readInt32(s);
    r.gap = StreamIO::readInt32(s);
    r.courseNum = StreamIO::readInt32(s);
    r.savedosePerFrac = StreamIO::readInt32(s);
    // The treatment-day walk only knows weeks of 1 to 7 days.
    r.TxDaysPerWk = qBound(1, StreamIO::readInt32(s), 7);
    r.sequence = StreamIO::readInt32(s);
    // Held aside until the whole record has been read, because a mask without weekdays needs a
    // replacement.
    const qint32 mask = StreamIO::readInt32(s);
    r.savetotalDose = StreamIO::readInt32(s);
    r.savenumFractions = StreamIO::readInt32(s);

    for (double *f :
         {&r.KLV, &r.NTCP, &r.doseRate, &r.time, &r.targetBED, &r.RBE, &r.RxFrac, &r.Tk,
          &r.KLVdPower, &r.KLVTNPower, &r.Tgap, &r.Thalf, &r.k, &r.Tpot, &r.Alpha, &r.Beta})
        *f = StreamIO::readDouble(s);

    // Older records go straight from Beta to doseRxPct. Reading these eight doubles there would
    // swallow the values behind them; skipping them leaves the course's present LateRepair,
    // NTCP_N0 and doseTxPct.
    if (version > kLastWithoutExtraDoubles) {
        r.LateRepair = StreamIO::readDouble(s);
        r.NTCP_N0 = StreamIO::readDouble(s);
        for (int i = 0; i < 5; ++i)
            StreamIO::readDouble(s);
        r.doseTxPct = positivePctOr100(StreamIO::readDouble(s));
    }
    r.doseRxPct = positivePctOr100(StreamIO::readDouble(s));

    for (double *f : {&r.AcuteBED, &r.LateBED, &r.AcutePC, &r.LateRC, &r.totalDose})
        *f = StreamIO::readDouble(s);
    r.startDate = StreamIO::readDate(s);
    r.endDate = StreamIO::readDate(s);

    for (bool *f : {&r.BID, &r.include, &r.planComplete, &r.useK, &r.matchTR, &r.useLateRepair,
                    &r.simulation, &r.autoStart})
        *f = StreamIO::readBool(s);
    // The bool occupies its place in older records too, so it is read above to keep the position
    // and its value is then dropped.
    if (version < kFirstWithLateRepairSwitch)
        r.useLateRepair = false;

    // Earlier records end their bools after autoStart, so these eight must not be read from them;
    // the marks are cleared rather than kept from the course.
    if (version >= kFirstWithIntendedMarks) {
        r.AcuteIntended = StreamIO::readBool(s);
        r.LateIntended = StreamIO::readBool(s);
        for (int i = 0; i < 6; ++i)
            StreamIO::readBool(s);
    } else {
        r.AcuteIntended = false;
        r.LateIntended = false;
    }

    r.name = StreamIO::readPString(s);
    for (int i = 0; i < 6; ++i)
        StreamIO::readPString(s);
    r.NTCP_comment = StreamIO::readPString(s);

    // Nothing has touched the course yet. The method returns no result, so a caller cannot tell
    // from it that the course was left unchanged.
    if (!StreamIO::ok(s))
        return;

    // Only bits 0..6 are weekdays; a mask with none of them set would leave an empty week.
    if ((mask & 0x7F) != 0) {
        for (int i = 0; i < 7; ++i)
            r.dayEnabled[i] = (mask >> i) & 1;
    } else {
        r.dayEnabled = {false, true, true, true, true, true, false};
    }
    // The count is not in the record and must follow the days just set.
    r.numEnabledDays = r.CalcEnabledDays();
    *this = r;
}

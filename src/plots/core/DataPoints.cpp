/*
 * Turns the text of a tab-separated data file into the dose and survival lists of the
 * dose-response plot. LoadDataPointsFile reads the bytes, ParseDataPoints picks out the pairs, and
 * readNumber grades each field as no number, a finite one or one too large, which decides between
 * skipping a line and refusing the whole file. The global lists are written only after the parse
 * has succeeded, so a failed load keeps the old points.
 */
#include "plots/core/DataPoints.h"

#include "model/FileIO.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "plots/core/DecimalNumber.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace Module1 {

namespace {

const QString kBadFileText = QStringLiteral("this data file is empty or badly formated");

// None lets a line be skipped, as a heading would be, while Overflow such as "1e999" refuses the
// file.
enum class NumberText { None, Finite, Overflow };

// Whether text is a plain decimal number and nothing else, and whether its value is finite.
NumberText readNumber(const QString &text, double *value)
{
    const DecimalNumber::Scan number = DecimalNumber::scan(text);
    // The scan stops at the first character that does not fit, so a shorter length means trailing
    // text: "12 cGy" scans 2 of 6 characters and counts as None.
    if (number.length == 0 || number.length != text.size())
        return NumberText::None;
    if (!number.finite)
        return NumberText::Overflow;
    if (value)
        *value = number.value;
    return NumberText::Finite;
}

bool inRange(double value, double highest)
{
    return value >= 0 && value <= highest;
}

} // namespace

bool IsDataNumber(const QString &text, double *value)
{
    return readNumber(text, value) == NumberText::Finite;
}

std::optional<DataPairs> ParseDataPoints(const QString &text, int *refusedLine)
{
    if (refusedLine)
        *refusedLine = 0;
    DataPairs pairs;
    QString lf = text;
    // CRLF must go first: replacing single CRs first would turn each CRLF into two line ends and
    // throw off the reported line number.
    lf.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = lf.split(QLatin1Char('\n'));
    for (qsizetype number = 1; number <= lines.size(); ++number) {
        const QString &line = lines.at(number - 1);
        // Tested before the line is looked at, so a bad value after the 200th pair no longer
        // refuses the file.
        if (pairs.x.size() >= kMaxDataPairs)
            break;
        if (line.startsWith(QLatin1String("//")))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const qsizetype nextTab = line.indexOf(QLatin1Char('\t'), tab + 1);
        const QString first = line.left(tab);
        // A length of -1 takes the rest of the line when no second tab follows. Further columns
        // are ignored.
        const QString second = line.mid(tab + 1, nextTab < 0 ? -1 : nextTab - tab - 1);
        double x = 0;
        double y = 0;
        const NumberText xText = readNumber(first, &x);
        if (xText == NumberText::None)
            continue;
        const NumberText yText = readNumber(second, &y);
        if (yText == NumberText::None)
            continue;
        // Overflow needs its own test because readNumber then leaves x or y at 0, which would pass
        // the range check.
        if (xText == NumberText::Overflow || yText == NumberText::Overflow
            || !inRange(x, kMaxDataDose) || !inRange(y, kMaxDataSurvival)) {
            if (refusedLine)
                *refusedLine = int(number);
            return std::nullopt;
        }
        pairs.x.append(x);
        pairs.y.append(y);
    }
    if (pairs.x.isEmpty())
        return std::nullopt;
    return pairs;
}

QString DataPointsStartFolder()
{
    const QString folder = QDir(Paths::dataRoot()).filePath(QStringLiteral("KLVData"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

bool LoadDataPointsFile(const QString &path)
{
    FileIO::ReadError error = FileIO::ReadError::None;
    const std::optional<QByteArray> bytes = FileIO::readAll(path, &error);
    if (!bytes) {
        // A file too large for any data file opened but holds nothing usable; the others
        // did not open at all.
        if (error == FileIO::ReadError::TooLarge)
            Msg::show(kBadFileText);
        return false;
    }
    int refusedLine = 0;
    const std::optional<DataPairs> pairs
        = ParseDataPoints(FileIO::decodeLines(*bytes), &refusedLine);
    if (!pairs && refusedLine > 0) {
        // Which line holds the value, so the user can mend the file.
        const QString whole = QStringLiteral("#");
        Msg::show(QStringLiteral("Line %1 of this data file holds a value out of range.")
                      .arg(Format(refusedLine, whole)),
                  QStringLiteral("A dose lies between 0 and %1 cGy and a surviving fraction "
                                 "between 0 and %2. The data points were left as they were.")
                      .arg(Format(kMaxDataDose, whole), Format(kMaxDataSurvival, whole)),
                  Msg::Icon::Warning);
        return false;
    }
    if (!pairs) {
        Msg::show(kBadFileText);
        return false;
    }
    // Both lists are replaced together, so index i stays one pair.
    gXData = pairs->x;
    gYData = pairs->y;
    Msg::show(QString::number(pairs->x.size()) + QStringLiteral(" (x,y) data pairs were loaded"));
    return true;
}

} // namespace Module1

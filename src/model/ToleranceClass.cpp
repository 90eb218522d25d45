/*
 * Turns one tolerance entry into TAB-separated text lines and back. WriteEntry puts out the item
 * line and, if a label is not the default, a label line with the same number; ReadItemLine and
 * ReadLabelLine each take one such line, and both go through fieldsOf, which checks key and field
 * count before anything is stored. Field positions are fixed, so a change to the order in a line
 * builder needs the same change in its reader.
 */
#include "model/ToleranceClass.h"

#include "model/FileIO.h"
#include "model/Format.h"

#include <QStringList>
#include <cmath>

namespace {

constexpr int kFieldCount = 21;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Splits a line into its fields without the line end; empty when the key is not key + n or
// the field count is wrong.
QStringList fieldsOf(QString line, const QString &key, qint32 n)
{
    // Only line ends are cut, not other white space: trailing TABs stand for empty fields and must
    // still count towards the 21.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != kFieldCount || fields.first() != key + QString::number(n))
        return QStringList();
    return fields;
}

// An empty field reads as "0", as in the keyword data files.
QString textField(const QString &field)
{
    return field.isEmpty() ? QStringLiteral("0") : field;
}

bool numberField(const QString &field, double &value)
{
    if (field.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    const double v = field.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

// The order is that of the TD arrays' indexes, so these texts also label the columns. They are the
// starting labels of a new entry as well.
std::array<QString, 3> ToleranceClass::defaultLabels()
{
    return {QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("Whole")};
}

QString ToleranceClass::ItemLine(qint32 n) const
{
    // Positions in the line: 0 key, 1 organ, 2 abRatio, 3 to 5 alpha, 6 to 8 TD5_5, 9 to 11
    // TD50_5, 12 LateRepair, 13 its flag, 14 DT, 15 DTk, 16 to 19 unused1 to unused4, 20 endpoint.
    QStringList f;
    f << QStringLiteral("item") + QString::number(n) << FileIO::fieldText(organ)
      << Format(abRatio, QStringLiteral("###.00"));
    for (double a : alpha)
        f << Format(a, QStringLiteral("##.0000"));
    // cGy in memory, Gy in the file
    for (double td : TD5_5)
        f << Format(td / 100.0, QStringLiteral("###.000"));
    for (double td : TD50_5)
        f << Format(td / 100.0, QStringLiteral("###.000"));
    f << Format(LateRepair, QStringLiteral("##.00")) << flag(useLateRepair)
      << Format(DT, QStringLiteral("###.00")) << Format(DTk, QStringLiteral("##.0000"))
      << Format(unused1, QStringLiteral("#.0")) << Format(unused2, QStringLiteral("#.0"))
      << Format(unused3, QStringLiteral("#.0")) << Format(unused4, QStringLiteral("#.0"))
      << FileIO::fieldText(endpoint);
    return f.join(QLatin1Char('\t'));
}

QString ToleranceClass::LabelLine(qint32 n) const
{
    QStringList f;
    f << QStringLiteral("*item") + QString::number(n) << FileIO::fieldText(organ);
    // Four fillers stand in for abRatio and the three alphas, so that the labels land on fields 6
    // to 11, under the TD values.
    for (int i = 0; i < 4; ++i)
        f << QStringLiteral("na");
    for (const QString &label : TD5_comment)
        f << FileIO::fieldText(label);
    for (const QString &label : TD50_comment)
        f << FileIO::fieldText(label);
    // These fields bring the line to the 21 that fieldsOf demands; ReadLabelLine takes nothing
    // from them.
    f << Format(LateRepair, QStringLiteral("##.00")) << flag(useLateRepair)
      << Format(DT, QStringLiteral("###.00")) << Format(DTk, QStringLiteral("##.000"))
      << Format(unused1, QStringLiteral("#.0")) << Format(unused2, QStringLiteral("#.0"))
      << Format(unused3, QStringLiteral("#.0")) << Format(unused4, QStringLiteral("#.0"))
      << FileIO::fieldText(endpoint);
    return f.join(QLatin1Char('\t'));
}

void ToleranceClass::Write(QTextStream &out, qint32 n) const
{
    out << ItemLine(n) << '\n';
}

void ToleranceClass::Read(QDataStream &) { }

void ToleranceClass::WriteComments(QTextStream &out, qint32 n) const
{
    out << LabelLine(n) << '\n';
}

bool ToleranceClass::NeedsLabelLine() const
{
    // Letter case counts here: "whole" is a label of its own and must survive a reload.
    const std::array<QString, 3> defaults = defaultLabels();
    for (int i = 0; i < 3; ++i) {
        if (TD5_comment[i] != defaults[i] || TD50_comment[i] != defaults[i])
            return true;
    }
    return false;
}

// Both lines carry the same n, which is the number each reader must be given to accept its line.
void ToleranceClass::WriteEntry(QTextStream &out, qint32 n) const
{
    Write(out, n);
    if (NeedsLabelLine())
        WriteComments(out, n);
}

bool ToleranceClass::ReadItemLine(const QString &line, qint32 n)
{
    const QStringList f = fieldsOf(line, QStringLiteral("item"), n);
    if (f.isEmpty())
        return false;

    // Parsing goes into a copy, so a bad field late in the line cannot leave the entry half
    // filled. What the item line does not hold (labels, volume, index) keeps its earlier value; an
    // entry that is reused therefore keeps its old labels until ReadLabelLine replaces them.
    ToleranceClass e = *this;
    double useLR = 0;
    // Once ok is false the && skips the remaining conversions.
    bool ok = numberField(f[2], e.abRatio);
    for (int i = 0; i < 3; ++i) {
        ok = ok && numberField(f[3 + i], e.alpha[i]);
        ok = ok && numberField(f[6 + i], e.TD5_5[i]);
        ok = ok && numberField(f[9 + i], e.TD50_5[i]);
    }
    ok = ok && numberField(f[12], e.LateRepair) && numberField(f[13], useLR)
        && numberField(f[14], e.DT) && numberField(f[15], e.DTk) && numberField(f[16], e.unused1)
        && numberField(f[17], e.unused2) && numberField(f[18], e.unused3)
        && numberField(f[19], e.unused4);
    if (!ok)
        return false;
    for (int i = 0; i < 3; ++i) {
        // Gy in the file, cGy in memory
        e.TD5_5[i] *= 100.0;
        // A finite field can still overflow here: 1e307 Gy times 100 is infinite, so the check is
        // repeated after scaling.
        e.TD50_5[i] *= 100.0;
        if (!std::isfinite(e.TD5_5[i]) || !std::isfinite(e.TD50_5[i]))
            return false;
    }
    // Any number but 0 switches it on, not just the "1" that flag() writes.
    e.useLateRepair = useLR != 0;
    e.organ = textField(f[1]);
    e.endpoint = textField(f[20]);
    *this = e;
    return true;
}

bool ToleranceClass::ReadLabelLine(const QString &line, qint32 n)
{
    const QStringList f = fieldsOf(line, QStringLiteral("*item"), n);
    if (f.isEmpty())
        return false;
    // Nothing can fail after the field check, so the labels are stored directly without a working
    // copy.
    const std::array<QString, 3> defaults = defaultLabels();
    for (int i = 0; i < 3; ++i) {
        const QString td5 = textField(f[6 + i]);
        const QString td50 = textField(f[9 + i]);
        TD5_comment[i] = td5 == QLatin1String("0") ? defaults[i] : td5;
        TD50_comment[i] = td50 == QLatin1String("0") ? defaults[i] : td50;
    }
    return true;
}

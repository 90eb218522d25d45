/*
 * Reads the tolerance table from a keyword file into the globals and writes such a table back in
 * the current layout. LoadTolerance takes the version and the item count, then readEntry builds
 * each entry from its "item" and "*item" lines. From version 143 on, the entry's own line readers
 * are tried first; otherwise, or when they refuse, the field numbers of a Layout are used. The new
 * table is built aside and moved into gTolerance at the end, so a failed read cannot leave a
 * half-filled one.
 */
#include "files/ToleranceFile.h"

#include "files/KeywordFile.h"
#include "model/FileIO.h"
#include "model/Module1.h"
#include "model/Version.h"

#include <QStringConverter>
#include <QTextStream>
#include <cmath>

namespace {

// Field numbers of an item line by the file's version; 0 where the layout has no field.
struct Layout
{
    // One third, two thirds and whole organ, in that order, as in td5 and td50. Layouts with a
    // single alpha column repeat its number, so the three volumes get the same value.
    int alpha[3];
    int td5[3];
    int td50[3];
    int lateRepair, useLateRepair, DT, DTk;
    int unused[4]; // unused1 .. unused4
    int endpoint;
    // The three TD5 labels start here and the three TD50 labels follow at once: a 7 means fields 7
    // to 9 and 10 to 12.
    int firstLabel; // of the "*item" line
};

constexpr Layout kLayout143
    = {{4, 5, 6}, {7, 8, 9}, {10, 11, 12}, 13, 14, 15, 16, {17, 18, 19, 20}, 21, 7};
// One alpha column instead of three moves each later field down by two: DT is 13 rather than 15,
// the endpoint 19 rather than 21.
constexpr Layout kLayout142
    = {{4, 4, 4}, {5, 6, 7}, {8, 9, 10}, 11, 12, 13, 14, {15, 16, 17, 18}, 19, 5};
constexpr Layout kLayout141 = {{4, 4, 4}, {5, 6, 7}, {8, 9, 10}, 11, 12, 0, 0, {0, 0, 0, 0}, 13, 5};
constexpr Layout kLayoutOld = {{4, 4, 4}, {5, 6, 7}, {8, 9, 10}, 0, 0, 0, 0, {0, 0, 0, 0}, 11, 5};

const Layout &layoutFor(qint32 version)
{
    // A version above 143 is read as 143, and one below 141, zero included, falls through to the
    // oldest layout.
    if (version >= 143)
        return kLayout143;
    if (version == 142)
        return kLayout142;
    if (version == 141)
        return kLayout141;
    return kLayoutOld;
}

// Gy in the file, cGy in memory.
double doseField(const KeywordFile &file, const QString &key, int n)
{
    // 45 in the file becomes 4500. A huge number can overflow to infinity in the product, which is
    // then replaced by 0.
    const double cGy = file.number(key, n) * 100.0;
    return std::isfinite(cGy) ? cGy : 0.0;
}

ToleranceClass readByLayout(const KeywordFile &file, const QString &key, qint32 version)
{
    // Fields count from 1 with the key itself as the first, so the organ is field 2 and a/b field
    // 3 in each layout.
    const Layout &l = layoutFor(version);
    ToleranceClass e;
    e.organ = file.value(key, 2);
    e.abRatio = file.number(key, 3);
    for (int i = 0; i < 3; ++i) {
        e.alpha[i] = file.number(key, l.alpha[i]);
        e.TD5_5[i] = doseField(file, key, l.td5[i]);
        e.TD50_5[i] = doseField(file, key, l.td50[i]);
    }
    e.endpoint = file.value(key, l.endpoint);
    // These version tests have to agree with layoutFor: they keep the 0 field numbers of the older
    // layouts from being looked up.
    if (version >= 142) {
        e.LateRepair = file.number(key, l.lateRepair);
        e.useLateRepair = file.flag(key, l.useLateRepair);
        e.DT = file.number(key, l.DT);
        e.DTk = file.number(key, l.DTk);
        e.unused1 = file.number(key, l.unused[0]);
        e.unused2 = file.number(key, l.unused[1]);
        e.unused3 = file.number(key, l.unused[2]);
        e.unused4 = file.number(key, l.unused[3]);
    } else if (version == 141) {
        e.LateRepair = file.number(key, l.lateRepair);
        e.useLateRepair = file.flag(key, l.useLateRepair);
        // This layout carries no DT or DTk: give the older layout's values, since a DT and
        // DTk of 0 make the LQ-L model of the entry meaningless.
        e.DT = 2.0 * e.abRatio;
        e.DTk = 1.0;
    } else {
        // An a/b of 3 gives a DT of 6. LateRepair and useLateRepair keep the values of a new
        // ToleranceClass, as this layout has no column for them.
        e.DT = 2.0 * e.abRatio;
        e.DTk = 1.0;
        e.unused1 = 1.0;
    }
    return e;
}

void readLabels(const KeywordFile &file, const QString &key, int first, ToleranceClass &e)
{
    // A label of exactly "0" stands for no label and gets the default of its volume. TD5 and TD50
    // share the same three defaults.
    const std::array<QString, 3> defaults = ToleranceClass::defaultLabels();
    for (int i = 0; i < 3; ++i) {
        const QString td5 = file.value(key, first + i);
        const QString td50 = file.value(key, first + 3 + i);
        e.TD5_comment[i] = td5 == QLatin1String("0") ? defaults[i] : td5;
        e.TD50_comment[i] = td50 == QLatin1String("0") ? defaults[i] : td50;
    }
}

ToleranceClass readEntry(const KeywordFile &file, qint32 n, qint32 version)
{
    const QString itemKey = QStringLiteral("item") + QString::number(n);
    const QString labelKey = QStringLiteral("*item") + QString::number(n);
    ToleranceClass e;
    // The current layout goes through the entry's own line reader; a line it refuses (a field
    // too many or too few, a number it cannot read) is read field by field like the others.
    bool itemDone = false;
    if (version >= 143) {
        const QString line = file.line(itemKey);
        itemDone = !line.isEmpty() && e.ReadItemLine(line, n);
    }
    // Replaces the entry whole, so nothing that a refused ReadItemLine may have set remains.
    if (!itemDone)
        e = readByLayout(file, itemKey, version);

    // The labels come after the item because readByLayout returns a new entry and would wipe them.
    // They fall back on their own, so a refused label line does not cost the item its numbers.
    const int firstLabel = layoutFor(version).firstLabel;
    bool labelsDone = false;
    if (version >= 143) {
        const QString line = file.line(labelKey);
        labelsDone = !line.isEmpty() && e.ReadLabelLine(line, n);
    }
    if (!labelsDone)
        readLabels(file, labelKey, firstLabel, e);
    return e;
}

QString columnTitles()
{
    // The titles follow the 21 fields of kLayout143 in order, so a change to one needs the same
    // change in the other.
    return QStringList {QStringLiteral("//key"),       QStringLiteral("Organ"),
                        QStringLiteral("a/b"),         QStringLiteral("a 1/3"),
                        QStringLiteral("a 2/3"),       QStringLiteral("a whole"),
                        QStringLiteral("TD5/5 1/3"),   QStringLiteral("TD5/5 2/3"),
                        QStringLiteral("TD5/5 whole"), QStringLiteral("TD50/5 1/3"),
                        QStringLiteral("TD50/5 2/3"),  QStringLiteral("TD50/5 whole"),
                        QStringLiteral("LateRepair"),  QStringLiteral("useLateRepair"),
                        QStringLiteral("DT"),          QStringLiteral("DTk"),
                        QStringLiteral("unused1"),     QStringLiteral("unused2"),
                        QStringLiteral("unused3"),     QStringLiteral("unused4"),
                        QStringLiteral("End Point")}
        .join(QLatin1Char('\t'));
}

} // namespace

namespace Module1 {

QString ToleranceFileName()
{
    const QString name = gPrefs.toleranceFile;
    if (name.isEmpty() || name == QLatin1String("none"))
        return QStringLiteral("KLVTolerance.txt");
    return name;
}

bool LoadTolerance()
{
    // Cleared before anything can fail: after a failed load the flag is false although the old
    // entries are still in gTolerance.
    gToleranceDataValid = false;
    KeywordFile file;
    QString unreadable;
    if (!file.readAndReport(KeywordFile::dataFile(ToleranceFileName()),
                            QStringLiteral("KLVTolerance"), QStringLiteral("KLVTolerance"),
                            &unreadable)) {
        // A copy in the user's folder that cannot be read also hides the shipped table.
        if (!unreadable.isEmpty())
            FileIO::reportUnreadable(QStringLiteral("The tolerance file \"%1\" could not be read.")
                                         .arg(ToleranceFileName()),
                                     unreadable,
                                     QStringLiteral("The tolerance table was left as it was."));
        return false;
    }
    file.setBufferBounds();
    const qint32 version = file.integer(QStringLiteral("version"), 2);
    const qint32 n = file.count(QStringLiteral("numItems"));
    QList<ToleranceClass> table;
    table.reserve(n);
    // Keys count from 1 while the list counts from 0: "item1" becomes gTolerance[0].
    for (qint32 i = 1; i <= n; ++i)
        table.append(readEntry(file, i, version));
    gTolerance = std::move(table);
    // Taken from the stored list itself, so the count and the list cannot differ.
    gNumTolerances = qint32(gTolerance.size());
    gToleranceDataValid = true;
    return true;
}

bool WriteToleranceFile(const QString &path, const QList<ToleranceClass> &table, QString *error)
{
    return FileIO::saveAtomically(
        path,
        [&](QIODevice &device) {
            QTextStream out(&device);
            out.setEncoding(QStringConverter::Utf8);
            out << "KLVTolerance\n";
            // LoadTolerance picks the layout by this line, so what WriteEntry writes has to match
            // the layout of VersionCode.
            out << "version\t" << VersionCode << '\n';
            out << "//Emami B, Lyman J, Brown A, et al. Tolerance of normal tissue to therapeutic "
                   "irradiation. Int J Radiat Oncol Biol Phys 1991;21:109-122.\n";
            out << columnTitles() << '\n';
            out << "numItems\t" << table.size() << '\n';
            for (qsizetype i = 0; i < table.size(); ++i)
                table.at(i).WriteEntry(out, qint32(i + 1));
            // The text stream buffers its output, so a failed write may show in the status only
            // after the flush. A false result makes saveAtomically give up before the file is
            // touched.
            out.flush();
            return out.status() == QTextStream::Ok;
        },
        error);
}

} // namespace Module1

/*
 * Loads the acute and late tissue sets from a keyword file into Module1's lists, then has the
 * tolerance file read. LoadBiology clears the counts, readBiologyFile checks the file and fills
 * the lists through readSets, and WarnBiologyNotLoaded words the failure for the user.
 */
#include "files/BiologyFile.h"

#include "files/KeywordFile.h"
#include "files/ToleranceFile.h"
#include "model/Module1.h"

namespace {

KLVClass readSet(const KeywordFile &file, const QString &key)
{
    // The numbers are the field positions on the set's line, so their order is the file format:
    // moving one reads a neighbouring value into the wrong member.
    KLVClass set;
    set.name = file.value(key, 2);
    set.abRatio = file.number(key, 3);
    set.abRatioMin = file.number(key, 4);
    set.abRatioMax = file.number(key, 5);
    set.alpha = file.number(key, 6);
    set.Tpot = file.number(key, 7);
    set.Thalf = file.number(key, 8);
    set.k = file.number(key, 9);
    set.Tk = file.number(key, 10);
    set.useK = file.flag(key, 11);
    set.KLVdPower = file.number(key, 12);
    set.KLVTNPower = file.number(key, 13);
    set.DT = file.number(key, 14);
    set.gaRatio = file.number(key, 15);
    set.LateRepair = file.number(key, 16);
    set.useLateRepair = file.flag(key, 17);
    return set;
}

// The sets "<prefix>1" to "<prefix>N"; a missing line gives a set named "0" with zeros.
QList<KLVClass> readSets(const KeywordFile &file, const QString &countKey, const QString &prefix)
{
    QList<KLVClass> sets;
    const qint32 n = file.count(countKey);
    sets.reserve(n);
    // The lines count from 1: a count of 3 with the prefix "acute" reads acute1, acute2 and
    // acute3.
    for (qint32 i = 1; i <= n; ++i)
        sets.append(readSet(file, prefix + QString::number(i)));
    return sets;
}

bool readBiologyFile(const QString &path, QString *unreadable)
{
    KeywordFile file;
    // The message names the folder, not the file.
    if (!file.readAndReport(path, QStringLiteral("KLVBiology"), QStringLiteral("KLVData"),
                            unreadable))
        return false;
    file.setBufferBounds();
    Module1::gAcute = readSets(file, QStringLiteral("numAcute"), QStringLiteral("acute"));
    Module1::gLate = readSets(file, QStringLiteral("numLate"), QStringLiteral("late"));
    // The counts come from the lists just built, so an index below gNumAcute or gNumLate stays
    // inside its list.
    Module1::gNumAcute = qint32(Module1::gAcute.size());
    Module1::gNumLate = qint32(Module1::gLate.size());
    Module1::gFileDataValid = true;
    return true;
}

} // namespace

namespace Module1 {

bool LoadBiology(QString *unreadable)
{
    if (unreadable)
        unreadable->clear();
    // Cleared before the first early return, so a load that fails leaves no sets counted, even if
    // lists from an earlier load remain.
    gNumAcute = 0;
    gNumLate = 0;
    gToleranceDataValid = false;
    if (KeywordFile::dataFolder().isEmpty())
        return false;
    const bool result
        = readBiologyFile(KeywordFile::dataFile(QStringLiteral("KLVBiology.txt")), unreadable);
    // The tolerance file is read whatever became of the tissue file.
    LoadTolerance();
    return result;
}

void WarnBiologyNotLoaded(const QString &unreadable)
{
    KeywordFile::warnNotLoaded(BiologyMissingWarning(), BiologyUnreadableWarning(), unreadable,
                               QStringLiteral("Kalvora goes on without its tissue biology sets."));
}

} // namespace Module1

/*
 * Fills the global list of preset courses from a keyword file. LoadAltPresets checks the file,
 * takes the number of entries from it and has readPreset turn each keyed line into a record. When
 * it returns false, the text it left in unreadable decides which warning WarnPresetsNotLoaded
 * shows.
 */
#include "files/PresetsFile.h"

#include "files/KeywordFile.h"
#include "model/Module1.h"

namespace {

// The file's field order differs from the record's.
PresetClass readPreset(const KeywordFile &file, const QString &key)
{
    // A key without a line still yields a record, with "0" in its text fields and 0 in its
    // numbers. Fields read with integer lose their fraction: "12.7" becomes 12.
    PresetClass p;
    p.menuName = file.value(key, 2);
    p.name = file.value(key, 3);
    p.modality = file.value(key, 4);
    p.isotope = file.integer(key, 5);
    p.totalDose = file.integer(key, 6);
    p.numFractions = file.integer(key, 7);
    p.BID = file.number(key, 8) > 0; // unlike the other switches, negative is false
    p.TxDaysPerWk = file.integer(key, 9);
    p.dosePerFrac = file.integer(key, 10);
    p.doseRate = file.number(key, 11);
    p.time = file.number(key, 12);
    p.RBE = file.number(key, 13);
    p.doseRxPct = file.number(key, 14);
    p.doseTxPct = file.number(key, 15);
    return p;
}

} // namespace

namespace Module1 {

bool LoadAltPresets(QString *unreadable)
{
    if (unreadable)
        unreadable->clear();
    // Zeroed before any check, so after a failed load the count is 0 even though gPresets may
    // still hold earlier records. Go by the count, not by the list size.
    gNumPresets = 0;
    if (KeywordFile::dataFolder().isEmpty())
        return false;
    KeywordFile file;
    if (!file.readAndReport(KeywordFile::dataFile(QStringLiteral("KLVPresets.txt")),
                            QStringLiteral("KLVPresets"), QStringLiteral("KLVPresets"), unreadable))
        return false;
    // Sets the global bounds for GetKeyWordValue; the reads below use the file's own index and do
    // not depend on them.
    file.setBufferBounds();
    QList<PresetClass> presets;
    const qint32 n = file.count(QStringLiteral("numPresets"));
    presets.reserve(n);
    // Keys count from 1: a count of 3 reads preset1, preset2 and preset3.
    for (qint32 i = 1; i <= n; ++i)
        presets.append(readPreset(file, QStringLiteral("preset") + QString::number(i)));
    // The list is built aside and moved in whole. The count is then taken from gPresets, since
    // presets has been moved from.
    gPresets = std::move(presets);
    gNumPresets = qint32(gPresets.size());
    return true;
}

void WarnPresetsNotLoaded(const QString &unreadable)
{
    KeywordFile::warnNotLoaded(PresetsMissingWarning(), PresetsUnreadableWarning(), unreadable,
                               QStringLiteral("Kalvora goes on without its preset courses."));
}

} // namespace Module1

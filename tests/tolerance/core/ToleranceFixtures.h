#pragma once

#include "files/ToleranceFile.h"
#include "model/Module1.h"
#include "model/Paths.h"
#include "model/ToleranceClass.h"

#include <QFileInfo>
#include <QString>

// The shipped tolerance table and small entries made in the tests.
namespace ToleranceFixtures {

// Reads data/KLVData/KLVTolerance.txt of the source tree (or the copy beside the binaries)
// into gTolerance; false when there is none.
inline bool loadShippedTable()
{
    const QString source = qEnvironmentVariable("KALVORA_SOURCE_DIR");
    Paths::setDataRootForTesting(source.isEmpty() ? QString() : source + QStringLiteral("/data"));
    Module1::gPrefs.toleranceFile = QStringLiteral("KLVTolerance.txt");
    if (!QFileInfo(Paths::dataRoot() + QStringLiteral("/KLVData/KLVTolerance.txt")).isFile())
        return false;
    return Module1::LoadTolerance();
}

// The index of the shipped entry of organ, -1 when there is none.
inline qint32 indexOf(const QString &organ)
{
    for (qsizetype i = 0; i < Module1::gTolerance.size(); ++i)
        if (Module1::gTolerance.at(i).organ == organ)
            return qint32(i);
    return -1;
}

// An entry with one tolerance dose in every column and the same alpha for every volume.
inline ToleranceClass entry(const QString &organ, double abRatio, double alpha, double td5,
                            double td50)
{
    ToleranceClass e;
    e.organ = organ;
    e.endpoint = QStringLiteral("end point");
    e.abRatio = abRatio;
    e.DT = 2 * abRatio;
    e.DTk = 1;
    e.alpha = {alpha, alpha, alpha};
    e.TD5_5 = {td5, td5, td5};
    e.TD50_5 = {td50, td50, td50};
    return e;
}

} // namespace ToleranceFixtures

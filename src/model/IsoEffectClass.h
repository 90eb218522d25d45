#pragma once

#include <QColor>
#include <QDataStream>
#include <QtGlobal>

// One stored curve set of the isoeffect plots: the biology of one course and the switches,
// colours and line styles its curves are drawn with. Doses in Gy.
class IsoEffectClass
{
public:
    double abRatio = 0; // Gy, of the effect selected when the set was saved
    double DT = 0; // LQ-L transition dose (Gy)
    double gaRatio = 0; // gamma/alpha
    double RE1 = 0; // RBE + DT / abRatio
    double BED = 0; // Gy
    QColor lateColor {0, 0, 0};
    QColor acuteColor {0, 0, 0};
    double RBE = 0;
    bool enable = false;
    qint32 courseNum = 0;
    bool plotLQL = true;
    bool plotLQ = true;
    bool acuteHeavy = false;
    bool lateHeavy = false;
    bool acuteDashed = false;
    bool lateDashed = false;
    double DTk = 0;
    double alpha = 0; // per Gy
    QColor late2Color {0, 0, 0};
    QColor acute2Color {0, 0, 0};
    bool plotLQLX = false;
    bool plotAlpha = false;
    bool plotBeta = false;
    // The four reduced-dose style flags are not stored in the record.
    bool acute2Heavy = false;
    bool late2Heavy = false;
    bool acute2Dashed = false;
    bool late2Dashed = false;
    QColor alphaColor {0, 0, 0};
    QColor betaColor {0, 0, 0};
    bool alphaHeavy = false;
    bool alphaDashed = false;
    bool betaHeavy = false;
    bool betaDashed = false;
    double beta = 0; // per Gy squared
    double gamma = 0; // per Gy
    double n = 0;
    double D0 = 0; // Gy

    // The curve set record, in the byte order of the stream. Read leaves the set unchanged
    // when the stream ends inside the record; the caller checks StreamIO::ok.
    void Write(QDataStream &stream) const;
    void Read(QDataStream &stream);
};

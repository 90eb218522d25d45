/*
 * Stores a curve set as a fixed sequence of 16 flags, 8 integers, 16 doubles, 6 colours and 2
 * strings. Nothing in the record names its fields, so Write and Read must go through them in the
 * same order. Places without a member are written as filler and read past.
 */
#include "model/IsoEffectClass.h"

#include "model/PlotDefaults.h"
#include "model/StreamIO.h"

void IsoEffectClass::Write(QDataStream &s) const
{
    StreamIO::prepare(s);
    // plotLQ is stored before plotLQL.
    for (bool v :
         {enable, plotLQ, plotLQL, acuteHeavy, lateHeavy, acuteDashed, lateDashed, plotLQLX,
          plotAlpha, plotBeta, alphaHeavy, alphaDashed, betaHeavy, betaDashed, false, false})
        StreamIO::writeBool(s, v);
    // One integer is in use; seven zeros fill the rest of the group.
    StreamIO::writeInt32(s, courseNum);
    for (int i = 0; i < 7; ++i)
        StreamIO::writeInt32(s, 0);
    for (double v :
         {abRatio, BED, DT, gaRatio, RBE, RE1, DTk, alpha, beta, gamma, n, D0, 0.0, 0.0, 0.0, 0.0})
        StreamIO::writeDouble(s, v);
    for (const QColor &c : {acuteColor, lateColor, acute2Color, late2Color, alphaColor, betaColor})
        StreamIO::writeColor(s, c);
    StreamIO::writePString(s, QStringLiteral("000000"));
    StreamIO::writePString(s, QStringLiteral("000000"));
}

void IsoEffectClass::Read(QDataStream &s)
{
    StreamIO::prepare(s);
    // Starting from the current set lets members outside the record, such as acute2Heavy, keep
    // their values.
    IsoEffectClass r = *this;
    for (bool *f : {&r.enable, &r.plotLQ, &r.plotLQL, &r.acuteHeavy, &r.lateHeavy, &r.acuteDashed,
                    &r.lateDashed, &r.plotLQLX, &r.plotAlpha, &r.plotBeta, &r.alphaHeavy,
                    &r.alphaDashed, &r.betaHeavy, &r.betaDashed})
        *f = StreamIO::readBool(s);
    // The two filler flags are read and dropped to reach courseNum.
    StreamIO::readBool(s);
    StreamIO::readBool(s);
    r.courseNum = StreamIO::readInt32(s);
    for (int i = 0; i < 7; ++i)
        StreamIO::readInt32(s);
    for (double *f : {&r.abRatio, &r.BED, &r.DT, &r.gaRatio, &r.RBE, &r.RE1, &r.DTk, &r.alpha,
                      &r.beta, &r.gamma, &r.n, &r.D0})
        *f = StreamIO::readDouble(s);
    for (int i = 0; i < 4; ++i)
        StreamIO::readDouble(s);
    for (QColor *c :
         {&r.acuteColor, &r.lateColor, &r.acute2Color, &r.late2Color, &r.alphaColor, &r.betaColor})
        *c = Module1::HexToColor(StreamIO::readColorText(s));
    StreamIO::readPString(s);
    StreamIO::readPString(s);
    // A failed stream discards the copy, so no half-read set is kept.
    if (StreamIO::ok(s))
        *this = r;
}

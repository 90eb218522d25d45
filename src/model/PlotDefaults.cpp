/*
 * Sets the default colours and line styles of the plot curves, copies the styles in force into a
 * stored curve set, reads colours from text and looks up installed fonts. The styles live in
 * Module1's globals: the three Init functions fill elements 0 to 15 of the style arrays, and
 * TakePlotStyle takes from the globals what is chosen at the moment of the call. The font lookup
 * keeps its list of families between calls.
 */
#include "model/PlotDefaults.h"

#include "model/IsoEffectClass.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>

namespace Module1 {

void InitBEDPlotColors()
{
    gAcuteColor = gBrightRedC;
    gAcute2Color = gLightRedC;
    gLateColor = gBrightBlueC;
    gLate2Color = gLightBlueC;
    gMajorGridColor = QColor(224, 224, 224);
    gMinorGridColor = QColor(244, 244, 244);
    const QColor family[]
        = {QColor(255, 64, 64),   QColor(128, 16, 16), QColor(255, 127, 0), QColor(128, 64, 0),
           QColor(64, 255, 64),   QColor(32, 128, 32), QColor(0, 255, 255), QColor(96, 150, 255),
           QColor(255, 128, 255), QColor(64, 16, 128), QColor(255, 175, 32)};
    // The index runs on through both loops: the eleven family colours fill elements 0 to 10, black
    // fills 11 to 15.
    int i = 0;
    for (const QColor &c : family)
        gBEDColor[i++] = c;
    for (; i < 16; ++i)
        gBEDColor[i] = gBlackC;
}

void InitBEDPlotHeavy()
{
    for (int i = 0; i < 16; ++i)
        gBEDHeavy[i] = false;
}

void InitBEDPlotDashed()
{
    for (int i = 0; i < 16; ++i)
        gBEDDashed[i] = false;
}

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // No digit has this value, so hexPair can tell a stray character from a 0.
    return -1;
}

// The leading hexadecimal digits of a pair; 0 when there are none.
int hexPair(const QString &pair)
{
    int value = 0;
    // Each further digit moves the value up by a factor of 16: "7F" gives 7 * 16 + 15 = 127. A
    // stray character ends the reading, so "4G" gives 4.
    for (const QChar c : pair) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

void TakePlotStyle(IsoEffectClass &set)
{
    set.lateColor = gLateColor;
    set.acuteColor = gAcuteColor;
    set.late2Color = gLate2Color;
    set.acute2Color = gAcute2Color;
    set.plotLQ = gPlotLQ;
    set.plotLQL = gPlotLQL;
    set.plotLQLX = gPlotLQLX;
    set.plotAlpha = gPlotAlpha;
    set.plotBeta = gPlotBeta;
    set.acuteHeavy = gAcuteHeavy;
    set.lateHeavy = gLateHeavy;
    set.acute2Heavy = gAcute2Heavy;
    set.late2Heavy = gLate2Heavy;
    set.acuteDashed = gAcuteDashed;
    set.lateDashed = gLateDashed;
    set.acute2Dashed = gAcute2Dashed;
    set.late2Dashed = gLate2Dashed;
    // With the colours of InitBEDPlotColors, alpha becomes (64, 255, 64) and beta (32, 128, 32), a
    // light and a dark green.
    set.alphaHeavy = gBEDHeavy[4];
    set.alphaDashed = gBEDDashed[4];
    set.alphaColor = gBEDColor[4];
    set.betaHeavy = gBEDHeavy[5];
    set.betaDashed = gBEDDashed[5];
    set.betaColor = gBEDColor[5];
}

QColor HexToColor(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    if (!t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive))
        return QColor(0, 0, 0);
    // mid gives an empty text past the end, so "&hFF80" becomes (255, 128, 0).
    return QColor(hexPair(t.mid(2, 2)), hexPair(t.mid(4, 2)), hexPair(t.mid(6, 2)));
}

QString FontFamilyAvailable(const QString &name)
{
    // The font list needs a GUI application; without one no font is installed.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return QString();
    // The installed families, read once and again only after the installed fonts changed (or
    // the caches were dropped): each paint of a calendar or a plot asks for its font.
    struct Families
    {
        QStringList names;
        bool valid = false;
    };
    static KeptCaches::Cache<Families> installedFamilies("installed font families");
    static QPointer<QGuiApplication> watched;
    // The QPointer turns null when its application is destroyed, so a later one counts as new even
    // at the same address: the list is read again and a new connection made. The old connection
    // ended with the application, its context object.
    if (watched != app) {
        watched = app;
        installedFamilies.contents().valid = false;
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app,
                         [] { installedFamilies.contents().valid = false; });
    }
    Families &families = installedFamilies.contents();
    if (!families.valid) {
        families.names = QFontDatabase::families();
        families.valid = true;
    }
    for (const QString &family : std::as_const(families.names))
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return QString();
}

bool FontAvailable(const QString &name)
{
    return !FontFamilyAvailable(name).isEmpty();
}

} // namespace Module1

/*
 * Supplies the distributor's texts and builds the web addresses. The server's pages are derived
 * from webServer(), which prefers an address set at run time to the built-in one and is evaluated
 * on each call, so setWebServer takes effect at once.
 */
#include "app/core/MakerInfo.h"

#ifndef KALVORA_MAKER_SERVER
#define KALVORA_MAKER_SERVER "https://www.norvant.example"
#endif

namespace {
QString &overrideServer()
{
    // Made on first use, so it does not depend on the order in which static objects are set up.
    static QString server;
    return server;
}
} // namespace

namespace MakerInfo {

QString webServer()
{
    QString server
        = overrideServer().isEmpty() ? QStringLiteral(KALVORA_MAKER_SERVER) : overrideServer();
    // Removes repeated slashes too, as the paths appended elsewhere begin with their own.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

void setWebServer(const QString &address)
{
    overrideServer() = address;
}

QUrl versionInfoUrl()
{
    return QUrl(webServer() + QStringLiteral("/KLV/VersionInfo.txt"));
}

QUrl onlineGuideUrl()
{
    return QUrl(webServer() + QStringLiteral("/KLV/Index.htm"));
}

QString webSiteCaption()
{
    const QUrl url(webServer());
    // An address without a scheme has no host for QUrl, so the whole text is shown instead.
    return url.host().isEmpty() ? webServer() : url.host();
}

QString institutionSite()
{
    return QStringLiteral("https://radonc.kalvora.example");
}

QString institutionCaption()
{
    return QUrl(institutionSite()).host();
}

QString legalName()
{
    return QStringLiteral("Norvant Medical Software Ltd.");
}

QString townStateCountry()
{
    return QStringLiteral("Harrowgate, North Yorkshire, UK");
}

QString contactEmail()
{
    return QStringLiteral("info@norvant.example");
}

QStringList services()
{
    return {QStringLiteral("Clinical software for radiotherapy"),
            QStringLiteral("Fractionation and BED planning tools"),
            QStringLiteral("Installation and training"),
            QStringLiteral("Support for physicists and clinicians"),
            QStringLiteral("Custom data and reporting")};
}

} // namespace MakerInfo

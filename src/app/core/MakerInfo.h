#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Who distributes Kalvora and where its web server is. The server address is a build setting
// (the CMake cache variable KALVORA_MAKER_SERVER); the paths on it are fixed.
namespace MakerInfo {

// "https://host[:port]" without a trailing slash.
QString webServer();
// Points the program at another server (tests use a local one); empty restores the setting.
void setWebServer(const QString &address);

QUrl versionInfoUrl(); // <server>/KLV/VersionInfo.txt
QUrl onlineGuideUrl(); // <server>/KLV/Index.htm

QString webSiteCaption(); // the maker's site as the buttons show it
QString institutionSite(); // the author's institution, opened by the about window
QString institutionCaption();

QString legalName();
QString townStateCountry();
QString contactEmail();
QStringList services(); // five lines

} // namespace MakerInfo

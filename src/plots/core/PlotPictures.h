#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// The background picture of the plots (Module1::gBkgPicture) and the picture settings file,
// which keeps the picture's source rectangle and its place in the plot area.
struct ImageType
{
    QString name; // "jpeg"
    QStringList extensions; // without the dot
    QString macType; // four characters
    QString macCreator;
};

namespace ImageTypes {
// The seven image types, in the order they are declared to the desktop.
QList<ImageType> List();
// Their names as one filter text, "jpeg;tiff;pict;png;bmp;ps;gif;".
QString All();
// The file dialog filter of all of them, "Pictures (*.jpg *.jpeg ...)".
QString NameFilter();
} // namespace ImageTypes

namespace Module1 {

// Pictures that would take more memory than this (MB) once decoded are not read.
constexpr int kPictureAllocationLimitMB = 256;

// The picture chosen in the open dialog; an empty path is a cancelled dialog. The chosen
// file is remembered in gBkgPictureFolderItem (a cancel forgets it and keeps the picture).
// A file that reads as a picture becomes gBkgPicture; one that does not (missing, not a
// regular file, not a picture, too large) keeps the previous picture and file, and a message
// names it and says why. The rectangles are not changed. True when a new picture was loaded.
bool LoadPictureFile(const QString &path, int allocationLimitMB = kPictureAllocationLimitMB);

// The eight values of the source and destination rectangles.
struct PictureSettings
{
    qint32 srcLeft = 0, srcTop = 0, srcWidth = 500, srcHeight = 500; // picture pixels
    double destLeft = 0, destTop = 0, destWidth = 1, destHeight = 1; // of the plot area
};

PictureSettings CurrentPictureSettings();

// Where the picture's source rectangle (gSrcLeft .. gSrcHeight) is drawn for a plot area:
// gDestLeft .. gDestHeight as fractions of its width and height, fractions dropped. Nothing
// without a picture, while gPlotPic is off, or for an empty or unplaceable rectangle.
std::optional<QRect> PictureDestination(const QRect &plotArea);
QRect PictureSource();
void ApplyPictureSettings(const PictureSettings &settings);

// "Unknown" without a remembered picture file, else its file name.
QString PictureSettingsPictureName();
// The save dialog's suggestion: PictureSettingsPictureName() + "_KLVPictureSettings.txt".
QString PictureSettingsSuggestedName();
// The folder of the remembered picture, else the patients folder; empty when neither exists.
QString PictureSettingsStartFolder();

// The ten lines of the settings file, each ended by LF.
QString PictureSettingsText();
// The settings of a file's text; any first line is taken, and the picture name on line 2 is
// read over, never used. A missing or non-numeric line reads as 0. Nothing when a value is
// not finite or out of range (see the .cpp).
std::optional<PictureSettings> ParsePictureSettings(const QString &text);

// Writes the current settings to path atomically; a failed write is reported and the old
// file stays.
bool SavePictureSettingsFile(const QString &path);
// Reads path into the eight globals. A file that cannot be read is passed over silently; one
// with a damaged value is reported and changes nothing.
bool LoadPictureSettingsFile(const QString &path);

} // namespace Module1

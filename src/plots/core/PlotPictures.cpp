/*
 * Loads the background picture of a plot, works out where it lies in the plot area, and writes and
 * reads the settings that place it. The picture, its path and its eight placement values are
 * globals of Module1 that these functions share. Saving goes from the globals through
 * PictureSettingsText to a file; loading goes through ParsePictureSettings and reaches the globals
 * only in ApplyPictureSettings, once every value has passed its checks. The writer and the parser
 * must agree on the order of lines, because the values carry no names in the file.
 */
#include "plots/core/PlotPictures.h"

#include "files/PlanFiles.h"
#include "model/FileIO.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "plots/core/DecimalNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QStringList>
#include <array>
#include <cmath>

namespace ImageTypes {

QList<ImageType> List()
{
    // The type codes are four characters long, so the shorter ones end in a blank that belongs to
    // them.
    const QString creator = QStringLiteral("8BIM");
    // clang-format off
    return {
        {QStringLiteral("jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}, QStringLiteral("JPG "), creator},
        {QStringLiteral("tiff"), {QStringLiteral("tif"), QStringLiteral("tiff")}, QStringLiteral("TIFF"), creator},
        {QStringLiteral("pict"), {QStringLiteral("pct"), QStringLiteral("pict")}, QStringLiteral("PICT"), creator},
        {QStringLiteral("png"),  {QStringLiteral("png")},                         QStringLiteral("PNG "), creator},
        {QStringLiteral("bmp"),  {QStringLiteral("bmp")},                         QStringLiteral("BMP "), creator},
        {QStringLiteral("ps"),   {QStringLiteral("psd"), QStringLiteral("ps")},   QStringLiteral("8BPS"), creator},
        {QStringLiteral("gif"),  {QStringLiteral("gif")},                         QStringLiteral("GIFf"), creator},
    };
    // clang-format on
}

QString All()
{
    // Each name is followed by a semicolon, the last one too: "jpeg;tiff;" and so on to "gif;".
    QString text;
    for (const ImageType &type : List())
        text += type.name + QLatin1Char(';');
    return text;
}

QString NameFilter()
{
    QStringList patterns;
    for (const ImageType &type : List())
        for (const QString &extension : type.extensions)
            patterns << QStringLiteral("*.") + extension;
    // Gives the form a Qt file dialog takes as one filter, with blanks between patterns: "Pictures
    // (*.jpg *.jpeg *.tif ...)".
    return QStringLiteral("Pictures (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace ImageTypes

namespace Module1 {

namespace {

const QString kSettingsName = QStringLiteral("KLVPictureSettings");

// Bounds of a sane settings file: pixel values of a picture, fractions of a plot area.
constexpr double kMaxPixels = 1.0e6;
constexpr double kMaxFraction = 1.0e3;

// The leading number of a line (blanks before it allowed), 0 when there is none.
double leadingNumber(const QString &line, bool *finite)
{
    qsizetype i = 0;
    while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    // A line without a number counts as finite and gives 0; finite turns false only when a number
    // was found that a double cannot hold. The caller can so tell a blank line from a value to
    // refuse.
    const DecimalNumber::Scan number = DecimalNumber::scan(QStringView(line).sliced(i));
    *finite = number.length == 0 || number.finite;
    return number.value;
}

} // namespace

bool LoadPictureFile(const QString &path, int allocationLimitMB)
{
    // An empty path forgets the stored path, which also changes the suggested settings name and
    // start folder, but leaves the picture itself in place.
    if (path.isEmpty()) {
        gBkgPictureFolderItem.clear();
        return false;
    }
    // The user chose this file: one that gives no picture is reported, naming it, rather than
    // passed over in silence.
    const auto unreadable = [&path](const QString &reason) {
        Msg::show(
            QStringLiteral("The picture \"%1\" could not be read.").arg(QFileInfo(path).fileName()),
            reason + QStringLiteral(" The background picture was left as it was."),
            Msg::Icon::Warning);
        return false;
    };
    QFile file;
    QString reason;
    if (!FileIO::openForReading(file, path, nullptr, &reason))
        return unreadable(reason);
    QImageReader reader(&file);
    // The limit is in megabytes and must be set before read, which then fails on a picture that
    // would need more memory; Qt takes 0 as no limit.
    reader.setAllocationLimit(allocationLimitMB);
    QImage image = reader.read();
    if (image.isNull())
        return unreadable(
            QStringLiteral("It is not a picture Kalvora can read (%1).").arg(reader.errorString()));
    // Picture and path change together and only after the whole picture was decoded, so the
    // message's promise that the old one stays holds on every failure above.
    gBkgPicture = image;
    gBkgPictureFolderItem = QFileInfo(path).absoluteFilePath();
    return true;
}

PictureSettings CurrentPictureSettings()
{
    // The values fill the structure by position, so their order must follow its members.
    return {gSrcLeft, gSrcTop, gSrcWidth, gSrcHeight, gDestLeft, gDestTop, gDestWidth, gDestHeight};
}

std::optional<QRect> PictureDestination(const QRect &plotArea)
{
    if (!gPlotPic || gBkgPicture.isNull())
        return std::nullopt;
    const double w = plotArea.width();
    const double h = plotArea.height();
    // Position and size are stored as fractions of the plot area, so the picture moves and grows
    // with the plot. With an area starting at 50 and 400 wide, a left of 0.25 and a width of 0.5
    // give 150 and 200 pixels.
    const double values[4] = {plotArea.left() + gDestLeft * w, plotArea.top() + gDestTop * h,
                              gDestWidth * w, gDestHeight * h};
    // This check must come before the conversion below, since turning a double that is not finite
    // or too large into an int is undefined.
    for (double v : values)
        if (!std::isfinite(v) || std::fabs(v) > kMaxPixels)
            return std::nullopt;
    const QRect r(int(std::trunc(values[0])), int(std::trunc(values[1])),
                  int(std::trunc(values[2])), int(std::trunc(values[3])));
    // A width or height below one pixel was cut to 0 above, so such a picture has no destination,
    // just like one that is switched off.
    if (r.width() <= 0 || r.height() <= 0)
        return std::nullopt;
    return r;
}

QRect PictureSource()
{
    return QRect(gSrcLeft, gSrcTop, gSrcWidth, gSrcHeight);
}

void ApplyPictureSettings(const PictureSettings &s)
{
    // The values are taken as they are; the range checks lie in ParsePictureSettings, so settings
    // from elsewhere need their own.
    gSrcLeft = s.srcLeft;
    gSrcTop = s.srcTop;
    gSrcWidth = s.srcWidth;
    gSrcHeight = s.srcHeight;
    gDestLeft = s.destLeft;
    gDestTop = s.destTop;
    gDestWidth = s.destWidth;
    gDestHeight = s.destHeight;
}

QString PictureSettingsPictureName()
{
    if (gBkgPictureFolderItem.isEmpty())
        return QStringLiteral("Unknown");
    return QFileInfo(gBkgPictureFolderItem).fileName();
}

QString PictureSettingsSuggestedName()
{
    // The picture's extension stays in the name: "scan.png" gives
    // "scan.png_KLVPictureSettings.txt", and without a picture it begins with "Unknown".
    return PictureSettingsPictureName() + QStringLiteral("_KLVPictureSettings.txt");
}

QString PictureSettingsStartFolder()
{
    if (!gBkgPictureFolderItem.isEmpty()) {
        const QString folder = QFileInfo(gBkgPictureFolderItem).absolutePath();
        // The folder may be gone since the picture was loaded, for example on a drive taken out;
        // then the patient folder is used.
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return GetPatientFolder();
}

QString PictureSettingsText()
{
    // Writes the fewest digits that read back as the same double, so saving and loading does not
    // shift the picture; the number format does not depend on the user's language.
    const auto real
        = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    // Width and height of the destination come before left and top, unlike the source values, and
    // the parser counts on this order.
    const QStringList lines {
        kSettingsName,
        FileIO::fieldText(PictureSettingsPictureName()),
        QString::number(gSrcLeft),
        QString::number(gSrcTop),
        QString::number(gSrcWidth),
        QString::number(gSrcHeight),
        real(gDestWidth),
        real(gDestHeight),
        real(gDestLeft),
        real(gDestTop),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<PictureSettings> ParsePictureSettings(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Lines 1 and 2 (the name and the picture's file name) are not used.
    std::array<double, 8> values {};
    for (int i = 0; i < 8; ++i) {
        // Value 0 stands on the third line, index 2. A line missing at the end of a short file
        // counts as 0 and is not an error.
        const qsizetype line = i + 2;
        bool finite = true;
        values[i] = line < lines.size() ? leadingNumber(lines.at(line), &finite) : 0;
        if (!finite)
            return std::nullopt;
    }
    // Source left, top, width, height in pixels; widths and heights are never negative.
    for (int i = 0; i < 4; ++i) {
        // Left and top may be negative, down to the same limit, so a source that starts outside
        // the picture is accepted.
        const double low = i < 2 ? -kMaxPixels : 0;
        if (values[i] < low || values[i] > kMaxPixels)
            return std::nullopt;
    }
    // Destination width, height, left, top as fractions of the plot area.
    for (int i = 4; i < 8; ++i) {
        const double low = i < 6 ? 0 : -kMaxFraction;
        if (values[i] < low || values[i] > kMaxFraction)
            return std::nullopt;
    }
    PictureSettings s;
    // Rounding comes after the range check, which keeps the values within a million either way, so
    // they fit a qint32. A source width of -0.4 is therefore refused, although it would round to
    // 0.
    s.srcLeft = qint32(std::lround(values[0]));
    s.srcTop = qint32(std::lround(values[1]));
    s.srcWidth = qint32(std::lround(values[2]));
    s.srcHeight = qint32(std::lround(values[3]));
    s.destWidth = values[4];
    s.destHeight = values[5];
    s.destLeft = values[6];
    s.destTop = values[7];
    return s;
}

bool SavePictureSettingsFile(const QString &path)
{
    QString error;
    if (FileIO::saveBytes(path, PictureSettingsText().toUtf8(), &error))
        return true;
    Msg::show(QStringLiteral("The picture settings could not be saved."), error,
              Msg::Icon::Warning);
    return false;
}

bool LoadPictureSettingsFile(const QString &path)
{
    // The file is ten short lines; anything much larger is not one.
    constexpr qint64 kMaxSettingsBytes = 64 * 1024;
    FileIO::ReadError error = FileIO::ReadError::None;
    const std::optional<QByteArray> bytes
        = FileIO::readAll(path, &error, nullptr, kMaxSettingsBytes);
    std::optional<PictureSettings> settings;
    // A file over the size limit goes on without settings and gets the same message as a damaged
    // one; other read failures end with false and no message from here.
    if (bytes)
        settings = ParsePictureSettings(FileIO::decodeLines(*bytes));
    else if (error != FileIO::ReadError::TooLarge)
        return false;
    if (!settings) {
        Msg::show(QStringLiteral("This picture settings file is damaged: it holds a value "
                                 "that is not a number or out of range."),
                  QString(), Msg::Icon::Warning);
        return false;
    }
    // Reached only with a full set of checked values, so a bad file leaves the current placement
    // untouched.
    ApplyPictureSettings(*settings);
    return true;
}

} // namespace Module1

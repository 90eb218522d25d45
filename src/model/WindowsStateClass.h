#pragma once

#include <QDataStream>
#include <QRect>
#include <QSize>
#include <QString>

// Where six windows stood when the program last ran, and the plot window's size.
class WindowsStateClass
{
public:
    // The settings file in the preferences folder, and the title at its head.
    static QString fileName() { return QStringLiteral("KLVWindowsStates"); }
    static QString title() { return QStringLiteral("KLV Window States"); }
    static constexpr int kFileSize = 122; // bytes, as Write produces it

    qint32 CalendarWndwLeft = 0;
    qint32 CalendarWndwTop = 0;
    qint32 DatabaseWndwLeft = 0;
    qint32 DatabaseWndwTop = 0;
    qint32 ESCWndwLeft = 0;
    qint32 ESCWndwTop = 0;
    qint32 PreviewWndwLeft = 0;
    qint32 PreviewWndwTop = 0;
    qint32 KLVWndwLeft = 0;
    qint32 KLVWndwTop = 0;
    qint32 PlotWndwTop = 0;
    qint32 PlotWndwLeft = 0;
    qint32 PlotWndwWidth = 0;
    qint32 PlotWndwHeight = 0;
    // Measured by ValidateAll on every start, never stored.
    qint32 mainScreenHeight = 0;
    qint32 mainScreenWidth = 0;
    qint32 mainScreenAvailHeight = 0;
    qint32 mainScreenAvailWidth = 0;
    qint32 mainScreenAvailTop = 0;
    qint32 mainScreenAvailLeft = 0;
    qint32 mainScreenRight = 0; // right edge of the available area
    qint32 mainScreenBottom = 0; // bottom edge of the available area

    // The fourteen window fields to their defaults; the screen fields stay.
    void Init();
    // Moves the windows whose position hooks are set (WindowHooks) to the stored places and
    // gives the plot window its size.
    void Install() const;
    // Reads the record at the start of the stream. A wrong title or a record that ends early
    // beeps, shows that the file is damaged and changes nothing; then the result is false.
    bool Read(QDataStream &s);
    // Writes the whole record big-endian; false when the stream failed.
    bool Write(QDataStream &s) const;
    // Clamps top and left in place so a window of that size lies on the available area.
    void ValidateTopLeft(const QSize &windowSize, qint32 &top, qint32 &left) const;
    // Takes the main screen's size and available area, clamps the stored top and left of all
    // six windows and enforces the plot window's minimum size on the window. Moves nothing.
    void ValidateAll(const QSize &screenSize, const QRect &availableArea);
    // Copies the current top and left of the windows whose position hooks are set.
    void UpdateAll();

    // Reads the settings file at path (FileIO::loadSettingsRecord): false when it is missing
    // or cannot be read (then reported), and nothing changed; a damaged file is reported and
    // changes nothing.
    bool LoadFile(const QString &path);
    // Writes the record to path atomically: false on any error, which is reported, and the
    // old file stays.
    bool SaveFile(const QString &path, QString *errorText = nullptr) const;

private:
    bool readLayout(QDataStream &s, bool *clearPassword);
};

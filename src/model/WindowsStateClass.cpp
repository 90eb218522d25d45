/*
 * Keeps the screen positions of six windows, and the plot window's size, as one binary record.
 * Reading fills the fields through readLayout; ValidateAll then pulls them onto the main screen,
 * and Install hands them to the windows through their hooks. In the other direction UpdateAll
 * collects the current positions and Write puts them out. Install does no screen check of its own,
 * so ValidateAll has to come before it.
 */
#include "model/WindowsStateClass.h"

#include "model/FileIO.h"
#include "model/Msg.h"
#include "model/StreamIO.h"
#include "model/Version.h"
#include "model/WindowHooks.h"

#include <array>

namespace {

// The lowest top and left a window is placed at, in absolute screen coordinates.
constexpr qint32 kMinTop = 44;
constexpr qint32 kMinLeft = 1;

using WindowHooks::Position;

// Pairs a window's hooks with the two record fields that belong to it, so one loop can serve all
// the windows.
struct Slot
{
    // It points at the live group, not a snapshot: hooks installed or cleared later are seen on
    // the next pass.
    const Position *hooks; // the window's group lives for the whole run
    qint32 WindowsStateClass::*top;
    qint32 WindowsStateClass::*left;
};

// clang-format off
// The windows in the order they are validated, installed and updated.
const std::array<Slot, 6> kSlots{{
    {&WindowHooks::plan().position,     &WindowsStateClass::KLVWndwTop,      &WindowsStateClass::KLVWndwLeft},
    {&WindowHooks::esc().position,      &WindowsStateClass::ESCWndwTop,      &WindowsStateClass::ESCWndwLeft},
    {&WindowHooks::calendar().position, &WindowsStateClass::CalendarWndwTop, &WindowsStateClass::CalendarWndwLeft},
    {&WindowHooks::database().position, &WindowsStateClass::DatabaseWndwTop, &WindowsStateClass::DatabaseWndwLeft},
    {&WindowHooks::preview().position,  &WindowsStateClass::PreviewWndwTop,  &WindowsStateClass::PreviewWndwLeft},
    {&WindowHooks::plot().position,     &WindowsStateClass::PlotWndwTop,     &WindowsStateClass::PlotWndwLeft},
}};
// clang-format on

// A copy, so a hook that installs or clears hooks cannot pull a function from under us.
Position hooksOf(const Slot &slot)
{
    return *slot.hooks;
}

// The plot window alone has a stored size, so its size is handled outside the slot loops. This too
// returns a copy.
Position plotHooks()
{
    return WindowHooks::plot().position;
}

// The fields in the order of the file.
constexpr int kFieldCount = 14;
using FieldList = std::array<qint32 WindowsStateClass::*, kFieldCount>;
// Reading and writing both walk this list, so moving an entry makes existing files load into the
// wrong fields. An entry left out would still compile and leave a null member pointer at the end.
const FieldList kFileOrder {
    &WindowsStateClass::KLVWndwTop,      &WindowsStateClass::KLVWndwLeft,
    &WindowsStateClass::ESCWndwTop,      &WindowsStateClass::ESCWndwLeft,
    &WindowsStateClass::CalendarWndwTop, &WindowsStateClass::CalendarWndwLeft,
    &WindowsStateClass::DatabaseWndwTop, &WindowsStateClass::DatabaseWndwLeft,
    &WindowsStateClass::PreviewWndwTop,  &WindowsStateClass::PreviewWndwLeft,
    &WindowsStateClass::PlotWndwTop,     &WindowsStateClass::PlotWndwLeft,
    &WindowsStateClass::PlotWndwWidth,   &WindowsStateClass::PlotWndwHeight,
};

constexpr int kLeadingSpares = 7; // Int32 after the version
constexpr int kTrailingSpares = 2; // Int32 after the window fields
// Written with these fixed values; on reading, the eight bytes are consumed and dropped.
constexpr std::array<bool, 8> kSpareFlags {true, true, true, true, true, false, false, false};

// The file's name in its messages.
const QString kFileName = QStringLiteral("KLV Window States");

} // namespace

// Top 44 and left 1 are the lowest values ValidateTopLeft allows, so these defaults pass it
// unchanged on a screen of any size.
void WindowsStateClass::Init()
{
    CalendarWndwLeft = 1;
    CalendarWndwTop = 44;
    DatabaseWndwLeft = 1;
    DatabaseWndwTop = 44;
    ESCWndwLeft = 1;
    ESCWndwTop = 44;
    PreviewWndwLeft = 1;
    PreviewWndwTop = 44;
    KLVWndwLeft = 1;
    KLVWndwTop = 44;
    PlotWndwTop = 44;
    PlotWndwLeft = 1;
    PlotWndwWidth = 490;
    PlotWndwHeight = 560;
}

void WindowsStateClass::Install() const
{
    for (const Slot &slot : kSlots) {
        const Position hooks = hooksOf(slot);
        if (hooks.setTopLeft)
            hooks.setTopLeft(this->*slot.top, this->*slot.left);
    }
    const Position plot = plotHooks();
    if (plot.setSize) {
        // Local copies, so the minimum affects the window but not the record: with 490 stored and
        // a minimum width of 600 the window gets 600 and the field stays 490.
        qint32 width = PlotWndwWidth;
        qint32 height = PlotWndwHeight;
        // A stored size below the window's minimum would squeeze its layout.
        if (plot.minimumSize) {
            const QSize minimum = plot.minimumSize();
            width = qMax(width, qint32(minimum.width()));
            height = qMax(height, qint32(minimum.height()));
        }
        plot.setSize(width, height);
    }
}

bool WindowsStateClass::Read(QDataStream &s)
{
    return FileIO::readSettingsRecord(*this, s, nullptr, &WindowsStateClass::readLayout, kFileName);
}

// The fields are assigned as they are read, and those past the end of a short stream become 0, so
// after false the object must not be taken as loaded.
bool WindowsStateClass::readLayout(QDataStream &s, bool *)
{
    const QString fileTitle = StreamIO::readPString(s);
    // Tested before any field is touched, so a record of another kind leaves the positions as they
    // were.
    if (!StreamIO::ok(s) || fileTitle.compare(title(), Qt::CaseInsensitive) != 0)
        return false;
    // The version is not looked at: every version has this one layout.
    for (int i = 0; i < 1 + kLeadingSpares; ++i)
        StreamIO::readInt32(s);
    for (const auto field : kFileOrder)
        this->*field = StreamIO::readInt32(s);
    // The spares are read although unused: this leaves the stream at the end of the record and
    // lets a cut-off one be noticed by the final check.
    for (int i = 0; i < kTrailingSpares; ++i)
        StreamIO::readInt32(s);
    for (std::size_t i = 0; i < kSpareFlags.size(); ++i)
        StreamIO::readBool(s);
    return StreamIO::ok(s);
}

// After the title come 1 + 7 + 14 + 2 = 24 Int32 and 8 flag bytes, 104 bytes in all, in the same
// sequence as readLayout takes them.
bool WindowsStateClass::Write(QDataStream &s) const
{
    // The byte order stays set on the stream after the call. readLayout sets none itself, so the
    // stream it is given must already be big-endian.
    s.setByteOrder(QDataStream::BigEndian);
    StreamIO::prepare(s);
    StreamIO::writePString(s, title());
    StreamIO::writeInt32(s, VersionCode);
    for (int i = 0; i < kLeadingSpares; ++i)
        StreamIO::writeInt32(s, 0);
    for (const auto field : kFileOrder)
        StreamIO::writeInt32(s, this->*field);
    for (int i = 0; i < kTrailingSpares; ++i)
        StreamIO::writeInt32(s, 0);
    for (const bool flag : kSpareFlags)
        StreamIO::writeBool(s, flag);
    return StreamIO::ok(s);
}

// Uses mainScreenRight and mainScreenBottom, which ValidateAll must have set. Top and left are
// corrected in place; no window moves.
void WindowsStateClass::ValidateTopLeft(const QSize &windowSize, qint32 &top, qint32 &left) const
{
    const qint64 width = qMax(0, windowSize.width());
    const qint64 height = qMax(0, windowSize.height());
    // With a right edge of 1920 and a width of 490 the limit is 1429, so a left of 1600 becomes
    // 1429. For a window wider than the screen the limit would drop below 1; qMax holds it there,
    // so the left edge stays visible and the range is never empty.
    const qint64 maxLeft = qMax<qint64>(kMinLeft, qint64(mainScreenRight) - width - 1);
    const qint64 maxTop = qMax<qint64>(kMinTop, qint64(mainScreenBottom) - height - 1);
    if (top < kMinTop)
        top = kMinTop;
    else if (top > maxTop)
        top = qint32(maxTop);
    if (left < kMinLeft)
        left = kMinLeft;
    else if (left > maxLeft)
        left = qint32(maxLeft);
}

void WindowsStateClass::ValidateAll(const QSize &screenSize, const QRect &availableArea)
{
    mainScreenHeight = screenSize.height();
    mainScreenWidth = screenSize.width();
    mainScreenAvailHeight = availableArea.height();
    mainScreenAvailWidth = availableArea.width();
    mainScreenAvailTop = availableArea.top();
    mainScreenAvailLeft = availableArea.left();
    // One past the last pixel: left 0 and width 1920 give 1920, where QRect::right() would give
    // 1919.
    mainScreenRight = mainScreenAvailLeft + mainScreenAvailWidth;
    mainScreenBottom = mainScreenAvailTop + mainScreenAvailHeight;

    for (const Slot &slot : kSlots) {
        // A window that is not there yet is kept on screen as a point, so it still opens
        // on the main screen when it later places itself from the record.
        QSize size(0, 0);
        const Position hooks = hooksOf(slot);
        if (hooks.geometry)
            size = hooks.geometry().size();
        ValidateTopLeft(size, this->*slot.top, this->*slot.left);
    }

    const Position plot = plotHooks();
    // Only enlarges an open plot window: 490 by 300 with a minimum of 400 by 350 becomes 490 by
    // 350. The stored width and height are not changed.
    if (plot.geometry && plot.minimumSize && plot.setSize) {
        const QSize current = plot.geometry().size();
        const QSize minimum = plot.minimumSize();
        const QSize wanted(qMax(current.width(), minimum.width()),
                           qMax(current.height(), minimum.height()));
        if (wanted != current)
            plot.setSize(wanted.width(), wanted.height());
    }
}

void WindowsStateClass::UpdateAll()
{
    for (const Slot &slot : kSlots) {
        const Position hooks = hooksOf(slot);
        // A window without this hook keeps the position last recorded, so call UpdateAll while the
        // windows still have their hooks installed.
        if (!hooks.geometry)
            continue;
        const QRect g = hooks.geometry();
        // Only positions are taken over; the plot's stored size is left as it is.
        this->*slot.top = g.top();
        this->*slot.left = g.left();
    }
}

bool WindowsStateClass::LoadFile(const QString &path)
{
    return FileIO::loadSettingsRecord(*this, path, &WindowsStateClass::readLayout, kFileName);
}

// Saves the fields as they stand; call UpdateAll first if the windows may have moved.
bool WindowsStateClass::SaveFile(const QString &path, QString *errorText) const
{
    return FileIO::saveSettingsRecord(*this, path, kFileName, errorText);
}

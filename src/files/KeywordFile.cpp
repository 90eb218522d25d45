/*
 * Loads TAB-separated text into a list of lines plus a hash from each key to its first line, then
 * answers lookups by key and field number. read fetches the bytes and hands them to readBytes,
 * which checks the tag and fills both containers. Lookups go through the hash to field, and
 * numeric ones on through toNumber and toInt32. A failed read leaves both containers empty, so
 * value then gives "0" for every key. GetKeyWordValue works apart from the object: it scans a
 * caller's list between two global bounds, which setBufferBounds can set.
 */
#include "files/KeywordFile.h"

#include "model/FileIO.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {

const QString kZero = QStringLiteral("0");

// A line without a TAB is all key, so a first line holding nothing but the tag still passes the
// check in readBytes.
QString keyOf(const QString &line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    return tab < 0 ? line : line.left(tab);
}

// Lines of text whose line ends are all LF; a line end at the very end starts no line.
QStringList splitLines(const QString &text)
{
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, which is dropped. Only one piece goes,
    // so a blank line before the end survives. Empty text splits into one empty piece and ends as
    // an empty list.
    QStringList out = text.split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

KeywordFile::Status KeywordFile::read(const QString &path, const QString &tag, QString *reason)
{
    // Cleared before the file is touched, so a failed read cannot leave the lines of an earlier
    // file to be looked up.
    m_lines.clear();
    m_firstLine.clear();
    FileIO::ReadError error = FileIO::ReadError::None;
    const std::optional<QByteArray> bytes = FileIO::readAll(path, &error, reason, kMaxBytes);
    if (!bytes) {
        // A file over the size cap counts as Damaged, so readAndReport tells the user about it
        // instead of passing a reason back.
        switch (error) {
        case FileIO::ReadError::Missing:
            return Status::NotFound;
        case FileIO::ReadError::TooLarge:
            return Status::Damaged;
        default:
            return Status::Unreadable;
        }
    }
    return readBytes(*bytes, tag);
}

KeywordFile::Status KeywordFile::readBytes(const QByteArray &bytes, const QString &tag)
{
    m_lines.clear();
    m_firstLine.clear();
    // Bytes given directly have not been through the cap that read passes to readAll, so the size
    // is tested here as well.
    if (bytes.size() > kMaxBytes)
        return Status::Damaged;
    QString text = FileIO::decodeLines(bytes);
    // A byte order mark left in place would become part of the first key and make the tag
    // comparison fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList all = splitLines(text);
    // Taking the tag line out of the list is what makes index 0 stand for the second line of the
    // file.
    const QString first = all.isEmpty() ? QString() : all.takeFirst();
    if (keyOf(first) != tag)
        return Status::Damaged;

    m_lines = std::move(all);
    if (m_lines.isEmpty())
        m_lines.append(QString());
    m_firstLine.reserve(m_lines.size());
    // When a key stands on two lines the first counts.
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString key = keyOf(m_lines.at(i));
        // insert would replace the index already stored for a key, so the test is what keeps the
        // first line in force.
        if (!m_firstLine.contains(key))
            m_firstLine.insert(key, i);
    }
    return Status::Read;
}

bool KeywordFile::readAndReport(const QString &path, const QString &tag, const QString &shownName,
                                QString *unreadable)
{
    if (unreadable)
        unreadable->clear();
    QString reason;
    switch (read(path, tag, &reason)) {
    case Status::NotFound:
        return false;
    case Status::Unreadable:
        if (unreadable)
            *unreadable = reason;
        return false;
    case Status::Damaged:
        Msg::beep();
        Msg::show(QStringLiteral("The %1 file appears to be damaged.").arg(shownName));
        return false;
    case Status::Read:
        break;
    }
    return true;
}

void KeywordFile::warnNotLoaded(const QString &missingWarning, const QString &unreadableWarning,
                                const QString &unreadable, const QString &goingOn)
{
    if (unreadable.isEmpty()) {
        Msg::show(missingWarning, QString(), Msg::Icon::Warning);
        return;
    }
    FileIO::reportUnreadable(unreadableWarning, unreadable, goingOn);
}

void KeywordFile::setBufferBounds() const
{
    // The bound is the last index, inclusive: 3 buffered lines give 2. Before any successful read
    // it is -1, and a scan makes no pass.
    Module1::gBufferNumLines = qint32(m_lines.size()) - 1;
    Module1::gBufferOffset = 0;
}

QString KeywordFile::field(const QString &line, int n)
{
    if (n < 1)
        return QString();
    // start moves past one TAB for each field skipped. For "a\tb\tc" and n = 2 the TAB at 1 puts
    // start at 2, the TAB at 3 ends the field, and the result is "b". With n = 4 the third search
    // finds no TAB and the result is empty.
    qsizetype start = 0;
    for (int k = 1; k < n; ++k) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            return QString();
        start = tab + 1;
    }
    const qsizetype end = line.indexOf(QLatin1Char('\t'), start);
    return end < 0 ? line.mid(start) : line.mid(start, end - start);
}

QString KeywordFile::line(const QString &key) const
{
    const auto it = m_firstLine.constFind(key);
    return it == m_firstLine.constEnd() ? QString() : m_lines.at(it.value());
}

QString KeywordFile::value(const QString &key, int n) const
{
    const auto it = m_firstLine.constFind(key);
    if (it == m_firstLine.constEnd())
        return kZero;
    // The index stays valid because the list and the hash are only filled together, in readBytes.
    // An empty text field also comes back as "0", so a caller cannot tell it from a written zero.
    const QString v = field(m_lines.at(it.value()), n);
    return v.isEmpty() ? kZero : v;
}

qint32 KeywordFile::count(const QString &key) const
{
    const qint32 n = integer(key, 2);
    if (n <= 0)
        return 0;
    // A count of 500 in a file with 12 buffered lines gives 12, which keeps loops and reservations
    // made from it small. The minimum never exceeds n, so it fits the 32-bit result.
    return qMin<qint64>(n, m_lines.size());
}

double KeywordFile::toNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    auto isDigit = [&](qsizetype at) {
        return at < size && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };
    if (i < size && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (isDigit(i))
        ++i, digits = true;
    if (i < size && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (isDigit(i))
            ++i, digits = true;
    }
    // A sign or a point without a digit, such as "-.", is no number.
    if (!digits)
        return 0;
    // The number ends before the "e" unless at least one digit follows it: "3e+" is read as 3,
    // "3e+2" as 300.
    qsizetype end = i;
    if (i < size && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < size && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    // QString::toDouble reads the C locale whatever the user's locale is.
    const double v = text.mid(start, end - start).toDouble(&ok);
    // An exponent too large for a double, as in "1e999", ends here and gives 0 instead of
    // infinity.
    if (!ok || !std::isfinite(v))
        return 0;
    return v;
}

qint32 KeywordFile::toInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined in C++. 3e9 becomes 2147483647, and -2.9 becomes -2.
    if (t >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (t <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(t);
}

QString KeywordFile::dataFolder()
{
    const QString shipped = Paths::dataRoot() + QStringLiteral("/KLVData");
    if (QFileInfo(shipped).isDir())
        return shipped;
    const QString writable = Paths::userDataFolder() + QStringLiteral("/KLVData");
    if (QFileInfo(writable).isDir())
        return writable;
    return QString();
}

QString KeywordFile::dataFile(const QString &name)
{
    // A bare name only: a preference holding a path must not lead outside the folder.
    const QString folder = dataFolder();
    // childPath serves only as the test of the name; the path returned comes from readablePath.
    if (folder.isEmpty() || Paths::childPath(folder, name).isEmpty())
        return QString();
    return Paths::readablePath(QStringLiteral("KLVData/") + name);
}

namespace Module1 {

QString GetKeyWordValue(const QStringList &lines, const QString &key, qint32 n)
{
    // The bounds are globals that may not fit this list. A negative offset starts at 0, and a
    // bound of 99 on 10 lines stops at 9. An empty list gives last = -1 and no pass.
    const qint64 first = qMax<qint64>(gBufferOffset, 0);
    const qint64 last = qMin<qint64>(gBufferNumLines, qint64(lines.size()) - 1);
    for (qint64 i = first; i <= last; ++i) {
        const QString &line = lines.at(i);
        if (keyOf(line) != key)
            continue;
        // The first matching line settles the answer even when its field is empty; a later line
        // with the same key is not consulted. value behaves the same way.
        const QString v = KeywordFile::field(line, n);
        return v.isEmpty() ? QStringLiteral("0") : v;
    }
    return QStringLiteral("0");
}

} // namespace Module1

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

// The bytes of a file; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a test file whole, its folder made first; false when not every byte went.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Relative comparison of reals; prints both values when it fails.
inline bool nearlyEqual(double actual, double expected, double relTol = 1e-9)
{
    if (actual == expected)
        return true;
    if (!std::isfinite(actual) || !std::isfinite(expected))
        return false;
    const double scale = std::max({1.0, std::fabs(actual), std::fabs(expected)});
    return std::fabs(actual - expected) <= relTol * scale;
}

#define QCOMPARE_NEAR(actual, expected, relTol)                                                    \
    do {                                                                                           \
        const double a_ = (actual), e_ = (expected);                                               \
        if (!nearlyEqual(a_, e_, relTol))                                                          \
            QFAIL(qPrintable(QStringLiteral("%1 = %2, expected %3 (tolerance %4)")                 \
                                 .arg(QString::fromLatin1(#actual))                                \
                                 .arg(a_, 0, 'g', 17)                                              \
                                 .arg(e_, 0, 'g', 17)                                              \
                                 .arg(relTol)));                                                   \
    } while (0)

// Tests never touch the user's own settings.
inline void useTestPaths()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Where a test saves a picture for a look by eye: into KALVORA_PAGE_PICTURES when it is set,
// else into a temporary folder of this program's own, so programs side by side share no file.
inline QString picturePath(const QString &name)
{
    static QTemporaryDir own;
    QString folder = qEnvironmentVariable("KALVORA_PAGE_PICTURES");
    if (folder.isEmpty())
        folder = own.path();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// A home folder of its own while it lives: the user's data folder and the preferences folder
// (test mode, under the home folder) start empty and go with it.
class TemporaryHome
{
public:
    TemporaryHome() : m_old(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(m_dir.path())); }
    ~TemporaryHome() { qputenv("HOME", m_old); }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Where two pictures first differ, as "pixel (x, y) is AARRGGBB, not AARRGGBB" (actual, then
// expected); empty when they are the same.
inline QString firstPixelDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("the picture is %1 x %2, not %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return QString();
}

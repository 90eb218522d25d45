/*
 * Tests the reading, atomic saving and file-name code against real files, links, FIFOs and devices
 * instead of mocks. Qt Test calls a function's _data() partner first, then runs the function once
 * per row, with init() and cleanup() around every run. Those two give each run a new temporary
 * folder and home, the state that the test bodies share, so nothing written in one row is seen by
 * the next. The failure tests check two things: that the call reports the error, and that the
 * files on disk are as they were.
 */
#include "common/FileFaults.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/FileIO.h"
#include "model/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

using FileIO::ReadError;

namespace { } // namespace

// Qt Test stores row values as QVariant, so an enum used as a column type has to be known to the
// meta-type system. This must stand at global scope, ahead of the first addColumn or QFETCH with
// the type.
Q_DECLARE_METATYPE(FileIO::ReadError)

// The shared reader and the one atomic save beneath every file of the program, and the
// file-name helpers of Paths.
class TestFileIO : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init();
    void cleanup();

    void flushFailureIsAFailedWrite_data();
    void flushFailureIsAFailedWrite();
    void readsRegularFilesOnly_data();
    void readsRegularFilesOnly();
    void readIsCapped_data();
    void readIsCapped();
    void saveReplacesOnlyARegularFile_data();
    void saveReplacesOnlyARegularFile();
    void saveThroughALinkReplacesItsTarget();
    void fullFileSystemKeepsTheOldFile();
    void fitFileComponent_data();
    void fitFileComponent();
    void userFolderHoldsWhatIsWritten();
    void dataRootIsFound_data();
    void dataRootIsFound();
    void saveTemporaryNames_data();
    void saveTemporaryNames();
    void qtNamesItsTemporariesSo();

private:
    // Set only between init() and cleanup(). The _data() functions run before init(), so they must
    // not call path(); their rows carry relative names that the test body resolves.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TemporaryHome> m_home;
    // Only builds the name; nothing is created or checked. QTemporaryDir refuses absolute names,
    // so a path such as /dev/zero has to bypass this helper.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestFileIO::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<TemporaryHome>();
    // A failure here makes Qt Test skip the test body, which would otherwise work with paths in a
    // folder that does not exist.
    QVERIFY(m_dir->isValid());
}

void TestFileIO::cleanup()
{
    // Done here and not at the end of the test that sets it, because a failing QVERIFY returns
    // early while cleanup() still runs. The root set there lies inside m_dir, which is about to be
    // deleted.
    Paths::setDataRootForTesting(QString());
    m_home.reset();
    m_dir.reset();
}

void TestFileIO::flushFailureIsAFailedWrite_data()
{
    QTest::addColumn<int>("bytes");
    // Below the file's buffer the bytes only reach the device when it is flushed.
    QTest::newRow("below the write buffer") << 10;
    // More than the buffer holds, so the error already shows up in the write and not just in the
    // flush.
    QTest::newRow("above the write buffer") << 100000;
}

void TestFileIO::flushFailureIsAFailedWrite()
{
    QFETCH(int, bytes);
    // /dev/full takes the open and answers every write with "no space left on device".
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("no /dev/full here");
    // With 10 bytes QFile::write reports success, as the data has only reached the buffer.
    // writeAll can return false here only if it flushes and counts the result.
    QVERIFY(!FileIO::writeAll(full, QByteArray(bytes, 'x')));
}

void TestFileIO::readsRegularFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ReadError>("error");
    QTest::newRow("regular file") << "file" << ReadError::None;
    QTest::newRow("link to a regular file") << "link to file" << ReadError::None;
    QTest::newRow("missing") << "missing" << ReadError::Missing;
    QTest::newRow("folder") << "folder" << ReadError::NotAFile;
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opens
    // first and checks later would hang the test at this row.
    QTest::newRow("FIFO: refused, not waited on") << "fifo" << ReadError::NotAFile;
    QTest::newRow("link to a FIFO") << "link to fifo" << ReadError::NotAFile;
    QTest::newRow("dangling link") << "dangling link" << ReadError::Missing;
    // This device never reaches an end, so reading until the end of the file would not finish.
    QTest::newRow("character device") << "/dev/zero" << ReadError::NotAFile;
    QTest::newRow("name holding NUL") << "nul" << ReadError::BadName;
}

void TestFileIO::readsRegularFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(ReadError, error);
    QString at = path(QStringLiteral("thing"));
    if (kind == QLatin1String("file")) {
        QVERIFY(writeBytes(at, "bytes"));
    } else if (kind == QLatin1String("link to file")) {
        QVERIFY(writeBytes(path("target"), "bytes"));
        QVERIFY(FileFaults::makeLink(path("target"), at));
    } else if (kind.startsWith(QLatin1Char('/'))) {
        at = kind;
    } else if (kind == QLatin1String("nul")) {
        QVERIFY(writeBytes(path("a"), "bytes"));
        // A QString can hold a NUL, but a system call stops reading the name there. Since "a"
        // exists with the expected bytes, a reader that passed the name on unchecked would succeed
        // with the wrong file.
        at = path(QStringLiteral("a")) + QChar(0) + QStringLiteral("b");
    } else if (kind != QLatin1String("missing")) {
        // The kind "missing" falls through all branches, so nothing is created at the path.
        QVERIFY(FileFaults::makeThing(kind, at));
    }

    // No row expects TooLarge, so the comparison below fails unless readAll sets the error itself,
    // on success too.
    ReadError got = ReadError::TooLarge;
    QString reason;
    const std::optional<QByteArray> bytes = FileIO::readAll(at, &got, &reason);
    QCOMPARE(got, error);
    QCOMPARE(bytes.has_value(), error == ReadError::None);
    if (bytes)
        QCOMPARE(*bytes, QByteArray("bytes"));
    else
        QVERIFY(!reason.isEmpty());
}

void TestFileIO::readIsCapped_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // The value must have exactly the column's type; a plain 0 is an int and would not match the
    // qint64 column.
    QTest::newRow("empty") << qint64(0) << true;
    QTest::newRow("at the cap") << FileIO::kMaxReadBytes << true;
    // The cap is inclusive: a file of exactly kMaxReadBytes is read whole, and one more byte gets
    // it refused, not shortened.
    QTest::newRow("one byte past the cap") << FileIO::kMaxReadBytes + 1 << false;
    QTest::newRow("a gigabyte") << (qint64(1) << 30) << false;
}

void TestFileIO::readIsCapped()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    // A sparse file: the size is there without the disk space.
    QFile f(path("big"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
    f.close();
    ReadError error = ReadError::None;
    const std::optional<QByteArray> bytes = FileIO::readAll(path("big"), &error);
    QCOMPARE(bytes.has_value(), read);
    QCOMPARE(error, read ? ReadError::None : ReadError::TooLarge);
    if (bytes)
        QCOMPARE(qint64(bytes->size()), size);

    // A device that cannot tell its size stops at the cap as well.
    QByteArray data(100, 'x');
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // 100 bytes against a cap of 99 must give no value at all, not the first 99 bytes. The attempt
    // may move the read position, hence the seek before the second call.
    QVERIFY(!FileIO::readCapped(buffer, 99));
    buffer.seek(0);
    QCOMPARE(FileIO::readCapped(buffer, 100).value_or(QByteArray()), data);
}

void TestFileIO::saveReplacesOnlyARegularFile_data()
{
    // The rows are shared through FileFaults. They must fill the "kind" column fetched below, with
    // "nul" or a kind that makeThing can create.
    FileFaults::addNonRegularTargets();
}

void TestFileIO::saveReplacesOnlyARegularFile()
{
    QFETCH(QString, kind);
    QString at = path(QStringLiteral("thing"));
    QString before;
    if (kind == QLatin1String("nul")) {
        // The system would see "a" and write that.
        at = path(QStringLiteral("a")) + QChar(0) + QStringLiteral("b.klv");
    } else {
        QVERIFY(FileFaults::makeThing(kind, at));
        before = FileFaults::kindOf(at);
    }
    // Taken after the setup and compared after both saves, so a leftover temporary shows up, as
    // does a stray "a" from the NUL name. The System flag is needed for FIFOs and dangling links,
    // Hidden for dot names.
    const QStringList entries
        = QDir(m_dir->path())
              .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    QString error;
    QVERIFY(!FileIO::saveBytes(at, "new", &error));
    QVERIFY(!error.isEmpty());
    // The callback itself succeeds when called, so a false result has to come from the refused
    // target.
    QVERIFY(!FileIO::saveAtomically(at, [](QIODevice &d) { return d.write("new") == 3; }));
    if (kind != QLatin1String("nul"))
        QCOMPARE(FileFaults::kindOf(at), before);
    QCOMPARE(QDir(m_dir->path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             entries);
}

void TestFileIO::saveThroughALinkReplacesItsTarget()
{
    // A link to a regular file is followed: the target is replaced, the link stays a link.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
    // The target gets a folder of its own, so the listing at the end shows that no temporary was
    // left beside it.
    const QString target = path(QStringLiteral("real/settings"));
    QVERIFY(writeBytes(target, "old"));
    QVERIFY(FileFaults::makeLink(target, path("settings")));
    QString error;
    QVERIFY2(FileIO::saveBytes(path("settings"), "new", &error), qPrintable(error));
    QCOMPARE(FileFaults::kindOf(path("settings")), QStringLiteral("link"));
    QCOMPARE(fileBytes(target), QByteArray("new"));
    QCOMPARE(QDir(path("real")).entryList(QDir::Files | QDir::Hidden), QStringList {"settings"});
}

void TestFileIO::fullFileSystemKeepsTheOldFile()
{
    FileFaults::SmallFileSystem disk(path("disk"));
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()
                         + QStringLiteral("; flushFailureIsAFailedWrite covers "
                                          "the device")));
    const QString file = path("disk/settings");
    // The old content has to be saved before fill() uses up the space the later saves would need.
    QVERIFY(FileIO::saveBytes(file, "the old settings"));
    QVERIFY(disk.fill());
    QString error;
    QVERIFY(!FileIO::saveBytes(file, "the new settings", &error));
    // Looks for the system's own wording, as in "No space left on device", so the reason must
    // reach the caller and not just a general failure.
    QVERIFY2(error.contains(QLatin1String("space"), Qt::CaseInsensitive), qPrintable(error));
    QCOMPARE(fileBytes(file), QByteArray("the old settings"));
    QCOMPARE(QDir(path("disk")).entryList(QDir::Files | QDir::Hidden),
             (QStringList {"filler", "settings"}));
    // A failed copy must not leave a partial or empty file under the new name.
    QVERIFY(!FileIO::copyAtomically(file, path("disk/copy")));
    QVERIFY(!QFileInfo::exists(path("disk/copy")));
}

void TestFileIO::fitFileComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // empty: only the checks below
    const QString e = QString(QChar(0x00e9)); // 2 bytes
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e"); // 4 bytes, a surrogate pair
    QTest::newRow("short name kept") << "Doe_1.klv"
                                     << "Doe_1.klv";
    QTest::newRow("255 bytes kept") << QString(251, 'a') + ".klv" << QString(251, 'a') + ".klv";
    // 252 letters and the 4 bytes of ".klv" make 256, so one letter goes and the ending stays.
    QTest::newRow("256 bytes cut, extension kept")
        << QString(252, 'a') + ".klv" << QString(251, 'a') + ".klv";
    // The limit is 255 bytes and ".klv" takes 4, leaving 251. That fits 125 letters of 2 bytes
    // (250); a 126th would need 252.
    QTest::newRow("two-byte letters cut between letters")
        << e.repeated(200) + ".klv" << e.repeated(125) + ".klv";
    // Of the 251 bytes left, 62 characters of 4 bytes take 248, and a 63rd would need 252. The
    // name ends up at 252 bytes, below the limit.
    QTest::newRow("surrogate pairs never split")
        << clef.repeated(100) + ".klv" << clef.repeated(62) + ".klv";
    QTest::newRow("no extension") << QString(300, 'b') << QString(255, 'b');
    // Were all that follows the dot kept as an extension, its 301 bytes alone would exceed the
    // limit.
    QTest::newRow("a far dot is no extension") << "a." + QString(300, 'c') << "";
}

void TestFileIO::fitFileComponent()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString fitted = Paths::fitFileComponent(name);
    if (!expected.isEmpty())
        QCOMPARE(fitted, expected);
    const QByteArray utf8 = fitted.toUtf8();
    QVERIFY2(utf8.size() <= Paths::kMaxComponentBytes, qPrintable(QString::number(utf8.size())));
    // A cut inside a UTF-8 sequence or a surrogate pair would come back as a replacement
    // character, and the two strings would differ.
    QCOMPARE(QString::fromUtf8(utf8), fitted);
    // Through the safe component helper as well, which a name from outside takes.
    QVERIFY(Paths::safeFileComponent(name).toUtf8().size() <= Paths::kMaxComponentBytes);
}

void TestFileIO::userFolderHoldsWhatIsWritten()
{
    // A data root the program may not write into: nothing written goes there.
    Paths::setDataRootForTesting(path("root"));
    QVERIFY(QDir().mkpath(path("root/KLVData")));
    QVERIFY(writeBytes(path("root/KLVData/shipped.txt"), "shipped"));
    const QString user = Paths::userDataFolder();
    QVERIFY2(user.startsWith(m_home->path() + QLatin1Char('/')), qPrintable(user));
    // The folder that QStandardPaths uses in its test mode; it shows that the real user data is
    // not touched.
    QVERIFY(user.contains(QLatin1String("/.qttest/")));

    // No user copy exists yet, so the lookup falls back to the data root.
    QCOMPARE(Paths::readablePath("KLVData/shipped.txt"), path("root/KLVData/shipped.txt"));
    const QString writable = Paths::writablePath("KLVData/shipped.txt");
    QCOMPARE(writable, user + QStringLiteral("/KLVData/shipped.txt"));
    // The parent folder must exist once writablePath has returned, so that a caller can create the
    // file straight away.
    QVERIFY(QFileInfo(user + QStringLiteral("/KLVData")).isDir());
    QVERIFY(writeBytes(writable, "the user's copy"));
    // The user's copy is read before the shipped one.
    QCOMPARE(Paths::readablePath("KLVData/shipped.txt"), writable);
    QCOMPARE(Paths::localDatabaseFile(), user + QStringLiteral("/KLVDatabase.rsd"));
    QCOMPARE(fileBytes(path("root/KLVData/shipped.txt")), QByteArray("shipped"));
}

void TestFileIO::dataRootIsFound_data()
{
    // Folders under the temporary folder that hold a KLVData folder, the shared data folders
    // searched, and the data root expected ("" is the program's folder, "prefix/bin").
    QTest::addColumn<QStringList>("withData");
    QTest::addColumn<QStringList>("shared");
    QTest::addColumn<QString>("expected");
    const QStringList none;
    // clang-format off
    QTest::newRow("build folder")          << QStringList {"prefix/bin"} << none << "prefix/bin";
    QTest::newRow("build before install")  << QStringList {"prefix/bin", "prefix/share/kalvora"} << none << "prefix/bin";
    QTest::newRow("installed")             << QStringList {"prefix/share/kalvora"} << none << "prefix/share/kalvora";
    QTest::newRow("installed before XDG")  << QStringList {"prefix/share/kalvora", "xdg/kalvora"} << QStringList {"xdg"} << "prefix/share/kalvora";
    // Nothing lies beside the program or under its prefix, and xdg1 has no data, so the search
    // goes on to the second shared folder.
    QTest::newRow("moved program")         << QStringList {"xdg2/kalvora"} << QStringList {"xdg1", "xdg2"} << "xdg2/kalvora";
    QTest::newRow("XDG in order")          << QStringList {"xdg1/kalvora", "xdg2/kalvora"} << QStringList {"xdg1", "xdg2"} << "xdg1/kalvora";
    // Both folders hold KLVData but neither is a place searched: those are share/kalvora under the
    // prefix and kalvora under a shared folder.
    QTest::newRow("data elsewhere")        << QStringList {"prefix/kalvora", "xdg1/share"} << QStringList {"xdg1"} << "";
    QTest::newRow("nothing anywhere")      << none << QStringList {"xdg1"} << "";
    // clang-format on
}

void TestFileIO::dataRootIsFound()
{
    QFETCH(QStringList, withData);
    QFETCH(QStringList, shared);
    QFETCH(QString, expected);
    QVERIFY(QDir().mkpath(path(QStringLiteral("prefix/bin"))));
    for (const QString &folder : withData)
        QVERIFY(QDir().mkpath(path(folder + QStringLiteral("/KLVData"))));
    QStringList sharedFolders;
    for (const QString &folder : shared)
        sharedFolders.append(path(folder));
    const QString exeDir = path(QStringLiteral("prefix/bin"));
    // When no candidate holds KLVData the program's own folder is returned, never an empty path.
    QCOMPARE(Paths::findDataRoot(exeDir, sharedFolders),
             expected.isEmpty() ? exeDir : path(expected));
}

void TestFileIO::saveTemporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");
    // The rule these rows pin down: a name counts as temporary if it ends in a dot and exactly six
    // ASCII letters of either case, with something before that dot. Here ".kDAWvA" follows
    // "Mine.txt".
    QTest::newRow("holiday file left by a killed save") << "Mine.txt.kDAWvA" << true;
    QTest::newRow("plan document left by a killed save") << "Doe.klv.QWERTY" << true;
    QTest::newRow("all lower case") << "Mine.txt.abcdef" << true;
    QTest::newRow("target without an ending") << "Mine.KdawVa" << true;
    QTest::newRow("holiday file") << "Mine.txt" << false;
    QTest::newRow("upper-case ending") << "France.TXT" << false;
    QTest::newRow("letters before the ending") << "Quebec.kDAWvA.txt" << false;
    QTest::newRow("letters as the name") << "kDAWvA.txt" << false;
    QTest::newRow("plan document") << "Doe.klv" << false;
    QTest::newRow("five letters") << "Mine.txt.kDAWv" << false;
    QTest::newRow("seven letters") << "Mine.txt.kDAWvAb" << false;
    QTest::newRow("a digit") << "Mine.txt.kDAW1A" << false;
    QTest::newRow("a letter outside ASCII") << QString::fromUtf8("Mine.txt.kDAWv\u00e9") << false;
    QTest::newRow("no name before the dot") << ".kDAWvA" << false;
    QTest::newRow("no dot") << "MinetxtkDAWvA" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFileIO::saveTemporaryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, temporary);
    QCOMPARE(FileIO::isSaveTemporary(name), temporary);
}

// QSaveFile writes through the same temporary engine as QTemporaryFile given the target's
// name: the names Qt itself makes are recognised, the target's own is not.
void TestFileIO::qtNamesItsTemporariesSo()
{
    for (const char *target : {"Mine.txt", "Doe.klv", "MyCountry"}) {
        const QString targetPath = path(QString::fromLatin1(target));
        QVERIFY(!FileIO::isSaveTemporary(QFileInfo(targetPath).fileName()));
        // The letters are random, so several names are drawn for each target to cover different
        // mixes of case.
        for (int i = 0; i < 20; ++i) {
            QTemporaryFile file(targetPath);
            // The final name is only chosen on opening, so fileName() is of use only after this.
            // The file is removed when the object goes out of scope at the end of each pass.
            QVERIFY(file.open());
            const QString name = QFileInfo(file.fileName()).fileName();
            QVERIFY2(name.startsWith(QLatin1String(target) + QLatin1Char('.')), qPrintable(name));
            QVERIFY2(FileIO::isSaveTemporary(name), qPrintable(name));
        }
    }
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the declaration.
KALVORA_TEST(TestFileIO)
#include "tst_file_io.moc"

/*
 * Installs the build tree into a temporary prefix, packs the same build as a Debian package, and
 * checks both from the outside by running other programs. initTestCase does the slow steps once
 * and leaves their results in members that the later tests read. A failed install ends the whole
 * run, while a failed package step is kept as text, so the tests on the installed tree still go
 * ahead. Child programs go through run, which reports trouble in its result and leaves the
 * checking to the caller.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/KLVDocument.h"
#include "model/Module1.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Generous caps for the child programs: an install, a start of the program, a package.
constexpr int kStepMs = 240000;

const QString kProgram = QStringLiteral("bin/kalvora");
const QString kDesktopEntry = QStringLiteral("share/applications/kalvora.desktop");
const QString kMimePackage = QStringLiteral("share/mime/packages/kalvora.xml");
// The same name has to stand in the desktop entry, in the mime database and in the desktop cache;
// the tests look for it in all three.
const QString kMimeType = QStringLiteral("application/x-kalvora-plan");

struct Run
{
    // Stays -1 when the program did not start, crashed or was killed, so a check for 0 fails in
    // those cases too.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs program to its end; a program that does not start or does not end fails the test.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    // Nothing is asserted here: trouble comes back as exitCode -1 with a reason in err, and the
    // caller has to look at the result.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(kStepMs)) {
        result.err = program + QStringLiteral(" did not start: ") + process.errorString();
        return result;
    }
    if (!process.waitForFinished(kStepMs)) {
        process.kill();
        // Waits until the killed process is gone, so that its last output and its exit status can
        // be read below.
        process.waitForFinished();
        result.err = program + QStringLiteral(" did not end");
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    // Appended, so a "did not end" note stays in front of what the program itself wrote.
    result.err += QString::fromUtf8(process.readAllStandardError());
    // exitCode() has a meaning only after a normal exit.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QString describe(const Run &r)
{
    // The two texts go in with one arg call, so a %3 inside the program's output is not taken for
    // a placeholder.
    return QStringLiteral("exit %1\n%2\n%3").arg(r.exitCode).arg(r.out, r.err);
}

// Every file and folder under root with its size and modification time.
QStringList snapshot(const QString &root)
{
    QStringList entries;
    // Without Hidden and System, dot files and broken links would be left out.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // An entry is the path, the size and the time in milliseconds. With the time in it, a file
        // rewritten at the same size still makes two snapshots differ.
        entries.append(QDir(root).relativeFilePath(info.filePath()) + QLatin1Char(' ')
                       + QString::number(info.size()) + QLatin1Char(' ')
                       + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    // The iterator promises no order, and the lists are compared item by item.
    entries.sort();
    return entries;
}

// "name: value" lines.
QMap<QString, QString> reportLines(const QString &text)
{
    // A name that comes twice keeps its last value.
    QMap<QString, QString> lines;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The first ": " splits the line, so "title: Kalvora: Installed Check 2.klv" gives title
        // and "Kalvora: Installed Check 2.klv". Lines without a separator (-1) or with an empty
        // name (0) are skipped.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0)
            lines.insert(line.left(colon), line.mid(colon + 2));
    }
    return lines;
}

// The files of the installed tree, relative to the prefix, that the checks look for.
void addInstalledFiles()
{
    // Both the installed tree and the package listing are checked against these rows, so a file
    // added here is expected in both.
    QTest::addColumn<QString>("file");
    // clang-format off
    QTest::newRow("program")          << kProgram;
    QTest::newRow("tissue data")      << "share/kalvora/KLVData/KLVBiology.txt";
    QTest::newRow("presets")          << "share/kalvora/KLVData/KLVPresets.txt";
    QTest::newRow("tolerances")       << "share/kalvora/KLVData/KLVTolerance.txt";
    QTest::newRow("holidays")         << "share/kalvora/KLVHolidays/USA.txt";
    QTest::newRow("staff list")       << "share/kalvora/KLVStaff/KLVDoctors.txt";
    QTest::newRow("picture")          << "share/kalvora/KLVPictures/KLVAboutBkg550x350.png";
    QTest::newRow("user guide")       << "share/kalvora/KLVUserGuide/Index.htm";
    QTest::newRow("read-me")          << "share/kalvora/ReadMe.txt";
    QTest::newRow("desktop entry")    << kDesktopEntry;
    QTest::newRow("mime type")        << kMimePackage;
    QTest::newRow("scalable icon")    << "share/icons/hicolor/scalable/apps/kalvora.svg";
    QTest::newRow("small icon")       << "share/icons/hicolor/16x16/apps/kalvora.png";
    QTest::newRow("large icon")       << "share/icons/hicolor/256x256/apps/kalvora.png";
    // clang-format on
}

} // namespace

// The build installed into a staging prefix and packaged: the layout, the installed program
// started on a plan document, the desktop entry and mime type, and the Debian package.
class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before the other slots and skips them if it fails.
    void initTestCase();

    void installsItsFiles_data();
    void installsItsFiles();
    void installsNoTestsOrBenchmarks();
    void installedProgramOpensADocument();
    void desktopEntryIsValid_data();
    void desktopEntryIsValid();
    void desktopListsKalvoraForPlans();
    void packageHoldsTheInstall_data();
    void packageHoldsTheInstall();
    void packageDeclaresItsLibraries_data();
    void packageDeclaresItsLibraries();
    void packageDeclaresEveryLibraryTheProgramLoads();
    void packageDependsOnKnownPackages();

private:
    // Usable once initTestCase has set m_prefix; QtTest calls the _data functions after that, so
    // they may use it as well.
    QString staged(const QString &relative) const { return m_prefix + QLatin1Char('/') + relative; }
    QTemporaryDir m_stage;
    QString m_prefix;
    // Full path of the .deb. While it is empty, packaging has failed and m_packageError says why.
    QString m_package;
    QString m_contents; // dpkg-deb --contents of the package
    QStringList m_depends; // the packages it depends on
    QString m_packageError;
};

void TestInstall::initTestCase()
{
    useTestPaths();
    QVERIFY(m_stage.isValid());
    m_prefix = m_stage.filePath(QStringLiteral("usr"));
    const Run install = run(QStringLiteral(KALVORA_CMAKE),
                            {QStringLiteral("--install"), QStringLiteral(KALVORA_BUILD_TREE),
                             QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(install.exitCode == 0, qPrintable(describe(install)));

    // The package is made once, from the same build, into a folder of its own.
    const QString packageDir = m_stage.filePath(QStringLiteral("package"));
    const Run pack = run(QStringLiteral(KALVORA_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          QStringLiteral(KALVORA_BUILD_TREE "/CPackConfig.cmake"),
                          QStringLiteral("-B"), packageDir});
    const QStringList debs = QDir(packageDir).entryList({QStringLiteral("kalvora_*.deb")});
    // Exactly one package has to match, as debs.first() below relies on it.
    if (pack.exitCode != 0 || debs.size() != 1) {
        m_packageError = describe(pack) + debs.join(QLatin1Char(' '));
        return;
    }
    const Run list = run(QStringLiteral("dpkg-deb"),
                         {QStringLiteral("--contents"), QDir(packageDir).filePath(debs.first())});
    if (list.exitCode != 0) {
        m_packageError = describe(list);
        return;
    }
    // Entries are split at ", " and cut at their first blank, so "libcurl4 (>= N),
    // fonts-liberation" leaves libcurl4 and fonts-liberation; of alternatives written "a | b" the
    // first one is kept.
    const Run field = run(QStringLiteral("dpkg-deb"),
                          {QStringLiteral("--field"), QDir(packageDir).filePath(debs.first()),
                           QStringLiteral("Depends")});
    if (field.exitCode != 0) {
        m_packageError = describe(field);
        return;
    }
    // The package names, without their versions.
    for (const QString &depend : field.out.trimmed().split(QStringLiteral(", ")))
        m_depends.append(depend.section(QLatin1Char(' '), 0, 0));
    // Set last, after the listing and the Depends field were both read, so a test that finds it
    // filled can rely on m_contents and m_depends.
    m_package = QDir(packageDir).filePath(debs.first());
    m_contents = list.out;
}

void TestInstall::installsItsFiles_data()
{
    addInstalledFiles();
}

void TestInstall::installsItsFiles()
{
    QFETCH(QString, file);
    QVERIFY2(QFileInfo(staged(file)).isFile(), qPrintable(file));
}

void TestInstall::installsNoTestsOrBenchmarks()
{
    // Compared as a whole list, so a second program or a helper script in bin fails the test.
    QCOMPARE(QDir(staged(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("kalvora")});
    const QStringList everything = snapshot(m_prefix);
    // tst_ and bench_ count at the start of a file or folder name, so "share/bench_x" is caught
    // and "share/my_bench_x" is not; testhome counts anywhere. The size and time behind the path
    // cannot match.
    const QRegularExpression testFile(QStringLiteral("(^|/)(tst_|bench_)|testhome"));
    for (const QString &entry : everything)
        QVERIFY2(!testFile.match(entry).hasMatch(), qPrintable(entry));
}

void TestInstall::installedProgramOpensADocument()
{
    // A plan document of its own, with a name that is not the default one.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // SaveKLVFile gets just a path, so the plan it saves comes from Module1's own state, which is
    // set up here first.
    Module1::InitGlobals();
    Module1::gPatient.name = QStringLiteral("Installed Check");
    const QString document = work.filePath(QStringLiteral("Installed Check 2.klv"));
    QVERIFY(Module1::SaveKLVFile(document));

    // A fresh user with folders of its own, and no shared data folder to fall back on.
    const QString home = work.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // The folder does not exist, so data files installed system-wide cannot hide one that is
    // missing from the prefix.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), work.filePath(QStringLiteral("none")));

    const QStringList before = snapshot(m_prefix);
    const Run started
        = run(staged(kProgram), {QStringLiteral("--startup-report"), document}, environment);
    QVERIFY2(started.exitCode == 0, qPrintable(describe(started)));
    // No message at all: every reference file was found and read.
    QVERIFY2(!started.err.contains(QStringLiteral("message:")), qPrintable(started.err));

    const QMap<QString, QString> report = reportLines(started.out);
    QCOMPARE(report.value(QStringLiteral("title")),
             QStringLiteral("Kalvora: Installed Check 2.klv"));
    QCOMPARE(report.value(QStringLiteral("data root")), staged(QStringLiteral("share/kalvora")));
    // A line that is missing or holds no number gives 0 from toInt() and fails like a real count
    // of 0.
    for (const char *loaded : {"acute tissues", "late tissues", "presets", "tolerances", "holidays",
                               "read-me", "launch picture"})
        QVERIFY2(report.value(QLatin1String(loaded)).toInt() > 0,
                 qPrintable(QLatin1String(loaded) + QStringLiteral(": ") + started.out));

    // What it wrote went to the user's folders; the installed tree is as it was.
    QVERIFY2(report.value(QStringLiteral("user data")).startsWith(home + QLatin1Char('/')),
             qPrintable(started.out));
    QVERIFY2(report.value(QStringLiteral("preferences")).startsWith(home + QLatin1Char('/')),
             qPrintable(started.out));
    // isEmpty() is also true for a folder that does not exist, so this fails if no settings were
    // written at all.
    QVERIFY2(!QDir(home + QStringLiteral("/.config/Kalvora")).isEmpty(), qPrintable(home));
    QCOMPARE(snapshot(m_prefix), before);
}

void TestInstall::desktopEntryIsValid_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("source") << QStringLiteral(KALVORA_DESKTOP_DIR "/kalvora.desktop");
    QTest::newRow("installed") << staged(kDesktopEntry);
}

void TestInstall::desktopEntryIsValid()
{
    QFETCH(QString, entry);
    const Run validate = run(QStringLiteral("desktop-file-validate"), {entry});
    // The validator can print remarks and still exit with 0, so its standard output has to be
    // empty too.
    QVERIFY2(validate.exitCode == 0 && validate.out.isEmpty(), qPrintable(describe(validate)));
    const QString text = QString::fromUtf8(fileBytes(entry));
    // Line breaks on both sides make it a whole-line match: "Icon=kalvora-plan" does not pass for
    // "Icon=kalvora".
    for (const QString &line : {QStringLiteral("Exec=kalvora %F"), QStringLiteral("Icon=kalvora"),
                                QStringLiteral("MimeType=") + kMimeType + QLatin1Char(';')})
        QVERIFY2(text.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(line));
}

void TestInstall::desktopListsKalvoraForPlans()
{
    // The desktop's own tools build their caches from the installed files.
    const QString mime = staged(QStringLiteral("share/mime"));
    // Writes into the staged share/mime, globs2 among the results. The staged tree changes here,
    // so a snapshot comparison must not span this test.
    const Run mimeCache = run(QStringLiteral("update-mime-database"), {mime});
    QVERIFY2(mimeCache.exitCode == 0, qPrintable(describe(mimeCache)));
    // A globs2 line starts with a weight and a colon; the searched text begins behind them.
    QVERIFY2(fileBytes(mime + QStringLiteral("/globs2")).contains(kMimeType.toUtf8() + ":*.klv"),
             fileBytes(mime + QStringLiteral("/globs2")).constData());

    const QString applications = staged(QStringLiteral("share/applications"));
    const Run desktopCache = run(QStringLiteral("update-desktop-database"), {applications});
    QVERIFY2(desktopCache.exitCode == 0, qPrintable(describe(desktopCache)));
    const QByteArray cache = fileBytes(applications + QStringLiteral("/mimeinfo.cache"));
    QVERIFY2(cache.contains(kMimeType.toUtf8() + "=kalvora.desktop;"), cache.constData());
}

void TestInstall::packageHoldsTheInstall_data()
{
    addInstalledFiles();
}

void TestInstall::packageHoldsTheInstall()
{
    QFETCH(QString, file);
    QVERIFY2(!m_package.isEmpty(), qPrintable(m_packageError));
    // The listing ends a line with the path, as in " ./usr/bin/kalvora"; the blank before and the
    // line break after keep a longer path from matching.
    QVERIFY2(m_contents.contains(QStringLiteral(" ./usr/") + file + QLatin1Char('\n')),
             qPrintable(file + QLatin1Char('\n') + m_contents));
    QVERIFY(!m_contents.contains(QStringLiteral("tst_")));
}

void TestInstall::packageDeclaresItsLibraries_data()
{
    // Qt plugins and fonts are found while the program runs and do not show in its list of linked
    // libraries, so such packages have to be named by hand.
    QTest::addColumn<QString>("package");
    // clang-format off
    for (const char *name : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6",
                             "libqt6network6", "libqt6sql6", "libqt6sql6-sqlite", "libqt6sql6-psql",
                             "libsqlite3-0", "qt6-qpa-plugins", "qt6-image-formats-plugins",
                             "libqt6keychain1", "libcurl4", "fonts-liberation"})
        QTest::newRow(name) << QString::fromLatin1(name);
    // clang-format on
}

void TestInstall::packageDeclaresItsLibraries()
{
    QFETCH(QString, package);
    QVERIFY2(!m_package.isEmpty(), qPrintable(m_packageError));
    QVERIFY2(m_depends.contains(package), qPrintable(m_depends.join(QLatin1Char(' '))));
}

void TestInstall::packageDeclaresEveryLibraryTheProgramLoads()
{
    QVERIFY2(!m_package.isEmpty(), qPrintable(m_packageError));
    // The libraries the program names itself, where the loader finds them, and their packages.
    const Run dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), staged(kProgram)});
    QVERIFY2(dynamic.exitCode == 0, qPrintable(describe(dynamic)));
    // readelf gives just the libraries the program names; ldd adds those they pull in but knows
    // the paths. So the names come from the first and the paths from the second.
    const Run loaded = run(QStringLiteral("ldd"), {staged(kProgram)});
    QVERIFY2(loaded.exitCode == 0, qPrintable(describe(loaded)));
    QStringList needed;
    // From "(NEEDED) Shared library: [libQt6Core.so.6]" it captures libQt6Core.so.6.
    const QRegularExpression neededLine(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (const QString &line : dynamic.out.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = neededLine.match(line);
        if (m.hasMatch())
            needed.append(m.captured(1));
    }
    // Guards against a pattern that matches nothing: the loop below would then have no work and
    // the test would pass.
    QVERIFY2(needed.size() > 4, qPrintable(dynamic.out));
    QStringList undeclared;
    for (const QString &library : needed) {
        // The name is escaped for its dots and for the plus signs of libstdc++. MultilineOption
        // lets ^ match at the start of each line of the ldd output.
        const QRegularExpression pathOf(QStringLiteral("^\\s*")
                                            + QRegularExpression::escape(library)
                                            + QStringLiteral(" => (\\S+)"),
                                        QRegularExpression::MultilineOption);
        const QString found = pathOf.match(loaded.out).captured(1);
        QVERIFY2(!found.isEmpty(), qPrintable(library + QLatin1Char('\n') + loaded.out));
        // dpkg knows a file by the path its package ships it at: with or without /usr.
        QStringList paths;
        // For /lib/x/libfoo.so.1 this tries that path, then /usr/lib/x/libfoo.so.1, then the same
        // pair for the file behind the symbolic links. mid(4) drops the four characters of "/usr".
        for (const QString &path : {found, QFileInfo(found).canonicalFilePath()}) {
            paths.append(path);
            paths.append(path.startsWith(QStringLiteral("/usr/")) ? path.mid(4)
                                                                  : QStringLiteral("/usr") + path);
        }
        Run owner;
        // Stops at the first path dpkg knows; if it knows none, owner keeps the last failure for
        // the message.
        for (const QString &path : paths) {
            owner = run(QStringLiteral("dpkg"), {QStringLiteral("-S"), path});
            if (owner.exitCode == 0)
                break;
        }
        QVERIFY2(owner.exitCode == 0, qPrintable(paths.join(QLatin1Char(' ')) + describe(owner)));
        // From "libcurl4:amd64: /usr/lib/..." the part before the first colon is the package name.
        const QString package = owner.out.section(QLatin1Char(':'), 0, 0).trimmed();
        // Collected rather than failed at once, so one run names them all.
        if (!m_depends.contains(package))
            undeclared.append(library + QStringLiteral(" (") + package + QLatin1Char(')'));
    }
    QVERIFY2(undeclared.isEmpty(), qPrintable(undeclared.join(QStringLiteral(", "))));
}

void TestInstall::packageDependsOnKnownPackages()
{
    QVERIFY2(!m_package.isEmpty(), qPrintable(m_packageError));
    // Every package named is one Debian has: the build machine has them all installed.
    for (const QString &package : m_depends) {
        // The program is started without a shell, so ${Status} reaches dpkg-query as written. A
        // removed package that left its settings behind reports a different status and fails.
        const Run status = run(QStringLiteral("dpkg-query"),
                               {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), package});
        QVERIFY2(status.out.contains(QStringLiteral("install ok installed")),
                 qPrintable(package + QLatin1Char(' ') + describe(status)));
    }
}

// The moc file included below needs the full class definition, so it has to come after it.
KALVORA_TEST(TestInstall)
#include "tst_install.moc"

/*
 * Looks for window folders that include a header of another window folder, apart from its core and
 * the dialogs listed for the including folder. One function decides on a single include path, and
 * a second applies it to each line of a folder's sources and returns the offending lines as text.
 * The checker is first tried on one-file trees in a temporary folder, then run on the real sources
 * with a row per window folder. Includes that lead to a folder outside kWindowFolders are all
 * accepted.
 */
#include "common/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// Each window folder builds and tests alone: it reaches another window through that window's
// hooks or the application shell's registry, never through its header. It may include the
// headers of the dialogs it opens, the shell's own headers (src/app) and any folder's core.

namespace {

// clang-format off
const QStringList kWindowFolders = {
    QStringLiteral("planwindow"),
    QStringLiteral("calendar"),
    QStringLiteral("esc"),
    QStringLiteral("patientdb"),
    QStringLiteral("printing"),
    QStringLiteral("plots"),
    QStringLiteral("tolerance"),
    QStringLiteral("preferences"),
    QStringLiteral("plotsettings"),
    QStringLiteral("dialogs"),
};

// The dialogs a window folder owns and opens.
const QMap<QString, QStringList> kOpenedDialogs = {
    {QStringLiteral("planwindow"), {QStringLiteral("dialogs/BiologyWndw.h"),
                                    QStringLiteral("dialogs/MakeupWndw.h"),
                                    QStringLiteral("patientdb/PatientWndw.h"),
                                    QStringLiteral("tolerance/ToleranceWndw.h")}},
    {QStringLiteral("esc"),        {QStringLiteral("dialogs/BiologyWndw.h")}},
    {QStringLiteral("plots"),      {QStringLiteral("plotsettings/PlotSettingsWndw.h")}},
};
// clang-format on

QString sourceTree()
{
    // Set and not empty, the variable takes precedence over the path fixed at compile time.
    const QString fromEnvironment = qEnvironmentVariable("KALVORA_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(KALVORA_SOURCE_TREE) : fromEnvironment;
}

// Whether a file of folder may include path (as written between the quotes).
bool allowedInclude(const QString &folder, const QString &path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // A bare name carries no folder to judge, so it is let through.
    if (slash < 0)
        return true;
    const QString target = path.left(slash);
    // Lets "app/WindowRegistry.h" and "model/WindowHooks.h" pass from any folder, since neither
    // app nor model is a window folder.
    if (target == folder || !kWindowFolders.contains(target))
        return true;
    // The part after the slash must begin with "core/": "planwindow/core/PlanCore.h" passes,
    // "planwindow/KLVWndw.h" goes on to the list of dialogs.
    if (path.mid(slash + 1).startsWith(QLatin1String("core/")))
        return true;
    // For a folder that opens no dialogs value() gives an empty list, so the answer is false.
    return kOpenedDialogs.value(folder).contains(path);
}

// "file:line: text" of every include in src/<folder> of root that reaches another window.
QStringList crossWindowIncludes(const QString &root, const QString &folder)
{
    // Built once and kept for later calls. It matches a quoted include that starts its line, apart
    // from spaces, and captures the path between the quotes.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList found;
    const QDir src(root + QStringLiteral("/src"));
    // A folder that does not exist yields no files and so no findings, which is why the test on
    // the real tree checks for the folder first.
    QDirIterator it(src.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Gives the findings a fixed order, whatever order the file system lists the files in.
    files.sort();
    for (const QString &file : std::as_const(files)) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // Counts as a finding, so the test fails instead of skipping what it could not read.
            found << src.relativeFilePath(file) + QStringLiteral(": cannot be read");
            continue;
        }
        QTextStream in(&f);
        int line = 0;
        while (!in.atEnd()) {
            const QString text = in.readLine();
            ++line;
            const QRegularExpressionMatch m = include.match(text);
            // The folder passed in is the top one even for files in subfolders, so a window's core
            // is held to the same rule as the window.
            if (m.hasMatch() && !allowedInclude(folder, m.captured(1)))
                found << QStringLiteral("%1:%2: %3")
                             .arg(src.relativeFilePath(file))
                             .arg(line)
                             .arg(text.trimmed());
        }
    }
    return found;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    // Creates src and the folder below it in the empty temporary tree.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // True only if the file opened and write() accepted the full text.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

class TestWindowIncludes : public QObject
{
    Q_OBJECT
private slots:
    void checkTellsWindowHeadersFromTheRest_data();
    void checkTellsWindowHeadersFromTheRest();
    void noWindowIncludesAnotherWindow_data();
    void noWindowIncludesAnotherWindow();
};

void TestWindowIncludes::checkTellsWindowHeadersFromTheRest_data()
{
    // The three columns are the file to write, the include line under test and whether that line
    // must be reported.
    QTest::addColumn<QString>("file"); // under src/
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("reported");

    // clang-format off
    QTest::newRow("another window")            << "calendar/A.cpp"      << "#include \"planwindow/KLVWndw.h\""        << true;
    QTest::newRow("from a header")             << "calendar/A.h"        << "#include \"esc/ESCWndw.h\""               << true;
    // The leading spaces are part of the input, while the expected report holds the trimmed line.
    QTest::newRow("spaced directive")          << "esc/A.cpp"           << "  #  include \"calendar/CalendarWndw.h\"" << true;
    QTest::newRow("from a window's core")      << "esc/core/A.cpp"      << "#include \"planwindow/KLVWndw.h\""        << true;
    QTest::newRow("a dialog it does not open") << "calendar/A.cpp"      << "#include \"dialogs/MakeupWndw.h\""        << true;
    QTest::newRow("a dialog to its window")    << "dialogs/A.cpp"       << "#include \"esc/ESCWndw.h\""               << true;
    QTest::newRow("the preview")               << "patientdb/A.cpp"     << "#include \"printing/PreviewWndw.h\""      << true;
    QTest::newRow("a dialog it opens")         << "planwindow/A.cpp"    << "#include \"dialogs/MakeupWndw.h\""        << false;
    QTest::newRow("another folder's core")     << "calendar/A.cpp"      << "#include \"planwindow/core/PlanCore.h\""  << false;
    QTest::newRow("the application shell")     << "calendar/A.cpp"      << "#include \"app/WindowRegistry.h\""        << false;
    QTest::newRow("its own folder")            << "calendar/core/A.cpp" << "#include \"calendar/CalendarWndw.h\""     << false;
    QTest::newRow("the model")                 << "calendar/A.cpp"      << "#include \"model/WindowHooks.h\""         << false;
    QTest::newRow("a Qt header")               << "calendar/A.cpp"      << "#include <QWidget>"                       << false;
    // Begins with slashes, so the pattern does not match and the path is not looked at.
    QTest::newRow("a commented include")       << "calendar/A.cpp"      << "// #include \"esc/ESCWndw.h\""            << false;
    // clang-format on
}

void TestWindowIncludes::checkTellsWindowHeadersFromTheRest()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(bool, reported);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // "calendar/core/A.cpp" gives "calendar", the folder that is then scanned.
    const QString folder = file.section(QLatin1Char('/'), 0, 0);
    QVERIFY(writeFile(root.filePath(QStringLiteral("src/") + file),
                      "#include \"" + folder.toUtf8() + "/B.h\"\n\n" + line.toUtf8() + "\n"));
    const QStringList found = crossWindowIncludes(root.path(), folder);
    QCOMPARE(found.size(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(found.first(), file + QStringLiteral(":3: ") + line.trimmed());
}

void TestWindowIncludes::noWindowIncludesAnotherWindow_data()
{
    QTest::addColumn<QString>("folder");
    // The row is named after the folder, so a failure shows at once which window broke the rule.
    for (const QString &folder : kWindowFolders)
        QTest::newRow(qPrintable(folder)) << folder;
}

void TestWindowIncludes::noWindowIncludesAnotherWindow()
{
    QFETCH(QString, folder);
    const QDir dir(sourceTree() + QStringLiteral("/src/") + folder);
    // Without this check a renamed or missing folder would pass, as it has no files to report.
    QVERIFY2(dir.exists(), qPrintable(dir.path() + QStringLiteral(" is missing")));
    const QStringList found = crossWindowIncludes(sourceTree(), folder);
    // Shows all offending lines of the folder at once, each with its file and line number.
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("window headers included from src/%1 (reach the window "
                                       "through its WindowHooks group or WindowRegistry):\n")
                            .arg(folder)
                        + found.join(QLatin1Char('\n'))));
}

// The include below brings in the moc code for the class declared in this .cpp file and so has to
// follow it.
KALVORA_TEST(TestWindowIncludes)
#include "tst_window_includes.moc"

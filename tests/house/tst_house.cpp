/*
 * Scans the quoted includes of the sources and fails on those that go against the order of the
 * folders. crossWindowIncludes collects the files of one entry of src and reads them line by line,
 * and allowedInclude judges each path it finds. The first test tries these two on small files
 * written to a temporary tree, the second runs them on the real tree with one row per entry of
 * src. A change to the rules therefore needs rows in the first test as well as a change in
 * allowedInclude.
 */
#include "common/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// The folders call downwards only. The application shell (src/app) knows every window and is
// included by main.cpp (and the tests) alone. Each window folder builds and tests alone: it
// reaches another window through that window's hooks or Shell, never through its header; it
// may include the headers of the dialogs it opens, the shared folder (src/widgets) and any
// folder's core. The shared folder includes no window and nothing of the shell.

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
    // The environment wins; when it is unset or empty, the path compiled in through
    // KALVORA_SOURCE_TREE is used.
    const QString fromEnvironment = qEnvironmentVariable("KALVORA_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(KALVORA_SOURCE_TREE) : fromEnvironment;
}

// Neither this folder nor the shared one is in kWindowFolders, so allowedInclude handles them in
// steps of their own.
const QString kShell = QStringLiteral("app");
const QString kShared = QStringLiteral("widgets");

// The folder of an include path (as written between the quotes), empty for a bare name.
QString targetFolder(const QString &path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // "app/core/MakerInfo.h" gives "app"; a name without a slash gives an empty string.
    return slash < 0 ? QString() : path.left(slash);
}

// Whether the header lies in a window folder and is a window's, not its folder's core.
bool isWindowHeader(const QString &path)
{
    // For "planwindow/core/PlanCore.h" the rest after the folder and its slash is
    // "core/PlanCore.h", so it is no window header; for "printing/PreviewWndw.h" it is
    // "PreviewWndw.h", so it is one.
    const QString target = targetFolder(path);
    return kWindowFolders.contains(target)
        && !path.mid(target.size() + 1).startsWith(QLatin1String("core/"));
}

// Whether a file of folder may include path.
bool allowedInclude(const QString &folder, const QString &path)
{
    const QString target = targetFolder(path);
    // Comes first, so that the shell may include its own headers before the next step closes it to
    // the others.
    if (target.isEmpty() || target == folder)
        return true;
    // The whole shell is closed, its core included: "app/core/MakerInfo.h" is refused to a file in
    // printing. A single file such as main.cpp is passed in under its own name as the folder.
    if (target == kShell)
        return folder == QLatin1String("main.cpp");
    // Must stand before the next step, which would let the shared folder include anything because
    // it is no window folder.
    if (folder == kShared)
        return !isWindowHeader(path);
    // From here only window headers asked for by window folders are left to judge; the model, for
    // one, is not held back by this check.
    if (!kWindowFolders.contains(folder) || !isWindowHeader(path))
        return true;
    // The whole path is compared, so planwindow may include "dialogs/MakeupWndw.h" but no unlisted
    // header from dialogs. A folder without an entry gets an empty list and is refused.
    return kOpenedDialogs.value(folder).contains(path);
}

// "file:line: text" of every include in src/<folder> of root (or in the file src/<folder>)
// that breaks the rules above.
QStringList crossWindowIncludes(const QString &root, const QString &folder)
{
    // Anchored at the start of the line, with spaces allowed around the hash sign, so a line that
    // begins with slashes does not match, nor does an include in angle brackets. The first capture
    // is the path.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList found;
    const QDir src(root + QStringLiteral("/src"));
    QStringList files;
    // An entry of src can be a plain file such as main.cpp, which is then the only one scanned.
    if (QFileInfo(src.filePath(folder)).isFile()) {
        files << src.filePath(folder);
    } else {
        // Goes into subfolders, so esc/core/A.cpp is judged by the rules for esc.
        QDirIterator it(src.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // The iterator promises no order; sorting keeps the report the same from run to run.
    files.sort();
    for (const QString &file : std::as_const(files)) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // An unreadable file is reported like a broken rule, so it cannot pass unnoticed.
            found << src.relativeFilePath(file) + QStringLiteral(": cannot be read");
            continue;
        }
        QTextStream in(&f);
        int line = 0;
        while (!in.atEnd()) {
            const QString text = in.readLine();
            // Counted before use, so the first line is number 1.
            ++line;
            const QRegularExpressionMatch m = include.match(text);
            // The line's text is filled in last, so a percent sign and digit within it cannot be
            // taken for a placeholder.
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
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

class TestHouse : public QObject
{
    Q_OBJECT
private slots:
    void checkTellsWindowHeadersFromTheRest_data();
    void checkTellsWindowHeadersFromTheRest();
    void everyFolderCallsDownwards_data();
    void everyFolderCallsDownwards();
};

void TestHouse::checkTellsWindowHeadersFromTheRest_data()
{
    // Each row puts one include line into one file and says whether it must be reported. Many rows
    // come in pairs that differ in a single point, such as the same dialog header from planwindow
    // and from calendar.
    QTest::addColumn<QString>("file"); // under src/
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("reported");

    // clang-format off
    QTest::newRow("another window")            << "calendar/A.cpp"      << "#include \"planwindow/KLVWndw.h\""        << true;
    QTest::newRow("from a header")             << "calendar/A.h"        << "#include \"esc/ESCWndw.h\""               << true;
    QTest::newRow("spaced directive")          << "esc/A.cpp"           << "  #  include \"calendar/CalendarWndw.h\"" << true;
    QTest::newRow("from a window's core")      << "esc/core/A.cpp"      << "#include \"planwindow/KLVWndw.h\""        << true;
    QTest::newRow("a dialog it does not open") << "calendar/A.cpp"      << "#include \"dialogs/MakeupWndw.h\""        << true;
    QTest::newRow("a dialog to its window")    << "dialogs/A.cpp"       << "#include \"esc/ESCWndw.h\""               << true;
    QTest::newRow("the preview")               << "patientdb/A.cpp"     << "#include \"printing/PreviewWndw.h\""      << true;
    QTest::newRow("a dialog it opens")         << "planwindow/A.cpp"    << "#include \"dialogs/MakeupWndw.h\""        << false;
    QTest::newRow("another folder's core")     << "calendar/A.cpp"      << "#include \"planwindow/core/PlanCore.h\""  << false;
    QTest::newRow("the shell from a window")   << "calendar/A.cpp"      << "#include \"app/App.h\""                   << true;
    QTest::newRow("the shell from the model")  << "model/A.cpp"         << "#include \"app/AppModule.h\""             << true;
    QTest::newRow("the shell from shared")     << "widgets/A.cpp"       << "#include \"app/App.h\""                   << true;
    QTest::newRow("the shell from a core")     << "printing/core/A.cpp" << "#include \"app/core/MakerInfo.h\""        << true;
    QTest::newRow("the shell from main")       << "main.cpp"            << "#include \"app/App.h\""                   << false;
    QTest::newRow("the shell from itself")     << "app/A.cpp"           << "#include \"app/core/MakerInfo.h\""        << false;
    QTest::newRow("a window from shared")      << "widgets/A.cpp"       << "#include \"printing/PreviewWndw.h\""      << true;
    QTest::newRow("a dialog from shared")      << "widgets/A.cpp"       << "#include \"dialogs/BiologyWndw.h\""       << true;
    QTest::newRow("a core from shared")        << "widgets/A.cpp"       << "#include \"printing/core/PageProducers.h\"" << false;
    QTest::newRow("shared from a window")      << "calendar/A.cpp"      << "#include \"widgets/Shell.h\""             << false;
    QTest::newRow("a window from the model")   << "model/A.cpp"         << "#include \"calendar/CalendarWndw.h\""     << false;
    QTest::newRow("its own folder")            << "calendar/core/A.cpp" << "#include \"calendar/CalendarWndw.h\""     << false;
    QTest::newRow("the model")                 << "calendar/A.cpp"      << "#include \"model/WindowHooks.h\""         << false;
    QTest::newRow("a Qt header")               << "calendar/A.cpp"      << "#include <QWidget>"                       << false;
    QTest::newRow("a commented include")       << "calendar/A.cpp"      << "// #include \"esc/ESCWndw.h\""            << false;
    // clang-format on
}

void TestHouse::checkTellsWindowHeadersFromTheRest()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(bool, reported);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The part before the first slash: "esc/core/A.cpp" gives "esc", while "main.cpp" has no slash
    // and stays whole.
    const QString folder = file.section(QLatin1Char('/'), 0, 0);
    // The file starts with an include from its own folder and a blank line, so the line under test
    // is the third, which the expected ":3: " relies on.
    QVERIFY(writeFile(root.filePath(QStringLiteral("src/") + file),
                      "#include \"" + folder.toUtf8() + "/B.h\"\n\n" + line.toUtf8() + "\n"));
    const QStringList found = crossWindowIncludes(root.path(), folder);
    // The exact count also shows that the include on the first line is not reported.
    QCOMPARE(found.size(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(found.first(), file + QStringLiteral(":3: ") + line.trimmed());
}

void TestHouse::everyFolderCallsDownwards_data()
{
    QTest::addColumn<QString>("folder");
    // The rows come from the folder listing, so a new entry of src is checked without a change
    // here.
    const QDir src(sourceTree() + QStringLiteral("/src"));
    const QStringList entries
        = src.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // Every window folder, the shared folder and main.cpp are there to be checked.
    for (const QString &expected : kWindowFolders + QStringList {kShared, kShell, "main.cpp"})
        QVERIFY2(entries.contains(expected), qPrintable(src.filePath(expected) + " is missing"));
    // The loop above has made sure that the known folders are in the listing; a renamed one would
    // otherwise just drop out of the rows.
    for (const QString &entry : entries)
        QTest::newRow(qPrintable(entry)) << entry;
}

void TestHouse::everyFolderCallsDownwards()
{
    QFETCH(QString, folder);
    const QStringList found = crossWindowIncludes(sourceTree(), folder);
    // The findings are joined one per line, so a single failure names all of them for that entry.
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("includes against the folders' order from src/%1 (reach "
                                       "a window through its WindowHooks group or Shell; only "
                                       "main.cpp includes the shell):\n")
                            .arg(folder)
                        + found.join(QLatin1Char('\n'))));
}

// The moc code is included after the class it belongs to, as Q_OBJECT in a .cpp file requires.
KALVORA_TEST(TestHouse)
#include "tst_house.moc"

/*
 * Checks how holiday rule files are found, read, listed in the menu, reported when damaged and
 * saved, and how the user's own skip days are kept. LoadHolidays looks a name up through
 * HolidaysFilePath, the user's folder before the shipped one, and replaces the rules in gHolidays;
 * UseHolidays also makes the name the plan's. Skip days live apart in gUserHolidays. Each test
 * gets a new data root and home, and message and beep handlers that count instead of asking the
 * user.
 */
#include "SchedulingFixtures.h"
#include "common/FileFaults.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/HolidayRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Fixture;

namespace {

// The header line is required. Lines starting with m and a number rename a month, and the others
// hold year, month, day, rule, status and name between tabs. Year 0 makes a rule count in any
// year.
const char kUsa[] = "KLV Holidays\n"
                    "m1\tJanuary\n"
                    "0\t1\t1\t0\t1\tNew Year's Day\t\n"
                    "0\t11\t4\t5\t1\tThanksgiving\t\n"
                    "0\t12\t25\t0\t1\tChristmas\t\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates missing parent folders, so tests can write straight into a user folder that does not
    // exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as failure too. The file is closed when f goes out of scope, so a
    // caller can load it at once.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList names(const HolidayClass &h)
{
    QStringList out;
    for (const MyDateClass &e : h.dateList)
        out << e.name;
    return out;
}

} // namespace

class TestHolidayFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init()
    {
        // The globals come first and the folders next, because USA.txt is written below the new
        // data root. The message history is cleared last, so that a test counts from zero.
        Module1::InitGlobals();
        m_root.reset(new QTemporaryDir);
        QVERIFY(m_root->isValid());
        Paths::setDataRootForTesting(m_root->path());
        m_home = std::make_unique<TemporaryHome>();
        m_folder = m_root->path() + QStringLiteral("/KLVHolidays");
        QVERIFY(writeFile(m_folder + QStringLiteral("/USA.txt"), kUsa));
        Msg::clearHistory();
        m_beeps = 0;
        // Answers messages without a dialog; the texts still reach Msg::history(), which the tests
        // count.
        Msg::setHandler([](const Msg::Request &) { return 0; });
        Msg::setBeepHandler([this] { ++m_beeps; });
    }
    void cleanup()
    {
        // The beep handler captures this object, so both handlers are taken out before the next
        // test or the end of the program.
        Msg::setHandler(nullptr);
        Msg::setBeepHandler(nullptr);
        // The data root is unset before its folder is deleted, so the path does not point at a
        // removed folder.
        Paths::setDataRootForTesting(QString());
        m_home.reset();
        m_root.reset();
    }

    void loadByName_data();
    void loadByName();
    void loadReplacesEarlierRules();
    void useSetsTheNameAndLoads_data();
    void useSetsTheNameAndLoads();
    void useReportsAgainWhenAsked();
    void refusesNamesOutsideTheFolder_data();
    void refusesNamesOutsideTheFolder();
    void damagedFileReportedOnce();
    void userCopyReadBeforeShipped();
    void menuListsRuleFiles();
    void menuWithoutFoldersIsNoneAlone();
    void listedNameLoadsItsFile_data();
    void listedNameLoadsItsFile();
    void unreadableFileReportedOnce_data();
    void unreadableFileReportedOnce();
    void saveAndLoadBack();
    void saveFailureKeepsGoing();
    void saveWithoutStream();
    void monthLabel_data();
    void monthLabel();
    void addAndRemoveSkipDays();
    void removeTakesTheLaterDuplicate();
    void skipDayOfYearZeroIsSeparate();
    void clearKeepsOtherEntries();

private:
    void writeMenuFiles();

    // Held by pointer so that init() can make a new folder for each row and cleanup() can delete
    // it.
    std::unique_ptr<QTemporaryDir> m_root;
    QTemporaryDir m_outside; // a folder of this program's own, away from the data root
    std::unique_ptr<TemporaryHome> m_home;
    QString m_folder; // the shipped rule files
    int m_beeps = 0;
};

void TestHolidayFiles::loadByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entries");
    QTest::newRow("rule set name") << "USA" << 3;
    QTest::newRow("name with .txt already") << "USA.txt" << 3;
    QTest::newRow("ending in capitals") << "USA.TXT" << 0; // no such file here
    QTest::newRow("none") << "none" << 0;
    QTest::newRow("no such file") << "Atlantis" << 0;
    QTest::newRow("empty name") << "" << 0;
}

void TestHolidayFiles::loadByName()
{
    QFETCH(QString, name);
    QFETCH(int, entries);
    // A leftover month name must go on any load, even when no file is found, so the default
    // "February" is checked for all rows.
    Module1::gHolidays.monthName[2] = QStringLiteral("stale");
    Module1::LoadHolidays(name);
    QCOMPARE(Module1::gHolidays.dateList.size(), entries);
    QCOMPARE(Module1::gHolidays.numDays, entries);
    QCOMPARE(Module1::gHolidays.monthName[2], QStringLiteral("February"));
    QVERIFY(Msg::history().isEmpty());
    // LoadHolidays leaves the plan's name at its default; UseHolidays is the call that sets it.
    QCOMPARE(Module1::gHolidaysFileName, QStringLiteral("USA")); // callers set it
}

void TestHolidayFiles::loadReplacesEarlierRules()
{
    QVERIFY(writeFile(m_folder + QStringLiteral("/Other.txt"),
                      "KLV Holidays\nm2\tFebruar\n0\t5\t1\t0\t1\tMay Day\n"));
    Module1::LoadHolidays(QStringLiteral("Other"));
    // A file can rename a month. The next load must bring back the default name, as USA.txt has no
    // line for month 2.
    QCOMPARE(Module1::gHolidays.monthName[2], QStringLiteral("Februar"));
    Module1::LoadHolidays(QStringLiteral("USA"));
    QCOMPARE(names(Module1::gHolidays),
             (QStringList {"New Year's Day", "Thanksgiving", "Christmas"}));
    QCOMPARE(Module1::gHolidays.monthName[2], QStringLiteral("February"));
}

void TestHolidayFiles::useSetsTheNameAndLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entries");
    QTest::newRow("rule set") << "USA" << 3;
    QTest::newRow("none") << "none" << 0;
    QTest::newRow("no such file") << "Atlantis" << 0;
    QTest::newRow("outside the folder") << "../USA" << 0;
}

// New, Open, the calendar's menu and start-up all go through UseHolidays: the name is the
// plan's from then on, and its rules are the ones in force.
void TestHolidayFiles::useSetsTheNameAndLoads()
{
    QFETCH(QString, name);
    QFETCH(int, entries);
    // USA is loaded first, so a count of 0 shows that the earlier rules were dropped and not just
    // that nothing was added.
    Module1::LoadHolidays(QStringLiteral("USA"));
    Module1::gHolidaysFileName = QStringLiteral("before");
    Module1::UseHolidays(name);
    // The name is kept even when it has no file or is refused, and LoadedHolidaysName follows it
    // with no rules loaded.
    QCOMPARE(Module1::gHolidaysFileName, name);
    QCOMPARE(Module1::LoadedHolidaysName(), name);
    QCOMPARE(Module1::gHolidays.dateList.size(), entries);
    QVERIFY(Msg::history().isEmpty());
}

void TestHolidayFiles::useReportsAgainWhenAsked()
{
    QVERIFY(writeFile(m_folder + QStringLiteral("/Bad.txt"), "No header\n"));
    Module1::UseHolidays(QStringLiteral("Bad"));
    // The plan's own name, read again: quiet for an unchanged file...
    Module1::UseHolidays(Module1::gHolidaysFileName);
    QCOMPARE(Msg::history().size(), 1);
    // ...unless the user's Open command asks.
    Module1::UseHolidays(Module1::gHolidaysFileName, true);
    QCOMPARE(Msg::history().size(), 2);
    QCOMPARE(Module1::gHolidaysFileName, QStringLiteral("Bad"));
}

void TestHolidayFiles::refusesNamesOutsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../Outside";
    QTest::newRow("sub folder") << "sub/Inside";
    QTest::newRow("absolute path") << (m_outside.path() + "/x");
    QTest::newRow("backslash") << "..\\Outside";
    QTest::newRow("dot dot") << "..";
}

void TestHolidayFiles::refusesNamesOutsideTheFolder()
{
    QFETCH(QString, name);
    // Valid rule files where a path in a document could point.
    const QByteArray rules("KLV Holidays\n0\t1\t1\t0\t1\tNot to be read\n");
    QVERIFY(writeFile(m_root->path() + QStringLiteral("/Outside.txt"), rules));
    QVERIFY(writeFile(m_folder + QStringLiteral("/sub/Inside.txt"), rules));
    // Where the backslash is not a separator, this is a plain file in the holiday folder, so the
    // name is refused for its characters and not because the file is missing.
    QVERIFY(writeFile(m_folder + QStringLiteral("/..\\Outside.txt"), rules));
    QVERIFY(m_outside.isValid());
    QVERIFY(writeFile(m_outside.filePath(QStringLiteral("x.txt")), rules));
    // Rules are loaded first, so that an empty list proves a refused name clears them.
    Module1::LoadHolidays(QStringLiteral("USA"));
    Module1::LoadHolidays(name);
    QVERIFY(Module1::gHolidays.dateList.isEmpty());
    // The refusal sits in the path lookup: an empty path means there is no file to open, and no
    // message is due.
    QVERIFY(Module1::HolidaysFilePath(name).isEmpty());
    QVERIFY(Msg::history().isEmpty());
}

void TestHolidayFiles::damagedFileReportedOnce()
{
    const QString bad = m_folder + QStringLiteral("/Bad.txt");
    QVERIFY(writeFile(bad, "Holidays of nowhere\n0\t1\t1\t0\t1\tx\n"));

    // Reloaded on every recalculation: one message.
    for (int i = 0; i < 5; ++i)
        Module1::LoadHolidays(QStringLiteral("Bad"));
    // Five loads of the same unchanged file give one message, as recalculations would otherwise
    // repeat it without end.
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(m_beeps, 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The KLV holidays file appears to be damaged. 'Holidays of nowhere' "
                            "0"));
    QVERIFY(Module1::gHolidays.dateList.isEmpty());
    QCOMPARE(Module1::gHolidays.numDays, 0);

    // The user's own Open command reports it again.
    Module1::LoadHolidays(QStringLiteral("Bad"), true);
    // Passing true asks for the report again even though the file has not changed.
    QCOMPARE(Msg::history().size(), 2);

    // Choosing another file and coming back is a new load.
    Module1::LoadHolidays(QStringLiteral("USA"));
    Module1::LoadHolidays(QStringLiteral("Bad"));
    // The load of USA in between ends the run of equal loads, so the damage counts as new.
    QCOMPARE(Msg::history().size(), 3);

    // A changed file is a new file.
    QVERIFY(writeFile(bad, "Still no header, longer this time\n"));
    // The new text has 34 bytes against 32 before, so the change shows in the size even if both
    // writes share a time stamp.
    Module1::LoadHolidays(QStringLiteral("Bad"));
    QCOMPARE(Msg::history().size(), 4);
    QCOMPARE(m_beeps, 4);
}

void TestHolidayFiles::userCopyReadBeforeShipped()
{
    const QString copy = Paths::userDataFolder() + QStringLiteral("/KLVHolidays/USA.txt");
    QVERIFY(writeFile(copy, "KLV Holidays\n0\t7\t4\t0\t1\tIndependence Day\t\n"));
    QCOMPARE(Module1::HolidaysFilePath(QStringLiteral("USA")), copy);
    Module1::LoadHolidays(QStringLiteral("USA"));
    // The user's copy replaces the shipped file as a whole; the three shipped rules are not merged
    // in.
    QCOMPARE(names(Module1::gHolidays), QStringList {QStringLiteral("Independence Day")});
    QVERIFY(Msg::history().isEmpty());
}

// Rule files of odd names in both folders, each with one rule named after where it lies.
void TestHolidayFiles::writeMenuFiles()
{
    const QString user = Paths::userDataFolder() + QStringLiteral("/KLVHolidays");
    const QList<std::pair<QString, const char *>> files {
        {user, "usa.txt"}, // the user's copy of the shipped USA.txt
        {user, "Clinic.txt"},
        {user, "Testland.TXT"},
        {user, "Norway"}, // no ending; beside a shipped Norway.txt
        {m_folder, "Canada.txt"},
        {m_folder, "France.TXT"},
        {m_folder, "notes.md"},
        {m_folder, "Norway.txt"},
        {m_folder, ".hidden.txt"},
        {m_folder, ".txt"},
        {m_folder, "kDAWvA.txt"},
        {m_folder, "Quebec.kDAWvA.txt"},
        {m_folder, "Mine.txt"},
        {m_folder, "Mine.txt.kDAWvA"}, // a save that never committed
        {m_folder, "Other.txt.abcdef"},
    };
    for (const auto &[folder, name] : files) {
        const QString where = folder == user ? QStringLiteral("user") : QStringLiteral("shipped");
        // Naming the rule after its folder and file lets a test tell from the loaded rule which
        // file was read.
        QVERIFY(
            writeFile(folder + u'/' + QLatin1String(name),
                      "KLV Holidays\n0\t12\t25\t0\t1\t" + where.toUtf8() + ' ' + name + "\t\n"));
    }
    // A folder whose name ends in .txt, which the menu has to leave out.
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/Sub.txt")));
}

void TestHolidayFiles::menuListsRuleFiles()
{
    writeMenuFiles();
    // After "none" come the user's files and then the shipped ones, each group sorted without
    // regard to case. A lower-case .txt is cut off and other endings stay. The shipped USA and
    // Norway give way to the user's files of the same name. Hidden files, the folder and names
    // with six letters after .txt are left out, while Quebec.kDAWvA.txt stays because it ends in
    // .txt.
    QCOMPARE(Module1::holidayMenuNames(),
             QStringList({"none", "Clinic", "Norway", "Testland.TXT", "usa", "Canada", "France.TXT",
                          "kDAWvA", "Mine", "notes.md", "Quebec.kDAWvA"}));
}

void TestHolidayFiles::menuWithoutFoldersIsNoneAlone()
{
    QVERIFY(QDir(m_folder).removeRecursively());
    QCOMPARE(Module1::holidayMenuNames(), QStringList {QStringLiteral("none")});
}

void TestHolidayFiles::listedNameLoadsItsFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rule");
    // clang-format off
    QTest::newRow("user's file")               << "Clinic"        << "user Clinic.txt";
    QTest::newRow("user's copy, own case")     << "usa"           << "user usa.txt";
    QTest::newRow("ending in capitals")        << "Testland.TXT"  << "user Testland.TXT";
    // The exact name without an ending in the user's folder wins over the shipped Norway.txt.
    QTest::newRow("no ending, user's first")   << "Norway"        << "user Norway";
    QTest::newRow("shipped file")              << "Canada"        << "shipped Canada.txt";
    QTest::newRow("shipped, capital ending")   << "France.TXT"    << "shipped France.TXT";
    QTest::newRow("another ending")            << "notes.md"      << "shipped notes.md";
    QTest::newRow("looks like a leftover")     << "Quebec.kDAWvA" << "shipped Quebec.kDAWvA.txt";
    // clang-format on
}

// A name the holiday menus offer always loads its own file: a listed name that LoadHolidays
// cannot find would silently drop every holiday from the course lengths.
void TestHolidayFiles::listedNameLoadsItsFile()
{
    QFETCH(QString, name);
    QFETCH(QString, rule);
    writeMenuFiles();
    // Checked first, so that a name the menu does not offer fails here and not as a loading error.
    QVERIFY2(Module1::holidayMenuNames().contains(name), qPrintable(name + " is not listed"));
    Module1::LoadHolidays(name);
    QCOMPARE(names(Module1::gHolidays), QStringList {rule});
    // The rule has year 0 and falls in December, so it shows up for 2025 as for any other year.
    QCOMPARE(Module1::GetHolidays(12, 2025), rule);
    QVERIFY(Msg::history().isEmpty());
}

void TestHolidayFiles::unreadableFileReportedOnce_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("kind");
    // Two places times three kinds give six rows. Opening a fifo for reading can block until a
    // writer comes, so the loader must recognise one before it opens it, or this test would hang.
    for (const char *where : {"shipped", "user's copy"})
        for (const char *kind : {"folder", "fifo", "oversized"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(where, kind))) << where << kind;
}

void TestHolidayFiles::unreadableFileReportedOnce()
{
    QFETCH(QString, where);
    QFETCH(QString, kind);
    const QString path = where == QLatin1String("shipped")
        ? m_folder + QStringLiteral("/Other.txt")
        : Paths::userDataFolder() + QStringLiteral("/KLVHolidays/Other.txt");
    QVERIFY(FileFaults::makeThing(kind, path));
    // Every holiday would silently drop out of the course lengths: it is said, once.
    Module1::LoadHolidays(QStringLiteral("Other"));
    QVERIFY(Module1::gHolidays.dateList.isEmpty());
    // Unlike a missing file, which loads quietly as no rules, something that exists but cannot be
    // read is reported.
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).text.contains(QLatin1String("\"Other.txt\" could not be read")));
    QCOMPARE(m_beeps, 1);
    Module1::LoadHolidays(QStringLiteral("Other"));
    QCOMPARE(Msg::history().size(), 1);
    // The user's own Open command says it again.
    Module1::LoadHolidays(QStringLiteral("Other"), true);
    QCOMPARE(Msg::history().size(), 2);
    // Loading must leave the thing at the path as it was, neither removed nor replaced. An
    // oversized file is still of kind "file".
    QCOMPARE(FileFaults::kindOf(path), kind == QLatin1String("oversized") ? "file" : kind);
}

void TestHolidayFiles::saveAndLoadBack()
{
    Module1::LoadHolidays(QStringLiteral("USA"));
    // One dated entry and one open rule join the three from USA.txt, so year, rule and status take
    // values other than those of the shipped lines, five entries in all.
    addRule(2009, 3, 3, kHolidaySkipDay, kHolidayClosed, QStringLiteral("dated"));
    addRule(0, 5, 5, 2, kHolidayOpen, QStringLiteral("Memorial Day"));
    Module1::gHolidays.monthName[6] = QStringLiteral("Juni");
    // A copy is needed because the load below replaces gHolidays.
    const HolidayClass saved = Module1::gHolidays;

    const QString path = Module1::HolidaysSaveFolder() + QStringLiteral("/MyCountry.txt");
    // New rule files go to the user's folder, never beside the application.
    QVERIFY(path.startsWith(Paths::userDataFolder() + QLatin1Char('/')));
    QVERIFY(Module1::SaveHolidays(path));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/MyCountry.txt")));
    Module1::LoadHolidays(QStringLiteral("MyCountry"));
    QCOMPARE(names(Module1::gHolidays), names(saved));
    for (qsizetype i = 0; i < saved.dateList.size(); ++i) {
        const MyDateClass &a = saved.dateList[i], &b = Module1::gHolidays.dateList[i];
        QCOMPARE((QList<int> {b.year, b.month, b.day, b.schedule, b.enabled}),
                 (QList<int> {a.year, a.month, a.day, a.schedule, a.enabled}));
    }
    QCOMPARE(Module1::gHolidays.monthName[6], QStringLiteral("Juni"));
    QCOMPARE(Module1::gHolidays.numDays, 5);

    // Saving over it again replaces the file whole.
    Module1::gHolidays.Init();
    QVERIFY(Module1::SaveHolidays(path));
    Module1::LoadHolidays(QStringLiteral("MyCountry"));
    QVERIFY(Module1::gHolidays.dateList.isEmpty());
    QVERIFY(Msg::history().isEmpty());
}

void TestHolidayFiles::saveFailureKeepsGoing()
{
    // The parent is a file, so nothing can be written there.
    const QString path = m_folder + QStringLiteral("/USA.txt/Inside.txt");
    // The save must return false with one message that names the file.
    QVERIFY(!Module1::SaveHolidays(path));
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().first().text.contains(QStringLiteral("Inside.txt")));
    QFile usa(m_folder + QStringLiteral("/USA.txt"));
    QVERIFY(usa.open(QIODevice::ReadOnly));
    // The file that stands in the way must come through the failed save unchanged.
    QCOMPARE(usa.readAll(), QByteArray(kUsa));
}

void TestHolidayFiles::saveWithoutStream()
{
    // The cast picks the stream form of SaveHolidays, which answers false for a null stream
    // without a message or a crash.
    QVERIFY(!Module1::SaveHolidays(static_cast<QTextStream *>(nullptr)));
    QString text;
    QTextStream out(&text);
    QVERIFY(Module1::SaveHolidays(&out));
    QVERIFY(text.startsWith(QStringLiteral("KLV Holidays\n")));
}

void TestHolidayFiles::monthLabel_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every-year rules") << 12 << 2009 << "Christmas, Boxing Day";
    // The names come in list order and not by date: Extra on the 24th stands after Christmas on
    // the 25th, because it was added later.
    QTest::newRow("with the rule of its year") << 12 << 2010 << "Christmas, Extra, Boxing Day";
    QTest::newRow("a month without rules") << 11 << 2009 << "";
    // The label goes by rule kind and year and not by status: a disabled rule is listed, while the
    // skip day of the same month and year is not.
    QTest::newRow("disabled rule listed, dated entry not") << 3 << 2009 << "Off";
}

void TestHolidayFiles::monthLabel()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, expected);
    addRule(0, 12, 25, kHolidayFixedDate, kHolidayClosed, QStringLiteral("Christmas"));
    addRule(2010, 12, 24, kHolidayFixedDate, kHolidayClosed, QStringLiteral("Extra"));
    addRule(0, 12, 26, kHolidayFixedDate, kHolidayOpen, QStringLiteral("Boxing Day"));
    addRule(0, 3, 2, 2, kHolidayDisabled, QStringLiteral("Off"));
    addRule(2009, 3, 3, kHolidaySkipDay, kHolidayClosed, QStringLiteral("Dated"));
    QCOMPARE(Module1::GetHolidays(month, year), expected);
}

void TestHolidayFiles::addAndRemoveSkipDays()
{
    Module1::AddHolidayToList(2009, 3, 3, true);
    QCOMPARE(Module1::gUserHolidays.numDays, 1);
    // A reference into the list, so it is read before the next AddHolidayToList call can move or
    // remove the entry.
    const MyDateClass &e = Module1::gUserHolidays.dateList.first();
    QCOMPARE((QList<int> {e.year, e.month, e.day, e.schedule, e.enabled}),
             (QList<int> {2009, 3, 3, 8, 1}));
    QCOMPARE(e.name, QStringLiteral("unknown"));
    QCOMPARE(e.comment, QStringLiteral("user defined"));

    // Adding the same day twice keeps one entry, so a single removal is enough to clear it.
    Module1::AddHolidayToList(2009, 3, 3, true);
    QCOMPARE(Module1::gUserHolidays.dateList.size(), 1);
    // Removing a day that is not in the list changes nothing.
    Module1::AddHolidayToList(2009, 3, 4, false); // not a skip day
    QCOMPARE(Module1::gUserHolidays.dateList.size(), 1);
    Module1::AddHolidayToList(2009, 3, 3, false);
    QVERIFY(Module1::gUserHolidays.dateList.isEmpty());
    QCOMPARE(Module1::gUserHolidays.numDays, 0);
}

void TestHolidayFiles::removeTakesTheLaterDuplicate()
{
    // The duplicates are put in directly, because AddHolidayToList would not add the second one.
    // Their status differs, so the check can tell which one stayed.
    addSkipDay(2009, 3, 3, kHolidayClosed);
    addSkipDay(2009, 3, 3, kHolidayOpen);
    Module1::AddHolidayToList(2009, 3, 3, false);
    QCOMPARE(Module1::gUserHolidays.dateList.size(), 1);
    QCOMPARE(Module1::gUserHolidays.dateList.first().enabled, qint32(kHolidayClosed));
    // One removal takes one entry, so the day still counts as a skip day.
    QVERIFY(Module1::IsUserHoliday(3, 3, 2009));
}

void TestHolidayFiles::skipDayOfYearZeroIsSeparate()
{
    addSkipDay(0, 3, 3);
    // Year 0 is compared as a plain number here and not as any year, so removing 3 March 2009
    // leaves the entry of year 0 alone.
    Module1::AddHolidayToList(2009, 3, 3, false);
    QCOMPARE(Module1::gUserHolidays.dateList.size(), 1);
    Module1::AddHolidayToList(2009, 3, 3, true);
    // For the same reason the add finds no match and appends a second entry.
    QCOMPARE(Module1::gUserHolidays.dateList.size(), 2);
    QCOMPARE(Module1::gUserHolidays.dateList.last().year, 2009);
    QCOMPARE(Module1::gUserHolidays.numDays, 2);
}

void TestHolidayFiles::clearKeepsOtherEntries()
{
    // Clearing an empty list must work and leave the count at 0.
    Module1::ClearUserHolidays();
    QVERIFY(Module1::gUserHolidays.dateList.isEmpty());
    QCOMPARE(Module1::gUserHolidays.numDays, 0);

    addSkipDay(2009, 3, 3);
    // The fixed-date entry sits between two skip days, so the clear has to take entries from both
    // sides and keep the one in the middle.
    Module1::gUserHolidays.dateList.append(
        holidayEntry(0, 1, 1, kHolidayFixedDate, 1, QStringLiteral("r")));
    addSkipDay(2009, 3, 4);
    Module1::ClearUserHolidays();
    QCOMPARE(names(Module1::gUserHolidays), QStringList {QStringLiteral("r")});
    // The count must follow the entries that stay and not simply go to 0.
    QCOMPARE(Module1::gUserHolidays.numDays, 1);
}

KALVORA_TEST(TestHolidayFiles)
#include "tst_holiday_files.moc"

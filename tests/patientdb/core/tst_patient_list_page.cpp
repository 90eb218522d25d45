/*
 * Checks the printed patient list along two routes: through the registered page producer, whose
 * output is read back as PDF text, an image or recorded drawing calls, and by calling DrawPage
 * directly on a recorder at a chosen page size. The small helpers above the tests build rows, make
 * tags relative to a fixed day and parse word positions. Drawing sets the margins in Module1, so
 * the tests that work out column positions read those globals only after a page has been drawn.
 * Producers are registered with a reference to a table local to the test, and cleanup removes them
 * again.
 */
#include "common/PageRecorder.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "printing/core/PrintingFixtures.h"

#include "model/DateTime.h"
#include "model/Module1.h"
#include "patientdb/core/PatientList.h"
#include "patientdb/core/PatientListPage.h"
#include "printing/core/PageProducers.h"

#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

// The printed patient list: a ruled table of equal columns that continues on further pages
// under its headings, never over the footer.
class TestPatientListPage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after every test function, and again around each data
    // row, so no registration carries over from one case to the next.
    void init();
    void cleanup();

    void longListOverPages();
    void emptyListPrintsHeadings();
    void equalColumnsBetweenMargins();
    // Qt Test finds the data for a test by its name plus the suffix _data, so the two must be
    // renamed together.
    void textColours_data();
    void textColours();
    void longCellWrapsInItsColumn();
    void countFollowsTheTable();
    void rowTallerThanPageIsCut();
    void captionsBreakOnlyBetweenWords_data();
    void captionsBreakOnlyBetweenWords();
};

KALVORA_TEST(TestPatientListPage)

namespace {

// A fixed day instead of the clock keeps the due-date colours the same whenever the tests run.
// Both tagOf and recordPage use it, so an offset of 0 means due today on the drawn page.
const QDate kToday(2026, 12, 15);

// Fills only the name, site, email and copy cells. The others keep empty text, so a test can put
// its own text in one of them and find it again by an exact search.
PatientList::Row row(const QString &name, const QString &cc = QString())
{
    PatientList::Row cells(PatientList::kColumns);
    cells[0].text = name;
    cells[2].text = QStringLiteral("Lung");
    cells[PatientList::kEmailColumn].text = QStringLiteral("yes");
    cells[PatientList::kCCColumn].text = cc;
    return cells;
}

// Sixty patients, every seventh with a copy list that wraps onto several lines.
PatientList::Table longTable()
{
    PatientList::Table table {PatientList::Headings(), {}};
    for (int i = 1; i <= 60; ++i) {
        // The number is padded to two digits, R01 to R60, because the search for names in
        // longListOverPages expects exactly two digits after the R.
        const QString name = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        // The copy list goes to rows 7, 14 and so on up to 56, eight in all, so page breaks have
        // to cope with a mix of row heights.
        const QString cc = i % 7 == 0 ? QStringLiteral("first@example.org, second@example.org, "
                                                       "third@example.org, fourth@example.org")
                                      : QString();
        table.rows.append(row(name, cc));
    }
    return table;
}

// A cell's tag carries two facts in one number: its size is the date in seconds and its sign tells
// whether the item is complete. tagOf(0, true) is therefore the exact negative of tagOf(0, false).
double tagOf(int daysAhead, bool complete)
{
    const double seconds = DateTime::fromDate(kToday.addDays(daysAhead), 12).TotalSeconds();
    return complete ? -seconds : seconds;
}

// Word boxes of each page as pdftotext -bbox gives them.
struct Word
{
    QString text;
    double top, bottom;
};
// Returns one list per page, in page order, and an empty list if the tool gives no output. Heights
// are measured downwards from the top of the page, so a larger value is lower on the paper.
QList<QList<Word>> pdfWords(const QByteArray &pdf)
{
    const QString html = PrintingFixtures::popplerOutput(QStringLiteral("pdftotext"),
                                                         {QStringLiteral("-bbox")}, pdf);
    QList<QList<Word>> pages;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" "
                       "yMax=\"([^\"]+)\">([^<]*)</word>"));
    // The first piece of the split is the document header before the first page element, so mid(1)
    // drops it. From then on, index p is page p + 1.
    for (const QString &page : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        QList<Word> words;
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            // The text is the third group of the pattern but the first member of Word, hence the
            // changed order of the captures.
            words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        pages.append(words);
    }
    return pages;
}

// Colours are compared as text so that a failed comparison prints readable numbers and the data
// rows can hold plain strings. Alpha is left out.
QString rgb(const QColor &c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Draws one page straight into the recorder, without a registered producer. The painter ends when
// the function returns, so the recording is complete before the caller reads it. The margins in
// Module1 then belong to this width, and callers rely on that for their column arithmetic.
void recordPage(PageRecorder &recorder, const PatientList::Table &table, int width, int height,
                int page = 1)
{
    QPainter g(&recorder);
    PatientListPage::DrawPage(&g, 0, 0, width, height, page, 1, table, kToday);
}

} // namespace

// Starts each case with fresh globals and no producer on the patient database window, so that the
// page a test finds there is the one it registered itself.
void TestPatientListPage::init()
{
    Module1::InitGlobals();
    Printing::unregisterPageProducers(Printing::kPatientDatabaseWindow);
}

// The registered function refers to a table on the test's stack, so it must not stay registered
// after the test. Doing this here also covers a test that returned early on a failed check.
void TestPatientListPage::cleanup()
{
    PatientListPage::unregisterPage();
}

void TestPatientListPage::longListOverPages()
{
    const PatientList::Table table = longTable();
    // The table is captured by reference and copied at each call, so it has to outlive every use
    // of the producer below.
    PatientListPage::registerPage([&table] { return table; });
    const Printing::PageProducer producer
        = Printing::windowProducer(Printing::kPatientDatabaseWindow);
    QVERIFY(producer.isValid());
    PrintingFixtures::savePictures(producer, QStringLiteral("patient-list"));
    const QByteArray pdf = PrintingFixtures::renderPdf(producer);
    QVERIFY(!pdf.isEmpty());

    const QStringList pages = PrintingFixtures::pdfPages(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    // The page count is reached in three ways that must agree: the pages found in the PDF, the
    // count Module1 reports for the window, and CountPages for the current page size.
    QCOMPARE(pages.size(), Module1::GetNumPages(Printing::kPatientDatabaseWindow));
    const QSize size = Printing::pageSize();
    QCOMPARE(pages.size(), PatientListPage::CountPages(table, size.width(), size.height()));

    // Headings on every page, every row once and in order, the footer counting the pages.
    int next = 1;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QString &text = pages[p];
        // Narrow columns wrap the longer headings: their first words stand on the top line.
        const QString top = text.split(QLatin1Char('\n')).value(0);
        for (const char *heading : {"ID", "Site", "Vers.", "Email", "cc"})
            QVERIFY2(top.contains(QLatin1String(heading)),
                     qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(heading)));
        // Eight of the headings contain "Start". Counting them on the top line shows that none is
        // missing or pushed down to a lower line.
        QCOMPARE(top.count(QStringLiteral("Start")), 8);
        QVERIFY2(text.contains(QStringLiteral("page %1 of %2").arg(p + 1).arg(pages.size())),
                 qPrintable(text.right(300)));
        // The word boundaries keep the match to a whole name such as R07, so longer words and the
        // copy addresses are not taken for rows.
        static const QRegularExpression name(QStringLiteral("\\bR(\\d\\d)\\b"));
        int onPage = 0;
        // The expected number runs on across pages and is not reset. If page 1 ends with R25, page
        // 2 must begin with R26; a repeated, lost or swapped row fails at once.
        for (auto it = name.globalMatch(text); it.hasNext(); ++onPage)
            QCOMPARE(it.next().captured(1).toInt(), next++);
        QVERIFY2(onPage > 0, qPrintable(QStringLiteral("page %1 holds no row").arg(p + 1)));
    }
    // The counter stands one past the last row, so 61 proves that all sixty were seen.
    QCOMPARE(next, 61);

    // Nothing of the table below the top of the footer: no rule,
    for (int p = 1; p <= pages.size(); ++p) {
        // A new recorder for each page keeps the lines and texts of earlier pages out of the
        // comparison.
        PageRecorder page;
        PrintingFixtures::record(page, producer, p);
        const QList<PageRecorder::Text> footer = page.find(QStringLiteral("calculation by"));
        QCOMPARE(footer.size(), 1);
        const double footerTop = footer.first().box().top();
        // For a vertical rule the larger y is its lower end, so that end is the one held against
        // the footer.
        for (const QLineF &line : page.lines)
            QVERIFY2(std::max(line.y1(), line.y2()) < footerTop,
                     qPrintable(QStringLiteral("page %1: a rule at %2, footer from %3")
                                    .arg(p)
                                    .arg(std::max(line.y1(), line.y2()))
                                    .arg(footerTop)));
    }
    // no word.
    const QList<QList<Word>> words = pdfWords(pdf);
    QCOMPARE(words.size(), pages.size());
    for (qsizetype p = 0; p < words.size(); ++p) {
        // Both values start where any real word replaces them: the footer's top is lowered towards
        // the highest match, and the table's bottom is raised towards the lowest. A footer top
        // still at 1e9 means that no footer word was found.
        double footerTop = 1e9, tableBottom = 0;
        for (const Word &w : words[p]) {
            if (w.text == QLatin1String("calculation"))
                footerTop = std::min(footerTop, w.top);
            else if (w.text.startsWith(QLatin1Char('R'))
                     || w.text.contains(QLatin1String("example.org")))
                tableBottom = std::max(tableBottom, w.bottom);
        }
        QVERIFY2(footerTop < 1e9, "no footer found");
        QVERIFY2(tableBottom < footerTop,
                 qPrintable(QStringLiteral("page %1: table to %2, footer from %3")
                                .arg(p + 1)
                                .arg(tableBottom)
                                .arg(footerTop)));
    }
}

// A list without rows still counts as one page, not zero. The producer is fetched by document
// here, whereas longListOverPages fetches it by window; one registration serves both.
void TestPatientListPage::emptyListPrintsHeadings()
{
    const PatientList::Table table {PatientList::Headings(), {}};
    PatientListPage::registerPage([&table] { return table; });
    const Printing::PageProducer producer
        = Printing::documentProducer(Printing::kPatientDatabaseDocument);
    QCOMPARE(producer.pageCount(), 1);

    PageRecorder page;
    PrintingFixtures::record(page, producer, 1);
    // Narrow columns wrap "Start Date" and the longer headings.
    QCOMPARE(page.find(QStringLiteral("Start")).size(), 8);
    for (const char *heading : {"ID", "Site", "Vers.", "Email", "cc"})
        QVERIFY2(page.exact(QLatin1String(heading)), heading);
    const QList<PageRecorder::Text> footer = page.find(QStringLiteral("page 1 of 1"));
    QCOMPARE(footer.size(), 1);
    QVERIFY(page.exact(QStringLiteral("Site"))->pos.y() < footer.first().pos.y());
}

void TestPatientListPage::equalColumnsBetweenMargins()
{
    // Width 1051: margins at 32 and 1032, 1000 units apart, so 17 columns of 58.
    const PatientList::Table table {PatientList::Headings(), {row(QStringLiteral("Ada"))}};
    PageRecorder page;
    recordPage(page, table, 1051, 800);
    QCOMPARE(Module1::gRightMargin - Module1::gLeftMargin, 1000);

    const QStringList headings = PatientList::Headings();
    QList<double> lefts;
    // Only texts in the top 100 units that equal a whole heading are taken, which works because
    // the columns are wide enough here for no caption to wrap.
    for (const PageRecorder::Text &t : page.texts)
        if (headings.contains(t.text) && t.pos.y() < 100)
            lefts << t.pos.x();
    QCOMPARE(lefts.size(), 17);
    // Text starts one unit to the right of its column's rule: 33 for the first column, 91 for the
    // second. The positions are not sorted, so the headings must also be drawn from left to right.
    for (int k = 0; k < 17; ++k)
        QCOMPARE(lefts[k], 33.0 + 58 * k);
    // The vertical rules: 18 of them, 58 apart, the last inside the right margin.
    QList<double> rules;
    // A rule may be drawn in several pieces, so each x is kept once. Comparing doubles exactly
    // works because the columns lie on whole units.
    for (const QLineF &line : page.lines)
        if (line.x1() == line.x2() && !rules.contains(line.x1()))
            rules << line.x1();
    std::sort(rules.begin(), rules.end());
    QCOMPARE(rules.size(), 18);
    for (int k = 0; k <= 17; ++k)
        QCOMPARE(rules[k], 32.0 + 58 * k);
    QVERIFY(rules.last() <= Module1::gRightMargin);
    // Every cell's white box is one column wide.
    for (const PageRecorder::Fill &f : page.fills)
        if (f.color == Module1::gWhiteC && f.rect.width() < 100)
            QCOMPARE(f.rect.width(), 58.0);
}

// Without a due colour the text follows its row: blue in the first, black in the second. A case
// that expects the row's colour therefore proves that its tag had no effect. The due colour covers
// today up to six days ahead and stops at seven; past and complete dates do not get it. Columns 2
// and 3 mark the edge between columns that ignore the tag and those that use it.
void TestPatientListPage::textColours_data()
{
    QTest::addColumn<int>("rowIndex");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("tag");
    QTest::addColumn<QString>("colour");

    const QString blue = QStringLiteral("0,0,128"), black = QStringLiteral("0,0,0");
    QTest::newRow("first row, name") << 0 << 0 << 0.0 << blue;
    QTest::newRow("second row, name") << 1 << 0 << 0.0 << black;
    QTest::newRow("due today") << 0 << 7 << tagOf(0, false) << "255,128,128";
    QTest::newRow("due in six days") << 1 << 8 << tagOf(6, false) << "229,191,146";
    QTest::newRow("due in seven days") << 0 << 9 << tagOf(7, false) << blue;
    QTest::newRow("due yesterday") << 1 << 9 << tagOf(-1, false) << black;
    QTest::newRow("complete today") << 0 << 10 << tagOf(0, true) << blue;
    QTest::newRow("site column with a tag of today") << 1 << 2 << tagOf(0, false) << black;
    QTest::newRow("column 3 with a tag of today") << 1 << 3 << tagOf(0, false) << "255,128,128";
}

void TestPatientListPage::textColours()
{
    QFETCH(int, rowIndex);
    QFETCH(int, column);
    QFETCH(double, tag);
    QFETCH(QString, colour);
    PatientList::Table table {PatientList::Headings(),
                              {row(QStringLiteral("Ada")), row(QStringLiteral("Ben"))}};
    // The probe text replaces whatever the cell held, so the exact search finds this cell and no
    // other.
    PatientList::Cell &cell = table.rows[rowIndex][column];
    cell.text = QStringLiteral("probe");
    cell.tag = tag;
    PageRecorder page;
    recordPage(page, table, 612, 792);
    const std::optional<PageRecorder::Text> text = page.exact(QStringLiteral("probe"));
    QVERIFY(text);
    QCOMPARE(rgb(text->color), colour);
    // Whatever the tag does to its cell, the headings stay black.
    QCOMPARE(rgb(page.exact(QStringLiteral("Site"))->color), QStringLiteral("0,0,0"));
}

void TestPatientListPage::longCellWrapsInItsColumn()
{
    PatientList::Table table {PatientList::Headings(),
                              {row(QStringLiteral("Ada"),
                                   QStringLiteral("one two three four five "
                                                  "six seven eight")),
                               row(QStringLiteral("Ben"))}};
    PageRecorder page;
    recordPage(page, table, 612, 792);
    // The width is cut to a whole number just as the drawn columns are; the fraction would add up
    // to several units by column 16 and the match on x below would find nothing.
    const double columnWidth = int((Module1::gRightMargin - Module1::gLeftMargin) / 17.0);
    const double ccLeft = Module1::gLeftMargin + 16 * columnWidth + 1;
    QList<double> baselines;
    for (const PageRecorder::Text &t : page.texts) {
        // Column 16 also holds its heading, which is skipped by its text. The test's own words
        // must therefore not contain "cc".
        if (t.pos.x() == ccLeft && !t.text.contains(QLatin1String("cc"))) {
            QVERIFY2(t.box().right() <= ccLeft + columnWidth, qPrintable(t.text));
            baselines << t.pos.y();
        }
    }
    QVERIFY2(baselines.size() >= 3, qPrintable(QString::number(baselines.size())));
    // The next row starts below the last line of the wrapped cell.
    const double ada = page.exact(QStringLiteral("Ada"))->pos.y();
    const double ben = page.exact(QStringLiteral("Ben"))->pos.y();
    QVERIFY(ben > baselines.last());
    // The row has to grow by more than the distance between the first and last wrapped lines, so a
    // fixed row height would fail here.
    QVERIFY(ben - ada > baselines.last() - baselines.first());
}

void TestPatientListPage::countFollowsTheTable()
{
    PatientList::Table table = longTable();
    const int many = PatientListPage::CountPages(table, 612, 792);
    QVERIFY(many >= 2);
    // The first copy list is in row 7, so the three rows left are all short and fit on one page.
    table.rows.resize(3);
    QCOMPARE(PatientListPage::CountPages(table, 612, 792), 1);
    // A shorter page holds fewer rows.
    QVERIFY(PatientListPage::CountPages(longTable(), 612, 400) > many);

    // A page past the last draws the headings alone.
    PageRecorder page;
    // "R0" occurs in the names of rows 1 to 9, so the search would catch a page number past the
    // end that starts the list over from the top.
    recordPage(page, longTable(), 612, 792, many + 1);
    QVERIFY(page.find(QStringLiteral("R0")).isEmpty());
    QVERIFY(page.exact(QStringLiteral("Site")));
}

// Three hundred addresses in one narrow column are far more than a page can hold. Such a row is
// not continued: it takes page 2 alone, what does not fit is dropped, and R03 starts page 3. The
// count of three pages would be higher if the rest ran on.
void TestPatientListPage::rowTallerThanPageIsCut()
{
    QStringList addresses;
    for (int i = 0; i < 300; ++i)
        addresses << QStringLiteral("copy%1@example.org").arg(i);
    const PatientList::Table table {
        PatientList::Headings(),
        {row(QStringLiteral("R01")),
         row(QStringLiteral("R02"), addresses.join(QStringLiteral(", "))),
         row(QStringLiteral("R03"))}};
    PatientListPage::registerPage([&table] { return table; });
    const Printing::PageProducer producer
        = Printing::documentProducer(Printing::kPatientDatabaseDocument);
    // The tall row gets a page of its own; the row after it follows on the next.
    QCOMPARE(producer.pageCount(), 3);
    PageRecorder last;
    PrintingFixtures::record(last, producer, 3);
    QVERIFY(last.exact(QStringLiteral("R03")));

    PageRecorder tall;
    PrintingFixtures::record(tall, producer, 2);
    QVERIFY(tall.exact(QStringLiteral("R02")));
    const QList<PageRecorder::Text> footer = tall.find(QStringLiteral("calculation by"));
    QCOMPARE(footer.size(), 1);
    const int footerTop = int(footer.first().box().top());
    // The band just above the footer's first line, right of its logo, stays white: the row
    // stops above it.
    const QImage page = Printing::renderPageToImage(producer, 2, 72);
    QVERIFY(!page.isNull());
    // The band is six pixels high and ends a little above the footer's text. With the footer at
    // 700 it covers rows 692 to 697.
    for (int yy = footerTop - 8; yy < footerTop - 2; ++yy)
        for (int xx = Module1::gLeftMargin + 36; xx < Module1::gRightMargin; ++xx)
            QVERIFY2(page.pixelColor(xx, yy) == Qt::white,
                     qPrintable(QStringLiteral("ink at %1, %2").arg(xx).arg(yy)));
}

// The width decides whether the captions keep the table's size, not the orientation: A5 landscape
// is as wide as A4 portrait, 523, and expects smaller captions too.
void TestPatientListPage::captionsBreakOnlyBetweenWords_data()
{
    QTest::addColumn<QSize>("page");
    // The captions fit their columns in the table's own size.
    QTest::addColumn<bool>("fullSize");
    QTest::newRow("Letter portrait") << QSize(540, 720) << false;
    QTest::newRow("A4 portrait") << QSize(523, 770) << false;
    QTest::newRow("A5 landscape") << QSize(523, 348) << false;
    QTest::newRow("Letter landscape") << QSize(720, 540) << true;
    QTest::newRow("A4 landscape") << QSize(770, 523) << true;
}

void TestPatientListPage::captionsBreakOnlyBetweenWords()
{
    QFETCH(QSize, page);
    QFETCH(bool, fullSize);
    const PatientList::Table table {PatientList::Headings(), {row(QStringLiteral("Ada"))}};
    PageRecorder recorder;
    recordPage(recorder, table, page.width(), page.height());
    const int w = int((Module1::gRightMargin - Module1::gLeftMargin) / 17.0);
    // The top of the first row separates captions from cells. Anything drawn above it counts as
    // part of a caption, so a title there would break the comparison of the joined lines.
    const double rowTop = recorder.exact(QStringLiteral("Ada"))->box().top();
    // The lines of each caption, top to bottom, and the ink of each inside its column.
    QList<QStringList> lines(17);
    QList<int> sizes;
    for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
        if (t.pos.y() >= rowTop)
            continue;
        // Whole-number division turns a position into a column index. With columns of 28, text 57
        // units from the margin gives 57 / 28 = 2, the third column.
        const int column = int(t.pos.x() - Module1::gLeftMargin) / w;
        QVERIFY2(column >= 0 && column < 17, qPrintable(t.text));
        QVERIFY2(t.box().right() < Module1::gLeftMargin + (column + 1) * w,
                 qPrintable(QStringLiteral("\"%1\" leaves its column").arg(t.text)));
        lines[column] << t.text.trimmed();
        sizes << t.font.pixelSize();
    }
    // Joining the lines with one space must give back the heading. "Start" and "Date" do, but a
    // word broken as "Sta" and "rt" would come back as "Sta rt" and fail.
    for (int j = 0; j < 17; ++j)
        QCOMPARE(lines[j].join(QLatin1Char(' ')), PatientList::Headings()[j]);
    // One size for the whole caption row: the table's where they fit.
    QCOMPARE(sizes.count(sizes.value(0)), sizes.size());
    // 9 pixels is the size of the table's text. The comparison works both ways: wide pages must
    // use it for the captions, and narrow pages must not. The rows themselves keep it on every
    // page size.
    QCOMPARE(sizes.value(0) == 9, fullSize);
    QCOMPARE(recorder.exact(QStringLiteral("Ada"))->font.pixelSize(), 9);
}

#include "tst_patient_list_page.moc"

/*
 * Tests the printed pages of the plan report and the course comparison: page counts, cell texts,
 * colours, and a layout that holds on many papers. A test fills the global plan in Module1, mostly
 * through the fixtures' setCourse and the plan builders here, recalculates with
 * PlanCore::HandleTRChanged unless it wants raw values kept, and gets a PageProducer from
 * producer(). Pages are then drawn either into a PageRecorder, which keeps texts, boxes, colours,
 * fills and images, or into a PDF whose text is read back. The page set-up in Module1::gPS decides
 * the paper, so helpers that measure on oversized paper set it first and put the tested layout
 * back afterwards.
 */
#include "PrintingFixtures.h"
#include "common/ScheduleBound.h"
#include "common/TestMain.h"

#include "model/Format.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageGraphics.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>

using namespace PrintingFixtures;

namespace {

using Printing::kCompareCoursesDocument;
using Printing::kPlanReportDocument;

// The producer is not bound to the state at the time of this call. Helpers build one, change
// Module1::gPS and then ask the same producer again for its page count and pages, so plan and
// paper may still change after it is made.
Printing::PageProducer producer(qint32 document)
{
    // The document number goes through unchanged, so data rows can pass a plain 0 or 5 as well as
    // the named constants.
    return Printing::documentProducer(document);
}

// LQ BED (Gy) of n fractions of d cGy, written out from the formula.
double lqBED(int n, double dCGy, double abRatio)
{
    // The formula needs gray while the plan records hold centigray. For 25 fractions of 200 cGy at
    // alpha/beta 10: d = 2, so 25 * 2 * (1 + 2/10) = 60 Gy.
    const double d = dCGy / 100.0;
    return n * d * (1.0 + d / abRatio);
}

// Rounds as the BED cells are expected to print: 47.6 for four fractions of 700 cGy at alpha/beta
// 10, and 60.0 with its zero kept.
QString oneDecimal(double x)
{
    return QString::number(x, 'f', 1);
}

// Looks for the letters anywhere, not for whole words. A course title or staff name that contains
// "nan" or "inf" in any case would therefore fail a test that uses this check, so keep such words
// out of the sample plans.
bool hasBadNumber(const QString &text)
{
    const QString t = text.toLower();
    return t.contains(QLatin1String("nan")) || t.contains(QLatin1String("inf"));
}

// One included course of the given type, not recalculated: the pages only read the record.
RegimenClass &singleCourse(qint32 type)
{
    // The reference points into the global plan, so a caller's later change to a field is what the
    // page prints. Course index 0, five fractions of 300 cGy, start day 0.
    RegimenClass &c = setCourse(0, type, 5, 300, 0);
    // The LDR duration row of the cells test expects this value back as "10 hr".
    c.time = 10;
    return c;
}

// Eight included courses of every modality, one after the other, with repopulation under LQ-L;
// not recalculated, so a test can change more first.
void setEightCoursePlan()
{
    // Position in this array is the course index, and the loop bound must stay equal to its
    // length. EBRT and SRS come twice to fill all eight columns, which makes two groups of four
    // courses.
    const qint32 types[8] = {kEBRT, kSRS, kHDR, kLDR, kPerm, kSBRT, kEBRT, kSRS};
    for (int i = 0; i < 8; ++i) {
        // Starts are 70 days apart, from day 0 for the first course to day 490 for the last.
        RegimenClass &c = setCourse(i, types[i], 5, 700, 70 * i);
        c.time = 10;
        // Index 2 is the HDR course and gets 192. The others get 125, the external-beam ones too,
        // where the cells test expects the radionuclide cell of an EBRT column to stay blank.
        c.isotope = i == 2 ? 192 : 125;
    }
    Module1::gInclProlif = true;
    Module1::gLQModeAcute = Module1::gLQModeLate = kLQL;
}

// The eight-course plan with concomitant, overlapping and simulation courses, twice-daily
// fractions, a long tissue name and long staff names, recalculated: rows that wrap on narrow
// paper.
void setCrowdedPlan()
{
    // Comes first because it sets the type, doses and start day of all eight courses. Called
    // later, it would undo the start dates changed below.
    setEightCoursePlan();
    // Courses 6 and 7 start with course 5 (concomitant), course 8 two days later.
    Module1::gCourse[6].startDate = Module1::gCourse[5].startDate;
    Module1::gCourse[7].startDate = Module1::gCourse[5].startDate.addDays(2);
    Module1::gCourse[7].simulation = true;
    Module1::gCourse[0].BID = true;
    // Too long for a course column on narrow paper, so the title row has to wrap and the rows
    // under it have to move down.
    Module1::gCourse[1].name = QStringLiteral("Stereotactic boost to the residual mass");
    Module1::gAcuteName = QStringLiteral("Head and neck squamous cell carcinoma");
    Module1::gPatient.name = QStringLiteral("Maximiliana Alexandra Konstantinopoulou");
    Module1::gPatient.ID = QStringLiteral("MRN-2026-000123456");
    Module1::gDoctorName = QStringLiteral("Dr. Bartholomew Featherstonehaugh");
    Module1::gResidentName = QStringLiteral("Dr. Philippa Montgomery-Wolstenholme");
    Module1::gPlannerName = QStringLiteral("Ingrid Sigurdardottir");
    // Comes last so that the recalculation works on the moved start dates, the twice-daily flag
    // and the simulation flag set above.
    PlanCore::HandleTRChanged();
}

// Four courses (EBRT, a concomitant EBRT boost, HDR Ir-192, a permanent I-125 implant of
// 14370 cGy) of a patient with a name of 70 characters, recalculated.
void setFourCoursePlan()
{
    // With four courses there is a single group, so tests that use this plan expect one page on
    // paper that is tall enough.
    Module1::gInclProlif = true;
    setCourse(0, kEBRT, 25, 180, 0).name = QStringLiteral("Pelvis and para-aortic nodes");
    setCourse(1, kEBRT, 5, 200, 0).name = QStringLiteral("Concomitant boost");
    // Keeps the reference to set more fields on the same record; setCourse takes just index, type,
    // fractions, dose and start day.
    RegimenClass &hdr = setCourse(2, kHDR, 4, 700, 42);
    hdr.name = QStringLiteral("Cervix");
    hdr.isotope = 192;
    RegimenClass &seeds = setCourse(3, kPerm, 1, 14370, 70);
    seeds.name = QStringLiteral("Prostate seeds");
    seeds.isotope = 125;
    seeds.doseRate = 7;
    Module1::gPatient.name
        = QStringLiteral("Maximiliana Alexandra Konstantinopoulou-Papadimitriou de la Fuente Ros");
    Module1::gPatient.ID = QStringLiteral("MRN-2026-000123456");
    Module1::gDoctorName = QStringLiteral("Dr. Bartholomew Featherstonehaugh");
    Module1::gResidentName = QStringLiteral("Dr. Philippa Montgomery-Wolstenholme");
    // The titles, isotopes and dose rate above are set before this, so the derived values on the
    // pages belong to the finished plan.
    PlanCore::HandleTRChanged();
}

// A line of the footer's block, which starts with the planner line.
bool isFooterLine(const PageRecorder &page, const PageRecorder::Text &t)
{
    // The footer is found by its text and not by a fixed height, since its position changes with
    // the paper and with wrapped lines. On a page without this text nothing counts as a footer
    // line.
    const QList<PageRecorder::Text> planner = page.find(QStringLiteral("calculation by:"));
    // Compares text positions, not boxes. Anything drawn level with the planner line or below it
    // counts as footer, whatever its x and whenever it was drawn.
    return !planner.isEmpty() && t.pos.y() >= planner.first().pos.y();
}

// The texts of a page but the footer's, with how often they are drawn.
void contentTexts(const Printing::PageProducer &p, int page, QMap<QString, int> &texts)
{
    // The counts are added to what the map already holds, so calling this page after page with one
    // map gives totals over the whole document. Blank texts are skipped because they say nothing
    // about lost content.
    PageRecorder recorder;
    record(recorder, p, page);
    for (const PageRecorder::Text &t : std::as_const(recorder.texts))
        if (!isFooterLine(recorder, t) && !t.text.trimmed().isEmpty())
            ++texts[t.text];
}

// Checks the pages of the producer on the page set-up `layout`, as a reader sees them: on
// every page no text over another or crowding the one beside it, every text inside the page
// and above the footer's band, the footer counting the pages; together the pages show every
// line that `groups` pages as wide and tall enough for everything show. Gives the page count.
int checkPagesOn(const Printing::PageProducer &p, const QPageLayout &layout, int groups)
{
    // A page as wide and tall enough for everything: what the pages must show.
    const QRectF paper = layout.fullRectPoints();
    // Keeps the paper's width and margins and changes just the height to 5000 points, so that
    // lines wrap here as they do on the tested layout and can be compared text by text.
    // fullRectPoints already has the orientation applied, so the size is used upright. ExactMatch
    // keeps Qt from snapping to a standard size.
    Module1::gPS = QPageLayout(
        QPageSize(QSizeF(paper.width(), 5000), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, layout.margins(QPageLayout::Point), QPageLayout::Point);
    // QCOMPARE leaves the enclosing function with a plain return on failure, which a function
    // returning int cannot do. It therefore runs inside a lambda, and the caller has to ask
    // currentTestFailed to learn that it failed. The other immediately called lambdas in this
    // function do the same.
    [&] { QCOMPARE(p.pageCount(), groups); }();
    if (QTest::currentTestFailed())
        return 0;
    // Maps each text to how often the tall pages draw it. With two groups, a row label such as
    // "Title" that stands once on each page is expected twice.
    QMap<QString, int> expected;
    for (int page = 1; page <= groups; ++page)
        contentTexts(p, page, expected);

    // From here on the tested layout is in force. The page size and page count below depend on it,
    // and it stays set when the function returns; the callers go on to use pageSize and
    // GetNumPages without setting it again.
    Module1::gPS = layout;
    const QSize size = Printing::pageSize();
    const int pages = p.pageCount();
    QMap<QString, int> shown;
    for (int page = 1; page <= pages && !QTest::currentTestFailed(); ++page) {
        PageRecorder recorder;
        record(recorder, p, page);
        // The footer's band: from the top of its logo or its highest line down.
        double band = Module1::gBottomMargin;
        // Takes the highest of three candidates: the bottom margin, the top of an image, and below
        // the top of a footer line. Any image recorded on the page counts here, so one drawn among
        // the course rows would pull the band up.
        for (const QRectF &image : std::as_const(recorder.images))
            band = std::min(band, image.top());
        QList<PageRecorder::Text> footer;
        for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
            // One pass collects the footer lines and moves the band. The band is final only after
            // this loop, which is why content boxes are checked in a later one.
            if (isFooterLine(recorder, t)) {
                footer << t;
                band = std::min(band, t.box().top());
            }
        }
        // Puts the footer in reading order whatever the drawing order. The stable sort matters for
        // texts at the same height: they keep the order in which they were drawn.
        std::stable_sort(footer.begin(), footer.end(),
                         [](const PageRecorder::Text &a, const PageRecorder::Text &b) {
                             return a.pos.y() < b.pos.y();
                         });
        QStringList footerLines;
        for (const PageRecorder::Text &t : std::as_const(footer))
            footerLines << t.text.trimmed();
        // The planner, then the version line ending in the page number.
        const QString joined = footerLines.join(QLatin1Char(' '));
        // Joining with blanks first makes the check independent of where a narrow page breaks the
        // footer. The text must start with the planner line and end with, for example, " page 2 of
        // 3", so the total also has to match the producer's page count.
        [&] {
            QVERIFY2(joined.startsWith(Printing::footerPlannerLine() + QStringLiteral(" Kalvora "))
                         && joined.endsWith(QStringLiteral(" page %1 of %2").arg(page).arg(pages)),
                     qPrintable(footerLines.join(QLatin1Char('/'))));
        }();
        for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
            const QRectF box = t.box();
            // A box without width or height covers nothing and cannot collide or leave the page.
            if (box.isEmpty())
                continue;
            [&] {
                // Strictly less: content that ends exactly where the footer band starts already
                // fails.
                QVERIFY2(isFooterLine(recorder, t) || box.bottom() < band,
                         qPrintable(QStringLiteral("page %1 of %2: \"%3\" reaches %4, the "
                                                   "footer starts at %5")
                                        .arg(page)
                                        .arg(pages)
                                        .arg(t.text)
                                        .arg(box.bottom())
                                        .arg(band)));
                // The page is the area inside the margins, with its origin at 0, 0. Letter
                // landscape with margins of 36 points gives 720 x 540. QRectF::contains accepts a
                // box that touches the edge.
                QVERIFY2(QRectF(0, 0, size.width(), size.height()).contains(box),
                         qPrintable(QStringLiteral("page %1 of %2: \"%3\" leaves the page")
                                        .arg(page)
                                        .arg(pages)
                                        .arg(t.text)));
            }();
        }
        // Closer than a blank side by side, a text touches its neighbour.
        const QStringList pairs = overlaps(recorder, 3);
        [&] {
            QVERIFY2(pairs.isEmpty(),
                     qPrintable(QStringLiteral("page %1 of %2: ").arg(page).arg(pages)
                                + pairs.join(QStringLiteral("; "))));
        }();
        // Gathers the content of all pages before comparing, because a row may stand on any of the
        // further pages.
        contentTexts(p, page, shown);
    }
    // Every line of the tall pages is on one of these.
    for (auto it = expected.cbegin(); it != expected.cend() && !QTest::currentTestFailed(); ++it)
        [&] {
            // Asks for at least the expected number, not for equality, since a group that goes on
            // to a further page may draw labels or headings again. A missing text has the value 0
            // and fails, while texts found only on the tested pages are not reported.
            QVERIFY2(shown.value(it.key()) >= it.value(),
                     qPrintable(QStringLiteral("\"%1\" is drawn %2 times, not %3")
                                    .arg(it.key())
                                    .arg(shown.value(it.key()))
                                    .arg(it.value())));
        }();
    // Also reached after a failed check, so the number is of use only once the caller has seen
    // currentTestFailed return false.
    return pages;
}

// The lines a page shows but the footer's, in drawing order, the pieces of a sub-scripted
// line joined into one.
QList<PageRecorder::Text> shownLines(const PageRecorder &page)
{
    QList<PageRecorder::Text> lines;
    // Holds the last piece as it was drawn. The joined entry in `lines` keeps the position and
    // font of its first piece, so it could not tell whether a third piece follows the second.
    std::optional<PageRecorder::Text> piece;
    for (const PageRecorder::Text &t : page.texts) {
        if (isFooterLine(page, t) || t.text.trimmed().isEmpty())
            continue;
        // A text that continues the previous piece is appended without a blank, so "BED" followed
        // by a lowered "n" becomes "BEDn". The entry keeps the first piece's position, which the
        // run search in checkWholeWords relies on.
        if (piece && !lines.isEmpty() && subscriptPieces(*piece, t))
            lines.last().text += t.text;
        else
            lines << t;
        // Updated for a new line as well as for an appended piece; footer lines and blank texts
        // are skipped above and leave it as it was.
        piece = t;
    }
    return lines;
}

QString normalised(const QString &text)
{
    // No-break blanks become ordinary ones, runs of blanks shrink to one and the ends are trimmed.
    // Both the wide-paper texts and the wrapped lines go through this, otherwise the exact set
    // lookup in readsWhole would miss equal texts.
    return QString(text).replace(QChar(0xa0), QLatin1Char(' ')).simplified();
}

bool isNumber(const QString &word)
{
    // Accepts an optional sign, digits, groups after a point or comma, and one closing question
    // mark: "-0.25", "1,234.5" and "12?" match, "Gy10" and "60." do not. Static, so the pattern is
    // compiled once.
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+([.,]\\d+)*\\??$"));
    return number.match(word).hasMatch();
}

bool isUnit(const QString &word)
{
    // Must match the whole word: "Gy", "cGy", "Gy10", "cGy/hr", "hr", "days" or "%". A unit
    // missing from this list may be parted from its number without failing, so a new unit on the
    // pages belongs here.
    static const QRegularExpression unit(QStringLiteral("^(c?Gy\\d*|cGy/hr|hr|days|%)$"));
    return unit.match(word).hasMatch();
}

// The texts a line broken over `lines` may read as: a line ending in a hyphen joined to the
// next with it or without it (not where that splits a number), one ending in a slash without
// a blank, any other with a blank (not where it parts a number from its unit). A word broken
// without a hyphen reads as two words.
QStringList readings(const QStringList &lines)
{
    // Ends the recursion. The list must hold at least one line; readsWhole passes one or more.
    if (lines.size() == 1)
        return {lines[0]};
    QStringList out;
    const QString &last = lines.last();
    // Works from the front: first all readings of the lines but the last, then each of them joined
    // to the last. One line break can double the number of readings, so long runs of hyphenated
    // lines grow quickly.
    for (const QString &head : readings(lines.mid(0, lines.size() - 1))) {
        // Keeps the hyphen or slash and adds no blank: "para-" and "aortic" give "para-aortic",
        // "cGy/" and "hr" give "cGy/hr".
        if (head.endsWith(QLatin1Char('-')) || head.endsWith(QLatin1Char('/')))
            out << head + last;
        // The hyphen may have been added by the line break, so it is also dropped: "metas-" and
        // "tasis" give "metastasis". A line that is just a hyphen goes to the other branch, where
        // it can be a dash between words.
        if (head.endsWith(QLatin1Char('-')) && head.size() > 1) {
            // Digits on both sides of the hyphen mean that dropping it would glue two numbers
            // together. "MRN-2026-" and "000123456" may only read as "MRN-2026-000123456". The
            // text after the break must not be empty, which holds because blank texts are left out
            // by shownLines.
            const bool splitsNumber = head.at(head.size() - 2).isDigit() && last.at(0).isDigit();
            if (!splitsNumber)
                out << head.chopped(1) + last;
        } else {
            // Looks at the last word before the break and the first one after it. "Total dose =
            // 50.00" followed by "Gy" yields no reading here, which is how a number parted from
            // its unit gets reported. "Brain" and "metastasis" yield "Brain metastasis".
            const QString before = head.section(QLatin1Char(' '), -1);
            const QString after = last.section(QLatin1Char(' '), 0, 0);
            if (!(isNumber(before) && isUnit(after)))
                out << head + QLatin1Char(' ') + last;
        }
    }
    return out;
}

// True when lines from `from` on can be read as whole texts of `whole`, each broken only at
// blanks or at a hyphen, never inside a number or between a number and its unit. A line
// shortened with an ellipsis reads as the start of a text.
bool readsWhole(const QStringList &lines, qsizetype from, const QSet<QString> &whole)
{
    // All lines are used up, so the split chosen by the callers further up works.
    if (from == lines.size())
        return true;
    const QString &first = lines[from];
    // A shortened line stands for one text by itself: the ellipsis is cut off and any whole text
    // with that beginning will do. If none leads to a full reading, the line is still tried as
    // ordinary text below.
    if (first.endsWith(QChar(0x2026))) {
        const QString start = first.chopped(1).trimmed();
        for (const QString &w : whole)
            if (w.startsWith(start) && readsWhole(lines, from + 1, whole))
                return true;
    }
    // Tries ever longer groups of lines and goes back when the rest cannot be read. With the whole
    // texts "Brain metastasis" and "SRS", the lines "Brain", "metastasis", "SRS" fail as "Brain"
    // alone, succeed as the first two joined, and then "SRS" ends the search.
    for (qsizetype end = from + 1; end <= lines.size(); ++end) {
        for (const QString &reading : readings(lines.mid(from, end - from)))
            if (whole.contains(reading) && readsWhole(lines, end, whole))
                return true;
    }
    return false;
}

// The texts of the producer's pages on paper wide and tall enough for each to stand on one
// line, but the footer's.
QSet<QString> wholeTexts(const Printing::PageProducer &p, const QMarginsF &margins)
{
    // Leaves the 5000 point square paper in force; the caller has to set its own layout again. The
    // margins are passed in so that this set-up keeps those of the tested one.
    Module1::gPS = QPageLayout(
        QPageSize(QSizeF(5000, 5000), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, margins, QPageLayout::Point);
    QSet<QString> whole;
    for (int page = 1; page <= p.pageCount(); ++page) {
        PageRecorder recorder;
        record(recorder, p, page);
        // Uses the same joining of lowered pieces and the same normalising as the wrapped pages,
        // so the two sides differ only in where lines break.
        for (const PageRecorder::Text &t : shownLines(recorder))
            whole.insert(normalised(t.text));
    }
    return whole;
}

// Checks that the pages on `layout` break texts over lines only at blanks or with a hyphen,
// and never a number or a number from its unit: the lines drawn one below the other at one
// place read as the texts of the pages on paper wide enough for them.
void checkWholeWords(const Printing::PageProducer &p, const QPageLayout &layout)
{
    // Has to run before the layout is set, because wholeTexts changes Module1::gPS.
    const QSet<QString> whole = wholeTexts(p, layout.margins(QPageLayout::Point));
    Module1::gPS = layout;
    for (int page = 1; page <= p.pageCount() && !QTest::currentTestFailed(); ++page) {
        PageRecorder recorder;
        record(recorder, p, page);
        // Lines one below the other at one place: a text wrapped, or texts that follow.
        QList<QStringList> runs;
        std::optional<PageRecorder::Text> before;
        for (const PageRecorder::Text &t : shownLines(recorder)) {
            // A line continues the run when it starts within half a point of the same x and lies
            // lower by at most one and a half line heights. With a font height of 12 points that
            // is a step of up to 18. Only the text drawn just before is compared, so lines of one
            // text must be drawn one after the other to end up in one run.
            const bool below = before && std::abs(t.pos.x() - before->pos.x()) < 0.5
                && t.pos.y() > before->pos.y()
                && t.pos.y() - before->pos.y() <= 1.5 * QFontMetricsF(before->font).height();
            // The first text of a page always gets here, since `before` is still empty, so
            // `runs.last()` below has a list to add to.
            if (!below)
                runs.append(QStringList());
            runs.last() << normalised(t.text);
            before = t;
        }
        // A run may hold several separate texts, such as the cells of one column; readsWhole finds
        // the division itself, and only a run with no valid division fails.
        for (qsizetype i = 0; i < runs.size() && !QTest::currentTestFailed(); ++i)
            [&, &lines = runs[i]] {
                QVERIFY2(readsWhole(lines, 0, whole),
                         qPrintable(QStringLiteral("page %1: \"%2\" breaks a word without a "
                                                   "hyphen, a number or a number from its unit")
                                        .arg(page)
                                        .arg(lines.join(QStringLiteral(" / ")))));
            }();
    }
}

} // namespace

// Holds the test slots. Qt Test pairs a slot ending in _data with the slot of the same name and
// runs that one once for each row. The plan lives in globals, so the slots depend on init() to
// start from a known state.
class TestPlanReport : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void countPages_data();
    void countPages();
    void courseList_data();
    void courseList();
    void pdfPageCounts_data();
    void pdfPageCounts();

    void fiveCoursePlanTexts();
    void comparisonPageTexts();
    void zeroRxIsodosePrintsZero_data();
    void zeroRxIsodosePrintsZero();
    void cells_data();
    void cells();
    void warningAndSimulationColours();
    void simulationCourseIsShownButNotCounted();
    void klvModel();
    void emptyPlanShowsFrameAndTotals();
    void nothingOverlaps_data();
    void nothingOverlaps();
    void landscapeLinesStayAboveTheFooter_data();
    void landscapeLinesStayAboveTheFooter();
    void rowsNeverOverlapOnAnyPaper_data();
    void rowsNeverOverlapOnAnyPaper();
    void damagedNumbersPrintFinite();
    void noPainterDrawsNothing();
};

// Qt Test calls this before each test function and again before each data row, so a plan, layout
// or model changed by one case does not reach the next.
void TestPlanReport::init()
{
    resetPlan();
}

// Rows for four courses a page: a fifth course gives 1 + (5 - 1) / 4 = 2 pages in whole-number
// division, and a plan without courses still has one page.
void TestPlanReport::countPages_data()
{
    QTest::addColumn<int>("included");
    QTest::addColumn<int>("pages");
    QTest::newRow("no course") << 0 << 1;
    QTest::newRow("one course") << 1 << 1;
    QTest::newRow("four courses fill one page") << 4 << 1;
    QTest::newRow("a fifth course starts page 2") << 5 << 2;
    QTest::newRow("eight courses") << 8 << 2;
}

void TestPlanReport::countPages()
{
    QFETCH(int, included);
    QFETCH(int, pages);
    includeCourses(included);
    QCOMPARE(PlanCore::CountPages(), pages);
    QCOMPARE(Module1::GetNumPages(Printing::kPlanWindow), pages);
    // The preview takes its document from this global, so it is set before each count. All three
    // documents are expected to have the same number of pages as the plan.
    for (const qint32 document : {0, 5, 9}) {
        Module1::gWhichPreview = document;
        QCOMPARE(Module1::GetNumPages(Printing::kPreviewWindow), pages);
    }
}

// The lists hold course indexes from 0, with -1 for an unused place on the page. Asking past the
// end depends on the last page: one that is partly filled is repeated (page 3 of five courses),
// whereas after a full one the next is empty (page 2 of four, page 3 of eight).
void TestPlanReport::courseList_data()
{
    QTest::addColumn<QList<int>>("included");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("expected");
    const QList<int> five {0, 2, 3, 5, 7};
    QTest::newRow("five courses, page 1") << five << 1 << QList<int> {0, 2, 3, 5};
    QTest::newRow("five courses, page 2") << five << 2 << QList<int> {7, -1, -1, -1};
    QTest::newRow("five courses, page 3 repeats page 2") << five << 3 << QList<int> {7, -1, -1, -1};
    QTest::newRow("page 0 is page 1") << five << 0 << QList<int> {0, 2, 3, 5};
    QTest::newRow("four courses, page 2 is empty")
        << QList<int> {1, 2, 3, 4} << 2 << QList<int> {-1, -1, -1, -1};
    QTest::newRow("eight courses, page 2")
        << QList<int> {0, 1, 2, 3, 4, 5, 6, 7} << 2 << QList<int> {4, 5, 6, 7};
    QTest::newRow("eight courses, page 3 is empty")
        << QList<int> {0, 1, 2, 3, 4, 5, 6, 7} << 3 << QList<int> {-1, -1, -1, -1};
    QTest::newRow("no course") << QList<int> {} << 1 << QList<int> {-1, -1, -1, -1};
}

void TestPlanReport::courseList()
{
    QFETCH(QList<int>, included);
    QFETCH(int, page);
    QFETCH(QList<int>, expected);
    for (const int i : included)
        Module1::gCourse[i].include = true;
    PlanCore::PageCourseList list;
    // A value that is neither a course index nor -1, so a place GetCourseList leaves unwritten
    // shows up as 99 in the comparison.
    list.fill(99);
    PlanCore::GetCourseList(page, list);
    // Copied into a QList<int> so that both sides have one type and QCOMPARE can be used.
    QCOMPARE(QList<int>(list.begin(), list.end()), expected);
}

void TestPlanReport::pdfPageCounts_data()
{
    QTest::addColumn<int>("included");
    QTest::addColumn<int>("document");
    QTest::addColumn<int>("pages");
    // Both documents share the rule of four courses a page, so the same four rows are made for
    // each. addRow builds the row name from a printf-style format.
    for (const int document : {0, 5}) {
        const char *name = document == 0 ? "plan report" : "comparison";
        QTest::addRow("%s, 1 course", name) << 1 << document << 1;
        QTest::addRow("%s, 4 courses", name) << 4 << document << 1;
        QTest::addRow("%s, 5 courses", name) << 5 << document << 2;
        QTest::addRow("%s, 8 courses", name) << 8 << document << 2;
    }
}

void TestPlanReport::pdfPageCounts()
{
    QFETCH(int, included);
    QFETCH(int, document);
    QFETCH(int, pages);
    includeCourses(included);
    const QStringList texts = pdfPages(renderPdf(producer(document)));
    QCOMPARE(texts.size(), pages);
    for (int i = 0; i < pages; ++i) {
        const QString footer = QStringLiteral("page %1 of %2").arg(i + 1).arg(pages);
        QVERIFY2(texts[i].contains(footer), qPrintable(texts[i]));
        // The courses of the page, four a page in course order.
        for (int c = 0; c < included; ++c) {
            const QString header = QStringLiteral("Course %1").arg(c + 1);
            // Checks both presence and absence: index 4, "Course 5", has 4 / 4 = 1 and must stand
            // on the second page and not on the first. With at most eight courses no header is the
            // beginning of another.
            QCOMPARE(texts[i].contains(header), c / 4 == i);
        }
    }
}

void TestPlanReport::fiveCoursePlanTexts()
{
    setUpFiveCoursePlan();
    savePictures(producer(kPlanReportDocument), QStringLiteral("plan-five-courses"));
    const QStringList pages = pdfPages(renderPdf(producer(kPlanReportDocument)));
    QCOMPARE(pages.size(), 2);

    // n, d (cGy) of the five courses, in course order.
    const int n[5] = {25, 5, 4, 1, 10};
    // These two arrays repeat what setUpFiveCoursePlan puts into the plan. A change to that
    // fixture has to be made here as well.
    const double d[5] = {200, 800, 700, 1500, 300};
    QStringList acute, late;
    double acuteTotal = 0, lateTotal = 0, dose = 0;
    for (int i = 0; i < 5; ++i) {
        // The expected BEDs come from the formula in lqBED and not from the program's own
        // calculation. For the second course: 5 * 8 * (1 + 8/10) = 72.0 acute and 5 * 8 * (1 +
        // 8/3) = 146.7 late.
        const double a = lqBED(n[i], d[i], 10), l = lqBED(n[i], d[i], 3);
        acute << oneDecimal(a) + QStringLiteral(" Gy10 LQ");
        late << oneDecimal(l) + QStringLiteral(" Gy3 LQ");
        acuteTotal += a;
        lateTotal += l;
        dose += n[i] * d[i];
    }
    // Pins one result to a literal, so that a slip in lqBED or oneDecimal cannot pass by being
    // wrong in the expected values alone.
    QCOMPARE(acute[0], QStringLiteral("60.0 Gy10 LQ"));

    const QString &p1 = pages[0];
    const QString &p2 = pages[1];
    QCOMPARE(rowCells(p1, QStringLiteral("IMR Plan:")),
             (QStringList {"Course 1", "Course 2", "Course 3", "Course 4"}));
    QCOMPARE(rowCells(p2, QStringLiteral("IMR Plan:")), QStringList {"Course 5"});
    QCOMPARE(rowCells(p1, QStringLiteral("Title")),
             (QStringList {"Pelvis", "Node boost", "Vaginal cuff", "Brain metastasis"}));
    QCOMPARE(rowCells(p1, QStringLiteral("Modality")),
             (QStringList {"EBRT", "SBRT", "HDR", "SRS"}));
    QCOMPARE(rowCells(p1, QStringLiteral("Acute BEDn")), acute.mid(0, 4));
    QCOMPARE(rowCells(p1, QStringLiteral("Late BEDn")), late.mid(0, 4));
    // The fifth course is alone on page 2, so mid(4) is a list of one cell.
    QCOMPARE(rowCells(p2, QStringLiteral("Acute BEDn")), acute.mid(4));
    QCOMPARE(rowCells(p2, QStringLiteral("Late BEDn")), late.mid(4));
    QCOMPARE(rowCells(p1, QStringLiteral("# fractions")), (QStringList {"25", "5", "4", "1"}));
    QCOMPARE(rowCells(p1, QStringLiteral("Total dose")),
             (QStringList {"5000 cGy", "4000 cGy", "2800 cGy", "1500 cGy"}));
    // Four courses but one cell: rowCells lists only filled cells, so the blank ones of the
    // external-beam courses take no place in the list.
    QCOMPARE(rowCells(p1, QStringLiteral("Radionuclide")), QStringList {"Ir-192"});
    QCOMPARE(rowCells(p1, QStringLiteral("Thalf")), QStringList {"73.8 days"});

    // The totals of the whole plan, on both pages. The courses lie back to back from
    // day 0 to the last course's 10 fractions from day 84 (Monday to Friday): 96 days.
    for (const QString &page : pages) {
        QVERIFY(page.contains(QStringLiteral("Biological model = LQ for acute reactions:")));
        QVERIFY(page.contains(QStringLiteral("Alpha/Beta = 10.00 Gy")));
        QVERIFY(page.contains(QStringLiteral("DT = 20.00 Gy")));
        QVERIFY(page.contains(QStringLiteral("Gamma/Alpha = ")));
        QVERIFY(page.contains(QStringLiteral("Biologically effective dose:")));
        QVERIFY2(page.contains(QStringLiteral("Total acute BED = %1 Gy10")
                                   .arg(QString::number(acuteTotal, 'f', 2))),
                 qPrintable(page));
        QVERIFY2(
            page.contains(
                QStringLiteral("Total late BED = %1 Gy3").arg(QString::number(lateTotal, 'f', 2))),
            qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Absolute dose:")));
        QVERIFY(page.contains(
            QStringLiteral("Total dose = %1 Gy").arg(QString::number(dose / 100, 'f', 2))));
        // Ten weekday fractions from day 84 fall on days 84 to 88 and 91 to 95. Counting day 0 as
        // the first day, day 95 is the 96th.
        QVERIFY(page.contains(QStringLiteral("delivered over 96 days")));
        QVERIFY(!hasBadNumber(page));
    }
    // 60.0 + 72.0 + 47.6 + 37.5 + 39.0 = 256.1, printed with two decimals.
    QCOMPARE(QString::number(acuteTotal, 'f', 2), QStringLiteral("256.10"));
    // Tissue set "none": the alpha/beta line ends with the unit; a named set follows it.
    QVERIFY(p1.contains(QRegularExpression(QStringLiteral("Alpha/Beta = 10.00 Gy\\s*\\n"))));
    // Changed without a recalculation: the tissue name is expected on the page simply by drawing
    // it again.
    Module1::gAcuteName = QStringLiteral("Prostate");
    QVERIFY(pdfPages(renderPdf(producer(kPlanReportDocument)))
                .value(0)
                .contains(QRegularExpression(
                    QStringLiteral("Alpha/Beta = 10.00 Gy +\\(Prostate\\)\\s*\\n"))));
}

void TestPlanReport::comparisonPageTexts()
{
    setUpFiveCoursePlan();
    savePictures(producer(kCompareCoursesDocument), QStringLiteral("compare-five-courses"));
    const QStringList pages = pdfPages(renderPdf(producer(kCompareCoursesDocument)));
    QCOMPARE(pages.size(), 2);
    const QString &p1 = pages[0];
    QCOMPARE(rowCells(p1, QStringLiteral("IMR Plan:")),
             (QStringList {"Course 1", "Course 2", "Course 3", "Course 4"}));
    QCOMPARE(rowCells(p1, QStringLiteral("Rx dose/fraction")),
             (QStringList {"200.0 cGy", "800.0 cGy", "700.0 cGy", "1500.0 cGy"}));
    // The same plan as in the plan report test, so these are the same four acute values, here
    // written as literals.
    QCOMPARE(rowCells(p1, QStringLiteral("Acute BEDn")),
             (QStringList {"60.0 Gy10 LQ", "72.0 Gy10 LQ", "47.6 Gy10 LQ", "37.5 Gy10 LQ"}));
    // The alpha/beta line carries no unit.
    QVERIFY(p1.contains(QRegularExpression(QStringLiteral("Alpha/Beta = 10.00\\s*\\n"))));
    for (const QString &page : pages) {
        // Rows and totals that belong to the plan report and must not turn up in the comparison.
        // The label doubles as the failure message.
        for (const char *absent :
             {"Gamma/Alpha", "Sequence", "Rx fraction", "simulation only",
              "Biologically effective dose:", "Total acute BED", "Absolute dose:"})
            QVERIFY2(!page.contains(QLatin1String(absent)), absent);
        QVERIFY(page.contains(QStringLiteral("Course days")));
    }
    // The fifth course: 10 * 3 * (1 + 3/3) = 60.0 at alpha/beta 3.
    QCOMPARE(rowCells(pages[1], QStringLiteral("Late BEDn")), QStringList {"60.0 Gy3 LQ"});
}

// Both documents print a dose per fraction scaled by the isodose percentage, so both are run with
// a percentage of zero.
void TestPlanReport::zeroRxIsodosePrintsZero_data()
{
    QTest::addColumn<int>("document");
    QTest::newRow("plan report") << int(kPlanReportDocument);
    QTest::newRow("comparison") << int(kCompareCoursesDocument);
}

void TestPlanReport::zeroRxIsodosePrintsZero()
{
    QFETCH(int, document);
    setUpFiveCoursePlan();
    // Dose per fraction is the prescribed dose divided by the percentage, so zero would lead to
    // infinity. The page is expected to show 0.0 for this course and to leave the other three
    // columns as they were.
    Module1::gCourse[1].doseRxPct = 0;
    PlanCore::HandleTRChanged();
    const QStringList pages = pdfPages(renderPdf(producer(document)));
    QCOMPARE(rowCells(pages[0], QStringLiteral("Dose/fraction")),
             (QStringList {"200.0 cGy", "0.0 cGy", "700.0 cGy", "1500.0 cGy"}));
    // Every column of this row is filled, so entry 1 of the list is the second course.
    QCOMPARE(rowCells(pages[0], QStringLiteral("Rx to % isodose line")).value(1),
             QStringLiteral("0.0 %"));
    for (const QString &page : pages)
        QVERIFY2(!hasBadNumber(page), qPrintable(page));

    PageRecorder recorder;
    record(recorder, producer(document), 1);
    // A bad value can also spoil positions computed from text widths, which would not show in the
    // PDF's text, so the coordinates are checked too.
    for (const PageRecorder::Text &t : recorder.texts)
        QVERIFY(std::isfinite(t.pos.x()) && std::isfinite(t.pos.y()));
}

void TestPlanReport::cells_data()
{
    // `field` names the one thing to change on the sample course, with "" for no change. `value`
    // is a double for all fields; cells() turns it into a flag or a whole number where the field
    // needs that.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expected"); // "" for a blank cell

    const int plan = kPlanReportDocument, compare = kCompareCoursesDocument;
    QTest::newRow("Perm: no fractions") << int(kPerm) << "" << 0.0 << plan << "# fractions"
                                        << "";
    QTest::newRow("Perm: no Rx fraction") << int(kPerm) << "" << 0.0 << plan << "Rx fraction"
                                          << "";
    QTest::newRow("Perm: no dose/fraction") << int(kPerm) << "" << 0.0 << plan << "Dose/fraction"
                                            << "";
    QTest::newRow("Perm: sequence NA") << int(kPerm) << "" << 0.0 << plan << "Sequence"
                                       << "NA";
    QTest::newRow("Perm: no course days") << int(kPerm) << "" << 0.0 << plan << "Course days"
                                          << "";
    // "everyDayClosed" is not a field of the record but a switch in cells(). With no day to treat
    // on, the page is expected to give the bound instead of a number of days.
    QTest::newRow("EBRT past the bound: course days")
        << int(kEBRT) << "everyDayClosed" << 0.0 << plan << "Course days"
        << "> 3653";
    QTest::newRow("Perm: initial dose rate")
        << int(kPerm) << "" << 0.0 << plan << "Initial dose rate"
        << "50.00 cGy/hr";
    QTest::newRow("Perm: no LDR duration") << int(kPerm) << "" << 0.0 << plan << "LDR duration"
                                           << "";
    QTest::newRow("LDR: duration") << int(kLDR) << "" << 0.0 << plan << "LDR duration"
                                   << "10 hr";
    QTest::newRow("LDR: repair half-time") << int(kLDR) << "" << 0.0 << plan << "Repair Thalf (hr)"
                                           << "1.50";
    QTest::newRow("LDR: BID flag not shown") << int(kLDR) << "BID" << 1.0 << plan << "BID"
                                             << "";
    QTest::newRow("HDR: BID shown") << int(kHDR) << "BID" << 1.0 << plan << "BID"
                                    << "BID";
    QTest::newRow("HDR: no dose rate") << int(kHDR) << "" << 0.0 << plan << "Initial dose rate"
                                       << "";
    QTest::newRow("EBRT: no radionuclide") << int(kEBRT) << "" << 0.0 << plan << "Radionuclide"
                                           << "";
    QTest::newRow("Ir-192 half-life") << int(kHDR) << "isotope" << 192.0 << plan << "Thalf"
                                      << "73.8 days";
    QTest::newRow("Co-60 half-life") << int(kHDR) << "isotope" << 60.0 << plan << "Thalf"
                                     << "5.26 years";
    QTest::newRow("Ra-226 half-life in whole years")
        << int(kLDR) << "isotope" << 226.0 << plan << "Thalf"
        << "1600 years";
    QTest::newRow("Cs-137 half-life") << int(kLDR) << "isotope" << 137.0 << plan << "Thalf"
                                      << "30 years";
    // This row and the next use the same isotope number: the name is shown as unknown, yet a
    // half-life is still printed, the one for I-125.
    QTest::newRow("unknown radionuclide")
        << int(kPerm) << "isotope" << 999.0 << plan << "Radionuclide"
        << "?";
    QTest::newRow("unknown radionuclide decays as I-125")
        << int(kPerm) << "isotope" << 999.0 << plan << "Thalf"
        << "59.4 days";
    QTest::newRow("sequence overlapping") << int(kEBRT) << "sequence" << 1.0 << plan << "Sequence"
                                          << "Overlapping";
    QTest::newRow("sequence concomitant") << int(kEBRT) << "sequence" << 2.0 << plan << "Sequence"
                                          << "Concomitant";
    QTest::newRow("unknown sequence") << int(kEBRT) << "sequence" << 3.0 << plan << "Sequence"
                                      << "?";
    QTest::newRow("negative gap blank") << int(kEBRT) << "gap" << -3.0 << plan << "Gap days"
                                        << "";
    QTest::newRow("gap 12") << int(kEBRT) << "gap" << 12.0 << plan << "Gap days"
                            << "12";
    // 300 cGy prescribed to the 80 % line is 300 / 0.80 = 375 cGy at 100 %.
    QTest::newRow("Rx to 80 %, dose/fraction at 100 %")
        << int(kEBRT) << "doseRxPct" << 80.0 << plan << "Dose/fraction"
        << "375.0 cGy";
    // The correction is stored as a positive number and printed with a minus sign.
    QTest::newRow("acute correction") << int(kEBRT) << "AcutePC" << 12.5 << plan << "Correction"
                                      << "-12.50";
    QTest::newRow("late correction") << int(kEBRT) << "LateRC" << 0.25 << plan << "Correction"
                                     << "-0.25";
    // A row that the document does not have reads the same as a blank cell here, since both give
    // an empty list of cells.
    QTest::newRow("comparison: no sequence row") << int(kEBRT) << "" << 0.0 << compare << "Sequence"
                                                 << "";
    QTest::newRow("comparison: Rx dose/fraction")
        << int(kLDR) << "" << 0.0 << compare << "Rx dose/fraction"
        << "300.0 cGy";
    QTest::newRow("comparison: Perm has no Rx dose/fraction")
        << int(kPerm) << "" << 0.0 << compare << "Rx dose/fraction"
        << "";
    QTest::newRow("zero total dose leaves the column blank")
        << int(kEBRT) << "totalDose" << 0.0 << plan << "Modality"
        << "";
}

void TestPlanReport::cells()
{
    QFETCH(int, type);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(int, document);
    QFETCH(QString, row);
    QFETCH(QString, expected);

    // Not recalculated, so the value put into the record below reaches the page as it is; a
    // recalculation could replace a gap or a correction.
    RegimenClass &c = singleCourse(type);
    Module1::gInclProlif = true;
    Module1::gGenericProlif = true;
    // The row label "Correction" does not tell acute from late. The tissue described has to be
    // late for the LateRC row and acute for the AcutePC row.
    Module1::gAcuteEffects = field != QLatin1String("LateRC");
    if (field == QLatin1String("BID"))
        c.BID = value != 0;
    else if (field == QLatin1String("isotope"))
        c.isotope = qint32(value);
    else if (field == QLatin1String("sequence"))
        c.sequence = qint32(value);
    else if (field == QLatin1String("gap"))
        c.gap = qint32(value);
    else if (field == QLatin1String("doseRxPct"))
        c.doseRxPct = value;
    else if (field == QLatin1String("AcutePC"))
        c.AcutePC = value;
    else if (field == QLatin1String("LateRC"))
        c.LateRC = value;
    else if (field == QLatin1String("totalDose"))
        c.totalDose = value;
    // The one case that needs HandleTRChanged, because the course days come out of the schedule
    // and are not set directly.
    if (field == QLatin1String("everyDayClosed")) {
        closeEveryDay();
        PlanCore::HandleTRChanged();
    }

    const QStringList pages = pdfPages(renderPdf(producer(document)));
    // With one course on the page, the list below holds at most that course's cell.
    QCOMPARE(pages.size(), 1);
    const QStringList cells = rowCells(pages[0], row);
    // A blank cell gives an empty list, which joins to "" and so matches the empty `expected`.
    // More than one cell would show up with a bar between them.
    QCOMPARE(cells.join(QLatin1Char('|')), expected);
}

void TestPlanReport::warningAndSimulationColours()
{
    // SBRT at exactly the transition dose (late DT 6 Gy described), a simulation EBRT
    // course, an LDR course at the transition dose.
    Module1::gAcuteEffects = false;
    // Makes 600 cGy the dose at which the warning starts. The courses at 600 and 599.9 cGy test
    // both sides of it: the limit itself already warns.
    Module1::gDTLate = 6;
    Module1::gUse2ABLate = false;
    setCourse(0, kSBRT, 5, 600, 0);
    setCourse(1, kSBRT, 5, 599.9, 0);
    setCourse(2, kEBRT, 5, 600, 0).simulation = true;
    setCourse(3, kLDR, 2, 600, 0).time = 10;
    const QColor red(192, 64, 64);

    PageRecorder plan;
    record(plan, producer(kPlanReportDocument), 1);
    // The same text may stand in several columns, so it is picked by its x as well, to within one
    // point. If nothing matches, the invalid QColor differs from the expected colours and the
    // comparison fails.
    const auto colourOf = [](const PageRecorder &page, const QString &text, double x) {
        for (const PageRecorder::Text &t : page.texts)
            if (t.text == text && std::abs(t.pos.x() - x) < 1)
                return t.color;
        return QColor();
    };
    // Takes the column from its heading, which must be on the page. The x values come from the
    // plan report and are used below for the comparison too, so this relies on both documents
    // placing their columns alike.
    const auto columnX = [&plan](int course) {
        return plan.exact(QStringLiteral("Course %1").arg(course + 1))->pos.x();
    };
    QCOMPARE(colourOf(plan, QStringLiteral("600.0 cGy"), columnX(0)), red);
    QCOMPARE(colourOf(plan, QStringLiteral("599.9 cGy"), columnX(1)), Module1::gBlackC);
    // Red over the simulation's grey; its other cells grey, its header black.
    QCOMPARE(colourOf(plan, QStringLiteral("600.0 cGy"), columnX(2)), red);
    QCOMPARE(colourOf(plan, QStringLiteral("3000 cGy"), columnX(2)), Module1::gMediumGrayC);
    QCOMPARE(plan.exact(QStringLiteral("Course 3"))->color, Module1::gBlackC);
    QCOMPARE(plan.exact(QStringLiteral("simulation only"))->color, Module1::gMediumGrayC);
    // The plan report warns for an LDR course too.
    QCOMPARE(colourOf(plan, QStringLiteral("600.0 cGy"), columnX(3)), red);
    // Each header on its course's colour, as wide as the cells.
    for (int i = 0; i < 4; ++i) {
        const QPointF at = plan.exact(QStringLiteral("Course %1").arg(i + 1))->pos;
        bool filled = false;
        // The text position is the left end of the baseline; one point right and up lies inside
        // the coloured box instead of on its edge.
        for (const PageRecorder::Fill &f : plan.fills)
            filled = filled
                || (f.color == Module1::gCourseColor[i] && f.rect.contains(at + QPointF(1, -1)));
        QVERIFY2(filled, qPrintable(QStringLiteral("course %1").arg(i + 1)));
    }

    PageRecorder compare;
    record(compare, producer(kCompareCoursesDocument), 1);
    QCOMPARE(colourOf(compare, QStringLiteral("600.0 cGy"), columnX(0)), red);
    // No grey for a simulation, no warning for LDR.
    QCOMPARE(colourOf(compare, QStringLiteral("3000 cGy"), columnX(2)), Module1::gBlackC);
    QCOMPARE(colourOf(compare, QStringLiteral("600.0 cGy"), columnX(3)), Module1::gBlackC);
    QVERIFY(!compare.exact(QStringLiteral("simulation only")));
}

void TestPlanReport::simulationCourseIsShownButNotCounted()
{
    setCourse(0, kEBRT, 25, 200, 0);
    // A course of 20 Gy that starts later. If it were counted, the total would be 70.00 Gy and the
    // treatment would last longer.
    setCourse(1, kEBRT, 10, 200, 40).simulation = true;
    PlanCore::HandleTRChanged();
    const QString page = pdfPages(renderPdf(producer(kPlanReportDocument))).value(0);
    QCOMPARE(rowCells(page, QStringLiteral("Total dose")), (QStringList {"5000 cGy", "2000 cGy"}));
    QVERIFY(page.contains(QStringLiteral("simulation only")));
    QVERIFY2(page.contains(QStringLiteral("Total dose = 50.00 Gy")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("Total acute BED = %1 Gy10")
                              .arg(QString::number(lqBED(25, 200, 10), 'f', 2))));
    // 25 weekday fractions from day 0 end on the Friday of the fifth week, day 4 * 7 + 4 = 32,
    // which is the 33rd day.
    QVERIFY(page.contains(QStringLiteral("delivered over 33 days")));

    // The tissue described is the bold total.
    PageRecorder recorder;
    record(recorder, producer(kPlanReportDocument), 1);
    QVERIFY(recorder.find(QStringLiteral("Total acute BED")).value(0).font.bold());
    QVERIFY(!recorder.find(QStringLiteral("Total late BED")).value(0).font.bold());
}

void TestPlanReport::klvModel()
{
    Module1::gModel = 1;
    setCourse(0, kEBRT, 25, 200, 0);
    setCourse(1, kEBRT, 10, 200, 40);
    PlanCore::HandleTRChanged();
    const QString page = pdfPages(renderPdf(producer(kPlanReportDocument))).value(0);
    QVERIFY(page.contains(QStringLiteral("Biological model = KLV")));
    QVERIFY(!page.contains(QStringLiteral("Alpha/Beta")));
    QVERIFY(!page.contains(QStringLiteral("BEDn")));
    const QStringList klv = rowCells(page, QStringLiteral("KLVn"));
    QCOMPARE(klv.size(), 2);
    // Without this, cells and a total that were all zero would pass the sum check below.
    QVERIFY(Module1::gKLV > 0);
    double sum = 0;
    for (const QString &cell : klv)
        sum += cell.toDouble();
    // The column values add up to the total, to the rounding of one decimal each.
    QVERIFY2(std::abs(sum - Module1::gKLV) <= 0.1, qPrintable(page));
    // The total has two decimals while the cells have one: each cell may be off by 0.05, so two
    // cells may differ from it by up to 0.1.
    QVERIFY(page.contains(QStringLiteral("KLV = ") + QString::number(Module1::gKLV, 'f', 2)));
}

void TestPlanReport::emptyPlanShowsFrameAndTotals()
{
    // Recalculates with no course included, which must leave totals that can be printed, such as
    // 0.00 Gy.
    PlanCore::HandleTRChanged();
    const QStringList pages = pdfPages(renderPdf(producer(kPlanReportDocument)));
    QCOMPARE(pages.size(), 1);
    for (const char *label :
         {"IMR Plan:", "Title", "Brachytherapy:", "# fractions", "Gap days", "Acute BEDn",
          "Late BEDn", "Total acute BED = ", "Total dose = 0.00 Gy", "page 1 of 1"})
        QVERIFY2(pages[0].contains(QLatin1String(label)), label);
    // The row labels stay, but no column may have a heading.
    QVERIFY(rowCells(pages[0], QStringLiteral("IMR Plan:")).isEmpty());
}

void TestPlanReport::nothingOverlaps_data()
{
    QTest::addColumn<QString>("plan");
    QTest::newRow("five courses") << "five";
    QTest::newRow("eight courses of every modality, repopulation, LQ-L") << "eight";
    QTest::newRow("KLV model, long titles, late tissue") << "klv";
    QTest::newRow("long patient name and staff") << "names";
}

void TestPlanReport::nothingOverlaps()
{
    QFETCH(QString, plan);
    if (plan == QLatin1String("five")) {
        setUpFiveCoursePlan();
    } else {
        // Shared by the three other plans; the branches below only add to it before the single
        // recalculation at the end.
        setEightCoursePlan();
        Module1::gAcuteName = QStringLiteral("Head and neck squamous cell carcinoma");
        if (plan == QLatin1String("klv")) {
            Module1::gModel = 1;
            Module1::gAcuteEffects = false;
            Module1::gGenericProlif = false;
            // Goes over all course records, not just one page's, so both groups have titles too
            // long for their column.
            for (RegimenClass &c : Module1::gCourse)
                c.name = QStringLiteral("A very long course title that cannot fit its column");
        }
        if (plan == QLatin1String("names")) {
            Module1::gPatient.name = QStringLiteral("Maximiliana Alexandra Konstantinopoulou");
            Module1::gPatient.ID = QStringLiteral("MRN-2026-000123456");
            Module1::gDoctorName = QStringLiteral("Dr. Bartholomew Featherstonehaugh");
            Module1::gResidentName = QStringLiteral("Dr. Philippa Montgomery-Wolstenholme");
            Module1::gPlannerName = QStringLiteral("Ingrid Sigurdardottir");
            Module1::gPrefs.billingCode = QStringLiteral("77301-26");
            Module1::gPrefs.clinicName = QStringLiteral("Northern Regional Cancer Centre");
        }
        PlanCore::HandleTRChanged();
    }
    for (const qint32 document : {kPlanReportDocument, kCompareCoursesDocument}) {
        const Printing::PageProducer p = producer(document);
        savePictures(p, QStringLiteral("%1-%2").arg(plan).arg(document));
        for (int page = 1; page <= p.pageCount(); ++page) {
            PageRecorder recorder;
            record(recorder, p, page);
            // Checks without the extra gap that checkPagesOn asks for: here texts must not lie
            // over each other.
            const QStringList pairs = overlaps(recorder);
            QVERIFY2(pairs.isEmpty(),
                     qPrintable(QStringLiteral("document %1 page %2: ").arg(document).arg(page)
                                + pairs.join(QStringLiteral("; "))));
            // Everything inside the page.
            const QSize size = Printing::pageSize();
            for (const PageRecorder::Text &t : recorder.texts) {
                const QRectF box = t.box();
                QVERIFY2(box.isEmpty() || QRectF(0, 0, size.width(), size.height()).contains(box),
                         qPrintable(t.text));
            }
        }
    }
}

void TestPlanReport::landscapeLinesStayAboveTheFooter_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("document");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<double>("margin");
    // A group of courses that must go on to a further page; else it may or may not.
    QTest::addColumn<bool>("continues");
    const QSizeF letter(792, 612), a4(842, 595);
    for (const int document : {0, 5}) {
        const char *name = document == 0 ? "plan report" : "comparison";
        // The last column requires a further page only where the rows cannot fit. False makes no
        // demand, so those rows do not fix a page count.
        QTest::addRow("%s, five courses, Letter", name)
            << "five" << document << letter << 36.0 << (document == 0);
        QTest::addRow("%s, five courses, A4 without margins", name)
            << "five" << document << a4 << 0.0 << false;
        QTest::addRow("%s, eight courses, repopulation, Letter", name)
            << "eight" << document << letter << 36.0 << (document == 0);
        // 300 points high with margins of 18 leaves 264 points for header, rows and footer, so
        // both documents have to continue.
        QTest::addRow("%s, eight courses, repopulation, a short page", name)
            << "eight" << document << QSizeF(792, 300) << 18.0 << true;
    }
}

void TestPlanReport::landscapeLinesStayAboveTheFooter()
{
    QFETCH(QString, plan);
    QFETCH(int, document);
    QFETCH(QSizeF, paper);
    QFETCH(double, margin);
    QFETCH(bool, continues);
    if (plan == QLatin1String("five")) {
        setUpFiveCoursePlan();
    } else {
        setEightCoursePlan();
        PlanCore::HandleTRChanged();
    }
    const Printing::PageProducer p = producer(document);
    const QMarginsF margins(margin, margin, margin, margin);
    // The landscape orientation swaps width and height, so they are handed over swapped: Letter as
    // 612 x 792 turns into 792 x 612.
    const QPageLayout landscape(QPageSize(QSizeF(paper.height(), paper.width()), QPageSize::Point,
                                          QString(), QPageSize::ExactMatch),
                                QPageLayout::Landscape, margins, QPageLayout::Point);
    // Five or eight courses: two groups of courses.
    const int pages = checkPagesOn(p, landscape, 2);
    if (QTest::currentTestFailed())
        return;
    // Relies on checkPagesOn leaving this layout in force, and confirms that it was really
    // landscape: 792 x 612 less 36 on each side is 720 x 540.
    QCOMPARE(Printing::pageSize(), (paper - QSizeF(2 * margin, 2 * margin)).toSize());
    savePictures(p,
                 QStringLiteral("landscape-%1-%2-%3").arg(plan).arg(document).arg(paper.width()));
    // Must be set before the preview is asked, as the count differs between the documents once
    // rows go on to further pages.
    Module1::gWhichPreview = document;
    QCOMPARE(Module1::GetNumPages(Printing::kPreviewWindow), pages);
    if (continues)
        QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
}

void TestPlanReport::rowsNeverOverlapOnAnyPaper_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("document");
    QTest::addColumn<int>("paper"); // QPageSize::PageSizeId; Custom: a 3 x 5 inch card
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("margin");
    // The groups of courses must go on to further pages; else they may or may not.
    QTest::addColumn<bool>("continues");
    // `small` marks paper on which the crowded plan cannot fit one page per group in either
    // orientation. On A4 and Letter only the plan report in landscape is required to continue.
    const struct
    {
        const char *name;
        QPageSize::PageSizeId id;
        bool small;
    } papers[] = {{"A4", QPageSize::A4, false},
                  {"Letter", QPageSize::Letter, false},
                  {"A5", QPageSize::A5, true},
                  {"A6", QPageSize::A6, true}};
    for (const int document : {0, 5}) {
        const char *name = document == 0 ? "plan report" : "comparison";
        for (const auto &paper : papers) {
            QTest::addRow("%s, %s portrait", name, paper.name)
                << "crowded" << document << int(paper.id) << int(QPageLayout::Portrait) << 36.0
                << paper.small;
            QTest::addRow("%s, %s landscape", name, paper.name)
                << "crowded" << document << int(paper.id) << int(QPageLayout::Landscape) << 36.0
                << (paper.small || document == 0);
        }
        QTest::addRow("%s, A6 portrait without margins", name)
            << "crowded" << document << int(QPageSize::A6) << int(QPageLayout::Portrait) << 0.0
            << true;
        // The four courses and the long name, on every paper.
        for (const auto &paper : papers)
            for (const int orientation : {QPageLayout::Portrait, QPageLayout::Landscape})
                QTest::addRow("%s, four courses, long name, %s %s", name, paper.name,
                              orientation == QPageLayout::Portrait ? "portrait" : "landscape")
                    << "four" << document << int(paper.id) << orientation << 36.0 << false;
        // The narrowest paper of all, without margins, to test wrapping where columns have the
        // least room.
        QTest::addRow("%s, four courses, long name, 3 x 5 inch card", name)
            << "four" << document << int(QPageSize::Custom) << int(QPageLayout::Portrait) << 0.0
            << false;
    }
}

void TestPlanReport::rowsNeverOverlapOnAnyPaper()
{
    QFETCH(QString, plan);
    QFETCH(int, document);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(double, margin);
    QFETCH(bool, continues);
    if (plan == QLatin1String("crowded"))
        setCrowdedPlan();
    else
        setFourCoursePlan();
    const Printing::PageProducer p = producer(document);
    // 3 x 5 inches at 72 points to the inch is 216 x 360.
    const QPageSize size = paper == QPageSize::Custom
        ? QPageSize(QSizeF(216, 360), QPageSize::Point, QString(), QPageSize::ExactMatch)
        : QPageSize(QPageSize::PageSizeId(paper));
    const QPageLayout layout(size, QPageLayout::Orientation(orientation),
                             QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
    Module1::gPS = layout;
    savePictures(p,
                 QStringLiteral("paper-%1-%2-%3-%4-%5")
                     .arg(plan)
                     .arg(document)
                     .arg(size.key())
                     .arg(orientation == QPageLayout::Portrait ? "portrait" : "landscape")
                     .arg(margin));
    // Eight courses make two groups of four, and four courses make one; checkPagesOn uses this as
    // the page count on tall paper.
    const int groups = plan == QLatin1String("crowded") ? 2 : 1;
    const int pages = checkPagesOn(p, layout, groups);
    if (QTest::currentTestFailed())
        return;
    // No word broken but with a hyphen, no number split over lines or from its unit.
    checkWholeWords(p, layout);
    if (QTest::currentTestFailed())
        return;
    // The preview and the printer count the further pages too.
    Module1::gWhichPreview = document;
    QCOMPARE(Module1::GetNumPages(Printing::kPreviewWindow), pages);
    // The two windows have different expectations. In the plan report rows the plan window must
    // count the further pages, while in the comparison rows it must equal CountPages, which goes
    // by the number of courses.
    QCOMPARE(Module1::GetNumPages(Printing::kPlanWindow),
             document == kPlanReportDocument ? pages : PlanCore::CountPages());
    // Counts the pages of a finished PDF as well, so the number given by the producer is tested
    // against pages really written.
    QCOMPARE(pdfPages(renderPdf(p, 300)).size(), pages);
    if (continues)
        QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
    // The courses start on the first page, below the header and the model.
    if (paper == QPageSize::A6 && orientation == QPageLayout::Portrait) {
        PageRecorder first;
        record(first, p, 1);
        // A header and model text that filled the whole first page would pass the other checks,
        // since the rows would then merely start on page 2.
        QVERIFY2(first.exact(QStringLiteral("Title")), "page 1 holds no course row");
    }
}

void TestPlanReport::damagedNumbersPrintFinite()
{
    // Values no recalculation leaves, as a damaged record could bring them.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // There is no HandleTRChanged in this test, so that the values below stay in the record and
    // the drawing code itself has to cope with them.
    RegimenClass &c = setCourse(0, kLDR, 5, nan, 0);
    c.doseRxPct = nan;
    c.RBE = inf;
    c.AcuteBED = -inf;
    c.LateBED = nan;
    c.Tk = nan;
    c.time = inf;
    c.doseRate = -inf;
    // A finite number, unlike the others, but about 300 digits long when printed without an
    // exponent, so it tests wrapping instead of the handling of NaN and infinity.
    setCourse(1, kSBRT, 5, 1e300, 0).totalDose = 1e300;
    Module1::gInclProlif = true;
    Module1::gAcuteBED = nan;
    Module1::gLateBED = -inf;
    Module1::gTotalDose = inf;
    Module1::gABAcute = nan;
    Module1::gDTAcute = inf;
    for (const qint32 document : {kPlanReportDocument, kCompareCoursesDocument}) {
        const Printing::PageProducer p = producer(document);
        const QStringList pages = pdfPages(renderPdf(p));
        // One group of courses, whose 300-digit numbers wrap onto further pages.
        QCOMPARE(pages.size(), p.pageCount());
        for (const QString &page : pages)
            QVERIFY2(!hasBadNumber(page), qPrintable(page));
        for (int page = 1; page <= p.pageCount(); ++page) {
            PageRecorder recorder;
            record(recorder, p, page);
            // Guards the loop below, which would pass without checking anything if the page drew
            // no text.
            QVERIFY(!recorder.texts.isEmpty());
            for (const PageRecorder::Text &t : recorder.texts) {
                QVERIFY(std::isfinite(t.pos.x()) && std::isfinite(t.pos.y()));
                // Finite is not enough for y: the many wrapped lines must also stay within the
                // largest coordinate allowed.
                QVERIFY(std::abs(t.pos.y()) <= Printing::kMaxCoordinate);
            }
        }
    }
}

void TestPlanReport::noPainterDrawsNothing()
{
    setUpFiveCoursePlan();
    // A marker that no page layout would produce. Drawing without a painter has to return before
    // it touches the shared margins, so the marker must still be there after both calls.
    Module1::gLeftMargin = -12345;
    PlanCore::DrawPage(nullptr, 0, 0, 540, 720, 1, 2);
    PlanCore::DrawCCPage(nullptr, 0, 0, 540, 720, 1, 2);
    QCOMPARE(Module1::gLeftMargin, -12345);
}

// The class with Q_OBJECT is defined in a .cpp, so the code that moc generates for it is included
// at the end, after the class is complete. Without that include the slots could not be found and
// linking would fail.
KALVORA_TEST(TestPlanReport)
#include "tst_plan_report.moc"

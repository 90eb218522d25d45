/*
 * Tests the header and footer that surround a printed page: where the margins fall, how the lines
 * are worded and where each piece lands. FramePage draws a white page with nothing but that frame
 * and keeps the two limits it gets back, while the tests read the strings directly, draw onto a
 * PageRecorder and compare positions, or render a PDF and read its text. The settings under test
 * are globals of Module1, so init() resets the plan before each test and data row. Drawing leaves
 * the margin globals set, and the position checks read them afterwards.
 */
#include "PrintingFixtures.h"
#include "common/TestMain.h"

#include "printing/core/PageFrame.h"
#include "printing/core/PageGraphics.h"

#include "model/Paths.h"
#include "widgets/core/Pictures.h"

using namespace PrintingFixtures;

namespace {

// A page of the frame alone, as every producer draws it; remembers the limits it got.
struct FramePage
{
    // Both limits stay 0 until a page is drawn with a painter, and each further drawing overwrites
    // them. A test that compares two drawings therefore copies the value in between.
    int contentBottom = 0;
    int contentTop = 0;
    // The drawing function captures `this`, so the FramePage must outlive every producer made from
    // it; the tests keep it as a local variable for that reason.
    Printing::PageProducer producer()
    {
        return {[this](QPainter *g, int x, int y, int w, int h, int page, int pages) {
                    if (!g)
                        return;
                    g->fillRect(QRect(x, y, w, h), Qt::white);
                    // The margins come first: the header call below reads its position and width
                    // from the globals set here, and the footer is placed from them too.
                    Module1::SetPageMargins(x, y, w, h);
                    contentBottom = Module1::DrawPageFooter(g, page, pages);
                    contentTop
                        = Module1::DrawPageHeader(g, Module1::gLeftMargin, Module1::gTopMargin,
                                                  Module1::gRightMargin - Module1::gLeftMargin);
                },
                [] { return 1; }};
    }
};

} // namespace

class TestPageFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void margins_data();
    void margins();
    void footerLine_data();
    void footerLine();
    void headerTexts_data();
    void headerTexts();
    void patientIdentity_data();
    void patientIdentity();
    void frameOnPaper();
    void footerLayout();
    void longFooterLineGrowsUpwards();
    void wrappedDoctorLineMovesContentDown();
    void narrowPaperKeepsPatientWordsWhole_data();
    void narrowPaperKeepsPatientWordsWhole();
    void missingLogoIsRememberedNotRetried();
    void noPainter();
};

void TestPageFrame::init()
{
    // Besides clearing the plan this sets gVersion to "Version 1.6.0", which the expected footer
    // lines spell out, and holds the clock so that drawings made moments apart carry the same
    // time.
    resetPlan();
}

// Each margin lies 4 units inside its page edge at either resolution: 118 + 4 = 122 on the left
// and 2340 - 4 = 2336 on the right. The edges themselves scale with the resolution, as the 60
// units left free at the right at 300 dpi are 14.4 at 72, and 540 - 14.4 drops to 525.
void TestPageFrame::margins_data()
{
    QTest::addColumn<double>("resolution");
    QTest::addColumn<QRect>("page");
    QTest::addColumn<QList<int>>("edges"); // left, right, top, bottom
    QTest::addColumn<QList<int>>("margins"); // left, right, top, bottom
    QTest::newRow("300 dpi printer page")
        << 300.0 << QRect(0, 0, 2400, 3000) << QList<int> {118, 2340, 29, 2970}
        << QList<int> {122, 2336, 33, 2966};
    // Moving the page shifts all values on that axis by the same amount: 118 becomes 18 and 2340
    // becomes 2240, while top and bottom stay as in the row above.
    QTest::newRow("300 dpi, scrolled 100 left")
        << 300.0 << QRect(-100, 0, 2400, 3000) << QList<int> {18, 2240, 29, 2970}
        << QList<int> {22, 2236, 33, 2966};
    QTest::newRow("Letter at 72 units per inch")
        << 72.0 << QRect(0, 0, 540, 720) << QList<int> {28, 525, 7, 712}
        << QList<int> {32, 521, 11, 708};
    // Fractions are dropped toward zero.
    QTest::newRow("72 units, scrolled up")
        << 72.0 << QRect(0, -100, 540, 720) << QList<int> {28, 525, -92, 612}
        << QList<int> {32, 521, -88, 608};
}

void TestPageFrame::margins()
{
    QFETCH(double, resolution);
    QFETCH(QRect, page);
    QFETCH(QList<int>, edges);
    QFETCH(QList<int>, margins);
    Printing::setPageMarginsAt(page.x(), page.y(), page.width(), page.height(), resolution,
                               resolution);
    using namespace Module1;
    QCOMPARE((QList<int> {gPageLeft, gPageRight, gPageTop, gPageBottom}), edges);
    QCOMPARE((QList<int> {gLeftMargin, gRightMargin, gTopMargin, gBottomMargin}), margins);
    // SetPageMargins takes no resolution. At 72 units per inch it has to agree with the explicit
    // call above, because page producers lay out in those units.
    if (resolution == 72) {
        SetPageMargins(page.x(), page.y(), page.width(), page.height());
        QCOMPARE((QList<int> {gLeftMargin, gRightMargin, gTopMargin, gBottomMargin}), margins);
    }
}

// The "of n" part appears for positive counts only; 0 and -1 both leave the page number standing
// alone. An empty clinic name gives a line to fill in by hand.
void TestPageFrame::footerLine_data()
{
    QTest::addColumn<QString>("clinic");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("expected");
    QTest::newRow("page 1 of 2")
        << "Riverside Clinic" << 1 << 2
        << "Kalvora Version 1.6.0, Riverside Clinic, 3/2/2026 9:05 page 1 of 2";
    QTest::newRow("no count for 0")
        << "Riverside Clinic" << 4 << 0
        << "Kalvora Version 1.6.0, Riverside Clinic, 3/2/2026 9:05 page 4";
    QTest::newRow("no count for -1 (help pages)")
        << "Riverside Clinic" << 3 << -1
        << "Kalvora Version 1.6.0, Riverside Clinic, 3/2/2026 9:05 page 3";
    QTest::newRow("no clinic: blank form")
        << "" << 1 << 1
        << "Kalvora Version 1.6.0, clinic:  ________________, 3/2/2026 9:05 page 1 of 1";
}

void TestPageFrame::footerLine()
{
    QFETCH(QString, clinic);
    QFETCH(int, page);
    QFETCH(int, pages);
    QFETCH(QString, expected);
    Module1::gPrefs.clinicName = clinic;
    // Date and time are passed in as text, so the expected strings can be fixed whatever the clock
    // says.
    QCOMPARE(Printing::footerVersionLine(page, pages, QStringLiteral("3/2/2026"),
                                         QStringLiteral("9:05")),
             expected);
}

// Each empty field turns into a ruled blank of its own length, so a form printed without data can
// be completed by hand.
void TestPageFrame::headerTexts_data()
{
    QTest::addColumn<QString>("billing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<QString>("resident");
    QTest::addColumn<QString>("planner");
    QTest::addColumn<QStringList>("expected"); // billing, patient, doctor, planner lines

    QTest::newRow("all blank") << ""
                               << ""
                               << ""
                               << ""
                               << ""
                               << ""
                               << QStringList {
                                      "Billing code: _______________",
                                      "Patient name: _______________________, ID: _______________",
                                      "Doctor: _______________",
                                      "calculation by: ________________"};
    QTest::newRow("filled, no resident")
        << "77301"
        << "Jane Roe"
        << "A-17"
        << "Dr. Smith"
        << ""
        << "K. Lee"
        << QStringList {"Billing code: 77301", "Patient name: Jane Roe, ID: A-17",
                        "Doctor: Dr. Smith", "calculation by: K. Lee"};
    // A resident is added after the doctor and does not take the doctor's place: the blank for the
    // doctor stays. With no resident, as in the row above, the whole "Resident:" part is left out.
    QTest::newRow("resident without doctor")
        << ""
        << "Jane Roe"
        << ""
        << ""
        << "Dr. Young"
        << ""
        << QStringList {
               "Billing code: _______________", "Patient name: Jane Roe, ID: _______________",
               "Doctor: _______________, Resident: Dr. Young", "calculation by: ________________"};
}

void TestPageFrame::headerTexts()
{
    QFETCH(QString, billing);
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, doctor);
    QFETCH(QString, resident);
    QFETCH(QString, planner);
    QFETCH(QStringList, expected);
    Module1::gPrefs.billingCode = billing;
    Module1::gPatient.name = name;
    Module1::gPatient.ID = id;
    Module1::gDoctorName = doctor;
    Module1::gResidentName = resident;
    Module1::gPlannerName = planner;
    QCOMPARE((QStringList {Printing::headerBillingText(), Printing::headerPatientText(),
                           Printing::headerDoctorText(), Printing::footerPlannerLine()}),
             expected);
}

void TestPageFrame::patientIdentity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("site");
    QTest::newRow("empty fields take the defaults") << ""
                                                    << ""
                                                    << "";
    // The blanks around the name are deliberate: a field that is not empty must come back exactly
    // as entered, without trimming.
    QTest::newRow("filled fields unchanged") << " Jane Roe "
                                             << "A-17"
                                             << "prostate";
}

void TestPageFrame::patientIdentity()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, site);
    Module1::gPatient.name = name;
    Module1::gPatient.ID = id;
    Module1::gPatient.site = site;
    // An empty ID is replaced by today's date in ISO form. The date is read before and after the
    // call, and either is accepted, so that a run across midnight does not fail.
    const QString before = QDate::currentDate().toString(Qt::ISODate);
    const QString shownId = Module1::GetPatientID();
    const QString after = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(Module1::GetPatientName(), name.isEmpty() ? QStringLiteral("Unknown") : name);
    QCOMPARE(Module1::GetPatientSite(), site.isEmpty() ? QStringLiteral("unknown site") : site);
    if (id.isEmpty())
        QVERIFY2(shownId == before || shownId == after, qPrintable(shownId));
    else
        QCOMPARE(shownId, id);
}

void TestPageFrame::frameOnPaper()
{
    Module1::gPrefs.billingCode.clear();
    Module1::gPrefs.clinicName = QStringLiteral("Riverside Clinic");
    Module1::gPlannerName = QStringLiteral("K. Lee");
    Module1::gDoctorName = QStringLiteral("Dr. Smith");
    Module1::gResidentName = QStringLiteral("Dr. Young");
    FramePage frame;
    savePictures(frame.producer(), QStringLiteral("frame"));
    // The footer prints the time to the minute, so readings on both sides of the rendering are
    // kept and the last line may match either of them.
    const DateTime before = DateTime::now();
    const QStringList pages = pdfPages(renderPdf(frame.producer()));
    const DateTime after = DateTime::now();
    QCOMPARE(pages.size(), 1);
    const QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three header lines and two footer lines are the least there can be; the check also keeps the
    // indexing below within the list.
    QVERIFY(lines.size() >= 5);
    // The patient line with the billing code at its right: the blank forms do not fit beside
    // it, so the ID goes to the next line, then the doctor line.
    QVERIFY2(lines[0].contains(
                 QRegularExpression(QStringLiteral("^Patient name: _+,\\s+Billing code: _+$"))),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QRegularExpression(QStringLiteral("^ID: _+$"))),
             qPrintable(lines[1]));
    QCOMPARE(lines[2].trimmed(), QStringLiteral("Doctor: Dr. Smith, Resident: Dr. Young"));
    // The footer: the planner above the version line.
    QCOMPARE(lines[lines.size() - 2].trimmed(), QStringLiteral("calculation by: K. Lee"));
    const QString last = lines.last().trimmed();
    QVERIFY2(last == Printing::footerVersionLine(1, 1, before.shortDate(), before.shortTime())
                 || last == Printing::footerVersionLine(1, 1, after.shortDate(), after.shortTime()),
             qPrintable(last));
    QVERIFY(last.startsWith(QStringLiteral("Kalvora Version 1.6.0, Riverside Clinic, ")));
    QVERIFY(last.endsWith(QStringLiteral(" page 1 of 1")));

    // Text taken from a PDF does not tell whether pieces were drawn over each other, so the same
    // page is drawn again on a recorder that keeps each text's place.
    PageRecorder recorder;
    record(recorder, frame.producer(), 1);
    QVERIFY2(overlaps(recorder).isEmpty(), qPrintable(overlaps(recorder).join(QLatin1Char(';'))));
}

void TestPageFrame::footerLayout()
{
    FramePage frame;
    PageRecorder recorder;
    record(recorder, frame.producer(), 1);
    using namespace Module1;
    // The logo at its own size in the lower left corner.
    QCOMPARE(recorder.images.size(), 1);
    // The rectangle is 32 by 32 units with its lower edge exactly on the bottom margin.
    QCOMPARE(recorder.images[0], QRectF(gLeftMargin, gBottomMargin - 32, 32, 32));

    const auto version = recorder.find(QStringLiteral("Kalvora "));
    const auto planner = recorder.find(QStringLiteral("calculation by: "));
    QCOMPARE(version.size(), 1);
    QCOMPARE(planner.size(), 1);
    const QFontMetrics fm(Printing::pageFont(10));
    QCOMPARE(version[0].font.pixelSize(), 10);
    // The text starts 36 units from the left margin: the logo's 32 and a gap of 4.
    QCOMPARE(version[0].pos.x(), double(gLeftMargin + 36));
    // The version line's block ends 2 units above the bottom margin; the planner line stands
    // right above it; the content ends one empty line above the planner line.
    QCOMPARE(version[0].pos.y(), double(gBottomMargin - 2 - fm.height() + fm.ascent()));
    QCOMPARE(planner[0].pos.y(), version[0].pos.y() - fm.height());
    // The limit is itself a baseline. With a line height of 12 and the planner line at 683, say,
    // it is 683 - 24 = 659: content may have a line at 659, the line at 671 stays empty, and the
    // planner line follows.
    QCOMPARE(frame.contentBottom, int(planner[0].pos.y()) - 2 * fm.height());

    // Header: billing code right-aligned, 2 units before the right end, on the patient
    // line's baseline; the content starts on the line below the doctor line.
    const auto billing = recorder.find(QStringLiteral("Billing code: "));
    const auto patient = recorder.find(QStringLiteral("Patient name: "));
    const auto doctor = recorder.find(QStringLiteral("Doctor: "));
    QCOMPARE(billing.size(), 1);
    // value(0) yields a default text when nothing was found, so a missing line shows up as a
    // failed comparison and not as an index past the end of the list.
    QCOMPARE(billing[0].pos.y(), patient.value(0).pos.y());
    QVERIFY(!billing[0].font.bold());
    QVERIFY(patient.value(0).font.bold());
    QCOMPARE(billing[0].font.pixelSize(), 12);
    // The advance is cut to whole units, as the right-aligned start was computed from the cut
    // width; with the fraction kept, the sum would miss the margin by less than one unit.
    const double right = billing[0].pos.x()
        + int(QFontMetricsF(billing[0].font).horizontalAdvance(billing[0].text));
    QCOMPARE(right, double(gRightMargin - 2));
    const QFontMetrics bold(Printing::pageFont(12, true));
    QCOMPARE(patient[0].pos.y(), double(gTopMargin + bold.ascent()));
    QCOMPARE(doctor.value(0).pos.y(), patient[0].pos.y() + bold.height());
    // Like the lower limit, this is a baseline: one bold line below the doctor line, ready for the
    // first line of content.
    QCOMPARE(frame.contentTop, int(doctor[0].pos.y()) + bold.height());
}

void TestPageFrame::longFooterLineGrowsUpwards()
{
    FramePage frame;
    PageRecorder shortLine;
    record(shortLine, frame.producer(), 1);
    // Copied now, because the second drawing overwrites the field.
    const int shortBottom = frame.contentBottom;

    Module1::gPrefs.clinicName
        = QStringLiteral("The Northern Regional Cancer Centre of the University Teaching "
                         "Hospitals, Department of Radiation Oncology and Medical Physics");
    PageRecorder longLine;
    record(longLine, frame.producer(), 1);
    const QFontMetrics fm(Printing::pageFont(10));
    // One line more: the block still ends above the bottom margin and the rest moves up.
    QCOMPARE(frame.contentBottom, shortBottom - fm.height());
    const auto planner = longLine.find(QStringLiteral("calculation by: "));
    QCOMPARE(planner.value(0).pos.y(),
             shortLine.find(QStringLiteral("calculation by: ")).value(0).pos.y() - fm.height());
    QVERIFY(overlaps(longLine).isEmpty());
    // A wrapped line must also stay inside the right margin. The half unit allows for ink that
    // reaches slightly past a glyph's advance.
    for (const PageRecorder::Text &t : longLine.texts)
        QVERIFY2(t.box().right() <= Module1::gRightMargin + 0.5, qPrintable(t.text));
}

// The two long names no longer fit on one line. The header then takes one bold line more, and
// contentTop has to follow, or the first content line would be drawn over the second name.
void TestPageFrame::wrappedDoctorLineMovesContentDown()
{
    FramePage frame;
    PageRecorder oneLine;
    record(oneLine, frame.producer(), 1);
    const int top = frame.contentTop;
    Module1::gDoctorName = QStringLiteral("Dr. Bartholomew Featherstonehaugh-Cholmondeley");
    Module1::gResidentName = QStringLiteral("Dr. Philippa Montgomery-Wolstenholme");
    PageRecorder twoLines;
    record(twoLines, frame.producer(), 1);
    QCOMPARE(frame.contentTop, top + QFontMetrics(Printing::pageFont(12, true)).height());
    QVERIFY(overlaps(twoLines).isEmpty());
}

// With margins of 36 points on each side, Letter leaves 612 - 72 = 540 units of width, A5 about
// 348 and A6 about 226. The first two papers keep size 12, the narrow ones get size 8.
void TestPageFrame::narrowPaperKeepsPatientWordsWhole_data()
{
    QTest::addColumn<int>("paper"); // QPageSize::PageSizeId
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("billing");
    QTest::addColumn<bool>("beside"); // the patient line starts beside the billing code
    QTest::addColumn<int>("size"); // of the header's texts
    const QString longName = QStringLiteral("Maximiliana Alexandra Konstantinopoulou");
    QTest::newRow("Letter, long name")
        << int(QPageSize::Letter) << longName << "77300" << true << 12;
    QTest::newRow("A4, long name") << int(QPageSize::A4) << longName << "77300" << true << 12;
    // Narrow paper: the header set smaller, so that it takes fewer lines of the page.
    QTest::newRow("A5, long name") << int(QPageSize::A5) << longName << "77300" << true << 8;
    QTest::newRow("A6, long name") << int(QPageSize::A6) << longName << "77300" << true << 8;
    QTest::newRow("A6, blank forms") << int(QPageSize::A6) << ""
                                     << "" << false << 8;
    QTest::newRow("A6, short name and code") << int(QPageSize::A6) << "Ada Li"
                                             << "1" << true << 8;
}

void TestPageFrame::narrowPaperKeepsPatientWordsWhole()
{
    QFETCH(int, paper);
    QFETCH(QString, name);
    QFETCH(QString, billing);
    QFETCH(bool, beside);
    QFETCH(int, size);
    // The page set-up must be in place before record() runs, since that takes the size of the page
    // from it.
    Module1::gPS = QPageLayout(QPageSize(QPageSize::PageSizeId(paper)), QPageLayout::Portrait,
                               QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    Module1::gPatient.name = name;
    Module1::gPatient.ID = QStringLiteral("MRN-2026-000123456");
    Module1::gPrefs.billingCode = billing;
    FramePage frame;
    PageRecorder recorder;
    record(recorder, frame.producer(), 1);
    QVERIFY2(overlaps(recorder).isEmpty(), qPrintable(overlaps(recorder).join(QLatin1Char(';'))));

    const auto code = recorder.find(QStringLiteral("Billing code: "));
    QCOMPARE(code.size(), 1);
    QCOMPARE(code.first().font.pixelSize(), size);
    for (const char *line : {"Patient name: ", "Doctor: "})
        QCOMPARE(recorder.find(QLatin1String(line)).value(0).font.pixelSize(), size);
    // The patient line's pieces, top to bottom, make its text with whole words.
    QStringList lines;
    double first = 0;
    // FramePage draws the footer before the header, so footer texts come first in the recorder.
    // They and the billing code are not bold and are skipped; the loop stops at the doctor line,
    // which leaves the pieces of the patient line.
    for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
        if (t.text.startsWith(QLatin1String("Doctor: ")))
            break;
        if (!t.font.bold())
            continue;
        if (lines.isEmpty())
            first = t.pos.y();
        lines << t.text.trimmed();
    }
    const QString patient = Printing::headerPatientText();
    // When drawn, "ID:" is tied to its value by a no-break space so that the two are not parted.
    // The plain text has an ordinary blank there, hence the replacement before comparing.
    QCOMPARE(lines.join(QLatin1Char(' ')).replace(QChar(0xa0), QLatin1Char(' ')), patient);
    // Beside means on exactly the same baseline as the billing code. In the one row where it does
    // not fit, the patient line must start below the code.
    QCOMPARE(first == code.first().pos.y(), beside);
    if (!beside)
        QVERIFY(first > code.first().pos.y());
    for (const PageRecorder::Text &t : std::as_const(recorder.texts))
        QVERIFY2(t.box().isEmpty() || t.box().right() <= Module1::gRightMargin + 0.5,
                 qPrintable(t.text));
}

// Draws the same frame three times: with no picture to load, with the data back but the failure
// remembered, and after the picture cache is cleared. Only the last one may show the logo.
void TestPageFrame::missingLogoIsRememberedNotRetried()
{
    FramePage frame;
    QTemporaryDir empty;
    // A logo loaded by an earlier test would still be at hand, so the cache is emptied before the
    // data folder is switched.
    Pictures::clear();
    Paths::setDataRootForTesting(empty.path());
    PageRecorder without;
    record(without, frame.producer(), 1);
    // The data come back, but the failed picture is not tried again on every page.
    Paths::setDataRootForTesting(QString());
    PageRecorder again;
    record(again, frame.producer(), 1);
    Pictures::clear();
    PageRecorder reloaded;
    record(reloaded, frame.producer(), 1);

    // The checks wait until the data folder and the cache are restored: a failing check returns at
    // once and would otherwise leave the empty folder set for the tests that follow.
    QVERIFY(without.images.isEmpty());
    QVERIFY(!without.find(QStringLiteral("calculation by: ")).isEmpty());
    QVERIFY(again.images.isEmpty());
    QCOMPARE(reloaded.images.size(), 1);
}

void TestPageFrame::noPainter()
{
    Module1::SetPageMargins(0, 0, 540, 720);
    // Without a painter nothing is reserved: the footer gives back the bottom margin and the
    // header the top it was passed, so the content area is the full height.
    QCOMPARE(Module1::DrawPageFooter(nullptr, 1, 1), Module1::gBottomMargin);
    QCOMPARE(Module1::DrawPageHeader(nullptr, 10, 20, 300), 20);
}

// The class has Q_OBJECT inside a .cpp file, so the generated .moc file must be included after it;
// without that its meta-object, through which the test slots are found, is not built.
KALVORA_TEST(TestPageFrame)
#include "tst_page_frame.moc"

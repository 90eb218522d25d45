/*
 * Patient rows are put into a schedule list, ScheduleHtml draws it as a whole document, a single
 * row or a notice for one patient, and the resulting text is compared or searched with patterns.
 * scheduleOf joins the rows with column widths, and cellsOf reads the cell texts back out of a
 * drawn row. Lines of the HTML end with CR alone, so the patterns contain that character and stop
 * matching if the line ends change. Date and time are passed in, which keeps the text independent
 * of the clock.
 */
#include "MailRecorder.h"
#include "common/TestMain.h"

#include "email/core/ScheduleHtml.h"
#include "model/Module1.h"
#include "model/PrefsClass.h"

#include <QRegularExpression>
#include <QTest>

// The schedule e-mail's HTML and the patient notice's, drawn from a list table.
class TestScheduleHtml : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void documentRows_data();
    void documentRows();
    void documentFrameAndLineEnds();
    void headingRow();
    void courseFontColour_data();
    void courseFontColour();
    void cellBackgrounds();
    void colorToHtml_data();
    void colorToHtml();
    void dataTextsEscaped_data();
    void dataTextsEscaped();
    void patientNoticeHasTwoRows();
};

KALVORA_TEST(TestScheduleHtml)

namespace {

// Monday 4 March 2024, 04:00:05; made when called, as the date type's own constants are
// statics of another file.
DateTime mondayMorning()
{
    return DateTime::fromYMD(2024, 3, 4, 4, 0, 5);
}
// The same day as mondayMorning(), for the calls that take a date without a time.
const QDate kToday(2024, 3, 4);

// The widths are a separate argument because the user can change them in the list; headingRow
// passes its own.
ScheduleHtml::ScheduleList scheduleOf(const QList<PatientList::Row> &rows,
                                      const QList<int> &widths = PatientList::ColumnWidths())
{
    return {listTable(rows), widths};
}

// The text of each TD of a row in order.
QStringList cellsOf(const QString &rowHtml)
{
    // Matches a cell in exactly the form it is drawn in. A cell that deviates is skipped rather
    // than reported, so callers notice it by a missing text. The third group is the shortest match
    // and stops at the end of its own cell.
    static const QRegularExpression cell(QStringLiteral(
        "<TD ([^>]*)>\r<FONT COLOR=(#[0-9A-F]{6}) [^>]*>\r(.*?)<BR>\r</FONT>\r</TD>\r"));
    QStringList texts;
    for (auto it = cell.globalMatch(rowHtml); it.hasNext();)
        texts << it.next().captured(3);
    return texts;
}

} // namespace

void TestScheduleHtml::init()
{
    Module1::InitGlobals();
    // Has to follow InitGlobals, and it runs before every data row because dataTextsEscaped
    // overwrites the name. The expected greeting contains it.
    Module1::gPrefs.clinicName = QStringLiteral("North Clinic");
}

void TestScheduleHtml::documentRows_data()
{
    QTest::addColumn<QList<bool>>("consent"); // one patient row each, P0, P1, ...
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no rows: the headings only") << QList<bool> {} << QStringList {};
    QTest::newRow("every row without consent: the headings only")
        << QList<bool> {false, false} << QStringList {};
    QTest::newRow("rows with consent in list order, the others left out")
        << QList<bool> {true, false, true, true} << QStringList {"P0", "P2", "P3"};
}

void TestScheduleHtml::documentRows()
{
    QFETCH(QList<bool>, consent);
    QFETCH(QStringList, expected);
    QList<PatientList::Row> rows;
    QStringList names;
    for (int i = 0; i < consent.size(); ++i) {
        names << QStringLiteral("P%1").arg(i);
        rows << listRow(names.last(), QStringLiteral("Dr A"), {}, {}, consent[i]);
    }
    const QString html
        = ScheduleHtml::DrawHTML(scheduleOf(rows), QStringLiteral("Dr A"), mondayMorning());
    // One more than the patients for the heading row: consent of true, false, true, true gives 3 +
    // 1 = 4.
    QCOMPARE(html.count(QStringLiteral("<TR>\r")), expected.size() + 1);
    // All names are searched for, also those without consent, so a patient who should have been
    // left out would show up here.
    QCOMPARE(patientsIn(html, names), expected);
}

void TestScheduleHtml::documentFrameAndLineEnds()
{
    const QString html = ScheduleHtml::DrawHTML(
        scheduleOf({listRow(QStringLiteral("P0"), QStringLiteral("Dr A"), {}, {})}),
        QStringLiteral("Dr A"), mondayMorning());
    const QString head = QStringLiteral(
        "<HTML>\r<HEAD>\r<TITLE>KLV Update</TITLE>\r</HEAD>\r<BODY TEXT=#000000>\r"
        "<FONT COLOR=#000000 FACE=Verdana, Arial, Helvetica, sans-serif SIZE=3>\r"
        "This email was generated automatically on Monday, March 4, 2024 at 4:00:05 AM for "
        "Dr A by the North Clinic KLV patient tracking system.<BR>No reply to this message is "
        "required or expected.<BR>\r</FONT>\r<BR>\r"
        "<TABLE WIDTH=1400 BORDER=1 CELLPADDING=0 CELLSPACING=0>\r<TR>\r");
    // On failure the message shows 40 characters more than the expected start, enough to see where
    // the two part.
    QVERIFY2(html.startsWith(head), qPrintable(html.left(head.size() + 40)));
    QVERIFY(html.endsWith(QStringLiteral("</TR>\r</TABLE>\r</BODY>\r</HTML>")));
    QVERIFY2(!html.contains(QLatin1Char('\n')), "lines end with CR alone");
}

void TestScheduleHtml::headingRow()
{
    QList<int> widths = PatientList::ColumnWidths();
    // An unusual value shows that the drawn widths come from the list that was passed in and not
    // from the defaults.
    widths[0] = 250; // widened by the user
    // Row -1 stands for the headings, which are drawn even when the list has no patients.
    const QString row = ScheduleHtml::DrawHTMLRow(scheduleOf({}, widths), -1, kToday);
    QVERIFY(row.startsWith(QStringLiteral("<TR>\r")));
    QVERIFY(row.endsWith(QStringLiteral("</TR>\r")));
    // The e-mail shows columns 0 to 14 of the list, so headings and widths are cut to the first
    // 15.
    QCOMPARE(cellsOf(row), PatientList::Headings().mid(0, 15));

    static const QRegularExpression td(
        QStringLiteral("<TD BGCOLOR=#F0F0F0 WIDTH=(\\d+) VALIGN=top>"));
    QList<int> shown;
    for (auto it = td.globalMatch(row); it.hasNext();)
        shown << it.next().captured(1).toInt();
    QCOMPARE(shown, widths.mid(0, 15));
    QCOMPARE(row.count(QStringLiteral("<FONT COLOR=#000000 ")), 15);
}

void TestScheduleHtml::courseFontColour_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("font");

    // Columns 7 to 14 hold the courses, and both ends are tried. A negative tag turns the text
    // green there and has no effect in the columns before.
    QTest::newRow("first course cell, plan complete") << 7 << true << "#008000";
    QTest::newRow("last course cell, plan complete") << 14 << true << "#008000";
    QTest::newRow("course cell, plan not complete") << 7 << false << "#000000";
    QTest::newRow("planner cell with a negative tag stays black") << 6 << true << "#000000";
    QTest::newRow("resident cell with a negative tag stays black") << 5 << true << "#000000";
}

void TestScheduleHtml::courseFontColour()
{
    QFETCH(int, column);
    QFETCH(bool, complete);
    QFETCH(QString, font);
    PatientList::Row row = listRow(QStringLiteral("P0"), QStringLiteral("Dr A"), {}, {});
    row[column].text = QStringLiteral("marked");
    // The sign carries whether the plan is complete and the amount the date, the same scheme as in
    // the stored list.
    row[column].tag = (complete ? -1 : 1) * DateTime::fromDate(kToday, 12).TotalSeconds();
    const QString html = ScheduleHtml::DrawHTMLRow(scheduleOf({row}), 0, kToday);
    // Ties the colour to the marked cell; the count below then makes sure that no other cell is
    // green.
    QVERIFY2(html.contains(QStringLiteral("<FONT COLOR=") + font
                           + QStringLiteral(" FACE=Verdana, Arial, Helvetica, sans-serif SIZE=2>\r"
                                            "marked<BR>\r")),
             qPrintable(html));
    QCOMPARE(html.count(QStringLiteral("#008000")), font == QLatin1String("#008000") ? 1 : 0);
}

void TestScheduleHtml::cellBackgrounds()
{
    // A course today takes day colour 0; the other cells the row stripes.
    const QList<PatientList::Row> rows {
        listRow(QStringLiteral("P0"), QStringLiteral("Dr A"), {}, {}),
        listRow(QStringLiteral("P1"), QStringLiteral("Dr A"), {}, {}, true, {}, kToday)};
    // Row 1 gets the grey stripe and row 0 white, so P0 is needed to bring P1 to an odd position.
    const QString second = ScheduleHtml::DrawHTMLRow(scheduleOf(rows), 1, kToday);
    static const QRegularExpression bg(QStringLiteral("<TD BGCOLOR=(#[0-9A-F]{6}) WIDTH"));
    QStringList colours;
    for (auto it = bg.globalMatch(second); it.hasNext();)
        colours << it.next().captured(1);
    QCOMPARE(colours.size(), 15);
    const QString stripe
        = ScheduleHtml::ColorToHTML(QColor(Module1::gGray, Module1::gGray, Module1::gGray));
    // Cells 0 and 8 show the stripe around the day colour in cell 7, so the colour of a course
    // does not spill over to the rest of the row.
    QCOMPARE(colours[0], stripe);
    QCOMPARE(colours[7], ScheduleHtml::ColorToHTML(Module1::gDayColor[0]));
    QCOMPARE(colours[8], stripe);
    const QString first = ScheduleHtml::DrawHTMLRow(scheduleOf(rows), 0, kToday);
    QVERIFY(first.contains(QStringLiteral("<TD BGCOLOR=#FFFFFF WIDTH=100 VALIGN=top>\r")));
}

void TestScheduleHtml::colorToHtml_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("html");
    QTest::newRow("dark green") << QColor(0, 128, 0) << "#008000";
    QTest::newRow("black") << QColor(0, 0, 0) << "#000000";
    // Without the added zeros 5, 10 and 255 would give 5AFF, too short for a colour.
    QTest::newRow("one digit components get a zero") << QColor(5, 10, 255) << "#050AFF";
    QTest::newRow("heading grey") << QColor(240, 240, 240) << "#F0F0F0";
}

void TestScheduleHtml::colorToHtml()
{
    QFETCH(QColor, colour);
    QFETCH(QString, html);
    QCOMPARE(ScheduleHtml::ColorToHTML(colour), html);
}

void TestScheduleHtml::dataTextsEscaped_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("staff name in the greeting") << "name";
    QTest::newRow("cell text") << "cell";
    QTest::newRow("heading") << "heading";
    QTest::newRow("clinic name") << "clinic";
}

void TestScheduleHtml::dataTextsEscaped()
{
    QFETCH(QString, where);
    const QString raw = QStringLiteral("<b>Smith & \"Jones\"</b>");
    // The ampersand has to be replaced first. Done later, it would also hit the ampersands of the
    // entities just written for the angle brackets, and they would be escaped twice.
    const QString safe = QStringLiteral("&lt;b&gt;Smith &amp; &quot;Jones&quot;&lt;/b&gt;");
    ScheduleHtml::ScheduleList list = scheduleOf({listRow(QStringLiteral("P0"), {}, {}, {})});
    // One of the four places gets the raw text and the others keep harmless values, so a failure
    // points to the place named in the data row.
    QString name = QStringLiteral("Dr A");
    if (where == QLatin1String("name"))
        name = raw;
    else if (where == QLatin1String("cell"))
        list.table.rows[0][2].text = raw;
    else if (where == QLatin1String("heading"))
        list.table.headings[3] = raw;
    else
        Module1::gPrefs.clinicName = raw;
    const QString html = ScheduleHtml::DrawHTML(list, name, mondayMorning());
    QVERIFY2(html.contains(safe), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    // The raw ampersand is followed by a space, while in an entity a letter follows, so this finds
    // unescaped text alone.
    QVERIFY(!html.contains(QStringLiteral("& ")));
}

void TestScheduleHtml::patientNoticeHasTwoRows()
{
    const QList<PatientList::Row> rows {
        listRow(QStringLiteral("P0"), QStringLiteral("Dr A"), {}, {}),
        listRow(QStringLiteral("P1"), QStringLiteral("Dr A"), {}, {}, false)};
    // The patient is chosen by row index, and P1 has no e-mail consent: unlike the schedule, the
    // notice is drawn regardless. The two rows counted below are the headings and this patient.
    const QString html = ScheduleHtml::DrawPatientHTML(
        scheduleOf(rows), 1, QStringLiteral("Planner Pat"), mondayMorning());
    QCOMPARE(html.count(QStringLiteral("<TR>\r")), 2);
    QCOMPARE(patientsIn(html, {"P0", "P1"}), QStringList {"P1"});
    QVERIFY(html.contains(QStringLiteral(" for Planner Pat by the ")));
    QVERIFY(html.endsWith(QStringLiteral("</TABLE>\r</BODY>\r</HTML>")));
}

#include "tst_schedule_html.moc"

/*
 * Drives one tolerance window per test with synthetic mouse and key events, then checks both what
 * the window shows and what it has stored. The state that ties the tests together is the set of
 * globals in Module1: a test writes its starting values there first, opens the window, acts on it
 * and reads the same globals back. Messages and beeps are caught by handlers, so they can be
 * counted. Closing a window only schedules its deletion, so a test must flush deferred deletes
 * before it asks whether the window is gone. The plot tests also compare painted pixels with a
 * plot drawn directly from the same globals.
 */
#include "common/QuickClicks.h"
#include "common/ShownPixels.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/ToleranceFile.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "plots/PlotWndw.h"
#include "plots/core/NtcpCurve.h"
#include "plots/core/PlotTypes.h"
#include "tolerance/ToleranceWndw.h"
#include "tolerance/core/ToleranceCore.h"
#include "tolerance/core/ToleranceFixtures.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The tolerance doses window driven as a user would: clicks in the table and on its headings,
// typed fields, arrows, the two switches and the buttons.
class TestTolerance : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order of declaration, so a new test has to be declared
    // here to run at all. A slot whose name ends in _data supplies the rows for the slot of the
    // same name without the suffix.
    void menuPasteIsTheUsersEdit();
    // Qt Test treats these two names specially: init runs before, and cleanup after, each test
    // function and each data row, so no row sees the window of the row before it.
    void init();
    void cleanup();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void openShowsTheSharedState();
    void bedSwitchRebuildsTheTableInBothViews();
    void switchesFlipTheStoredValue();
    void everyPressOnASwitchCounts_data();
    void everyPressOnASwitchCounts();
    void cellClickPicksEntryAndColumn_data();
    void cellClickPicksEntryAndColumn();
    void headingPressMovesOnlyTheColumn();
    void organHeadingSortsAsTheTableIsBuilt();
    void selectedColumnIsPaintedDarker();
    void fractionSizeFieldAndArrows();
    void fractionSizeZeroKeepsThePlan();
    void entryFieldsEditTheSelectedEntry();
    void ntcpTableFollowsTheSelection();
    void okMakesTheToleranceCourse();
    void okWithoutAnEntryClosesAndChangesNothing();
    void cancelClosesAndKeepsTheChoices();
    void saveAsWritesAFileTheReaderReads();
    void graphsShowsTheNTCPPlot();
    void ntcpPlotFollowsTheWindowOpeningAndClosing();
    void shownStateFollowsTheWindow();
    void screenshotsOfBothViews();

private:
    ToleranceWndw *open();
    static void typeInto(QLineEdit *edit, const QString &keys);
    static void clickCell(QTableWidget *list, int row, int column);
    static void pressHeading(QTableWidget *list, int column);
    static int rowOf(QTableWidget *list, const QString &organ);
    static QString cellText(QTableWidget *list, int row, int column);
    // Beeps since the last init. A test compares the exact count, so an unexpected extra beep
    // fails it too.
    int m_beeps = 0;
};

// The globals and the message history outlive a test, so they are put back to known values here. A
// test may therefore rely on course 0 being the current one and on an empty history, and sets only
// what differs.
void TestTolerance::init()
{
    Module1::InitGlobals();
    Msg::clearHistory();
    // Every message is answered with 0 in code. Tests look at Msg::history() afterwards to see
    // what was said.
    Msg::setHandler([](const Msg::Request &) { return 0; });
    // The handler captures this test object, which is why cleanup replaces it with an empty one.
    Msg::setBeepHandler([this] { ++m_beeps; });
    m_beeps = 0;
    // A failure in init makes Qt Test skip the test function itself, so no test goes on to look up
    // organs in an empty table.
    if (!ToleranceFixtures::loadShippedTable())
        QFAIL("no shipped tolerance table");
    Module1::gCourseNum = 0;
    Module1::gCourse[0].Init(0);
}

// Removes whatever window a test left open, including one left behind when a failed check returned
// early. The existence check comes first because instance() makes a window when there is none.
void TestTolerance::cleanup()
{
    if (ToleranceWndw::exists())
        delete static_cast<QWidget *>(ToleranceWndw::instance());
    // Deferred deletes are not delivered by merely returning from a test, so they are carried out
    // here. Otherwise a window closed by a button could live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Msg::setBeepHandler({});
}

// Sets up nothing by itself: the globals must hold the starting values before this is called,
// because the window fills its fields and lists from them.
ToleranceWndw *TestTolerance::open()
{
    ToleranceWndw *w = ToleranceWndw::instance();
    w->show();
    return w;
}

// Replaces the whole content of a field: Ctrl+A selects the old text and the first key typed
// overwrites it. The keys arrive one at a time, so "180" passes through "1" and "18". No Enter or
// change of focus follows, so callers that read the stored value next depend on the field storing
// while it is typed in.
void TestTolerance::typeInto(QLineEdit *edit, const QString &keys)
{
    edit->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, keys);
}

// The item's rectangle is in viewport coordinates, so the click has to go to the viewport and not
// to the table, whose origin lies above the headings. The cell must have an item.
void TestTolerance::clickCell(QTableWidget *list, int row, int column)
{
    const QRect r = list->visualItemRect(list->item(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// Presses the middle of a heading, away from its edges, where a press would begin resizing the
// column. A section that starts at x 100 and is 80 wide is pressed at x 140. The section position
// already takes horizontal scrolling into account.
void TestTolerance::pressHeading(QTableWidget *list, int column)
{
    QHeaderView *header = list->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Finds a row by the exact organ name. This is needed because the rows are sorted by name, so a
// row number is not an index into Module1::gTolerance. The first match wins, and -1 means that no
// row has the name.
int TestTolerance::rowOf(QTableWidget *list, const QString &organ)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 0)->text() == organ)
            return r;
    return -1;
}

// A cell without an item reads as an empty string, so a blank cell passes the same comparison
// whether it has no item or an item without text.
QString TestTolerance::cellText(QTableWidget *list, int row, int column)
{
    const QTableWidgetItem *item = list->item(row, column);
    return item ? item->text() : QString();
}

// One row per control: object name, rectangle in window coordinates, and the text shown while no
// tolerance entry is selected. That is why the entry fields expect "0" and the selection line asks
// for a choice. Controls that are neither label, field nor button expect an empty text.
void TestTolerance::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("GroupBox1")         << "GroupBox1"         << QRect(500, 434, 430, 115) << "";
    // The conventional fraction size does not belong to an entry, so it shows its stored value
    // even with nothing selected.
    QTest::newRow("TDDpF")             << "TDDpF"             << QRect(748, 446, 55, 20)   << "180.0";
    QTest::newRow("CourseNumFLabel")   << "CourseNumFLabel"   << QRect(508, 446, 235, 20)  << "Assume NTT data conventional fractionation =";
    QTest::newRow("StaticText1")       << "StaticText1"       << QRect(827, 448, 96, 16)   << "(e.g. 180-200cGy)";
    QTest::newRow("TDNumFArrows")      << "TDNumFArrows"      << QRect(808, 445, 13, 23)   << "";
    QTest::newRow("AlphaBetaArrows")   << "AlphaBetaArrows"   << QRect(603, 477, 13, 23)   << "";
    QTest::newRow("abRatio")           << "abRatio"           << QRect(543, 478, 55, 20)   << "0";
    QTest::newRow("DTArrows")          << "DTArrows"          << QRect(603, 509, 13, 23)   << "";
    QTest::newRow("DT")                << "DT"                << QRect(543, 510, 55, 20)   << "0";
    QTest::newRow("AlphaBetaCanvas")   << "AlphaBetaCanvas"   << QRect(508, 478, 30, 20)   << "";
    QTest::newRow("DTCanvas")          << "DTCanvas"          << QRect(508, 510, 30, 20)   << "";
    QTest::newRow("lateRepairArrows")  << "lateRepairArrows"  << QRect(754, 509, 13, 23)   << "";
    QTest::newRow("lateRepair")        << "lateRepair"        << QRect(694, 510, 55, 20)   << "0";
    QTest::newRow("CourseNumFLabel11") << "CourseNumFLabel11" << QRect(638, 510, 50, 20)   << "Repair:";
    QTest::newRow("AlphaArrows")       << "AlphaArrows"       << QRect(754, 477, 13, 23)   << "";
    QTest::newRow("alpha")             << "alpha"             << QRect(694, 478, 55, 20)   << "0";
    QTest::newRow("CourseNumFLabel1")  << "CourseNumFLabel1"  << QRect(638, 478, 50, 20)   << "Alpha:";
    QTest::newRow("GraphBtn")          << "GraphBtn"          << QRect(793, 508, 130, 22)  << "Graphs";
    QTest::newRow("XBEDCheckBox")      << "XBEDCheckBox"      << QRect(793, 478, 130, 20)  << "Plot NTCP vs BED";
    QTest::newRow("OKButton")          << "OKButton"          << QRect(850, 564, 80, 20)   << "OK";
    QTest::newRow("CancelButton")      << "CancelButton"      << QRect(758, 564, 80, 20)   << "Cancel";
    QTest::newRow("ToleranceList")     << "ToleranceList"     << QRect(20, 26, 910, 378)   << "";
    QTest::newRow("Label5_5")          << "Label5_5"          << QRect(337, 1, 160, 20)    << "5%/5yr  (cGy)";
    QTest::newRow("Label50_5")         << "Label50_5"         << QRect(500, 1, 160, 20)    << "50%/5yr  (cGy)";
    QTest::newRow("StaticText5")       << "StaticText5"       << QRect(20, 1, 169, 20)     << "Normal Tissue Tolerance:";
    QTest::newRow("NTCP")              << "NTCP"              << QRect(20, 559, 630, 30)   << "";
    QTest::newRow("NTCPList")          << "NTCPList"          << QRect(20, 434, 460, 115)  << "";
    QTest::newRow("StaticText6")       << "StaticText6"       << QRect(20, 409, 270, 20)   << "Normal Tissue Complication Probability:";
    QTest::newRow("BEDCheckBox")       << "BEDCheckBox"       << QRect(201, 1, 132, 20)    << "Show NTT as BED";
    QTest::newRow("Selection")         << "Selection"         << QRect(500, 409, 428, 20)  << "please select a tolerance dose";
    QTest::newRow("SaveButton")        << "SaveButton"        << QRect(666, 564, 80, 20)   << "Save as...";
    // clang-format on
}

void TestTolerance::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    ToleranceWndw *w = open();
    // These window-wide checks are repeated for every control row, because each row opens a window
    // of its own.
    QCOMPARE(w->size(), QSize(950, 604));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tolerance Doses"));
    QVERIFY(w->windowModality() == Qt::WindowModal);
    QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
    auto *c = w->findChild<QWidget *>(name);
    QVERIFY(c);
    // Mapping to the window makes the expected rectangles independent of the parent, so a control
    // inside a group box is compared in the same coordinates as one placed directly in the window.
    QCOMPARE(QRect(c->mapTo(w, QPoint(0, 0)), c->size()), geometry);
    QVERIFY(c->isVisible() && c->isEnabled());
    // Stays empty for lists, arrows, canvases and the group box, which matches their empty text in
    // the data rows.
    QString shown;
    if (auto *l = qobject_cast<QLabel *>(c))
        shown = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(c))
        shown = e->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(c))
        shown = b->text();
    QCOMPARE(shown, text);
    // A caption that does not fit its control is cut.
    if (!text.isEmpty() && !qobject_cast<QLineEdit *>(c) && !qobject_cast<QGroupBox *>(c)) {
        // A check box loses 20 pixels to its indicator and the gap beside it, so a box 130 wide
        // leaves 110 for the caption.
        const int room = qobject_cast<QCheckBox *>(c) ? c->width() - 20 : c->width();
        QVERIFY2(QFontMetrics(c->font()).horizontalAdvance(text) <= room,
                 qPrintable(name + QStringLiteral(" cuts its caption")));
    }
}

// Opens the window on prepared globals and checks that each part of it reflects them. Columns 0 to
// 4 hold organ, alpha/beta, DT, alpha and repair; 5 to 7 hold the 5% doses for 1/3, 2/3 and whole
// organ; 8 to 10 hold the 50% doses in the same order; 11 is the end point.
void TestTolerance::openShowsTheSharedState()
{
    const qint32 heart = ToleranceFixtures::indexOf(QStringLiteral("Heart"));
    Module1::gTDindex = heart;
    Module1::gTDColumn = 2; // outside 5..10, as a plan document may hold it
    Module1::gTDDosePerFraction = 200;
    ToleranceWndw *w = open();
    // A stored column outside the dose columns is corrected in the global itself on opening, not
    // just in what is displayed.
    QCOMPARE(Module1::gTDColumn, 5);
    QTableWidget *list = w->ToleranceList();
    QCOMPARE(list->columnCount(), 12);
    QCOMPARE(list->rowCount(), int(Module1::gTolerance.size()));
    QCOMPARE(list->horizontalHeaderItem(7)->text(), QStringLiteral("Whole    "));
    QCOMPARE(list->horizontalHeaderItem(11)->text(), QStringLiteral("End Point"));
    // Each name is compared with the one above it, ignoring letter case. Equal names are allowed
    // to stand next to each other.
    for (int r = 1; r < list->rowCount(); ++r)
        QVERIFY(
            QString::compare(cellText(list, r - 1, 0), cellText(list, r, 0), Qt::CaseInsensitive)
            <= 0);
    // The selected entry's row, found by its tag, not its place.
    QCOMPARE(list->selectedItems().first()->row(), rowOf(list, QStringLiteral("Heart")));
    // The tag in the first column is the entry's index in Module1::gTolerance. It links a sorted
    // row back to its data, so it has to travel with the row.
    QCOMPARE(list->item(rowOf(list, QStringLiteral("Heart")), 0)->data(Qt::UserRole).toInt(),
             heart);
    QCOMPARE(w->TDDpF()->text(), QStringLiteral("200.0"));
    QCOMPARE(w->abRatio()->text(), QStringLiteral("3.00"));
    QCOMPARE(w->DT()->text(), QStringLiteral("6.00"));
    QCOMPARE(w->alpha()->text(), QStringLiteral("0.0878"));
    QCOMPARE(w->lateRepair()->text(), QStringLiteral("0.00"));
    QCOMPARE(w->Selection()->text(), QStringLiteral("5%/5yr tolerance to 1/3 of Heart = 6000 cGy"));
    // The 30 fractions follow from the dose and the fraction size set above: 6000 / 200.
    QVERIFY(w->NTCP()->text().startsWith(QStringLiteral("For a/b=3.00, if 5%/5yr tolerance for "
                                                        "1/3 Heart=6000 cGy in 30 fractions")));
    QCOMPARE(w->NTCPList()->rowCount(), 20);
    QCOMPARE(w->NTCPList()->horizontalHeaderItem(6)->text(), QStringLiteral("NTCP (%)"));
    QCOMPARE(w->BEDCheckBox()->isChecked(), Module1::gListNTTasBED);
    QCOMPARE(w->XBEDCheckBox()->isChecked(), Module1::gPlotNTCPasBED);
    QVERIFY(w->OKButton()->isDefault());
}

// Switches to the BED view and back, checking that headings, cells and selection change together.
// BED is D x (1 + d / (a/b)), with the fraction count cut to a whole number and d recomputed so
// that the total dose stays the same: 4500 / 200 = 22.5 gives 22 fractions of 204.5 cGy.
void TestTolerance::bedSwitchRebuildsTheTableInBothViews()
{
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Brain"));
    Module1::gTDDosePerFraction = 200;
    ToleranceWndw *w = open();
    QTableWidget *list = w->ToleranceList();
    // The row number can be reused after each rebuild because neither view changes the organ names
    // that the order depends on.
    const int brain = rowOf(list, QStringLiteral("Brain"));
    QCOMPARE(cellText(list, brain, 10), QStringLiteral("6000"));
    QCOMPARE(cellText(list, brain, 5), QStringLiteral("6000"));

    QTest::mouseClick(w->BEDCheckBox(), Qt::LeftButton);
    QVERIFY(Module1::gListNTTasBED);
    QVERIFY(w->BEDCheckBox()->isChecked());
    QCOMPARE(w->Label5_5()->text(), QStringLiteral("5%/5yr  BED Gy(a/b)"));
    QCOMPARE(w->Label50_5()->text(), QStringLiteral("50%/5yr  BED Gy(a/b)"));
    // 60 Gy in 30 x 2 Gy at a/b 2: 60 x 2 = 120 Gy; 45 Gy in 22 x 2.045 Gy: 91.02 Gy.
    QCOMPARE(cellText(list, brain, 10), QStringLiteral("120.00"));
    QCOMPARE(cellText(list, brain, 7), QStringLiteral("91.02"));
    // Rebuilding the table must not lose the selection, or the entry fields would stop belonging
    // to an entry.
    QCOMPARE(list->selectedItems().first()->row(), brain);
    // The fraction size moves the BED cells with it.
    typeInto(w->TDDpF(), QStringLiteral("180"));
    QCOMPARE(cellText(list, brain, 7), QStringLiteral("85.50")); // 25 x 180 cGy: 45 x 1.9
    QCOMPARE(cellText(list, brain, 10), QStringLiteral("114.55")); // 33 x 181.8 cGy

    QTest::mouseClick(w->BEDCheckBox(), Qt::LeftButton);
    QVERIFY(!Module1::gListNTTasBED);
    QCOMPARE(w->Label5_5()->text(), QStringLiteral("5%/5yr  (cGy)"));
    QCOMPARE(cellText(list, brain, 10), QStringLiteral("6000"));
    QCOMPARE(Module1::gTDindex, ToleranceFixtures::indexOf(QStringLiteral("Brain")));
}

void TestTolerance::switchesFlipTheStoredValue()
{
    ToleranceWndw *w = open();
    // Changed elsewhere while the window is open: the box is not refreshed, but a click flips
    // the stored switch and shows it.
    Module1::gPlotNTCPasBED = true;
    // The stored value leads and the box follows. An unchecked box would check itself on this
    // click, while the stored true turns to false, so the box must end up unchecked.
    QTest::mouseClick(w->XBEDCheckBox(), Qt::LeftButton);
    QVERIFY(!Module1::gPlotNTCPasBED);
    QVERIFY(!w->XBEDCheckBox()->isChecked());
    QTest::mouseClick(w->XBEDCheckBox(), Qt::LeftButton);
    QVERIFY(Module1::gPlotNTCPasBED);
    QVERIFY(w->XBEDCheckBox()->isChecked());
    // Setting the boxes from code changes no switch and refills nothing.
    Module1::gListNTTasBED = true;
    Module1::gPlotNTCPasBED = false;
    w->UpdateBtns();
    QVERIFY(Module1::gListNTTasBED && !Module1::gPlotNTCPasBED);
    // The heading still reads cGy although the stored switch now says BED, which shows that
    // updating the boxes did not rebuild the table.
    QCOMPARE(w->Label5_5()->text(), QStringLiteral("5%/5yr  (cGy)"));
}

void TestTolerance::everyPressOnASwitchCounts_data()
{
    QTest::addColumn<bool>("bedBox"); // "Show NTT as BED", else "Plot NTCP vs BED"
    QTest::addColumn<bool>("start");
    // clang-format off
    QTest::newRow("Show NTT as BED, from the dose view") << true  << false;
    QTest::newRow("Show NTT as BED, from the BED view")  << true  << true;
    QTest::newRow("Plot NTCP vs BED")                    << false << false;
    // clang-format on
}

// A quick second press arrives as a double click: it flips the switch again, and the box and
// the table show the switch, not the box's own toggling.
void TestTolerance::everyPressOnASwitchCounts()
{
    QFETCH(bool, bedBox);
    QFETCH(bool, start);
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Brain"));
    Module1::gTDDosePerFraction = 200;
    // A reference to the global itself, so every later comparison reads the live value and one
    // test body serves both switches.
    bool &stored = bedBox ? Module1::gListNTTasBED : Module1::gPlotNTCPasBED;
    stored = start;
    ToleranceWndw *w = open();
    QCheckBox *box = bedBox ? w->BEDCheckBox() : w->XBEDCheckBox();
    QTableWidget *list = w->ToleranceList();
    const int brain = rowOf(list, QStringLiteral("Brain"));
    // 60 Gy in 30 x 2 Gy at a/b 2: 120 Gy.
    const auto wholeTD50
        = [](bool asBED) { return asBED ? QStringLiteral("120.00") : QStringLiteral("6000"); };

    // Two presses flip the switch twice, so switch, box and table must all be back where they
    // began. Had the second press been dropped, the switch would differ from its start.
    QuickClicks::pair(box);
    QCOMPARE(stored, start);
    QCOMPARE(box->isChecked(), start);
    if (bedBox) {
        QCOMPARE(cellText(list, brain, 10), wholeTD50(start));
        QCOMPARE(w->Label5_5()->text(), ToleranceCore::TD5Heading(start));
    }
    // A single press after the pair shows that the quick clicks left nothing behind that would
    // swallow the next one.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(stored, !start);
    QCOMPARE(box->isChecked(), !start);
    if (bedBox)
        QCOMPARE(cellText(list, brain, 10), wholeTD50(!start));
    // A change of the box that no press or key started is put back.
    box->toggle();
    QCOMPARE(stored, !start);
    QCOMPARE(box->isChecked(), !start);
    if (bedBox)
        QCOMPARE(cellText(list, brain, 10), wholeTD50(!start));
}

// A click outside the dose columns picks the nearest one: columns 0 and 3 give 5, and column 11
// gives 10. A click on a dose column picks that column.
void TestTolerance::cellClickPicksEntryAndColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("tdColumn");
    QTest::addColumn<QString>("sentence");
    // clang-format off
    QTest::newRow("organ name")     << 0  << 5  << "5%/5yr tolerance to 1/3 of Kidney = 5000 cGy";
    QTest::newRow("alpha")          << 3  << 5  << "5%/5yr tolerance to 1/3 of Kidney = 5000 cGy";
    QTest::newRow("TD5 whole")      << 7  << 7  << "5%/5yr tolerance to Whole Kidney = 2300 cGy";
    QTest::newRow("TD50 2/3")       << 9  << 9  << "50%/5yr tolerance to 2/3 of Kidney = 4000 cGy";
    QTest::newRow("end point")      << 11 << 10 << "50%/5yr tolerance to Whole Kidney = 2800 cGy";
    // clang-format on
}

void TestTolerance::cellClickPicksEntryAndColumn()
{
    QFETCH(int, column);
    QFETCH(int, tdColumn);
    QFETCH(QString, sentence);
    // Column 8 is not the expected result of any row, so a click that left the column alone would
    // fail every time.
    Module1::gTDColumn = 8;
    ToleranceWndw *w = open();
    QTableWidget *list = w->ToleranceList();
    clickCell(list, rowOf(list, QStringLiteral("Kidney")), column);
    QCOMPARE(Module1::gTDindex, ToleranceFixtures::indexOf(QStringLiteral("Kidney")));
    QCOMPARE(Module1::gTDColumn, tdColumn);
    QCOMPARE(w->Selection()->text(), sentence);
    QCOMPARE(w->abRatio()->text(), QStringLiteral("2.00"));
    // Alpha depends on the organ volume of the column: the whole-organ columns 7 and 10 show
    // 0.1464, and the partial ones show half of that.
    QCOMPARE(w->alpha()->text(),
             tdColumn == 7 || tdColumn == 10 ? QStringLiteral("0.1464") : QStringLiteral("0.0732"));
    // A second click in the same row moves only the column.
    clickCell(list, rowOf(list, QStringLiteral("Kidney")), 6);
    QCOMPARE(Module1::gTDindex, ToleranceFixtures::indexOf(QStringLiteral("Kidney")));
    QCOMPARE(Module1::gTDColumn, 6);
    QCOMPARE(w->Selection()->text(),
             QStringLiteral("5%/5yr tolerance to 2/3 of Kidney = 3000 cGy"));
}

// A heading changes the dose column and leaves the entry alone. Of the two headings pressed, 9 is
// a dose column and is taken as it is, while 0 lies before the dose columns and becomes 5.
void TestTolerance::headingPressMovesOnlyTheColumn()
{
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Lung"));
    ToleranceWndw *w = open();
    QTableWidget *list = w->ToleranceList();
    const QString before = cellText(list, 0, 0);
    pressHeading(list, 9);
    QCOMPARE(Module1::gTDColumn, 9);
    QCOMPARE(Module1::gTDindex, ToleranceFixtures::indexOf(QStringLiteral("Lung")));
    QCOMPARE(w->Selection()->text(), QStringLiteral("50%/5yr tolerance to 2/3 of Lung = 4000 cGy"));
    QCOMPARE(w->alpha()->text(), QStringLiteral("0.0878"));
    // The first row is still the same, so pressing a dose heading has not sorted the table by
    // dose.
    QCOMPARE(cellText(list, 0, 0), before);
    pressHeading(list, 0);
    QCOMPARE(Module1::gTDColumn, 5);
    QCOMPARE(Module1::gTDindex, ToleranceFixtures::indexOf(QStringLiteral("Lung")));
    QCOMPARE(list->selectedItems().first()->row(), rowOf(list, QStringLiteral("Lung")));
}

// The Organ heading sorts the rows in the order the table is built in: letter case aside.
void TestTolerance::organHeadingSortsAsTheTableIsBuilt()
{
    // The names are mixed in case and out of order on purpose. A case-sensitive sort would give
    // Aorta, Brain, Lung, apex, bladder, which differs from the order expected below.
    Module1::gTolerance.clear();
    for (const char *organ : {"bladder", "Lung", "Aorta", "apex", "Brain"})
        Module1::gTolerance << ToleranceFixtures::entry(QString::fromLatin1(organ), 3, 0.1, 4500,
                                                        6000);
    Module1::gTDindex = 3; // apex
    ToleranceWndw *w = open();
    QTableWidget *list = w->ToleranceList();
    const auto organs = [list] {
        QStringList texts;
        for (int r = 0; r < list->rowCount(); ++r)
            texts << cellText(list, r, 0);
        return texts;
    };
    const QStringList built {"Aorta", "apex", "bladder", "Brain", "Lung"};
    QCOMPARE(organs(), built);
    // Pressed twice because a sortable heading normally reverses its order on the second press.
    // Here both presses must leave the ascending order.
    for (int press = 0; press < 2; ++press) {
        pressHeading(list, 0);
        QCOMPARE(organs(), built);
        // Checks that each tag still leads to the organ shown in its row. If texts moved without
        // their tags, a click would select and edit the wrong entry.
        for (int r = 0; r < list->rowCount(); ++r)
            QCOMPARE(Module1::gTolerance.at(list->item(r, 0)->data(Qt::UserRole).toInt()).organ,
                     cellText(list, r, 0));
        QCOMPARE(Module1::gTDindex, 3);
        QCOMPARE(list->selectedItems().first()->row(), rowOf(list, QStringLiteral("apex")));
    }
}

// Samples the painted pixels, because the darker column is a matter of drawing and cannot be read
// from the items' texts.
void TestTolerance::selectedColumnIsPaintedDarker()
{
    Module1::gTDColumn = 8;
    ToleranceWndw *w = open();
    QTableWidget *list = w->ToleranceList();
    const QImage shot = list->viewport()->grab().toImage();
    // Left in each cell, where the right-aligned numbers leave the background.
    const auto background = [&](int row, int column) {
        const QRect r = list->visualItemRect(list->item(row, column));
        return shot.pixelColor(r.left() + 4, r.top() + 2);
    };
    // Two neighbouring rows are sampled because the expected colour takes the row into account.
    // Column 8 is the selected one and the other three are not.
    for (int row : {0, 1}) {
        for (int column : {6, 8, 9, 11}) {
            const QColor expected = ToleranceCore::CellColour(row, column, 8);
            QCOMPARE(background(row, column).rgb(), expected.rgb());
        }
    }
    // A fixed colour for one selected cell. The loop above compares the painting with
    // ToleranceCore::CellColour, so it would not notice if that function itself changed.
    QCOMPARE(background(1, 8).rgb(), QColor(160, 175, 175).rgb());
}

// Follows the conventional fraction size through typing, arrow steps and emptying. The course is
// 25 x 200 cGy, chosen so that the expected probability is exactly the level of the selected dose.
void TestTolerance::fractionSizeFieldAndArrows()
{
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Heart"));
    Module1::gTDColumn = 10;
    Module1::gCourse[0].totalDose = 5000;
    Module1::gCourse[0].numFractions = 25;
    Module1::gCourse[0].RxFrac = 200;
    ToleranceWndw *w = open();
    typeInto(w->TDDpF(), QStringLiteral("2.00")); // the point is swallowed
    QCOMPARE(w->TDDpF()->text(), QStringLiteral("200"));
    QCOMPARE(Module1::gTDDosePerFraction, 200.0);
    // 5000 cGy in 25 x 200 is the TD50 of the whole heart: 50%.
    QCOMPARE(w->NTCPList()->item(0, 6)->text(), QStringLiteral("50.00%"));

    UpDownArrows *arrows = w->TDNumFArrows();
    // One pixel from the top hits the up arrow, which adds 1: 200 becomes 201.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 1));
    QCOMPARE(Module1::gTDDosePerFraction, 201.0);
    QCOMPARE(w->TDDpF()->text(), QStringLiteral("201.0"));
    // Near the bottom edge is the down arrow, and Ctrl makes the step 5: 201 becomes 196.
    QTest::mouseClick(arrows, Qt::LeftButton, Qt::ControlModifier,
                      QPoint(arrows->width() / 2, arrows->height() - 2));
    QCOMPARE(Module1::gTDDosePerFraction, 196.0);
    // Emptied: a beep and the stored value again.
    w->TDDpF()->setFocus();
    QTest::keyClick(w->TDDpF(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->TDDpF(), Qt::Key_Backspace);
    // Exactly one beep in the whole test, so the decimal point swallowed earlier was dropped
    // silently.
    QCOMPARE(m_beeps, 1);
    QCOMPARE(w->TDDpF()->text(), QStringLiteral("196.0"));
    QCOMPARE(Module1::gTDDosePerFraction, 196.0);
}

// A fraction size of 0 can be typed but gives no number of fractions to compute with. The window
// must then show no probability, leave the course as it was and refuse OK with a message.
void TestTolerance::fractionSizeZeroKeepsThePlan()
{
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Heart"));
    RegimenClass &c = Module1::gCourse[0];
    c.NTCP = 0.3;
    const RegimenClass before = c;
    ToleranceWndw *w = open();
    // Read again after opening, because the window may compute a new probability as it opens. Only
    // the effect of typing 0 is to be measured.
    const double ntcp = c.NTCP;
    typeInto(w->TDDpF(), QStringLiteral("0"));
    QCOMPARE(Module1::gTDDosePerFraction, 0.0);
    QVERIFY2(w->NTCP()->text().contains(QStringLiteral("fraction size")),
             qPrintable(w->NTCP()->text()));
    QCOMPARE(cellText(w->NTCPList(), 0, 6), QString());
    QCOMPARE(c.NTCP, ntcp);

    QTest::mouseClick(w->OKButton(), Qt::LeftButton);
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().first().text.contains(QStringLiteral("fraction size is 0 cGy")));
    // OK must not close the window here, so that the user can correct the value.
    QVERIFY(ToleranceWndw::exists() && w->isVisible());
    QCOMPARE(c.name, before.name);
    QCOMPARE(c.totalDose, before.totalDose);
    QCOMPARE(c.numFractions, before.numFractions);
    QCOMPARE(c.RxFrac, before.RxFrac);
}

// Each field writes to the selected entry as it is typed in, and the table cell follows at once.
// The limits differ by field and by way of input, so typed values and arrow steps are checked
// separately.
void TestTolerance::entryFieldsEditTheSelectedEntry()
{
    const qint32 heart = ToleranceFixtures::indexOf(QStringLiteral("Heart"));
    Module1::gTDindex = heart;
    ToleranceWndw *w = open();
    QTableWidget *list = w->ToleranceList();
    const int row = rowOf(list, QStringLiteral("Heart"));
    // Refers to the element inside the global list, so it shows edits as they happen. It stays
    // valid only while the list is neither resized nor replaced.
    ToleranceClass &e = Module1::gTolerance[heart];

    typeInto(w->abRatio(), QStringLiteral("2.5"));
    QCOMPARE(e.abRatio, 2.5);
    QCOMPARE(cellText(list, row, 1), QStringLiteral("2.50"));
    QVERIFY(w->NTCP()->text().startsWith(QStringLiteral("For a/b=2.50")));
    typeInto(w->abRatio(), QStringLiteral("-1")); // the minus sign is swallowed
    QCOMPARE(e.abRatio, 1.0);

    typeInto(w->alpha(), QStringLiteral("150"));
    // The stored alpha is limited to 100, and the table shows that limit, while the field keeps
    // the text as typed so that the user is not interrupted.
    QCOMPARE(e.alpha[0], 100.0);
    QCOMPARE(cellText(list, row, 3), QStringLiteral("100.0000"));
    QCOMPARE(w->alpha()->text(), QStringLiteral("150"));

    typeInto(w->DT(), QStringLiteral("150"));
    QCOMPARE(e.DT, 150.0);
    UpDownArrows *dtArrows = w->DTArrows();
    QTest::mouseClick(dtArrows, Qt::LeftButton, {}, QPoint(dtArrows->width() / 2, 1));
    // Typing stored 150, but an arrow step is held to 100, so a step up from 150 ends at 100 and
    // the field is rewritten.
    QCOMPARE(e.DT, 100.0);
    QCOMPARE(w->DT()->text(), QStringLiteral("100.00"));
    QCOMPARE(cellText(list, row, 2), QStringLiteral("100.00"));

    typeInto(w->lateRepair(), QStringLiteral("0.05"));
    QCOMPARE(e.LateRepair, 0.05);
    QCOMPARE(cellText(list, row, 4), QStringLiteral("0.05"));

    // A click into a field, then another row: the field shows that entry's value and stores
    // nothing into it.
    const qint32 brain = ToleranceFixtures::indexOf(QStringLiteral("Brain"));
    // The third decimal does not fit the field, so a needless write-back on focus or selection
    // would show up as 2.33 in the entry.
    Module1::gTolerance[brain].abRatio = 2.333;
    QTest::mouseClick(w->abRatio(), Qt::LeftButton);
    clickCell(list, rowOf(list, QStringLiteral("Brain")), 1);
    QCOMPARE(w->abRatio()->text(), QStringLiteral("2.33"));
    QCOMPARE(Module1::gTolerance[brain].abRatio, 2.333);
    // The arrows step the value shown, rounded to the field.
    UpDownArrows *abArrows = w->AlphaBetaArrows();
    QTest::mouseClick(abArrows, Qt::LeftButton, {}, QPoint(abArrows->width() / 2, 1));
    // The step starts from the displayed 2.33, giving 2.34 and not 2.343.
    QCOMPARE(Module1::gTolerance[brain].abRatio, 2.34);
    // The entry edited earlier keeps its value, so the arrows act on the current selection and not
    // on the one the field was first used with.
    QCOMPARE(e.abRatio, 1.0);
}

// Row r of the NTCP table stands for 100 - 5r percent of the plan's dose per fraction, with the
// number of fractions unchanged. Selecting an entry fills the table and stores the first row's
// probability in the course.
void TestTolerance::ntcpTableFollowsTheSelection()
{
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("Organ"), 3, 0.1, 4500, 6000)};
    Module1::gTDindex = 0;
    Module1::gTDColumn = 5;
    Module1::gTDDosePerFraction = 180;
    RegimenClass &c = Module1::gCourse[0];
    c.totalDose = 6100; // not fractions x dose per fraction: it stays so
    c.numFractions = 30;
    c.RxFrac = 200;
    ToleranceWndw *w = open();
    QTableWidget *n = w->NTCPList();
    QCOMPARE(cellText(n, 0, 0), QStringLiteral("100.0"));
    QCOMPARE(cellText(n, 19, 0), QStringLiteral("5.0"));
    QCOMPARE(cellText(n, 0, 1), QStringLiteral("6000.0"));
    // Traced through: 30 x 2 Gy at a/b 3 is a BED of 100 Gy, and 4500 cGy in 25 x 180 is 72 Gy.
    // With alpha 0.1, exp(-0.1 x 28) = 0.0608, and 0.05 raised to that power is 0.8335. At 90% the
    // plan is 30 x 1.8 Gy, or 86.4 Gy, which gives 0.4918.
    QCOMPARE(cellText(n, 0, 6), QStringLiteral("83.35%"));
    QCOMPARE(cellText(n, 2, 6), QStringLiteral("49.18%"));
    QCOMPARE(c.totalDose, 6100.0);
    QCOMPARE(c.RxFrac, 200.0);
    // The course holds a fraction between 0 and 1, whereas the table and the sentence show
    // percent.
    QCOMPARE_NEAR(c.NTCP, 0.8335, 1e-3);
    QVERIFY(w->NTCP()->text().endsWith(QStringLiteral("so NTCP=83.35%")));
    // Deselecting keeps what the last computation wrote.
    w->ToleranceList()->clearSelection();
    // An empty selection is stored as -1, and the fields that belong to an entry go back to "0".
    QCOMPARE(Module1::gTDindex, -1);
    QCOMPARE(cellText(n, 0, 6), QStringLiteral("83.35%"));
    QCOMPARE(w->Selection()->text(), QStringLiteral("please select a tolerance dose"));
    QCOMPARE(w->abRatio()->text(), QStringLiteral("0"));
}

// OK turns the selected dose into the current course. Course 1 is made current and given another
// type first, so the test would notice if course 0 were written or the type were left alone.
void TestTolerance::okMakesTheToleranceCourse()
{
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Kidney"));
    Module1::gTDColumn = 7;
    Module1::gCourseNum = 1;
    Module1::gCourse[1].Init(1);
    Module1::gCourse[1].type = kHDR;
    int refreshed = 0;
    // The lambda refers to a local counter, so it has to be disconnected before this function
    // returns. For that reason no check that can return early stands between here and the
    // disconnect.
    const QMetaObject::Connection notices = QObject::connect(
        &PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
        [&](PlanNotices::Parts parts) {
            // One notice: the plan window's fields and the recalculated plan together.
            if ((parts & PlanNotices::CourseFields) && (parts & PlanNotices::Totals))
                ++refreshed;
        });
    ToleranceWndw *w = open();
    QTest::mouseClick(w->OKButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QObject::disconnect(notices);
    QVERIFY(!ToleranceWndw::exists());
    QCOMPARE(refreshed, 1);
    const RegimenClass &c = Module1::gCourse[1];
    QCOMPARE(c.name, QStringLiteral("TD 5%/5yr to Whole Kidney"));
    QCOMPARE(c.type, qint32(kEBRT));
    QCOMPARE(c.totalDose, 2300.0);
    QCOMPARE(c.numFractions, 12); // 2300 / 180 = 12.8
    // The fraction count is cut down and not rounded, so the dose per fraction rises to about
    // 191.67 cGy to keep the total at 2300.
    QCOMPARE_NEAR(c.RxFrac, 2300.0 / 12, 1e-12);
    // The plan's late alpha/beta is taken over from the entry, here the kidney's 2.
    QCOMPARE(Module1::gABLate, 2.0);
    QCOMPARE(Module1::gLateName, QStringLiteral("none"));
    QVERIFY(Msg::history().isEmpty());
}

// Without a selected entry there is no dose to make a course from, so OK acts as a plain close.
void TestTolerance::okWithoutAnEntryClosesAndChangesNothing()
{
    Module1::gTDindex = -1;
    const RegimenClass before = Module1::gCourse[0];
    const double abLate = Module1::gABLate;
    ToleranceWndw *w = open();
    QTest::mouseClick(w->OKButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ToleranceWndw::exists());
    QCOMPARE(Module1::gCourse[0].name, before.name);
    QCOMPARE(Module1::gCourse[0].totalDose, before.totalDose);
    QCOMPARE(Module1::gABLate, abLate);
}

// Cancel does not undo anything: entry, column and fraction size are stored as they are chosen and
// remain after the window is gone.
void TestTolerance::cancelClosesAndKeepsTheChoices()
{
    ToleranceWndw *w = open();
    QTableWidget *list = w->ToleranceList();
    clickCell(list, rowOf(list, QStringLiteral("Liver")), 9);
    typeInto(w->TDDpF(), QStringLiteral("190"));
    QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ToleranceWndw::exists());
    QCOMPARE(Module1::gTDindex, ToleranceFixtures::indexOf(QStringLiteral("Liver")));
    QCOMPARE(Module1::gTDColumn, 9);
    QCOMPARE(Module1::gTDDosePerFraction, 190.0);
    // Escape is the cancel key.
    w = open();
    QTest::keyClick(w, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ToleranceWndw::exists());
}

// Saves twice, first with a cancelled dialog and then with a real path, and reads the file back
// through the normal loader. The temporary home has to exist before the window offers its folder.
void TestTolerance::saveAsWritesAFileTheReaderReads()
{
    TemporaryHome home;
    QVERIFY(home.isValid());
    ToleranceWndw *w = open();
    QString offeredFolder, offeredName;
    // Takes the place of the file dialog: it records what was offered and returns an empty path,
    // which counts as cancelling.
    w->saveDialog = [&](const QString &folder, const QString &name) {
        offeredFolder = folder;
        offeredName = name;
        return QString();
    };
    QTest::mouseClick(w->SaveButton(), Qt::LeftButton);
    QVERIFY(Module1::gUserCanceled);
    QCOMPARE(offeredName, QStringLiteral("MyKLVTolerance.txt"));
    QVERIFY(offeredFolder.startsWith(home.path()));
    QVERIFY(offeredFolder.endsWith(QStringLiteral("/KLVData")));

    // Without this change the read-back could not be told apart from the table that was loaded at
    // the start.
    Module1::gTolerance[0].organ = QStringLiteral("Edited organ");
    w->saveDialog
        = [&](const QString &folder, const QString &name) { return QDir(folder).filePath(name); };
    QTest::mouseClick(w->SaveButton(), Qt::LeftButton);
    QVERIFY(!Module1::gUserCanceled);
    QVERIFY(ToleranceWndw::exists() && w->isVisible());
    QVERIFY(Msg::history().isEmpty());
    // A copy made before loading, because LoadTolerance refills the list it is compared with.
    const QList<ToleranceClass> saved = Module1::gTolerance;
    Module1::gPrefs.toleranceFile = QStringLiteral("MyKLVTolerance.txt");
    QVERIFY(Module1::LoadTolerance());
    QCOMPARE(Module1::gTolerance.size(), saved.size());
    QCOMPARE(Module1::gTolerance[0].organ, QStringLiteral("Edited organ"));
}

void TestTolerance::graphsShowsTheNTCPPlot()
{
    // Both are turned off first so that the button has to turn them on again for the check to
    // pass.
    Module1::gPlotAutoX = false;
    Module1::gPlotAutoY = false;
    ToleranceWndw *w = open();
    QTest::mouseClick(w->GraphBtn(), Qt::LeftButton);
    QCOMPARE(Module1::gWhichPlot, 9);
    QVERIFY(Module1::gPlotAutoX && Module1::gPlotAutoY);
    QVERIFY(PlotWndw::exists() && PlotWndw::instance()->isVisible());
    QVERIFY(ToleranceWndw::exists() && w->isVisible());
    // Hides the other windows so that the plot does not stay on screen during the tests that
    // follow.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != w)
            top->hide();
}

namespace {

// Looks through the open top-level windows by object name and returns null when there is no plot
// window.
QWidget *plotCanvas()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("PlotWndw"))
            return top->findChild<QWidget *>(QStringLiteral("Canvas1"));
    return nullptr;
}

// Draws the NTCP plot from the globals as they are at this moment, without any window. It serves
// as the reference for what the plot window should be showing.
QImage freshNTCPPlot(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it needs a background before anything is drawn or
    // compared.
    image.fill(Qt::white);
    QPainter g(&image);
    PlotCore::drawPlot(9, g, 0, 0, size.width(), size.height());
    return image;
}

// Runs several rounds because handling one event can post others, such as a repaint after a window
// is deleted. Deferred deletes are sent explicitly, as processEvents alone does not deliver them
// here.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

// Compares the open plot window with a reference in three states: tolerance window closed, open,
// and closed again. Nobody asks the plot to redraw, so it passes only if the plot reacts to the
// other window by itself.
void TestTolerance::ntcpPlotFollowsTheWindowOpeningAndClosing()
{
    // Brain, TD 50/5 of the whole organ, against the late BED; the plan's course has an alpha
    // and the plan a late alpha/beta of its own, so the two curves differ.
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Brain"));
    QVERIFY(Module1::gTDindex >= 0);
    Module1::gTDColumn = 10;
    Module1::gTDDosePerFraction = 180;
    Module1::gPlotNTCPasBED = true;
    Module1::gPlotAutoX = Module1::gPlotAutoY = true;
    Module1::gModel = 0;
    Module1::gABLate = 3;
    RegimenClass &course = Module1::gCourse[0];
    course.type = kEBRT;
    course.include = true;
    course.numFractions = 30;
    course.RxFrac = 200;
    course.totalDose = 6000;
    course.Alpha = 0.3;
    Module1::gWhichPlot = 9;

    // The entry's curve while the window shows, the plan's while it does not.
    const auto probabilityAt120 = [](bool shown) {
        const auto plot = Module1::MakeNtcpPlot(400, 400, shown);
        return plot ? 100 * Module1::NtcpAt(120, plot->ntcpAlpha, plot->tdBED, plot->tdLevel)
                    : -1.0;
    };
    // The entry's dose of 6000 cGy in 33 fractions is a BED of 114.55 Gy at the 50% level, so at
    // 120 Gy the value has to lie above 50. The margin of 0.005 holds it to two decimals.
    QVERIFY2(std::abs(probabilityAt120(true) - 58.79) < 0.005,
             qPrintable(QString::number(probabilityAt120(true))));
    QVERIFY(std::abs(probabilityAt120(false) - 58.79) > 1);

    Shell::showInFront(Shell::Window::Plots);
    QWidget *canvas = plotCanvas();
    QVERIFY(canvas);
    settle();
    // The canvas size is used for the reference, because a plot of another size would differ in
    // every part.
    const QImage closedPlot = freshNTCPPlot(canvas->size());
    QCOMPARE(firstPixelDifference(shownPixels(canvas), closedPlot), QString());

    ToleranceWndw *w = open();
    settle();
    QVERIFY(Module1::gToleranceShown);
    const QImage openPlot = freshNTCPPlot(canvas->size());
    // Makes sure that the two curves give different pictures. If they were alike, the comparisons
    // around this one would pass without the plot ever being redrawn.
    QVERIFY(!firstPixelDifference(openPlot, closedPlot).isEmpty());
    QVERIFY2(firstPixelDifference(shownPixels(canvas), openPlot).isEmpty(),
             "the plot shows the plan's curve while the tolerance window is open");

    QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
    settle();
    QVERIFY(!ToleranceWndw::exists());
    QVERIFY2(firstPixelDifference(shownPixels(canvas), closedPlot).isEmpty(),
             "the plot shows the entry's curve after the tolerance window closed");
    // The plot window is not removed by cleanup, so it is closed here.
    canvas->window()->close();
    settle();
}

// The flag means shown, not created: making the window leaves it false, showing sets it, and
// destroying the window without closing it first must clear it as well.
void TestTolerance::shownStateFollowsTheWindow()
{
    ToleranceWndw *w = ToleranceWndw::instance();
    QVERIFY(!Module1::gToleranceShown);
    w->show();
    QVERIFY(Module1::gToleranceShown);
    delete static_cast<QWidget *>(w);
    QVERIFY(!Module1::gToleranceShown);
}

// Saves a picture of each view, then measures the headings in the BED view.
void TestTolerance::screenshotsOfBothViews()
{
    Module1::gTDindex = ToleranceFixtures::indexOf(QStringLiteral("Heart"));
    Module1::gTDColumn = 10;
    Module1::gTDDosePerFraction = 200;
    Module1::gCourse[0].totalDose = 5000;
    Module1::gCourse[0].numFractions = 25;
    Module1::gCourse[0].RxFrac = 200;
    ToleranceWndw *w = open();
    // The lists lay out their columns from the event loop.
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(picturePath(QStringLiteral("tolerance-dose-view.png"))));
    QTest::mouseClick(w->BEDCheckBox(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(picturePath(QStringLiteral("tolerance-bed-view.png"))));
    // Every column heading fits its column.
    for (QTableWidget *list : {w->ToleranceList(), w->NTCPList()}) {
        QHeaderView *h = list->horizontalHeader();
        for (int c = 0; c < list->columnCount(); ++c) {
            // Some headings carry trailing blanks, which are not counted because cutting them
            // loses nothing.
            const QString text = list->horizontalHeaderItem(c)->text().trimmed();
            QVERIFY2(QFontMetrics(h->font()).horizontalAdvance(text) + 4 <= h->sectionSize(c),
                     qPrintable(text + QStringLiteral(" is cut")));
            // The last pixel of each column must lie inside the viewport, so that no column is
            // reached only by scrolling sideways.
            QVERIFY2(h->sectionViewportPosition(c) + h->sectionSize(c) <= list->viewport()->width(),
                     qPrintable(text + QStringLiteral(" lies past the list's edge")));
        }
    }
}

// Edit > Paste into the conventional fraction size is the user's edit, as typing is: the
// menu announces it to the field's window before it pastes.
void TestTolerance::menuPasteIsTheUsersEdit()
{
    ToleranceWndw *w = open();
    typeInto(w->TDDpF(), QStringLiteral("180"));
    QCOMPARE(Module1::gTDDosePerFraction, 180.0);
    QApplication::clipboard()->setText(QStringLiteral("150"));
    // With everything selected, the paste replaces the old 180 and does not insert into it.
    w->TDDpF()->selectAll();
    UserActionFlags::announceMenuEdit(w->TDDpF());
    w->TDDpF()->paste();
    QCOMPARE(w->TDDpF()->text(), QStringLiteral("150"));
    QCOMPARE(Module1::gTDDosePerFraction, 150.0);
}

KALVORA_TEST(TestTolerance)
#include "tst_tolerance.moc"

/*
 * Drives one live plan window through Qt Test and compares its layout, texts, key handling, menu
 * commands and closing with the global plan data in Module1. The tests run in the order of their
 * declaration and share that window, the courses in gCourse, the active index gCourseNum and the
 * course clipboard, so many of them put back what they changed. initTestCase writes a restore
 * document and opens the window from it, and quitSavesPlanAndPosition ends the sequence by closing
 * the window. Questions to the user go to a handler that stores the request in m_asked and returns
 * a button index as the answer.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "esc/ESCWndw.h"
#include "files/PlanFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "planwindow/KLVWndw.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

// Qt Test finds the tests through the private slots: initTestCase and cleanupTestCase run once
// around the whole set, init runs before each test row, and a slot ending in _data supplies the
// rows for the slot of the same name without that ending.
class TestKLVWndw : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void opensWithRestoredPlan();
    void geometry_data();
    void geometry();
    void captionsFitTheirControls();
    void labelsShowTheirGroupBoxBehindThem();
    void texts_data();
    void texts();
    void keyFiltersAndFlags_data();
    void keyFiltersAndFlags();
    void swallowedKeySetsTheFlag();
    void tabOrderOfValueFields();
    void courseButtonMakesItsCourseActive();
    void quitQuestion_data();
    void quitQuestion();
    void menuCaptionsFollowActiveCourse();
    void copyPasteCourse();
    void pasteEquivalentCourse();
    void pasteAfterNew();
    void cutCourse();
    void clearCourse();
    void pasteBeforeCopyIsNotHandled();
    void pasteShortcutFollowsCopy();
    void windowFrame();
    void textSizes_data();
    void textSizes();
    void courseListShowsEveryRow();
    void wheelLeavesPopupMenus();
    void arrowKeysLeaveLockButtons();
    // Closes the window: keep it last.
    void quitSavesPlanAndPosition();

private:
    // Gives a widget's rectangle in the coordinates of the window's content area, so widgets
    // nested in group boxes can be compared in one system.
    static QRect contentRect(QWidget *w);
    // Requests received since the last clear. Tests read its size to prove that a question was
    // asked once or not at all.
    QList<Msg::Request> m_asked;
};

void TestKLVWndw::initTestCase()
{
    Module1::InitGlobals();
    // A restore document holding a plan that differs from the defaults.
    QFile::remove(QDir(Paths::prefsFolder()).filePath(QStringLiteral("KLVRestore")));
    // Both names must differ from the defaults such as "Course #1", or a restored course could not
    // be told from a freshly initialised one.
    Module1::gCourse[0].name = QStringLiteral("Restored primary");
    Module1::gCourse[0].include = true;
    Module1::gCourse[1].name = QStringLiteral("Restored boost");
    Module1::gCourse[1].include = true;
    QVERIFY(Module1::LoadRestore()); // missing: written from the plan above
    // With the file written, the courses in memory go back to their defaults. The names seen later
    // can then come only from the file. Init takes the index from 0, while the default names count
    // from 1: index 0 becomes "Course #1".
    for (int i = 0; i < 8; ++i)
        Module1::gCourse[size_t(i)].Init(i);
    QCOMPARE(Module1::gCourse[0].name, QStringLiteral("Course #1"));
    // Must be clear before the window is created, because a window created while the application
    // quits does not load the plan.
    App::instance()->setQuitting(false);
    // Installed before the window exists, so that a question raised during opening would be
    // answered here too.
    Msg::setHandler([this](const Msg::Request &r) {
        m_asked << r;
        return 1; // "Don't quit" unless a test says otherwise
    });
    // The first call creates the window. Later calls return the same object until it is closed and
    // deleted.
    KLVWndw::instance();
}

void TestKLVWndw::cleanupTestCase()
{
    // Answer 0 means "Quit", so the close below goes through. The usual answer 1 would keep the
    // window open.
    Msg::setHandler([](const Msg::Request &) { return 0; });
    // Asked first because instance() would otherwise create a window just to close it. After a
    // full run there is one: the window that quitSavesPlanAndPosition creates at its end.
    if (KLVWndw::exists())
        KLVWndw::instance()->close();
    // Pending events run while the answering handler is still in place; it is removed last.
    QCoreApplication::processEvents();
    App::instance()->setQuitting(false);
    Msg::setHandler(nullptr);
}

void TestKLVWndw::init()
{
    // Runs before each data row as well, so the counts of questions start at zero for a row and
    // not just for a test.
    m_asked.clear();
}

QRect TestKLVWndw::contentRect(QWidget *w)
{
    QWidget *content = KLVWndw::instance()->content();
    // Maps the widget's top left corner and keeps its size. PatientName, for example, is expected
    // at (148, 19) in the content, and its parent GroupBox10 starts at (20, 8), so its own
    // position inside the box is (128, 11).
    return QRect(w->mapTo(content, QPoint()), w->size());
}

// Has to come before the tests that overwrite courses, since it looks at the plan as the opening
// window loaded it.
void TestKLVWndw::opensWithRestoredPlan()
{
    KLVWndw *w = KLVWndw::instance();
    QCOMPARE(Module1::gCourse[0].name, QStringLiteral("Restored primary"));
    QCOMPARE(Module1::gCourse[1].name, QStringLiteral("Restored boost"));
    QCOMPARE(w->CourseListBox()->topLevelItemCount(), 8);
    // Row 1 belongs to gCourse[1], and column 1 holds the course name.
    QCOMPARE(w->CourseListBox()->topLevelItem(1)->text(1), QStringLiteral("Restored boost"));
    QCOMPARE(w->TotalsListBox()->topLevelItemCount(), 1);
    QCOMPARE(w->windowTitle(), QStringLiteral("Kalvora"));
    QCOMPARE(w->content()->size(), QSize(1000, 680));
    // The version text also serves as a trace of opening: quitSavesPlanAndPosition clears it and
    // expects it to stay empty when the window is created during quitting.
    QVERIFY(Module1::gVersion.startsWith(QStringLiteral("Version ")));
}

// The rectangles are in content coordinates even where the parent column names a group box, so
// moving a box shifts the expected values of its children too.
void TestKLVWndw::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("parent");
    QTest::newRow("patient group") << "GroupBox10" << QRect(20, 8, 670, 100) << "content";
    QTest::newRow("patient name") << "PatientName" << QRect(148, 19, 200, 20) << "GroupBox10";
    QTest::newRow("patient arrow") << "PatientPopupArrow" << QRect(355, 25, 10, 10) << "GroupBox10";
    QTest::newRow("planner") << "PlannerName" << QRect(797, 79, 150, 20) << "GroupBox1";
    QTest::newRow("biology group") << "GroupBox6" << QRect(20, 116, 960, 110) << "content";
    QTest::newRow("tissue sets") << "ABMenu" << QRect(85, 157, 210, 20) << "GroupBox6";
    QTest::newRow("BED read-out") << "BEDCanvas" << QRect(540, 126, 426, 84) << "GroupBox6";
    QTest::newRow("alpha/beta") << "AlphaBetaField" << QRect(341, 127, 45, 20) << "GroupBox6";
    QTest::newRow("IMR group") << "IMRGroupBox" << QRect(20, 235, 960, 400) << "content";
    QTest::newRow("course list") << "CourseListBox" << QRect(32, 285, 934, 142) << "IMRGroupBox";
    // The list covers the rows 285 to 426 (285 + 142 - 1) and the totals start at 426, so the two
    // share one pixel row. Their left edge and width are equal, which courseListShowsEveryRow
    // relies on for aligned columns.
    QTest::newRow("totals") << "TotalsListBox" << QRect(32, 426, 934, 17) << "IMRGroupBox";
    QTest::newRow("course 8") << "BevelButton7" << QRect(861, 450, 105, 22) << "IMRGroupBox";
    QTest::newRow("total dose") << "CourseTD" << QRect(179, 543, 60, 20) << "IMRGroupBox";
    QTest::newRow("total dose arrows")
        << "CourseTDArrows" << QRect(246, 542, 13, 23) << "IMRGroupBox";
    QTest::newRow("incl text") << "InclText" << QRect(350, 551, 264, 38) << "GroupBox11";
    QTest::newRow("ESC") << "ESCBtn" << QRect(647, 257, 210, 24) << "IMRGroupBox";
    QTest::newRow("makeup") << "MakeupBtn" << QRect(528, 257, 110, 24) << "IMRGroupBox";
    QTest::newRow("new patient") << "ResetBtn" << QRect(880, 646, 100, 20) << "content";
    QTest::newRow("calendar") << "CalendarBtn" << QRect(387, 644, 155, 24) << "content";
}

void TestKLVWndw::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, parent);
    // The search goes through nested children by object name, so the name column must match the
    // object name exactly.
    QWidget *w = KLVWndw::instance()->content()->findChild<QWidget *>(name);
    // A failed check returns from the test function, so the null pointer is not used below.
    QVERIFY(w);
    QCOMPARE(contentRect(w), rect);
    QCOMPARE(w->parentWidget()->objectName(), parent);
}

void TestKLVWndw::captionsFitTheirControls()
{
    // Labels, check boxes, radio buttons and buttons show their whole caption.
    KLVWndw *w = KLVWndw::instance();
    // Misfits are collected and reported together, so one run names them all instead of stopping
    // at the first.
    QStringList clipped;
    for (QLabel *l : w->content()->findChildren<QLabel *>()) {
        // Measured in the label's own font, because sizes differ between controls, as textSizes
        // shows.
        if (QFontMetrics(l->font()).horizontalAdvance(l->text()) > l->width())
            clipped << l->objectName();
    }
    for (QAbstractButton *b : w->content()->findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty())
            continue;
        // Starts from the full width and takes off what is drawn beside the caption. MakeupBtn is
        // 110 wide, for example, so 110 - 24 = 86 pixels remain for "Makeup...".
        int room = b->width();
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            room -= 20; // the indicator and its spacing
        else if (QStringList {"ESCBtn", "MakeupBtn", "GraphBtn", "CalendarBtn", "PreviewBtn",
                              "PatientDatabaseBtn"}
                     .contains(b->objectName()))
            room -= 24; // the icon
        if (QFontMetrics(b->font()).horizontalAdvance(b->text()) > room)
            clipped << b->objectName();
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char(' '))));
    // The fixed layout is measured in the application's font; a missing family would
    // silently fall back to another with other widths.
    QCOMPARE(QFontInfo(w->PatientName()->font()).family(), QStringLiteral("Liberation Sans"));
    // QFontInfo reports the font really in use, whereas the family of the QFont itself would just
    // repeat the request.
    QCOMPARE(QFontInfo(w->CourseListBox()->font()).family(), QStringLiteral("Liberation Sans"));
    // The picture is written for viewing and is not compared with a reference.
    const QString out = picturePath(QStringLiteral("klvwndw.png"));
    QVERIFY(w->grab().save(out));
}

void TestKLVWndw::labelsShowTheirGroupBoxBehindThem()
{
    // A label's top and bottom pixel rows hold no text: there, the window must look the same
    // with the label shown and hidden.
    KLVWndw *w = KLVWndw::instance();
    QStringList patches;
    int compared = 0;
    for (QLabel *l : w->content()->findChildren<QLabel *>()) {
        // A hidden label would give two equal pictures and prove nothing, and a very low one has
        // no rows free of text. isVisibleTo(w) ignores whether the window itself is on screen.
        if (!l->isVisibleTo(w) || l->height() < 4)
            continue;
        QWidget *parent = l->parentWidget();
        // In the parent's coordinates, and taken once, so both pictures show the same area.
        const QRect area = l->geometry();
        // The parent is grabbed and not the label, because the picture must contain what the group
        // box paints underneath.
        const QImage shown = parent->grab(area).toImage();
        l->hide();
        const QImage behind = parent->grab(area).toImage();
        // Shown again at once, since the next labels and the later tests use the same window.
        l->show();
        const int last = shown.height() - 1;
        // The size comes first, because reading pixels beyond the smaller picture would be
        // invalid. The loop ends at the first difference; a label 20 pixels high is compared in
        // rows 0 and 19.
        bool same = shown.size() == behind.size();
        for (int x = 0; same && x < shown.width(); ++x)
            same = shown.pixel(x, 0) == behind.pixel(x, 0)
                && shown.pixel(x, last) == behind.pixel(x, last);
        if (!same)
            patches << l->objectName();
        ++compared;
    }
    // Keeps the test from passing on nothing: with no label compared, the list of patches would be
    // empty as well.
    QVERIFY(compared > 20);
    QVERIFY2(patches.isEmpty(),
             qPrintable(QStringLiteral("labels with a background patch: ")
                        + patches.join(QLatin1Char(' '))));
    const QString out = picturePath(QStringLiteral("klvwndw_header.png"));
    QVERIFY(w->GroupBox10()->grab().save(out));
}

void TestKLVWndw::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::newRow("more") << "PatientInfoBtn"
                          << "More..."
                          << "";
    // The comparison is exact, including the space at the end of the tip.
    QTest::newRow("help") << "HelpBtn"
                          << "User Guide"
                          << "Opens a local copy of the user guide in your web browser. Note: the "
                             "internet version of the user guide may contain more up-to-date "
                             "information than your local version. You can access the internet "
                             "version from the Help menu. ";
    QTest::newRow("makeup") << "MakeupBtn"
                            << "Makeup..."
                            << "opens the makeup course calculator.";
    QTest::newRow("IMR") << "IMRGroupBox"
                         << "Integrated Multicourse Regimen (IMR)"
                         << "";
    QTest::newRow("sequence") << "CourseSequence"
                              << "Concomitant"
                              << "";
    QTest::newRow("RBE arrows") << "CourseRBEArrows"
                                << ""
                                << "";
}

void TestKLVWndw::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    QWidget *w = KLVWndw::instance()->content()->findChild<QWidget *>(name);
    QVERIFY(w);
    // Stays empty for a widget of none of the three kinds below, which then matches a row with an
    // empty caption.
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        text = g->title();
    QCOMPARE(text, caption);
    QCOMPARE(w->toolTip(), tip);
}

void TestKLVWndw::keyFiltersAndFlags_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    // The rejected letter is dropped and typing goes on after it, so "2a5" leaves "25".
    QTest::newRow("letter in dose per fraction") << "CourseRxF"
                                                 << "2a5"
                                                 << "25";
    QTest::newRow("point in dose per fraction") << "CourseRxF"
                                                << "2.5"
                                                << "2.5";
    // The number of fractions is a whole number, so the point is dropped and "2.5" becomes "25".
    // The dose per fraction keeps it as 2.5.
    QTest::newRow("point in fractions") << "CourseNumF"
                                        << "2.5"
                                        << "25";
    QTest::newRow("any key in title") << "CourseTitle"
                                      << "Bo.st"
                                      << "Bo.st";
}

// Typed text passes the field's key filter and reaches the course as the user's edit.
void TestKLVWndw::keyFiltersAndFlags()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, result);
    KLVWndw *w = KLVWndw::instance();
    auto *edit = w->content()->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // The results are read from gCourse[0], so it has to be the active course before the window is
    // initialised.
    Module1::gCourseNum = 0;
    w->Init(); // every flag clear
    // With the old text selected, the first accepted key replaces it. Otherwise the keys would be
    // added to the value already shown.
    edit->selectAll();
    QTest::keyClicks(edit, keys);
    QCOMPARE(edit->text(), result);
    // Read right after the keys, without Enter or a change of focus, so the edit has to reach the
    // course while it is being typed.
    const RegimenClass &c = Module1::gCourse[0];
    if (field == QLatin1String("CourseRxF"))
        QCOMPARE(c.RxFrac, result.toDouble());
    else if (field == QLatin1String("CourseNumF"))
        QCOMPARE(c.numFractions, result.toInt());
    else
        QCOMPARE(c.name, result);
    // Puts the course back to its defaults and then has the window take up the change, for the
    // tests that follow.
    Module1::gCourse[0].Init(0);
    w->UpdateAllTreatment();
    w->HandleTRChanged();
}

void TestKLVWndw::swallowedKeySetsTheFlag()
{
    KLVWndw *w = KLVWndw::instance();
    // Clears the flags first, so that the one checked below can come only from the key.
    w->Init();
    const QString before = w->CourseNumF()->text();
    QTest::keyClick(w->CourseNumF(), Qt::Key_A);
    QCOMPARE(w->CourseNumF()->text(), before);
    // The flag records the key press and not a change of text: the letter is filtered out, the
    // field stays as it was, and the flag is set all the same.
    QVERIFY(w->courseNFDirty);
    w->Init();
}

void TestKLVWndw::tabOrderOfValueFields()
{
    KLVWndw *w = KLVWndw::instance();
    QStringList order;
    QWidget *at = w->CourseTitle();
    // The focus chain is a ring. The walk ends after eight matching fields or on returning to the
    // title, and the guard bounds it at 400 steps if neither happens.
    for (int guard = 0; guard < 400 && order.size() < 8; ++guard) {
        // The chain also holds widgets that take no focus, such as labels, so the condition below
        // has to pick out the value fields.
        at = at->nextInFocusChain();
        if (at == w->CourseTitle())
            break;
        // Rows hidden or locked for the course's modality keep their place in the chain.
        if (at->focusPolicy() & Qt::TabFocus && qobject_cast<QLineEdit *>(at)
            && at->objectName().startsWith(QLatin1String("Course")))
            order << at->objectName();
    }
    QCOMPARE(order,
             (QStringList {"CourseTD", "CourseNumF", "CourseRxF", "CourseDoseRxPct",
                           "CourseDoseRate", "CourseTime", "CourseRBE", "CourseDoseTxPct"}));
}

void TestKLVWndw::courseButtonMakesItsCourseActive()
{
    KLVWndw *w = KLVWndw::instance();
    // The number in the button's name is the course index, so BevelButton2 activates index 2,
    // which the user sees as Course #3.
    QTest::mouseClick(w->BevelButton2(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 2);
    QVERIFY(w->BevelButton2()->isChecked());
    QVERIFY(!w->BevelButton0()->isChecked());
    // A click on the active course's button leaves it on.
    QTest::mouseClick(w->BevelButton2(), Qt::LeftButton);
    QVERIFY(w->BevelButton2()->isChecked());
    // A button without focus leaves the keyboard focus where it was when the user switches
    // courses.
    QCOMPARE(w->BevelButton2()->focusPolicy(), Qt::NoFocus);
    // Goes back through the button and not by setting gCourseNum, so the window and the index
    // agree for the next test.
    QTest::mouseClick(w->BevelButton0(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 0);
}

// The answer is an index into the question's buttons: 0 is "Quit" and 1 is "Don't quit".
void TestKLVWndw::quitQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("don't quit") << 1 << false;
    QTest::newRow("quit") << 0 << true;
}

void TestKLVWndw::quitQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    KLVWndw *w = KLVWndw::instance();
    QVERIFY(w->Event_CancelClose(true) == false); // quitting: no question
    QVERIFY(m_asked.isEmpty());
    // The flag is read below as the result of the answer, so it has to start clear.
    App::instance()->setQuitting(false);

    Msg::setHandler([this, answer](const Msg::Request &r) {
        m_asked << r;
        return answer;
    });
    // True means that the close is refused, hence the negation below: answer 1 gives cancelled =
    // true and leaves quitting() false, and answer 0 gives the reverse.
    const bool cancelled = w->Event_CancelClose(false);
    QCOMPARE(cancelled, !closes);
    QCOMPARE(App::instance()->quitting(), closes);
    QCOMPARE(m_asked.size(), 1);
    // Refers to an element of m_asked, so it may be read only until the list is cleared further
    // down.
    const Msg::Request &r = m_asked.first();
    QCOMPARE(r.text, QStringLiteral("Do you want to quit Kalvora?"));
    QCOMPARE(r.informative, QStringLiteral("If you close this window the application will quit."));
    QCOMPARE(r.buttons, (QStringList {QStringLiteral("Quit"), QStringLiteral("Don't quit")}));
    QCOMPARE(r.icon, Msg::Icon::Question);
    // Both values are indices into the buttons above.
    QCOMPARE(r.defaultButton, 0);
    QCOMPARE(r.cancelButton, 1);
    // The "quit" row has set the flag. It is cleared so that the close below starts as in a
    // running application.
    App::instance()->setQuitting(false);
    // Back to the declining answer for both rows. With answer 0 still in force, the close below
    // would end the window that later tests need.
    Msg::setHandler([this](const Msg::Request &req) {
        m_asked << req;
        return 1;
    });
    // Declining through the close box leaves the window open.
    m_asked.clear();
    // close() returns false when the window refuses the close event. This goes the way of a user's
    // click, while the call above tested the decision directly.
    QVERIFY(!w->close());
    QVERIFY(KLVWndw::exists() && w->isVisible());
    QCOMPARE(m_asked.size(), 1);
}

void TestKLVWndw::menuCaptionsFollowActiveCourse()
{
    KLVWndw *w = KLVWndw::instance();
    // Setting the index directly does not touch the menus, so updateMenus has to follow. Captions
    // count from 1: index 2 reads "#3" and index 7 reads "#8".
    Module1::gCourseNum = 2;
    w->updateMenus();
    KLVMenuBar *bar = KLVMenuBar::instance();
    QCOMPARE(bar->item("EditCutCourse")->text(), QStringLiteral("Cut Course #3"));
    QCOMPARE(bar->item("EditCopyCourse")->text(), QStringLiteral("Copy Course #3"));
    QCOMPARE(bar->item("EditPasteCourse")->text(), QStringLiteral("Paste Course #3"));
    QCOMPARE(bar->item("EditClearCourse")->text(), QStringLiteral("Clear Course #3"));
    // Compared with the flag and not with a fixed value, because the state of the clipboard
    // depends on the tests before.
    QCOMPARE(bar->item("EditPasteCourse")->isEnabled(), Module1::gRegimenClipboardValid);
    Module1::gCourseNum = 7;
    w->updateMenus();
    QCOMPARE(w->EditClearCourse()->text(), QStringLiteral("Clear Course #8"));
    // Every item of the bar has its accessor.
    QVERIFY(w->FileMenu() && w->HelpMenu() && w->UntitledSeparator3() && w->HelpUpdates());
    QVERIFY(w->UntitledSeparator3()->isSeparator());
    Module1::gCourseNum = 0;
}

void TestKLVWndw::copyPasteCourse()
{
    KLVWndw *w = KLVWndw::instance();
    RegimenClass &source = Module1::gCourse[1];
    source.name = QStringLiteral("Boost");
    source.numFractions = 5;
    source.RxFrac = 200;
    source.include = true;
    // Set at the destination beforehand, so that its absence afterwards shows that the paste
    // overwrites this field too.
    Module1::gCourse[4].AcuteIntended = true;
    // The menu commands act on the course named by gCourseNum, so it is set before each command.
    Module1::gCourseNum = 1;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditCopyCourse"), -1));
    QVERIFY(Module1::gRegimenClipboardValid);
    w->updateMenus();
    QVERIFY(KLVMenuBar::instance()->item("EditPasteCourse")->isEnabled());

    Module1::gCourseNum = 4;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditPasteCourse"), -1));
    const RegimenClass &dest = Module1::gCourse[4];
    QCOMPARE(dest.name, QStringLiteral("copy of Boost"));
    // The source was given no total: 5 fractions of 200 make 1000, so the paste must be followed
    // by a recalculation.
    QCOMPARE(dest.totalDose, 1000.0);
    QVERIFY(dest.include);
    QVERIFY(!dest.AcuteIntended);
    // The pasted course takes the index of its new place and not that of the source.
    QCOMPARE(dest.courseNum, 4);
    QCOMPARE(Module1::gCourse[1].name, QStringLiteral("Boost"));
    QCOMPARE(Module1::gCourseNum, 4);
    // The list shows the pasted course after the recalculation.
    QCOMPARE(w->CourseListBox()->topLevelItem(4)->text(1), QStringLiteral("copy of Boost"));
    // The clipboard keeps its course.
    Module1::gCourseNum = 5;
    // A second paste gives "copy of Boost" again and not "copy of copy of Boost": the prefix goes
    // to the pasted course, while the clipboard keeps the plain name.
    QVERIFY(w->handleMenuItem(QStringLiteral("EditPasteCourse"), -1));
    QCOMPARE(Module1::gCourse[5].name, QStringLiteral("copy of Boost"));
    Module1::gCourseNum = 0;
}

void TestKLVWndw::pasteEquivalentCourse()
{
    KLVWndw *w = KLVWndw::instance();
    Module1::gAlt.Init(0);
    Module1::gAlt.name = QStringLiteral("ESC");
    Module1::gAlt.numFractions = 5;
    Module1::gAlt.RxFrac = 800;
    // Starts at 0 so that the change to 1 can be seen. It is made in the clipboard during the
    // copy, and the paste below carries it into the plan.
    Module1::gAlt.EBRTLockedField = 0;
    QVERIFY(ESCWndw::instance()->_EditCopyCourse_Action());
    QCOMPARE(Module1::gRegimenClipboard.EBRTLockedField, 1);
    QCOMPARE(Module1::gAlt.EBRTLockedField, 0); // the calculator's course is unchanged

    Module1::gCourseNum = 2;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditPasteCourse"), -1));
    const RegimenClass &dest = Module1::gCourse[2];
    QCOMPARE(dest.name, QStringLiteral("copy of ESC"));
    QCOMPARE(dest.numFractions, 5);
    QCOMPARE(dest.RxFrac, 800.0);
    QCOMPARE(dest.EBRTLockedField, 1);
    QCOMPARE(dest.courseNum, 2);
    // Resets the target, the calculator's course and the active index, so that later tests do not
    // meet these values.
    Module1::gCourse[2].Init(2);
    Module1::gAlt.Init(0);
    Module1::gCourseNum = 0;
}

// New leaves the clipboard as it was: a course copied from the old plan pastes into the new.
void TestKLVWndw::pasteAfterNew()
{
    KLVWndw *w = KLVWndw::instance();
    RegimenClass &source = Module1::gCourse[1];
    source.name = QStringLiteral("Old plan boost");
    source.include = true;
    source.numFractions = 8;
    source.RxFrac = 250;
    Module1::gCourseNum = 1;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditCopyCourse"), -1));
    QVERIFY(w->handleMenuItem(QStringLiteral("FileNew"), -1));
    // The default name shows that New has really replaced the old plan, so the name pasted below
    // can come only from the clipboard.
    QCOMPARE(Module1::gCourse[1].name, QStringLiteral("Course #2"));
    QVERIFY(Module1::gRegimenClipboardValid);
    QVERIFY(KLVMenuBar::instance()->item("EditPasteCourse")->isEnabled());

    Module1::gCourseNum = 3;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditPasteCourse"), -1));
    const RegimenClass &dest = Module1::gCourse[3];
    QCOMPARE(dest.name, QStringLiteral("copy of Old plan boost"));
    QCOMPARE(dest.numFractions, 8);
    QCOMPARE(dest.RxFrac, 250.0);
    // Inclusion is copied along with the course, and it decides the total below: 8 fractions for
    // the pasted course alone, or 30 + 8 = 38 if the first course is included as well.
    QVERIFY(dest.include);
    QCOMPARE(w->CourseListBox()->topLevelItem(3)->text(1),
             QStringLiteral("copy of Old plan boost"));
    // The pasted course counts in the new plan's totals.
    QCOMPARE(Module1::gTotalNumFractions, Module1::gCourse[0].include ? 30 + 8 : 8);
    Module1::gCourse[3].Init(3);
    Module1::gCourseNum = 0;
    w->HandleTRChanged();
}

void TestKLVWndw::cutCourse()
{
    KLVWndw *w = KLVWndw::instance();
    Module1::gCourse[3].name = QStringLiteral("Cut me");
    Module1::gCourse[3].include = true;
    // Set directly and different from the default total, to show that the cut takes the stored
    // value over without recalculating it.
    Module1::gCourse[3].totalDose = 4500;
    Module1::gCourseNum = 3;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditCutCourse"), -1));
    QCOMPARE(Module1::gRegimenClipboard.name, QStringLiteral("Cut me"));
    QCOMPARE(Module1::gRegimenClipboard.totalDose, 4500.0);
    // Cutting resets the course in place and does not remove it, so the courses behind it keep
    // their index.
    QCOMPARE(Module1::gCourse[3].name, QStringLiteral("Course #4"));
    QVERIFY(!Module1::gCourse[3].include);
    // The default total: 30 fractions of 200 give 6000.
    QCOMPARE(Module1::gCourse[3].totalDose, 6000.0);
    QCOMPARE(w->CourseListBox()->topLevelItem(3)->text(1), QStringLiteral("Course #4"));
    Module1::gCourseNum = 0;
}

void TestKLVWndw::clearCourse()
{
    KLVWndw *w = KLVWndw::instance();
    // A marker written straight into the clipboard. Unlike a cut, clearing must leave it there.
    Module1::gRegimenClipboard.name = QStringLiteral("Kept");
    Module1::gCourse[6].name = QStringLiteral("Old");
    // Differs from the default of 200, so the reset can be seen in the dose as well as in the
    // name.
    Module1::gCourse[6].RxFrac = 300;
    Module1::gCourseNum = 6;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditClearCourse"), -1));
    QCOMPARE(Module1::gCourse[6].name, QStringLiteral("Course #7"));
    QCOMPARE(Module1::gCourse[6].RxFrac, 200.0);
    QCOMPARE(Module1::gRegimenClipboard.name, QStringLiteral("Kept"));
    QVERIFY(m_asked.isEmpty()); // no confirmation
    Module1::gCourseNum = 0;
}

void TestKLVWndw::pasteBeforeCopyIsNotHandled()
{
    const bool valid = Module1::gRegimenClipboardValid;
    // Only the flag is cleared, while the clipboard may still hold a course from an earlier test:
    // the flag decides whether a paste is possible, not the contents.
    Module1::gRegimenClipboardValid = false;
    const QString before = Module1::gCourse[0].name;
    // False reports the command as not handled, and the active course must be unchanged.
    QVERIFY(!KLVWndw::instance()->handleMenuItem(QStringLiteral("EditPasteCourse"), -1));
    QCOMPARE(Module1::gCourse[0].name, before);
    KLVWndw::instance()->updateMenus();
    QVERIFY(!KLVMenuBar::instance()->item("EditPasteCourse")->isEnabled());
    Module1::gRegimenClipboardValid = valid;
}

// "Paste Course" is disabled while the clipboard is empty, which also blocks its shortcut; a
// copy must enable it at once, not only at the next opening of the Edit menu.
void TestKLVWndw::pasteShortcutFollowsCopy()
{
    KLVWndw *w = KLVWndw::instance();
    const bool valid = Module1::gRegimenClipboardValid;
    Module1::gRegimenClipboardValid = false;
    // Brings the menu item into its disabled starting state, since changing the flag alone does
    // not reach the menu.
    w->updateMenus();
    QVERIFY(!w->EditPasteCourse()->isEnabled());
    Module1::gCourseNum = 0;
    QVERIFY(w->handleMenuItem(QStringLiteral("EditCopyCourse"), -1));
    // There is deliberately no updateMenus call in between: the copy command itself has to refresh
    // the item.
    QVERIFY(w->EditPasteCourse()->isEnabled());

    // A copy made elsewhere (the equivalent course calculator) shows when the window is
    // activated again.
    Module1::gRegimenClipboardValid = false;
    w->updateMenus();
    // The flag changes here without the menu being told, so the item stays disabled until the
    // activation event arrives.
    Module1::gRegimenClipboardValid = true;
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers at once, so the result can be checked on the next line without a real
    // change of the active window.
    QCoreApplication::sendEvent(w, &activate);
    QVERIFY(w->EditPasteCourse()->isEnabled());
    Module1::gRegimenClipboardValid = valid;
    w->updateMenus();
}

void TestKLVWndw::windowFrame()
{
    KLVWndw *w = KLVWndw::instance();
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint); // else the platform adds its own buttons
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
    // Not resizable: the window's size is fixed to its content and menu bar.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->content()->size(), QSize(1000, 680));
}

void TestKLVWndw::textSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels"); // 0: the application's default font
    QTest::addColumn<bool>("bold");
    QTest::newRow("patient name") << "PatientName" << 12 << false;
    QTest::newRow("more") << "PatientInfoBtn" << 0 << false;
    QTest::newRow("set") << "StdBiologyBtn" << 0 << false;
    QTest::newRow("IMR caption") << "IMRGroupBox" << 12 << false;
    QTest::newRow("half-life") << "CourseThalfText" << 10 << false;
    QTest::newRow("course list") << "CourseListBox" << 10 << false;
    QTest::newRow("totals") << "TotalsListBox" << 10 << false;
    QTest::newRow("inclusion note") << "InclText" << 10 << false;
    QTest::newRow("treated dose") << "CourseRxF2Label" << 10 << false;
    QTest::newRow("course selector") << "BevelButton5" << 12 << true;
    QTest::newRow("ESC") << "ESCBtn" << 12 << false;
    QTest::newRow("save to database") << "SaveBtn" << 12 << true;
    QTest::newRow("new patient") << "ResetBtn" << 12 << false;
}

void TestKLVWndw::textSizes()
{
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QWidget *w = KLVWndw::instance()->content()->findChild<QWidget *>(name);
    QVERIFY(w);
    // Default fonts are compared as a whole, because pixelSize() returns -1 for a font whose size
    // is set in points.
    if (pixels == 0)
        QCOMPARE(w->font(), QApplication::font());
    else
        QCOMPARE(w->font().pixelSize(), pixels);
    QCOMPARE(w->font().bold(), bold);
}

void TestKLVWndw::courseListShowsEveryRow()
{
    QTreeWidget *list = KLVWndw::instance()->CourseListBox();
    QCOMPARE(list->topLevelItemCount(), 8);
    QVERIFY(!list->isHeaderHidden());
    QVERIFY(!list->verticalScrollBar()->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // The viewport excludes the header and the frame, and visualItemRect uses the same
    // coordinates, so the two can be compared directly.
    const QRect view = list->viewport()->rect();
    for (int r = 0; r < 8; ++r) {
        const QRect row = list->visualItemRect(list->topLevelItem(r));
        // Eight rows of 15 pixels need 120 of the list's 142, which leaves 22 for the header and
        // the frame. Higher rows would soon bring up a scroll bar.
        QCOMPARE(row.height(), 15);
        // In full height; the border takes the last column's two outer pixels.
        QVERIFY2(row.top() >= view.top() && row.bottom() <= view.bottom(),
                 qPrintable(QString::number(r)));
    }
    // The totals row lines up with the list, column by column.
    QTreeWidget *totals = KLVWndw::instance()->TotalsListBox();
    for (int c = 0; c < 14; ++c)
        QCOMPARE(totals->columnWidth(c), list->columnWidth(c));
}

void TestKLVWndw::wheelLeavesPopupMenus()
{
    KLVWndw *w = KLVWndw::instance();
    Module1::gCourseNum = 0;
    // Makes the menu show the first course before its state is recorded.
    w->UpdateAllTreatment();
    QComboBox *menu = w->CourseTypeMenu();
    const int row = menu->currentIndex();
    const qint32 type = Module1::gCourse[0].type;
    const QPoint at = menu->rect().center();
    // An angle of -120 is one notch downwards, which a plain QComboBox can take as a step to the
    // next entry.
    QWheelEvent wheel(at, menu->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(menu, &wheel);
    QCOMPARE(menu->currentIndex(), row);
    // The course is checked as well as the menu, since a changed type would alter the plan.
    QCOMPARE(Module1::gCourse[0].type, type);
}

void TestKLVWndw::arrowKeysLeaveLockButtons()
{
    KLVWndw *w = KLVWndw::instance();
    Module1::gCourseNum = 0;
    w->UpdateAllTreatment();
    QRadioButton *on = nullptr;
    // Looks for the lock button that is on instead of assuming one, because this depends on the
    // course's locked field.
    for (QRadioButton *b : {w->CourseTDLock(), w->CourseNumFLock(), w->CourseRxFLock()})
        if (b->isChecked())
            on = b;
    QVERIFY(on);
    // Arrow keys act on the focused button of an active window only.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    on->setFocus();
    QCOMPARE(QApplication::focusWidget(), on);
    const qint32 locked = Module1::gCourse[0].EBRTLockedField;
    // In a plain group of radio buttons an arrow key moves to a neighbour and checks it. Here both
    // the button and the locked field have to stay, in all four directions.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
        QTest::keyClick(on, key);
        QVERIFY(on->isChecked());
        QCOMPARE(Module1::gCourse[0].EBRTLockedField, locked);
    }
    w->Init();
}

void TestKLVWndw::quitSavesPlanAndPosition()
{
    KLVWndw *w = KLVWndw::instance();
    // Taken before closing, because the window no longer exists when the stored position is
    // compared.
    const QRect g = w->geometry();
    // Changed in memory after the window was opened, so it can be in the restore document only if
    // closing writes it.
    Module1::gCourse[2].name = QStringLiteral("Saved at close");
    Msg::setHandler([this](const Msg::Request &r) {
        m_asked << r;
        return 0; // "Quit"
    });
    QVERIFY(w->close());
    // The window is deleted through a deferred event. The test does not return to the event loop,
    // so the event is sent by hand; exists() turns false only after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!KLVWndw::exists());
    QCOMPARE(m_asked.size(), 1);
    // The flag stays set from here on, and the second half of this test depends on it.
    QVERIFY(App::instance()->quitting());
    QCOMPARE(Module1::gWindowsStates.KLVWndwLeft, g.left());
    QCOMPARE(Module1::gWindowsStates.KLVWndwTop, g.top());
    // The restore document holds the plan of the moment of closing.
    Module1::gCourse[2].Init(2);
    // Reads the document into the courses again. The name was just reset in memory, so it must
    // come from the file.
    QVERIFY(Module1::LoadRestore());
    QCOMPARE(Module1::gCourse[2].name, QStringLiteral("Saved at close"));

    // A window created while the application quits opens nothing.
    Module1::gCourse[2].Init(2);
    // Emptied so that any opening work of the new window would show up here.
    Module1::gVersion.clear();
    // The old window is gone, so this creates a second one, now with the quitting flag set.
    KLVWndw *fresh = KLVWndw::instance();
    QVERIFY(Module1::gVersion.isEmpty());
    // The restore document still holds "Saved at close", so the default name proves that it was
    // not loaded.
    QCOMPARE(Module1::gCourse[2].name, QStringLiteral("Course #3"));

    // Without its open event the window shows its creation state, apart from the two lists
    // that their own open events fill.
    QCOMPARE(fresh->CourseListBox()->topLevelItemCount(), 8);
    QCOMPARE(fresh->TotalsListBox()->topLevelItemCount(), 1);
    // The loops go through all fields and buttons of a kind, and a failure names the control
    // concerned.
    for (QLineEdit *field : fresh->content()->findChildren<QLineEdit *>())
        QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
    for (QRadioButton *b : fresh->content()->findChildren<QRadioButton *>())
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    for (QCheckBox *b : fresh->content()->findChildren<QCheckBox *>())
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    // The menu has no entries of its own; the menus below already have theirs at creation.
    QCOMPARE(fresh->ABMenu()->count(), 0);
    QCOMPARE(fresh->BioModelMenu()->currentText(), QStringLiteral("Linear Quadratic"));
    QCOMPARE(fresh->LQModeMenu()->currentText(), QStringLiteral("LQ"));
    QCOMPARE(fresh->CourseTypeMenu()->currentText(), QStringLiteral("EBRT"));
    QCOMPARE(fresh->CourseTxDaysPerWkMenu()->currentText(), QStringLiteral("1"));
    QCOMPARE(fresh->AbsDoseInNumDays()->text(), QStringLiteral("0000 cGy"));
    QCOMPARE(fresh->CourseThalfText()->text(), QStringLiteral("73.8 days"));
    QCOMPARE(fresh->CourseRxF2Label()->text(), QStringLiteral("Dose/frac=000.0 cGy"));
    QVERIFY(!fresh->TotalsListBox()->isEnabled());
    QVERIFY(!fresh->abMenuDirty && !fresh->courseTDDirty && !fresh->namedDataDirty);
}

// The class is defined in a source file, so its generated meta-object code has to be included
// after the definition, or the program would not link.
KALVORA_TEST(TestKLVWndw)
#include "tst_klvwndw.moc"

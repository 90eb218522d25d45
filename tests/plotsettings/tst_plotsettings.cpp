/*
 * Opens the plot settings dialog for each case, sends it mouse and key events, and compares the
 * Module1 globals with what the dialog's fields, boxes and swatches then show. init() puts the
 * globals at known values and subscribes to the plan notices; a notice steps the counters and can
 * run a hook that reads the settings at that very moment. Values that are to count as the state
 * before opening are set before open(), because Cancel goes back to what held then. The dialog is
 * a single instance, so a test that closes it and opens it again delivers the deferred deletion in
 * between. cleanup() deletes the dialog and clears the handlers, which would otherwise outlive the
 * test.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "model/PlotDefaults.h"
#include "model/WindowHooks.h"
#include "plotsettings/ColourSwatch.h"
#include "plotsettings/PlotSettingsWndw.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/SmallControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using PlotSettingsCore::Field;

// The plot settings dialog driven as a user would: keys, clicks, arrows and its buttons. The
// plot window and the plan's recalculation are stand-ins that count what reached them.
class TestPlotSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowFrame();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one runs once and
    // fills a table, then the test runs once for each row, with init() and cleanup() around every
    // row.
    void controls_data();
    void controls();
    void noCaptionIsCut();
    void everyInputHasAName();
    void screenshot();
    void cancelRestoresTheSnapshotButKeepsGridsStylesAndColours();
    void okKeepsTheEdits();
    void defaultsThenCancel();
    void copyThenRecoverACurveSet();
    void recoverOfAnEmptySetSaysSo();
    void boundedInputs_data();
    void boundedInputs();
    void arrowStoresTheValueAsShown_data();
    void arrowStoresTheValueAsShown();
    void editsThatRecalculateThePlan_data();
    void editsThatRecalculateThePlan();
    void rejectedTextStoresNothing();
    void reversedRangeRefused_data();
    void reversedRangeRefused();
    void rangeTypedThroughAReversedStep();
    void sourceOffsetArrowsReachMinus1000();
    void tiedDTFollowsAlphaBeta();
    void gammaFollowsAlpha();
    void ntcpAxisSwitchRenamesTheXAxis();
    void pictureButtons();
    void colourPickerReachesTheSetting();
    void colourButtons();
    void lineStyles_data();
    void lineStyles();
    void keyboardToggleKeepsBoxAndSettingInStep();
    void returnAndEscapeCloseNothing_data();
    void returnAndEscapeCloseNothing();

private:
    // Relies on instance() to build the dialog when none exists, so the globals a test wants shown
    // or put in the snapshot must be set before this call.
    PlotSettingsWndw *open();
    bool openActiveCountingReversedPlots(int &reversedPlots);
    // Looks the dialog up on each use instead of keeping a pointer, so a test can close the
    // dialog, open a new one and go on using the same helpers.
    static PlotSettingsWndw *w() { return PlotSettingsWndw::instance(); }
    QLineEdit *edit(Field f) const { return w()->field(f); }
    void typeInto(QLineEdit *edit, const QString &keys);
    void click(const char *name);
    void arrow(const char *name, bool up, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // The closed dialog is deleted as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Tests mostly ask whether this is zero or not, since one typed text can have several keys
    // refused.
    int m_beeps = 0;
    int m_plots = 0; // notices of the plot settings: the plot is drawn again
    int m_recalcs = 0; // notices of the plan's totals: the plan was recalculated
    int m_tissueFields = 0; // notices that the plan window's tissue fields were set
    // Run inside the notice, so they see the settings as the plot or the plan would at that
    // moment. They may hold references to a test's local variables, so they must not be called
    // once that test has returned.
    std::function<void()> m_onPlot, m_onRecalc;
    // Kept because the connected lambda has no receiver object; this handle is the way to take it
    // off again.
    QMetaObject::Connection m_notices;
};

// Runs before each test function and each data row. The tests lean on these values: alpha 0.3 is
// what the field shows as 0.30000, and an RBE of 1 is what Cancel must give back.
void TestPlotSettings::init()
{
    // Comes first, so that the settings below are not overwritten by the general defaults.
    Module1::InitGlobals();
    Module1::gCourseNum = 0;
    Module1::gAcuteEffects = true;
    // Unties the doubling dose from alpha/beta, so that tests can type into the DT field;
    // tiedDTFollowsAlphaBeta turns the tie on.
    Module1::gUse2ABAcute = false;
    Module1::gCourse[0].Alpha = 0.3;
    Module1::gCourse[0].RBE = 1;
    m_beeps = m_plots = m_recalcs = 0;
    Msg::clearHistory();
    // Answers a message at once with 0, so a test does not wait for someone to press a button; the
    // tests read the text from Msg::history() afterwards.
    Msg::setHandler([](const Msg::Request &) { return 0; });
    Msg::setBeepHandler([this] { ++m_beeps; });
    m_tissueFields = 0;
    // Hooks of the previous test captured its local variables by reference, so they are dropped
    // before the notices are connected again.
    m_onPlot = m_onRecalc = {};
    // The lambda runs directly inside the emitting call, so the counters are already up to date
    // when a simulated click or key returns.
    m_notices
        = QObject::connect(&PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
                           [this](PlanNotices::Parts parts) {
                               // The parts are bit flags: a single notice can carry several of
                               // them and then steps several counters. The plot hook runs before
                               // the recalculation hook in that case.
                               if (parts & PlanNotices::PlotSettings) {
                                   ++m_plots;
                                   if (m_onPlot)
                                       m_onPlot();
                               }
                               if (parts & PlanNotices::Totals) {
                                   ++m_recalcs;
                                   if (m_onRecalc)
                                       m_onRecalc();
                               }
                               if (parts & PlanNotices::TissueFields)
                                   ++m_tissueFields;
                           });
    PlotSettingsWndw::colourPicker() = {};
}

// Runs after each test function and data row, also when a check failed half way, so nothing a test
// set up here reaches the next one.
void TestPlotSettings::cleanup()
{
    // instance() would build a dialog just to have it deleted, so exists() is asked first.
    if (PlotSettingsWndw::exists())
        delete PlotSettingsWndw::instance();
    WindowHooks::clearWindows();
    // Without this, the next init() would add a second connection and each notice would be counted
    // twice.
    QObject::disconnect(m_notices);
    Msg::setBeepHandler({});
    // The picker and the file actions set by tests capture local counters and answers by
    // reference, so they must not stay behind.
    PlotSettingsWndw::colourPicker() = {};
    PlotSettingsCore::fileActions() = {};
    // Drops the 640 by 480 picture that pictureButtons puts here.
    Module1::gBkgPicture = QImage();
}

PlotSettingsWndw *TestPlotSettings::open()
{
    PlotSettingsWndw *dialog = PlotSettingsWndw::instance();
    dialog->show();
    return dialog;
}

// Counts the plots drawn from a range whose end does not lie above its start, then opens the
// dialog and makes it active; false when it does not become active.
bool TestPlotSettings::openActiveCountingReversedPlots(int &reversedPlots)
{
    // Set before the dialog opens, so that a plot drawn by the opening itself is counted too.
    m_onPlot = [&reversedPlots] {
        // The condition adds 0 or 1, so a plot counts once even when both axes are reversed. Equal
        // ends count as reversed as well: 50 to 50 leaves no range to draw.
        reversedPlots += Module1::gPlotFirstX >= Module1::gPlotLastX
            || Module1::gPlotLowY >= Module1::gPlotHiY;
    };
    open();
    // A field's edit ends as the focus leaves it, which needs the dialog active.
    w()->activateWindow();
    // Waits for the window system to make the dialog active; callers stop the test on false, since
    // no focus change could end an edit then.
    return QTest::qWaitForWindowActive(w());
}

// Replaces the text of a field key by key, so the dialog handles each intermediate text: "75" is
// seen as "7" and then as "75". The focus stays in the field afterwards, and tests that need the
// edit to end send a Tab.
void TestPlotSettings::typeInto(QLineEdit *e, const QString &keys)
{
    e->setFocus();
    QTest::mouseClick(e, Qt::LeftButton);
    // Selects the old text, so that the first key replaces it instead of being added to it.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, keys);
}

void TestPlotSettings::click(const char *name)
{
    auto *target = w()->findChild<QWidget *>(QLatin1String(name));
    // A name that is not found fails the test here and returns, so mouseClick is not given a null
    // target.
    QVERIFY2(target, name);
    QTest::mouseClick(target, Qt::LeftButton);
}

void TestPlotSettings::arrow(const char *name, bool up, Qt::KeyboardModifiers mods)
{
    auto *arrows = w()->control<UpDownArrows>(name);
    QVERIFY2(arrows, name);
    // The upper part of the control steps up and the lower part down. With a height of 22, as
    // DTkArrows has, the click lands at y = 4 or at y = 18.
    const QPoint at(6, up ? 4 : arrows->height() - 4);
    QTest::mouseClick(arrows, Qt::LeftButton, mods, at);
    // The next event must not see the Control key still held.
    QTest::mouseMove(arrows, at);
}

void TestPlotSettings::windowFrame()
{
    PlotSettingsWndw *dialog = open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Plot Settings"));
    QCOMPARE(dialog->size(), QSize(801, 661));
    // Equal minimum and maximum sizes mean that the user cannot resize the window, which the fixed
    // control positions checked in controls() count on.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // With a default or auto-default button, Return in a field would press that button;
    // returnAndEscapeCloseNothing checks the same rule from the user's side.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
    auto *menu = dialog->control<QComboBox>("DataIndexMenu");
    // Entries 0 to 15, so the text of an entry equals its index and can be read as the number of
    // the curve set.
    QCOMPARE(menu->count(), 16);
    QCOMPARE(menu->itemText(15), QStringLiteral("15"));
    QCOMPARE(menu->currentIndex(), 0);
}

void TestPlotSettings::controls_data()
{
    QTest::addColumn<QString>("name");
    // Position and size in the dialog's own coordinates, whatever widget the control sits in.
    QTest::addColumn<QRect>("geometry");
    // Values are those left by init(), in the number format of the field: alpha 0.3 appears as
    // 0.30000.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize"); // 0: the system font, -1: shows no text
    QTest::addColumn<QString>("tip");
    // clang-format off
    QTest::newRow("curve menu")   << "DataIndexMenu" << QRect(630, 215, 62, 20) << "0" << 0 << "Permits multiple isoeffect curves to be stored.";
    QTest::newRow("copy")         << "DataIndexCopy" << QRect(560, 245, 212, 22) << "Copy Settings to Curve" << 0 << "Copies all current plot settings to the selected curve # and enables for multi curve plotting.";
    QTest::newRow("isoeffects")   << "GroupBox3" << QRect(548, 185, 233, 424) << "Multiple Isoeffect plots" << 0 << "";
    QTest::newRow("source")       << "StaticText1" << QRect(152, 465, 147, 15) << "Source" << 10 << "";
    QTest::newRow("source left")  << "SrcLeft" << QRect(152, 487, 50, 20) << "0" << 12 << "Copy from source image left pixel.";
    QTest::newRow("picture")      << "PictureButton" << QRect(33, 579, 120, 20) << "Open Picture..." << 12 << "Open a background picture for the dose-response plot. Use to compare Kalvora dose-response curves with published dose-response and survival curves.";
    QTest::newRow("alpha")        << "AlphaField" << QRect(155, 322, 60, 20) << "0.30000" << 12 << "The alpha cell kill per Gy.";
    QTest::newRow("k")            << "XAxisLabel1411" << QRect(417, 322, 28, 20) << "k:" << 12 << "";
    QTest::newRow("gamma")        << "StaticText3" << QRect(290, 321, 60, 20) << "gamma:" << 0 << "";
    QTest::newRow("k arrows")     << "DTkArrows" << QRect(509, 319, 20, 22) << "" << -1 << "";
    QTest::newRow("acute")        << "AcuteCheckBox" << QRect(560, 32, 60, 20) << "Acute" << 12 << "Plot BED only for acute reactions.";
    QTest::newRow("last x")       << "NumF" << QRect(276, 62, 50, 20) << "50" << 12 << "The last fraction to plot.";
    QTest::newRow("factor")       << "LateF" << QRect(708, 121, 40, 20) << "1.00" << 12 << "The fractional amount that dose to normal tissues is reduced (e.g by IMRT delivery) compared to the dose prescribed to the planned target volume.";
    QTest::newRow("y manual")     << "YRangeManual" << QRect(32, 151, 75, 20) << "Manual:" << 12 << "";
    QTest::newRow("divisions")    << "PlotDivisions" << QRect(453, 151, 50, 20) << "10" << 12 << "The number of Y axis major divisions.";
    QTest::newRow("colours")      << "GroupBoxTop" << QRect(20, 185, 510, 106) << "Colors" << 12 << "";
    QTest::newRow("std colours")  << "DefaultColors" << QRect(33, 215, 65, 18) << "Std Colors" << 10 << "Resets the default plot colors.";
    QTest::newRow("BED 9 swatch") << "BEDColor9" << QRect(502, 215, 18, 18) << "" << -1 << "";
    QTest::newRow("BED 3 dashed") << "BEDDashed3" << QRect(382, 263, 18, 18) << "" << 12 << "";
    QTest::newRow("heavy label")  << "NumFLabel11411" << QRect(33, 239, 111, 20) << "Heavy line:" << 12 << "";
    QTest::newRow("OK")           << "OKButton" << QRect(701, 621, 80, 20) << "OK" << 12 << "";
    QTest::newRow("Defaults")     << "DefaultButton" << QRect(20, 621, 80, 20) << "Defaults" << 12 << "";
    // clang-format on
}

void TestPlotSettings::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(QString, tip);
    PlotSettingsWndw *dialog = open();
    auto *c = dialog->findChild<QWidget *>(name);
    QVERIFY(c);
    // mapTo() turns the control's own origin into dialog coordinates, so a control nested in a
    // group box compares with the table as directly as one placed on the dialog.
    QCOMPARE(QRect(c->mapTo(dialog, QPoint()), c->size()), geometry);
    // Stays empty for a control of none of the classes below, which is what the table expects of
    // the arrows.
    QString shown;
    if (auto *l = qobject_cast<QLabel *>(c))
        shown = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(c))
        shown = e->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(c))
        shown = b->text();
    else if (auto *g = qobject_cast<QGroupBox *>(c))
        shown = g->title();
    else if (auto *m = qobject_cast<QComboBox *>(c))
        shown = m->currentText();
    QCOMPARE(shown, text);
    // A size of -1 skips both font checks, for controls that draw no text.
    if (pixelSize > 0)
        QCOMPARE(c->font().pixelSize(), pixelSize);
    else if (pixelSize == 0)
        QCOMPARE(c->font(), QApplication::font());
    QCOMPARE(c->toolTip(), tip);
    QVERIFY(c->isEnabled());
    // Holds only because open() has shown the dialog; a child of a hidden window does not count as
    // visible.
    QVERIFY(c->isVisible());
}

void TestPlotSettings::noCaptionIsCut()
{
    // Set before the dialog opens, so that its captions are measured with this quantity in place.
    Module1::gWhichPlot = 7; // the longest x quantity
    PlotSettingsWndw *dialog = open();
    for (QWidget *c : dialog->findChildren<QWidget *>()) {
        QString text;
        // Starts as the full width, from which each kind of button takes off the part its text
        // cannot use: a check box 60 wide keeps 40 pixels for text, a push button 120 wide keeps
        // 116.
        int room = c->width();
        if (auto *l = qobject_cast<QLabel *>(c)) {
            text = l->text();
        } else if (auto *b = qobject_cast<QCheckBox *>(c)) {
            text = b->text();
            room -= 20; // the box
        } else if (auto *r = qobject_cast<QRadioButton *>(c)) {
            text = r->text();
            room -= 20;
        } else if (auto *p = qobject_cast<QPushButton *>(c)) {
            text = p->text();
            room -= 4;
        }
        // Fields, arrows, swatches and boxes without a caption have nothing to cut.
        if (text.isEmpty())
            continue;
        // Measured with the control's own font, since captions use different sizes: 10 or 12
        // pixels, or the system font.
        const int needed = c->fontMetrics().horizontalAdvance(text);
        QVERIFY2(needed <= room,
                 qPrintable(QStringLiteral("%1 \"%2\" needs %3 of %4 pixels")
                                .arg(c->objectName(), text)
                                .arg(needed)
                                .arg(room)));
    }
}

void TestPlotSettings::everyInputHasAName()
{
    PlotSettingsWndw *dialog = open();
    for (QWidget *c : dialog->findChildren<QWidget *>()) {
        // A screen reader needs either an accessible name or a caption; the two are joined, so
        // that one of them is enough to pass.
        QString name = c->accessibleName();
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            name += b->text();
        if (qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractButton *>(c)
            || qobject_cast<QComboBox *>(c))
            QVERIFY2(!name.isEmpty(), qPrintable(c->objectName()));
    }
    // The boxes for line styles have no caption of their own, so their accessible name must tell
    // both the style and the curve it belongs to.
    QCOMPARE(dialog->control<QCheckBox>("Acute2DashedCheckbox")->accessibleName(),
             QStringLiteral("Dashed line: reduced-dose acute"));
    QCOMPARE(dialog->control<QCheckBox>("BEDHeavy7")->accessibleName(),
             QStringLiteral("Heavy line: BED curve 7"));
}

void TestPlotSettings::screenshot()
{
    PlotSettingsWndw *dialog = open();
    const QImage shot = dialog->grab().toImage();
    // grab() returns device pixels: at a ratio of 2 the image measures 1602 by 1322, and the
    // division brings it back to 801 by 661.
    QCOMPARE(shot.size() / shot.devicePixelRatio(), QSize(801, 661));
    // The picture is written for a person to look at; the test only requires that saving it works.
    QVERIFY(shot.save(picturePath(QStringLiteral("plotsettings.png"))));
    // The acute swatch shows the acute colour.
    auto *swatch = dialog->control<ColourSwatch>("AcuteColor");
    QCOMPARE(swatch->grab().toImage().pixelColor(9, 9), Module1::gAcuteColor);
}

// Cancel gives back the ranges, curve switches, biology and picture placement it took on
// opening; grids, line styles and colours are not in that snapshot and stay as set.
void TestPlotSettings::cancelRestoresTheSnapshotButKeepsGridsStylesAndColours()
{
    using namespace Module1;
    open();
    // Each edit here moves a snapshot value away from its start, so that a value Cancel forgets
    // shows up in the checks below. The start of the range is 0, so both "7" and "75" are valid
    // ends on the way.
    typeInto(edit(Field::NumF), QStringLiteral("75"));
    typeInto(edit(Field::LowBED), QStringLiteral("12"));
    typeInto(edit(Field::Alpha), QStringLiteral("0.45"));
    typeInto(edit(Field::AlphaBeta), QStringLiteral("4"));
    typeInto(edit(Field::DT), QStringLiteral("9"));
    typeInto(edit(Field::DTk), QStringLiteral("1.5"));
    typeInto(edit(Field::DestWidth), QStringLiteral("0.5"));
    click("LQCheckBox");
    // One step down from 0 gives -1: source offsets may be negative.
    arrow("SrcLeftArrows", false);
    QCOMPARE(gPlotLastX, 75);
    QCOMPARE(gCourse[0].Alpha, 0.45);
    QCOMPARE(GetABRatio(true), 4.0);
    QCOMPARE(GetDTDose(true), 9.0);
    QVERIFY(!gPlotLQ);
    QCOMPARE(gSrcLeft, -1);
    QVERIFY2(m_recalcs > 0, "an accepted alpha/beta, DT or k recalculates the plan");
    // Recovering a stored set changes the course's RBE too; Cancel gives that back as well.
    gIsoEffectPlotData[1].RBE = 1.4;
    gIsoEffectPlotData[1].alpha = 0.2;
    gIsoEffectPlotData[1].abRatio = 8;
    // Written straight to the global while the menu still stands at its old entry: Recover acts on
    // gPlotDataIndex as it is at the click.
    gPlotDataIndex = 1;
    click("DataIndexRecover");
    QCOMPARE(gCourse[0].RBE, 1.4);
    // Grids, line styles and colours, changed after the recovery that sets some of them.
    PlotSettingsWndw::colourPicker()
        = [](const QColor &, const QString &) { return std::optional<QColor>(QColor(1, 2, 3)); };
    // Read after the recovery and just before the clicks, so that the later checks prove a change
    // by these clicks and depend on no default.
    const bool xmajor = gPlotXmajor, yminor = gPlotYminor;
    const bool acuteHeavy = gAcuteHeavy, bedDashed = gBEDDashed[3];
    click("xmajorCheckBox");
    click("yminorCheckBox");
    typeInto(edit(Field::XmajorIncr), QStringLiteral("7"));
    click("AcuteHeavyCheckbox");
    click("BEDDashed3");
    click("AcuteColor");
    click("GridColor");
    QCOMPARE(gPlotXmajorIncr, 7);

    // The edits above have already stepped both counters, so only a rise from here on can come
    // from Cancel.
    const int recalcs = m_recalcs;
    const int plots = m_plots;
    click("CancelButton");
    // Closing leaves the deletion waiting as a posted event, and no event loop runs here to
    // deliver it.
    settle();
    QVERIFY2(!PlotSettingsWndw::exists(), "Cancel closes and destroys the dialog");
    QCOMPARE(gPlotLastX, 50);
    QCOMPARE(gPlotLowY, 0.0);
    // Alpha went from 0.3 to 0.45 by typing and to 0.2 by the recovery; Cancel goes back to the
    // value at opening, not just one step.
    QCOMPARE(gCourse[0].Alpha, 0.3);
    QCOMPARE(gCourse[0].RBE, 1.0);
    // The same for alpha/beta: 10 at opening, 4 typed, 8 recovered, 10 again.
    QCOMPARE(GetABRatio(true), 10.0);
    QCOMPARE(GetDTDose(true), 20.0);
    QCOMPARE(GetDTkFactor(true), 1.0);
    QCOMPARE(gDestWidth, 1.0);
    QCOMPARE(gSrcLeft, 0);
    QVERIFY(gPlotLQ);
    QVERIFY2(gPlotXmajor != xmajor && gPlotYminor != yminor, "grid switches survive Cancel");
    QVERIFY2(gPlotXmajorIncr == 7, "the grid spacing survives Cancel");
    QVERIFY2(gAcuteHeavy != acuteHeavy && gBEDDashed[3] != bedDashed, "line styles survive Cancel");
    QVERIFY2(gAcuteColor == QColor(1, 2, 3), "curve colours survive Cancel");
    QVERIFY2(gMajorGridColor == QColor(1, 2, 3), "grid colours survive Cancel");
    QVERIFY2(m_recalcs > recalcs, "Cancel leaves the plan recalculated with the old biology");
    QVERIFY(m_plots > plots);
}

void TestPlotSettings::okKeepsTheEdits()
{
    open();
    typeInto(edit(Field::NumF), QStringLiteral("75"));
    typeInto(edit(Field::AlphaBeta), QStringLiteral("4"));
    click("xminorCheckBox");
    click("YRangeManual");
    click("OKButton");
    settle();
    QVERIFY(!PlotSettingsWndw::exists());
    QCOMPARE(Module1::gPlotLastX, 75);
    QCOMPARE(Module1::GetABRatio(true), 4.0);
    QVERIFY(!Module1::gPlotXminor);
    // Clicking Manual is what turns the automatic y range off; no y value was typed.
    QVERIFY(!Module1::gPlotAutoY);
    // The next opening takes its snapshot from the kept values.
    open();
    typeInto(edit(Field::NumF), QStringLiteral("20"));
    click("CancelButton");
    // The restore is done within the click, so the global can be read before the dialog is
    // deleted. 75 and not the default 50 shows that the snapshot was taken anew at the second
    // opening.
    QCOMPARE(Module1::gPlotLastX, 75);
}

void TestPlotSettings::defaultsThenCancel()
{
    using namespace Module1;
    // All five differ from what Defaults sets or are meant to be left alone by it; they are set
    // before open() and so form the state that Cancel knows.
    gPlotLastX = 70;
    gPlotHiY = 80;
    gPlotAutoY = false;
    gPlotAutoX = true;
    gNumYLogs = 5;
    open();
    click("DefaultButton");
    QVERIFY2(PlotSettingsWndw::exists() && w()->isVisible(), "Defaults leaves the dialog open");
    QCOMPARE(gPlotLastX, 50);
    QCOMPARE(gPlotHiY, 200.0);
    QVERIFY(gPlotAutoY && !gPlotAutoX);
    // The y decades are not among the values that Defaults resets.
    QCOMPARE(gNumYLogs, 5);
    // Defaults must refresh the controls as well as the globals, or the next edit would start from
    // an outdated text.
    QCOMPARE(edit(Field::NumF)->text(), QStringLiteral("50"));
    QVERIFY(w()->control<QRadioButton>("YRangeAuto")->isChecked());
    click("CancelButton");
    QCOMPARE(gPlotLastX, 70);
    QCOMPARE(gPlotHiY, 80.0);
    QVERIFY(!gPlotAutoY);
    QVERIFY2(!gPlotAutoX, "the automatic x range is not in the snapshot");
}

void TestPlotSettings::copyThenRecoverACurveSet()
{
    using namespace Module1;
    open();
    auto *menu = w()->control<QComboBox>("DataIndexMenu");
    // The arrow keys go to the menu: three presses of Down take it from entry 0 to entry 3, and
    // each change moves gPlotDataIndex along.
    menu->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(gPlotDataIndex, 3);
    typeInto(edit(Field::Alpha), QStringLiteral("0.25"));
    // Copy stores the current settings in set 3 and also switches the set on, which the check box
    // has to show at once.
    click("DataIndexCopy");
    QVERIFY(gIsoEffectPlotData[3].enable);
    QCOMPARE(gIsoEffectPlotData[3].alpha, 0.25);
    QVERIFY(w()->control<QCheckBox>("DataIndexEnableCheckBox")->isChecked());
    // Turns off just the switch of the set; its stored values stay, and the recovery below needs
    // them.
    click("DataIndexEnableCheckBox");
    QVERIFY(!gIsoEffectPlotData[3].enable);
    QVERIFY(!w()->control<QCheckBox>("DataIndexEnableCheckBox")->isChecked());

    typeInto(edit(Field::Alpha), QStringLiteral("0.5"));
    const int recalcs = m_recalcs;
    // Set 3 is switched off at this point and still gives back alpha 0.25: the switch decides
    // about plotting, not about whether a set can be recovered.
    click("DataIndexRecover");
    QCOMPARE(gCourse[0].Alpha, 0.25);
    QCOMPARE(edit(Field::Alpha)->text(), QStringLiteral("0.25000"));
    QVERIFY2(m_recalcs > recalcs, "Recover leaves the plan recalculated");

    click("DataIndexReset");
    for (const IsoEffectClass &set : std::as_const(gIsoEffectPlotData))
        QVERIFY(!set.enable);
    // Reset switches the sets off without erasing what they hold.
    QCOMPARE(gIsoEffectPlotData[3].alpha, 0.25);

    // The menu of the next opening shows the set the buttons act on.
    click("OKButton");
    settle();
    open();
    // The new dialog takes its menu entry from gPlotDataIndex, which outlives the old one.
    // Starting at 0 would show one set while the buttons changed another.
    QCOMPARE(w()->control<QComboBox>("DataIndexMenu")->currentIndex(), 3);
}

void TestPlotSettings::recoverOfAnEmptySetSaysSo()
{
    // No settings were copied to set 9 in this test, so there is nothing in it to recover.
    Module1::gPlotDataIndex = 9;
    open();
    typeInto(edit(Field::Alpha), QStringLiteral("0.4"));
    click("DataIndexRecover");
    // The typed alpha, the RBE and alpha/beta all stay: an empty set must not be copied over the
    // course as zeros or defaults.
    QCOMPARE(Module1::gCourse[0].Alpha, 0.4);
    QCOMPARE(Module1::gCourse[0].RBE, 1.0);
    QCOMPARE(Module1::GetABRatio(true), 10.0);
    QCOMPARE(Msg::history().size(), 1);
    // The message has to name the set, so that the user sees which entry was empty.
    QVERIFY(Msg::history().first().text.contains(QLatin1String("9")));
}

void TestPlotSettings::boundedInputs_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("beeped");
    // clang-format off
    QTest::newRow("decades stop below 100")   << int(Field::NumYLogs) << "150" << 15.0 << "15" << true;
    // "1" and "10" are accepted and "100" is refused, which puts "10" back; the last 0 makes "100"
    // again and is refused too.
    QTest::newRow("x decades stop below 100") << int(Field::NumXLogs) << "1000" << 100.0 - 90 << "10" << true;
    QTest::newRow("divisions 0 refused")      << int(Field::PlotDivisions) << "0" << 10.0 << "10" << true;
    // "1234" is the last text within the bound. The 5 would make 12345 and is refused, then the 6
    // would make 12346 and is refused as well.
    QTest::newRow("last x stops at 10000")    << int(Field::NumF) << "123456" << 1234.0 << "1234" << true;
    // A character that the field does not take at all is dropped without a beep; the beep belongs
    // to a number that is out of bounds.
    QTest::newRow("letter swallowed")         << int(Field::NumF) << "6x" << 6.0 << "6" << false;
    // The point is dropped and the digits close up, so "1.5" becomes 15.
    QTest::newRow("no point in a count")      << int(Field::PlotDivisions) << "1.5" << 15.0 << "15" << false;
    QTest::newRow("no minus in a width")      << int(Field::DestWidth) << "-2" << 2.0 << "2" << false;
    // The text passes through "0" and "0.", which are no usable ratio; they must not be refused,
    // or no value below 1 could be typed.
    QTest::newRow("alpha/beta through 0")     << int(Field::AlphaBeta) << "0.5" << 0.5 << "0.5" << false;
    QTest::newRow("source left negative")     << int(Field::SrcLeft) << "-25" << -25.0 << "-25" << false;
    QTest::newRow("TD max typed")             << int(Field::YaxisTDmax) << "250.5" << 250.5 << "250.5" << false;
    // clang-format on
}

void TestPlotSettings::boundedInputs()
{
    QFETCH(int, field);
    QFETCH(QString, keys);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(bool, beeped);
    open();
    typeInto(edit(Field(field)), keys);
    // The setting is read while the focus is still in the field: a valid text is stored with the
    // key that completes it.
    QCOMPARE(PlotSettingsCore::fieldValue(Field(field)), stored);
    QCOMPARE(edit(Field(field))->text(), shown);
    // Compares whether there was a beep, not how many: "123456" has two keys refused.
    QCOMPARE(m_beeps > 0, beeped);
}

void TestPlotSettings::arrowStoresTheValueAsShown_data()
{
    QTest::addColumn<QString>("arrows");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("control");
    // The text after the click, rounded to the decimals of that field.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    // Every arrows control of the dialog; the typed values carry more digits than are shown.
    // clang-format off
    QTest::newRow("first x up")                      << "FirstFArrows" << int(Field::FirstF) << "7" << true << false << "8" << 8.0;
    // With Control the counts and pixel positions move by 5 instead of 1: 40 - 5 = 35.
    QTest::newRow("last x down with Control")        << "NumFArrows" << int(Field::NumF) << "40" << false << true << "35" << 35.0;
    QTest::newRow("x spacing up")                    << "xmajorIncrArrows" << int(Field::XmajorIncr) << "4" << true << false << "5" << 5.0;
    // 0.777 - 0.01 = 0.767, shown with two decimals as 0.77; the setting must then be 0.77 and not
    // 0.767.
    QTest::newRow("factor 0.777 down")               << "LateFArrows" << int(Field::LateF) << "0.777" << false << false << "0.77" << 0.77;
    QTest::newRow("lower y 12.34 up")                << "LowBEDArrows" << int(Field::LowBED) << "12.34" << true << false << "13.3" << 13.3;
    // The step depends on the size of the value. Here it is 1: 123.456 + 1 = 124.456, shown as
    // 124.46. In the next row, below 10, it is 0.1: 9.876 - 0.1 = 9.776, shown as 9.78.
    QTest::newRow("upper y 123.456 up")              << "HiBEDArrows" << int(Field::HiBED) << "123.456" << true << false << "124.46" << 124.46;
    QTest::newRow("upper y 9.876 down")              << "HiBEDArrows" << int(Field::HiBED) << "9.876" << false << false << "9.78" << 9.78;
    QTest::newRow("divisions up")                    << "PlotDivisionsArrows" << int(Field::PlotDivisions) << "12" << true << false << "13" << 13.0;
    QTest::newRow("y decades down")                  << "NumYLogsArrows" << int(Field::NumYLogs) << "6" << false << false << "5" << 5.0;
    QTest::newRow("alpha 0.123456 up")               << "AlphaArrows" << int(Field::Alpha) << "0.123456" << true << false << "0.13346" << 0.13346;
    // With Control the step here is 0.001: 3.141592 - 0.001 = 3.140592, shown as 3.14059.
    QTest::newRow("alpha/beta 3.141592 down, Ctrl")  << "AlphaBetaArrows" << int(Field::AlphaBeta) << "3.141592" << false << true << "3.14059" << 3.14059;
    QTest::newRow("DT 8.12345 up")                   << "DTArrows" << int(Field::DT) << "8.12345" << true << false << "8.223" << 8.223;
    QTest::newRow("k 1.23456 up")                    << "DTkArrows" << int(Field::DTk) << "1.23456" << true << false << "1.245" << 1.245;
    // A step past the bound leaves the value at 99, and the test expects no beep for it.
    QTest::newRow("x decades up at the bound")       << "NumXLogsArrows" << int(Field::NumXLogs) << "99" << true << false << "99" << 99.0;
    QTest::newRow("x decades down from the bound")   << "NumXLogsArrows" << int(Field::NumXLogs) << "99" << false << false << "98" << 98.0;
    QTest::newRow("source left down")                << "SrcLeftArrows" << int(Field::SrcLeft) << "3" << false << false << "2" << 2.0;
    QTest::newRow("source top up with Control")      << "SrcTopArrows" << int(Field::SrcTop) << "10" << true << true << "15" << 15.0;
    QTest::newRow("source width up")                 << "SrcWidthArrows" << int(Field::SrcWidth) << "640" << true << false << "641" << 641.0;
    QTest::newRow("source height down")              << "SrcHeightArrows" << int(Field::SrcHeight) << "480" << false << false << "479" << 479.0;
    QTest::newRow("destination left -0.1234 down")   << "DestLeftArrows" << int(Field::DestLeft) << "-0.1234" << false << false << "-0.124" << -0.124;
    // With Control the step of a placement is 0.005: 0.2222 + 0.005 = 0.2272, shown as 0.227.
    QTest::newRow("destination top 0.2222 up, Ctrl") << "DestTopArrows" << int(Field::DestTop) << "0.2222" << true << true << "0.227" << 0.227;
    // 0.0004 + 0.001 = 0.0014, which rounds to 0.001; the rounding follows the step, so the typed
    // digits do not survive.
    QTest::newRow("destination width 0.0004 up")     << "DestWidthArrows" << int(Field::DestWidth) << "0.0004" << true << false << "0.001" << 0.001;
    QTest::newRow("destination height 0.5556 down")  << "DestHeightArrows" << int(Field::DestHeight) << "0.5556" << false << false << "0.555" << 0.555;
    // clang-format on
}

// What an arrow click leaves in the field is what the plot draws and the plan computes with.
void TestPlotSettings::arrowStoresTheValueAsShown()
{
    QFETCH(QString, arrows);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(bool, up);
    QFETCH(bool, control);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    const Field f = Field(field);
    // No row stores -1, so a hook that was never called fails the comparison instead of passing by
    // chance.
    double drawn = -1, planned = -1;
    m_onPlot = [&] { drawn = PlotSettingsCore::fieldValue(f); };
    m_onRecalc = [&] { planned = PlotSettingsCore::fieldValue(f); };
    open();
    typeInto(edit(f), typed);
    // Typing keeps all digits, even those beyond the shown decimals; only the arrow click rounds.
    // This also proves that the unrounded value was there before the click.
    QCOMPARE(PlotSettingsCore::fieldValue(f), typed.toDouble()); // stored as typed
    // Opening and typing have already sent notices, so the counts are taken again just before the
    // click.
    const int plots = m_plots, recalcs = m_recalcs;
    arrow(qPrintable(arrows), up, control ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(edit(f)->text(), shown);
    // The comparison of doubles allows only about one part in 10^12, so an unrounded 13.34 would
    // not pass for 13.3.
    QCOMPARE(PlotSettingsCore::fieldValue(f), stored);
    QVERIFY2(m_plots > plots, "an arrow click redraws the plot");
    // The hook noted what the setting was when the last redraw was announced. A notice sent before
    // the rounded value was stored would show up here.
    QCOMPARE(drawn, stored);
    if (f == Field::AlphaBeta || f == Field::DT || f == Field::DTk) {
        QVERIFY2(m_recalcs > recalcs, "an arrow step of the tissue's biology recalculates");
        QCOMPARE(planned, stored);
    }
    QCOMPARE(m_beeps, 0);
}

void TestPlotSettings::editsThatRecalculateThePlan_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("recalculates");
    QTest::newRow("alpha") << int(Field::Alpha) << "0.35" << true;
    QTest::newRow("alpha/beta") << int(Field::AlphaBeta) << "8" << true;
    QTest::newRow("DT") << int(Field::DT) << "7" << true;
    QTest::newRow("k") << int(Field::DTk) << "2" << true;
    QTest::newRow("decades") << int(Field::NumYLogs) << "6" << false;
    QTest::newRow("last x") << int(Field::NumF) << "40" << false;
    // The letter never gets into the field, so the old ratio stays and the plan has no reason to
    // be recalculated.
    QTest::newRow("refused alpha/beta") << int(Field::AlphaBeta) << "x" << false;
}

void TestPlotSettings::editsThatRecalculateThePlan()
{
    QFETCH(int, field);
    QFETCH(QString, keys);
    QFETCH(bool, recalculates);
    open();
    // Taken after opening, so that a plot drawn by the opening does not count as one drawn by the
    // edit.
    const int plots = m_plots;
    typeInto(edit(Field(field)), keys);
    // Tested as none or some: a text such as "0.35" passes through several valid values and may
    // recalculate more than once.
    QCOMPARE(m_recalcs > 0, recalculates);
    // Of the four edits that recalculate, only alpha/beta and DT also set fields in the plan
    // window; alpha and k do not.
    QCOMPARE(m_tissueFields > 0,
             recalculates && (Field(field) == Field::AlphaBeta || Field(field) == Field::DT));
    if (recalculates)
        QVERIFY2(m_plots > plots, "the plot is redrawn with the new value");
}

void TestPlotSettings::rejectedTextStoresNothing()
{
    open();
    typeInto(edit(Field::HiBED), QStringLiteral("123.456"));
    QCOMPARE(Module1::gPlotHiY, 123.456);
    // With all text selected, Backspace empties the field in one key, so no shorter number is
    // stored on the way.
    QTest::keyClick(edit(Field::HiBED), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit(Field::HiBED), Qt::Key_Backspace);
    QVERIFY(m_beeps > 0);
    // The field goes back to the setting as shown, with two decimals, while the setting keeps
    // 123.456: putting the text back must not store the rounded number.
    QCOMPARE(edit(Field::HiBED)->text(), QStringLiteral("123.46"));
    QCOMPARE(Module1::gPlotHiY, 123.456);
}

void TestPlotSettings::reversedRangeRefused_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keys"); // typed, or "up" / "down" on the field's arrows
    // What the setting must be after the refusal. It is the value before the edit began, not the
    // last valid one typed.
    QTest::addColumn<double>("kept");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("axis");
    const int first = int(Field::FirstF), last = int(Field::NumF);
    const int low = int(Field::LowBED), high = int(Field::HiBED);
    // clang-format off
    QTest::newRow("first x typed above the last")     << 0  << 50 << 0.0  << 200.0 << first << "60"   << 0.0   << "0"      << "X axis";
    // "5" alone would be a valid start for a range up to 50, yet the refusal of "50" goes back to
    // 0, where the edit began.
    QTest::newRow("first x typed equal to the last")  << 0  << 50 << 0.0  << 200.0 << first << "50"   << 0.0   << "0"      << "X axis";
    // Begins with the range 50 to 60, so that the typed 0 would give 50 to 0.
    QTest::newRow("x range 50 to 0")                  << 50 << 60 << 0.0  << 200.0 << last  << "0"    << 60.0  << "60"     << "X axis";
    QTest::newRow("last x typed below the first")     << 10 << 50 << 0.0  << 200.0 << last  << "5"    << 50.0  << "50"     << "X axis";
    QTest::newRow("lower y typed above the upper")    << 0  << 50 << 0.0  << 200.0 << low   << "250"  << 0.0   << "0.0"    << "Y axis";
    QTest::newRow("y range 200 to 0")                 << 0  << 50 << 200.0 << 300.0 << high << "0"    << 300.0 << "300.00" << "Y axis";
    QTest::newRow("upper y typed below the lower")    << 0  << 50 << 50.0 << 200.0 << high  << "20"   << 200.0 << "200.00" << "Y axis";
    // 49 + 1 = 50 meets the end of the range; an arrow click has no later key to wait for and is
    // refused at once.
    QTest::newRow("first x arrow up onto the last")   << 49 << 50 << 0.0  << 200.0 << first << "up"   << 49.0  << "49"     << "X axis";
    // From 10 the step is 1, so the click would give 9, equal to the lower end.
    QTest::newRow("upper y arrow down onto the lower")<< 0  << 50 << 9.0  << 10.0  << high  << "down" << 10.0  << "10.00"  << "Y axis";
    // clang-format on
}

// A range whose end would not lie above its start is refused with a message that names the
// axis; the setting and its field stay as they were and no plot is drawn from it.
void TestPlotSettings::reversedRangeRefused()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, field);
    QFETCH(QString, keys);
    QFETCH(double, kept);
    QFETCH(QString, shown);
    QFETCH(QString, axis);
    // Set before opening, so that the fields start with this range and a refusal has these values
    // to go back to.
    Module1::gPlotFirstX = first;
    Module1::gPlotLastX = last;
    Module1::gPlotLowY = low;
    Module1::gPlotHiY = high;
    int reversedPlots = 0;
    QVERIFY(openActiveCountingReversedPlots(reversedPlots));
    const Field f = Field(field);
    if (keys == QLatin1String("up") || keys == QLatin1String("down")) {
        // An arrows control is named after its field with "Arrows" added: NumF has NumFArrows.
        const QString arrows = w()->field(f)->objectName() + QStringLiteral("Arrows");
        arrow(qPrintable(arrows), keys == QLatin1String("up"));
    } else {
        typeInto(edit(f), keys);
        QTest::keyClick(edit(f), Qt::Key_Tab); // the edit ends
    }
    QCOMPARE(PlotSettingsCore::fieldValue(f), kept);
    QCOMPARE(edit(f)->text(), shown);
    // Covers the whole time since opening, so a reversed range drawn for a moment while typing
    // also fails.
    QCOMPARE(reversedPlots, 0);
    // Exactly one: the refusal must not report a second time when the field gets its old text
    // back.
    QCOMPARE(Msg::history().size(), 1);
    const QString said = Msg::history().first().text;
    QVERIFY2(said.contains(axis), qPrintable(said));
}

// Typing a number digit by digit passes through values below the other end ("1", "10" on the
// way to 100): they wait for the next key and bring no message.
void TestPlotSettings::rangeTypedThroughAReversedStep()
{
    // The start at 20 makes "1" and "10" reversed on the way to 100; the lower y of 50 does the
    // same for "1" and "12" on the way to 120.
    Module1::gPlotFirstX = 20;
    Module1::gPlotLowY = 50;
    int reversedPlots = 0;
    QVERIFY(openActiveCountingReversedPlots(reversedPlots));
    typeInto(edit(Field::NumF), QStringLiteral("100"));
    // Moving to this field also ends the edit of the x range, so no Tab is needed between the two.
    typeInto(edit(Field::HiBED), QStringLiteral("120"));
    QTest::keyClick(edit(Field::HiBED), Qt::Key_Tab);
    QCOMPARE(Module1::gPlotLastX, 100);
    QCOMPARE(Module1::gPlotHiY, 120.0);
    QCOMPARE(edit(Field::NumF)->text(), QStringLiteral("100"));
    // The waiting values must not reach the plot either: until "100" is complete, the old end of
    // the range stays in force.
    QCOMPARE(reversedPlots, 0);
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(m_beeps, 0);
}

void TestPlotSettings::sourceOffsetArrowsReachMinus1000()
{
    open();
    typeInto(edit(Field::SrcTop), QStringLiteral("-999"));
    QCOMPARE(Module1::gSrcTop, -999);
    // The first click gives -1000, the lowest offset; the second one stays there without a beep.
    arrow("SrcTopArrows", false);
    arrow("SrcTopArrows", false);
    QCOMPARE(Module1::gSrcTop, -1000);
    QCOMPARE(edit(Field::SrcTop)->text(), QStringLiteral("-1000"));
    QCOMPARE(m_beeps, 0);
}

void TestPlotSettings::tiedDTFollowsAlphaBeta()
{
    // Overrides the value from init(), and must come before open() so that the DT controls start
    // out disabled.
    Module1::gUse2ABAcute = true;
    open();
    QVERIFY(!edit(Field::DT)->isEnabled());
    QVERIFY(!w()->findChild<QWidget *>(QStringLiteral("DTArrows"))->isEnabled());
    typeInto(edit(Field::AlphaBeta), QStringLiteral("12"));
    // The tied DT is twice alpha/beta: 2 x 12 = 24. The disabled field still has to show the new
    // value.
    QCOMPARE(Module1::GetDTDose(true), 24.0);
    QCOMPARE(edit(Field::DT)->text(), QStringLiteral("24.000"));
    QVERIFY(m_tissueFields > 0);
}

void TestPlotSettings::gammaFollowsAlpha()
{
    Module1::gUseTangentAcute = false;
    // Gamma is shown as alpha times this ratio: 0.3 x 5 = 1.5, and after the edit 0.4 x 5 = 2.
    Module1::gGARatioAcute = 5;
    open();
    auto *gamma = w()->control<QLabel>("GARatioField");
    QCOMPARE(gamma->text(), QStringLiteral("1.50000"));
    typeInto(edit(Field::Alpha), QStringLiteral("0.4"));
    QCOMPARE(gamma->text(), QStringLiteral("2.00000"));
}

void TestPlotSettings::ntcpAxisSwitchRenamesTheXAxis()
{
    Module1::gWhichPlot = 9;
    open();
    auto *label = w()->control<QLabel>("XAxisLabel");
    QCOMPARE(label->text(), QStringLiteral("BED Gy(a/b):"));
    click("XBEDCheckBox");
    QVERIFY(!Module1::gPlotNTCPasBED);
    // The label has to follow the box at once, as it names the unit in which the x range above is
    // read.
    QCOMPARE(label->text(), QStringLiteral("Dose (Gy):"));
}

void TestPlotSettings::pictureButtons()
{
    int loads = 0, saves = 0, dataLoads = 0;
    PlotSettingsCore::FileActions &actions = PlotSettingsCore::fileActions();
    // The actions stand in for file dialogs and files: each one changes just what its test looks
    // at, so the button's own work can be told apart.
    actions.loadPicture = [&loads] {
        ++loads;
        Module1::gBkgPicture = QImage(640, 480, QImage::Format_RGB32);
    };
    actions.savePictureSettings = [&saves] { ++saves; };
    // Writes the global behind the dialog's back; the field shows -0.250 only if the dialog
    // refreshes itself after the action.
    actions.loadPictureSettings = [] { Module1::gDestLeft = -0.25; };
    actions.loadDataPoints = [&dataLoads] { ++dataLoads; };
    open();
    click("PictureButton");
    QCOMPARE(loads, 1);
    QCOMPARE(Module1::gSrcWidth, 500); // the placement waits for Reset
    click("InitPictureBtn");
    // Reset takes the source size from the picture that is loaded, 640 by 480 here.
    QCOMPARE(Module1::gSrcWidth, 640);
    QCOMPARE(edit(Field::SrcHeight)->text(), QStringLiteral("480"));
    click("PictureSaveSettings");
    QCOMPARE(saves, 1);
    click("PictureLoadSettings");
    QCOMPARE(edit(Field::DestLeft)->text(), QStringLiteral("-0.250"));
    click("DataButton");
    QCOMPARE(dataLoads, 1);
    click("picCheckBox");
    QVERIFY(Module1::gPlotPic);
    arrow("SrcWidthArrows", true); // 640 + 1, within 100..2000
    QCOMPARE(Module1::gSrcWidth, 641);
    click("CancelButton");
    // Back to the width at opening, past both the arrow step and the Reset.
    QCOMPARE(Module1::gSrcWidth, 500);
    QCOMPARE(Module1::gDestLeft, 0.0);
    QVERIFY2(Module1::gPlotPic, "Show picture is not in the snapshot");
}

void TestPlotSettings::colourPickerReachesTheSetting()
{
    QString prompt;
    std::optional<QColor> answer = QColor(10, 20, 30);
    // Captures the answer by reference, so the test can change what the next click gets without
    // setting a new picker.
    PlotSettingsWndw::colourPicker() = [&](const QColor &, const QString &p) {
        prompt = p;
        return answer;
    };
    open();
    click("Late2Color");
    QCOMPARE(prompt, QStringLiteral("Color for late reduced dose reactions"));
    QCOMPARE(Module1::gLate2Color, QColor(10, 20, 30));
    // The swatch is checked apart from the global, since both must change for the user to see the
    // new colour.
    QCOMPARE(w()->control<ColourSwatch>("Late2Color")->fill(), QColor(10, 20, 30));
    click("BEDColor4");
    QCOMPARE(Module1::gBEDColor[4], QColor(10, 20, 30));
    // An empty optional means that the user left the picker without choosing: the colour stays and
    // no redraw is announced.
    answer.reset(); // cancelled
    const int plots = m_plots;
    click("AcuteColor");
    QCOMPARE(Module1::gAcuteColor, QColor(255, 64, 64));
    QCOMPARE(m_plots, plots);
    click("CancelButton");
    QCOMPARE(Module1::gLate2Color, QColor(10, 20, 30));
}

void TestPlotSettings::colourButtons()
{
    open();
    click("AllBlack");
    QCOMPARE(Module1::gAcuteColor, QColor(0, 0, 0));
    // All Black does not make everything black: grid lines and the curves for reduced dose turn
    // grey, so that they can still be told from the main curves.
    QCOMPARE(w()->control<ColourSwatch>("DarkGridColor")->fill(), QColor(176, 176, 176));
    QCOMPARE(w()->control<ColourSwatch>("Acute2Color")->fill(), QColor(128, 128, 128));
    click("DefaultColors");
    QCOMPARE(Module1::gLateColor, QColor(64, 64, 255));
    QCOMPARE(w()->control<ColourSwatch>("BEDColor4")->fill(), QColor(64, 255, 64));
}

void TestPlotSettings::lineStyles_data()
{
    QTest::addColumn<QString>("box");
    // Holds the address and not the value, since the table is filled before init() runs for its
    // rows. Rows may only point to globals of type bool, because the test casts the pointer back
    // to bool.
    QTest::addColumn<void *>("setting");
    QTest::newRow("acute heavy") << "AcuteHeavyCheckbox"
                                 << static_cast<void *>(&Module1::gAcuteHeavy);
    QTest::newRow("late 2 dashed")
        << "Late2DashedCheckbox" << static_cast<void *>(&Module1::gLate2Dashed);
    QTest::newRow("BED 4 heavy") << "BEDHeavy4" << static_cast<void *>(&Module1::gBEDHeavy[4]);
    QTest::newRow("BED 9 dashed") << "BEDDashed9" << static_cast<void *>(&Module1::gBEDDashed[9]);
}

void TestPlotSettings::lineStyles()
{
    QFETCH(QString, box);
    QFETCH(void *, setting);
    bool &style = *static_cast<bool *>(setting);
    open();
    auto *b = w()->findChild<QCheckBox *>(box);
    QTest::mouseClick(b, Qt::LeftButton);
    // A single click has to turn the style on, so each setting in the table must be off after
    // init().
    QVERIFY(style);
    QVERIFY(b->isChecked());
    click("DefaultButton"); // no line style is a default
    QVERIFY(style);
    click("CancelButton"); // nor in the snapshot
    settle();
    QVERIFY(style);
    open();
    // The second dialog must read the style from the global, as the first one and its boxes are
    // gone.
    QVERIFY(w()->findChild<QCheckBox *>(box)->isChecked());
}

void TestPlotSettings::keyboardToggleKeepsBoxAndSettingInStep()
{
    open();
    auto *box = w()->control<QCheckBox>("LateHeavyCheckbox");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Tab); // a key that changes nothing
    // Tab has moved the focus to the next control, so it is brought back before the space bar is
    // pressed.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(Module1::gLateHeavy);
    QVERIFY(box->isChecked());
    // The second press checks the way back: a box and setting that were out of step would show it
    // in one of the two directions.
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(!Module1::gLateHeavy);
    QVERIFY(!box->isChecked());
    // A change by code after a key press that changed nothing leaves box and setting agreeing.
    auto *legend = w()->control<QCheckBox>("LegendCheckBox");
    legend->setFocus();
    QTest::keyClick(legend, Qt::Key_Shift);
    // This change comes without any key or click, so the setting can only follow if it listens to
    // the box itself and not to input events.
    legend->setChecked(!legend->isChecked());
    QCOMPARE(legend->isChecked(), Module1::gPlotLegend);
}

void TestPlotSettings::returnAndEscapeCloseNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

// A standard Qt dialog closes on Escape and presses its default button on Return; this one must do
// neither, so that a key pressed in a field cannot end the session.
void TestPlotSettings::returnAndEscapeCloseNothing()
{
    QFETCH(int, key);
    open();
    // Sent to a field first and then to the dialog itself, since a key the field does not use is
    // passed up to its parents.
    QTest::keyClick(edit(Field::NumF), Qt::Key(key));
    QTest::keyClick(w(), Qt::Key(key));
    QVERIFY(PlotSettingsWndw::exists());
    QVERIFY(w()->isVisible());
    QCOMPARE(Module1::gPlotLastX, 50);
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after it, in the same source file.
KALVORA_TEST(TestPlotSettings)
#include "tst_plotsettings.moc"

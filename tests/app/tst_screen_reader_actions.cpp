#include "common/DocumentBytes.h"
#include "common/NamedGlobals.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "calendar/CalendarWndw.h"
#include "dialogs/BiologyWndw.h"
#include "dialogs/MakeupWndw.h"
#include "esc/ESCWndw.h"
#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "patientdb/PatientWndw.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "preferences/KLVPrefsWndw1.h"
#include "widgets/Shell.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <optional>

// A button worked through its accessibility action (as a screen reader, voice control or a
// switch works it) does to the plan and the window exactly what a click does. The windows
// it opens fill the shared menu bars: the file's name keeps it after TestMenuBars, which
// checks the bars as first built.
class TestScreenReaderActions : public QObject
{
    Q_OBJECT

    // The plan and its settings, then every control the window shows.
    struct Outcome
    {
        QStringList plan;
        QStringList shown;
    };

    static QWidget *windowOf(const QString &name)
    {
        if (name == QLatin1String("plan"))
            return KLVWndw::instance();
        if (name == QLatin1String("calendar"))
            return Shell::make(Shell::Window::Calendar);
        if (name == QLatin1String("biology")) {
            Module1::gActiveCourse = &Module1::gCourse[0];
            return BiologyWndw::instance();
        }
        if (name == QLatin1String("makeup"))
            return MakeupWndw::instance();
        if (name == QLatin1String("preferences"))
            return KLVPrefsWndw1::instance();
        if (name == QLatin1String("patient"))
            return PatientWndw::instance();
        return Shell::make(Shell::Window::Calculator);
    }

    template<class Window> static void remove()
    {
        if (Window::exists())
            delete static_cast<QObject *>(Window::instance());
    }

    static void removeWindows()
    {
        remove<BiologyWndw>();
        remove<MakeupWndw>();
        remove<KLVPrefsWndw1>();
        remove<PatientWndw>();
        remove<CalendarWndw>();
        remove<ESCWndw>();
    }

    // Fresh windows on a plan of three courses, course 1 current; the window under test shown.
    static QWidget *freshSetup(const QString &window)
    {
        removeWindows();
        if (!PlanWindowDriver::closeWindow() || !PlanWindowDriver::openWindow())
            return nullptr;
        // The window reopened the plan it kept when it closed: the globals start afresh.
        Module1::InitGlobals();
        for (int i = 0; i < 8; ++i)
            Module1::gCourse[i].Init(i);
        for (int i = 0; i < 3; ++i) {
            RegimenClass &c = Module1::gCourse[i];
            c.include = true;
            c.numFractions = 5 + 5 * i;
            c.startDate = DateTime::fromYMD(2025, 3, 3 + 7 * i, 12, 0, 0);
        }
        PlanCore::SetActiveCourse(0);
        PlanCore::HandleTRChanged();
        PlanNotices::post(PlanNotices::kAll);
        QWidget *w = windowOf(window);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }

    static Outcome outcomeOf(const QWidget *window)
    {
        Outcome out;
        for (const NamedGlobals::Entry &e : NamedGlobals::entries()) {
            // The database connection is made when it is made, whatever a button did.
            const QLatin1String name(e.name);
            if (name.startsWith(QLatin1String("gREALSQL"))
                || name.startsWith(QLatin1String("gConnection")))
                continue;
            out.plan << QLatin1String(e.name) + QLatin1Char('=')
                    + NamedGlobals::value(QLatin1String(e.name)).toString();
        }
        out.plan << QStringLiteral("document=")
                + QString::fromLatin1(DocumentBytes::of(KLVDocument::fromPlan()).toHex());
        out.shown << QStringLiteral("window visible=%1").arg(window->isVisible());
        if (const auto *prefs = qobject_cast<const KLVPrefsWndw1 *>(window))
            out.shown << QStringLiteral("preferences edited=%1").arg(prefs->isPrefsDirty());
        // What the window shows: its controls that are not hidden.
        const auto shown
            = [window](const QWidget *control) { return control->isVisibleTo(window); };
        for (const QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (shown(b))
                out.shown << b->objectName()
                        + QStringLiteral(" checked=%1 enabled=%2")
                              .arg(b->isChecked())
                              .arg(b->isEnabled());
        for (const QLineEdit *f : window->findChildren<QLineEdit *>())
            if (shown(f) && !qobject_cast<QComboBox *>(f->parent()))
                out.shown << f->objectName() + QStringLiteral(" text=") + f->text();
        for (const QComboBox *m : window->findChildren<QComboBox *>())
            if (shown(m))
                out.shown << m->objectName() + QStringLiteral(" index=%1").arg(m->currentIndex());
        return out;
    }

    // The outcome of working the control of a fresh window with act.
    static std::optional<Outcome> worked(const QString &window, const QString &control,
                                         const std::function<void(QAbstractButton *)> &act)
    {
        QWidget *w = freshSetup(window);
        if (!w)
            return std::nullopt;
        auto *button = w->findChild<QAbstractButton *>(control);
        if (!button)
            return std::nullopt;
        // A control on a page of its own is worked with its page shown.
        for (QWidget *page = button; page->parentWidget(); page = page->parentWidget())
            if (auto *pages = qobject_cast<QStackedWidget *>(page->parentWidget()))
                pages->setCurrentWidget(page);
        act(button);
        QCoreApplication::processEvents();
        return outcomeOf(w);
    }

private slots:
    // The first window opens on whatever plan was kept before the test: one setup first, so
    // every row starts from the plan the setup keeps.
    void initTestCase() { QVERIFY(freshSetup(QStringLiteral("plan"))); }

    void cleanupTestCase()
    {
        removeWindows();
        QVERIFY(PlanWindowDriver::closeWindow());
    }

    void actionDoesWhatAClickDoes_data();
    void actionDoesWhatAClickDoes();
};

void TestScreenReaderActions::actionDoesWhatAClickDoes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("action");

    struct Row
    {
        const char *window;
        const char *control;
        bool toggles; // a check box or radio: Toggle as well as Press
    };
    // clang-format off
    static const Row rows[] = {
        {"plan",       "PatientMaleBtn",        true},
        {"plan",       "PatientFemaleBtn",      true},
        {"plan",       "ProlifCheckBox",        true},
        {"plan",       "AcuteBtn",              true},
        {"plan",       "LateBtn",               true},
        {"plan",       "GenericBtn",            true},
        {"plan",       "Use2ABCheckBox",        true},
        {"plan",       "UseTangentCheckBox",    true},
        {"plan",       "CourseBIDCheckBox",     true},
        {"plan",       "CourseTDLock",          true},
        {"plan",       "CourseNumFLock",        true},
        {"plan",       "CourseRxFLock",         true},
        {"plan",       "CourseTimeLock",        true},
        {"plan",       "CourseDRLock",          true},
        {"plan",       "BevelButton0",          true},
        {"plan",       "BevelButton1",          true},
        {"plan",       "BevelButton2",          true},
        {"plan",       "BevelButton3",          true},
        {"plan",       "BevelButton4",          true},
        {"plan",       "BevelButton5",          true},
        {"plan",       "BevelButton6",          true},
        {"plan",       "BevelButton7",          true},
        {"plan",       "CourseIncludeCheckBox", true},
        {"plan",       "CourseSimCheckBox",     true},
        {"plan",       "CoursePlanCheckBox",    true},
        {"calendar",   "TRButton",              true},
        {"calendar",   "ERButton",              true},
        {"calendar",   "OKButton",              false},
        {"calendar",   "BevelButton0",          true},
        {"calendar",   "BevelButton1",          true},
        {"calendar",   "BevelButton2",          true},
        {"calendar",   "BevelButton3",          true},
        {"calendar",   "BevelButton4",          true},
        {"calendar",   "BevelButton5",          true},
        {"calendar",   "BevelButton6",          true},
        {"calendar",   "BevelButton7",          true},
        {"calendar",   "CourseBIDCheckBox",     true},
        {"calendar",   "CourseIncludeCheckBox", true},
        {"calendar",   "CourseSimCheckBox",     true},
        {"calendar",   "AutoCalcBtn",           false},
        {"calendar",   "daybox0",               true},
        {"calendar",   "daybox1",               true},
        {"calendar",   "daybox3",               true},
        {"calendar",   "daybox6",               true},
        {"calendar",   "ResetDaysBtn",          false},
        {"calculator", "AltBIDCheckBox",        true},
        {"calculator", "AltMatchTRCheckBox",    true},
        {"calculator", "AltStartDayCheckBox",   true},
        {"biology",    "LQUseKCheckBox",        true},
        {"biology",    "LQUseLateRepairCheckBox", true},
        {"makeup",     "AcuteBtn",              true},
        {"makeup",     "LateBtn",               true},
        {"preferences", "autoDeleteCheckbox",   true},
        {"preferences", "SaveLocalCheckBox",    true},
        {"preferences", "smtpAuthenticateBox",  true},
        {"preferences", "emailEnableBox",       true},
        {"preferences", "UpdatesCheckbox",      true},
        {"preferences", "daybox0",              true},
        {"preferences", "daybox6",              true},
        {"patient",    "emailOK",               true},
    };
    // clang-format on
    for (const Row &r : rows) {
        const QString name
            = QStringLiteral("%1 %2 ").arg(QLatin1String(r.window), QLatin1String(r.control));
        QTest::newRow(qPrintable(name + QStringLiteral("Press")))
            << QString::fromLatin1(r.window) << QString::fromLatin1(r.control)
            << QAccessibleActionInterface::pressAction();
        if (r.toggles)
            QTest::newRow(qPrintable(name + QStringLiteral("Toggle")))
                << QString::fromLatin1(r.window) << QString::fromLatin1(r.control)
                << QAccessibleActionInterface::toggleAction();
    }
}

void TestScreenReaderActions::actionDoesWhatAClickDoes()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, action);

    const std::optional<Outcome> clicked = worked(window, control, [](QAbstractButton *b) {
        // A check box or radio takes the click on its box and caption, at its left.
        const bool boxed = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier,
                          boxed ? QPoint(6, b->height() / 2) : b->rect().center());
    });
    QVERIFY2(clicked, "the window or the control was not found");
    const std::optional<Outcome> acted = worked(window, control, [&](QAbstractButton *b) {
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(b);
        if (reader && reader->actionInterface())
            reader->actionInterface()->doAction(action);
    });
    QVERIFY(acted);
    QCOMPARE(acted->plan, clicked->plan);
    QCOMPARE(acted->shown, clicked->shown);
}

KALVORA_TEST(TestScreenReaderActions)
#include "tst_screen_reader_actions.moc"

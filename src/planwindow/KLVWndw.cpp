/*
 * Builds the plan window, wires its controls to their handlers and takes it from opening to
 * closing. A press or key on a bound control first passes the event filter, which raises that
 * control's change flag; the control's own signal then runs the handler, so a handler can tell the
 * user's edit from text written by code. Changes of the plan come back as notices, and the window
 * refreshes its fields and read-outs from them. Closing this window closes the others too and ends
 * the application. The construction steps depend on their order, because the controls must exist
 * and be found before they are bound.
 */
#include "planwindow/KLVWndw.h"

#include "files/PlanFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "model/Version.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "planwindow/core/PlanDocuments.h"
#include "planwindow/core/PlanReport.h"
#include "printing/core/PageProducers.h"
#include "widgets/MenuBar.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
// Set by the constructor and cleared by the destructor, so it is non-null exactly while a window
// exists.
KLVWndw *gInstance = nullptr;

// The kind of typing a field accepts. Controls that take no typed number, the arrows beside a
// number field among them, use None.
enum class Filter { None, Numeric, Integer };

// One row of the table that ties a control, by its object name, to a member flag of the window.
// Several controls may share a flag: AlphaBetaField and AlphaBetaArrows both raise abRatioDirty,
// so typing and stepping count as the same edit.
struct FlagBinding
{
    const char *control;
    bool KLVWndw::*flag;
    // Used by the ABMenu row alone, which raises abMenuDirty and namedDataDirty together.
    bool KLVWndw::*second; // a second flag set with the first, or nullptr
    Filter filter;
};

// Which flag a control's mouse-down or key-down sets, and which keys its field rejects.
const FlagBinding kFlagBindings[] = {
    {"PatientPopupArrow", &KLVWndw::patientDisclosureDirty, nullptr, Filter::None},
    {"PatientSitePopup", &KLVWndw::sitePopupDirty, nullptr, Filter::None},
    {"PatientMaleBtn", &KLVWndw::maleDirty, nullptr, Filter::None},
    {"PatientFemaleBtn", &KLVWndw::femaleDirty, nullptr, Filter::None},
    {"PatientName", &KLVWndw::nameDirty, nullptr, Filter::None},
    {"PatientID", &KLVWndw::idDirty, nullptr, Filter::None},
    {"PatientSite", &KLVWndw::patientSiteDirty, nullptr, Filter::None},
    {"PatientMisc", &KLVWndw::miscDirty, nullptr, Filter::None},
    {"PatientRevision", &KLVWndw::revisionDirty, nullptr, Filter::None},
    {"DoctorPopupArrow", &KLVWndw::doctorDisclosureDirty, nullptr, Filter::None},
    {"UserPopupArrow", &KLVWndw::plannerDisclosureDirty, nullptr, Filter::None},
    {"ResidentPopupArrow", &KLVWndw::residentDisclosureDirty, nullptr, Filter::None},
    {"DoctorName", &KLVWndw::doctorDirty, nullptr, Filter::None},
    {"ResidentName", &KLVWndw::residentDirty, nullptr, Filter::None},
    {"PlannerName", &KLVWndw::plannerNameDirty, nullptr, Filter::None},
    {"ProlifCheckBox", &KLVWndw::proliferationDirty, nullptr, Filter::None},
    {"ABMenu", &KLVWndw::abMenuDirty, &KLVWndw::namedDataDirty, Filter::None},
    {"BioModelMenu", &KLVWndw::bioModelDirty, nullptr, Filter::None},
    {"AcuteBtn", &KLVWndw::acuteDirty, nullptr, Filter::None},
    {"LateBtn", &KLVWndw::lateDirty, nullptr, Filter::None},
    {"GenericBtn", &KLVWndw::genericDirty, nullptr, Filter::None},
    {"AlphaBetaField", &KLVWndw::abRatioDirty, nullptr, Filter::Numeric},
    {"DTField", &KLVWndw::DTDirty, nullptr, Filter::Numeric},
    {"Use2ABCheckBox", &KLVWndw::use2abDirty, nullptr, Filter::None},
    {"LQModeMenu", &KLVWndw::lqModelDirty, nullptr, Filter::None},
    {"UseTangentCheckBox", &KLVWndw::useTangentDirty, nullptr, Filter::None},
    {"GARatioField", &KLVWndw::gaRatioDirty, nullptr, Filter::Numeric},
    {"AlphaBetaArrows", &KLVWndw::abRatioDirty, nullptr, Filter::None},
    {"DTArrows", &KLVWndw::DTDirty, nullptr, Filter::None},
    {"GARatioArrows", &KLVWndw::gaRatioDirty, nullptr, Filter::None},
    {"CourseBIDCheckBox", &KLVWndw::courseBIDDirty, nullptr, Filter::None},
    {"CourseTDLock", &KLVWndw::courseTDLockDirty, nullptr, Filter::None},
    {"CourseNumFLock", &KLVWndw::courseNFLockDirty, nullptr, Filter::None},
    {"CourseRxFLock", &KLVWndw::CourseRxFLockDirty, nullptr, Filter::None},
    {"CourseTimeLock", &KLVWndw::courseTimeLockDirty, nullptr, Filter::None},
    {"CourseDRLock", &KLVWndw::courseDRLockDirty, nullptr, Filter::None},
    {"CourseTypeMenu", &KLVWndw::courseTypeDirty, nullptr, Filter::None},
    {"CourseIsotopeMenu", &KLVWndw::courseIsotopeDirty, nullptr, Filter::None},
    {"BevelButton0", &KLVWndw::course0BtnDirty, nullptr, Filter::None},
    {"BevelButton1", &KLVWndw::course1BtnDirty, nullptr, Filter::None},
    {"BevelButton2", &KLVWndw::course2BtnDirty, nullptr, Filter::None},
    {"BevelButton3", &KLVWndw::course3BtnDirty, nullptr, Filter::None},
    {"BevelButton4", &KLVWndw::course4BtnDirty, nullptr, Filter::None},
    {"BevelButton5", &KLVWndw::course5BtnDirty, nullptr, Filter::None},
    {"BevelButton6", &KLVWndw::course6BtnDirty, nullptr, Filter::None},
    {"BevelButton7", &KLVWndw::course7BtnDirty, nullptr, Filter::None},
    {"CourseIncludeCheckBox", &KLVWndw::courseIncludeDirty, nullptr, Filter::None},
    {"CourseTitlePopupArrow", &KLVWndw::courseTitleDisclosureDirty, nullptr, Filter::None},
    {"CourseTxDaysPerWkMenu", &KLVWndw::courseTxDaysPerWkDirty, nullptr, Filter::None},
    {"CourseListBox", &KLVWndw::courseListDirty, nullptr, Filter::None},
    {"CourseSimCheckBox", &KLVWndw::courseSimDirty, nullptr, Filter::None},
    {"CoursePlanCheckBox", &KLVWndw::coursePlanDirty, nullptr, Filter::None},
    {"CourseTitle", &KLVWndw::courseTitleDirty, nullptr, Filter::None},
    {"CourseTD", &KLVWndw::courseTDDirty, nullptr, Filter::Numeric},
    {"CourseNumF", &KLVWndw::courseNFDirty, nullptr, Filter::Integer},
    {"CourseRxF", &KLVWndw::CourseRxFDirty, nullptr, Filter::Numeric},
    {"CourseDoseRxPct", &KLVWndw::courseDoseRxPctDirty, nullptr, Filter::Numeric},
    {"CourseDoseRate", &KLVWndw::courseDRDirty, nullptr, Filter::Numeric},
    {"CourseTime", &KLVWndw::courseTimeDirty, nullptr, Filter::Numeric},
    {"CourseRBE", &KLVWndw::courseRBEDirty, nullptr, Filter::Numeric},
    {"CourseDoseTxPct", &KLVWndw::courseDoseTxPctDirty, nullptr, Filter::Numeric},
    {"CourseTDArrows", &KLVWndw::courseTDDirty, nullptr, Filter::None},
    {"CourseNumFArrows", &KLVWndw::courseNFDirty, nullptr, Filter::None},
    {"CourseRxFArrows", &KLVWndw::CourseRxFDirty, nullptr, Filter::None},
    {"CourseTimeArrows", &KLVWndw::courseTimeDirty, nullptr, Filter::None},
    {"CourseDRArrows", &KLVWndw::courseDRDirty, nullptr, Filter::None},
    {"CourseRBEArrows", &KLVWndw::courseRBEDirty, nullptr, Filter::None},
    {"CourseDoseRxPctArrows", &KLVWndw::courseDoseRxPctDirty, nullptr, Filter::None},
    {"CourseDoseTxPctArrows", &KLVWndw::courseDoseTxPctDirty, nullptr, Filter::None},
};

// What the other windows read from or hand to the plan window (WindowHooks::plan()).
void installPartnerHooks(KLVWndw *window)
{
    WindowHooks::PlanWindow &hooks = WindowHooks::plan();
    // The hooks are kept outside the window and could be called after it is gone. A QPointer turns
    // null when its object is destroyed, so each hook tests it and then answers with an empty
    // text, false or no action.
    const QPointer<KLVWndw> w(window);
    hooks.numFractionsText = [w] { return w ? w->CourseNumF()->text() : QString(); };
    hooks.typeNumFractions = [w](const QString &text) {
        if (w)
            UserActionFlags::typeInto(w->CourseNumF(), w->courseNFDirty, text);
    };
    hooks.setSimulation = [w](RegimenClass &course, bool on) {
        if (w)
            w->SetSimulation(course, on);
    };
    hooks.openFile = [w](const QString &path) { return w && w->OpenFile(path); };
}

} // namespace

// Creates the window on the first call. The new object is not assigned here because the
// constructor stores itself in gInstance. Event_Open runs only after construction, so code it
// reaches can call instance() and get this same window instead of starting a second one.
KLVWndw *KLVWndw::instance()
{
    if (!gInstance) {
        new KLVWndw();
        gInstance->Event_Open();
    }
    return gInstance;
}

// Lets a caller ask for the window without creating it, which instance() would do.
bool KLVWndw::exists()
{
    return gInstance != nullptr;
}

KLVWndw::KLVWndw()
{
    // Set before anything is built, so that code run during construction that asks for the
    // instance finds this one.
    gInstance = this;
    setObjectName(QStringLiteral("KLVWndw"));
    // An accepted close deletes the object, and the destructor then clears gInstance. The window
    // therefore has to be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // Must follow CreateControls, whose widgets it searches for, and precede bindEvents, whose
    // connections go through the accessors. Until it has run, those accessors return null.
    findControls();
    bindEvents();
    AddMenuHandlers();
    InstallFileDialogs();
    // The two lists' open events, raised once their window is built.
    CourseListBox_Open();
    TotalsListBox_Open();
    // Its activation refreshes the menu items (see eventFilter).
    installEventFilter(this);
    // This sets one member of the plan hooks and the next call sets others; the destructor clears
    // them all with a single assignment.
    WindowHooks::plan().position = WindowFrame::positionHooks(this, false);
    installPartnerHooks(this);
    {
        // Shown or hidden, the window keeps up with the plan, but for what it shows nothing of.
        using namespace PlanNotices;
        // The mask names what is left out and is then inverted, so a new part added to the notices
        // reaches this window unless it is listed here.
        PlanListener::listen(this, &KLVWndw::planChanged, PlanListener::WhileHidden::Deliver,
                             ~Parts(PatientList | Outlook | ShownDocument | PlotSettings | Tolerance
                                    | PageSetup | PlotSize));
    }
    // The plan report and the course comparison print and preview through the registry.
    PlanCore::RegisterReportPages();
    // Visible from its creation.
    show();
}

KLVWndw::~KLVWndw()
{
    // Assigning an empty value drops all the hooks at once, including any added later, so none
    // needs its own line here.
    WindowHooks::plan() = {};
    Printing::unregisterPageProducers(Printing::kPlanWindow);
    gInstance = nullptr;
}

void KLVWndw::findControls()
{
// Finds each control by an object name equal to its accessor's name, so renaming one without the
// other leaves the pointer null. Q_ASSERT stops on that in debug builds only; a release build
// would go on and fail at the first use.
#define KLV_FIND(name, type)                                                                       \
    m_##name = m_content->findChild<type *>(QStringLiteral(#name));                                \
    Q_ASSERT(m_##name);
    KLV_CONTROLS(KLV_FIND)
#undef KLV_FIND
}

// ---- events --------------------------------------------------------------------------------

void KLVWndw::bindEvents()
{
// The handler's name is pasted from the control's, so a name added to the list needs a matching
// method, or the build fails. The signal is clicked, which setChecked from code does not emit.
#define KLV_BIND_ACTION(name)                                                                      \
    connect(name(), &QAbstractButton::clicked, this, [this] { name##_Action(); });
    KLV_ACTIONS(KLV_BIND_ACTION)
#undef KLV_BIND_ACTION
#define KLV_BIND_TEXT(name)                                                                        \
    connect(name(), &QLineEdit::textChanged, this, [this] { name##_TextChange(); });
    KLV_TEXTCHANGES(KLV_BIND_TEXT)
#undef KLV_BIND_TEXT
    for (QLineEdit *field : {CourseDoseRxPct(), CourseDoseTxPct()})
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { percentageEditEnded(field); });
    // editingFinished comes on Return or when the focus leaves, whereas textChanged comes with
    // every change of the text. Checks that would disturb half-typed numbers belong here.
    for (QLineEdit *field : {CourseTD(), CourseNumF(), CourseRxF(), CourseDoseRate(), CourseTime()})
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { scheduleEntryEnded(field); });
// Each arrow pair gets two handlers, one for each direction. The flag of the pair is raised by its
// pressed signal, connected further down.
#define KLV_BIND_ARROW(name)                                                                       \
    connect(name(), &UpDownArrows::up, this, [this] { name##_Up(); });                             \
    connect(name(), &UpDownArrows::down, this, [this] { name##_Down(); });
    KLV_ARROWS(KLV_BIND_ARROW)
#undef KLV_BIND_ARROW
#define KLV_BIND_POPUP(name)                                                                       \
    name()->construct = [this](QMenu *menu) { name##_ConstructContextualMenu(menu); };             \
    connect(name(), &PopupArrow::triggered, this,                                                  \
            [this](QAction *item) { name##_ContextualMenuAction(item); });
    KLV_POPUPS(KLV_BIND_POPUP)
#undef KLV_BIND_POPUP
#define KLV_BIND_PAINT(name) name()->paint = [this](QPainter &g) { name##_Paint(g); };
    KLV_CANVASES(KLV_BIND_PAINT)
#undef KLV_BIND_PAINT
    // The read-out's backdrop covers it whole: when it repaints, nothing beneath it need be.
    if (!BEDCanvas()->backdrop.isNull() && !BEDCanvas()->backdrop.hasAlphaChannel())
        BEDCanvas()->setAttribute(Qt::WA_OpaquePaintEvent);
// currentIndexChanged is also emitted when code selects an entry, so the signal alone does not
// show that the user chose it; the control's flag does.
#define KLV_BIND_CHANGE(name)                                                                      \
    connect(name(), &QComboBox::currentIndexChanged, this, [this] { name##_Change(); });
    KLV_BIND_CHANGE(ABMenu)
    KLV_BIND_CHANGE(BioModelMenu)
    KLV_BIND_CHANGE(LQModeMenu)
    KLV_BIND_CHANGE(CourseTypeMenu)
    KLV_BIND_CHANGE(CourseIsotopeMenu)
    KLV_BIND_CHANGE(CourseTxDaysPerWkMenu)
#undef KLV_BIND_CHANGE
    connect(CourseListBox(), &QTreeWidget::itemSelectionChanged, this,
            [this] { CourseListBox_Change(); });
    // The up/down arrows and pop-up arrows take the press before their own signals. The
    // bindings are found by name once; the event filter looks them up by control.
    for (QObject *o : m_content->findChildren<QObject *>()) {
        // The result points into the static table, so the lambda below can keep it for the life of
        // the window. Children without a row, such as plain labels, are skipped.
        const FlagBinding *b = UserActionFlags::bindingFor(kFlagBindings, o);
        if (!b)
            continue;
        // The distance from the table's start is the row number: the row of PatientSitePopup, the
        // second one, is stored as 1. The event filter turns it back into a row the same way.
        m_flagBindings.insert(o, int(b - kFlagBindings));
        auto setFlag = [this, b] {
            this->*(b->flag) = true;
            if (b->second)
                this->*(b->second) = true;
        };
        // Both kinds of arrow raise their flag through their pressed signal, and the event filter
        // leaves them alone for that reason.
        if (auto *arrows = qobject_cast<UpDownArrows *>(o))
            connect(arrows, &UpDownArrows::pressed, this, setFlag);
        else if (auto *popup = qobject_cast<PopupArrow *>(o))
            connect(popup, &PopupArrow::pressed, this, setFlag);
    }
}

// Sees the events of the watched controls before they do. Returning true swallows the event, so
// the control never receives it; otherwise the event goes on, and the signals it causes find the
// flag already raised.
bool KLVWndw::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The window watches itself only for its activation. Its own events end here and are not
    // looked up among the bound controls.
    if (watched == this) {
        // A disabled item ignores its shortcut, so "Paste Course" must be current before a key
        // is typed, not only when a menu opens: the clipboard may have been filled meanwhile
        // (here, or by the equivalent course calculator).
        if (type == QEvent::WindowActivate)
            Event_EnableMenuItems();
        return QMainWindow::eventFilter(watched, event);
    }
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    // The second press of a quick pair comes as a double click; an edit from the Edit menu
    // is the user's as much as its key.
    if (UserActionFlags::isUserAction(event)) {
        // A list's clicks arrive on its viewport, bound through the list.
        QObject *control = watched;
        // The default is -1 and not 0, because 0 is a valid row, that of PatientPopupArrow.
        int index = m_flagBindings.value(control, -1);
        // One step up is enough for the viewport of CourseListBox, whose parent is the list
        // itself. An object with neither a row of its own nor a bound parent falls through to the
        // base class.
        if (index < 0 && control->parent()) {
            control = control->parent();
            index = m_flagBindings.value(control, -1);
        }
        if (index >= 0) {
            const FlagBinding *b = &kFlagBindings[index];
            if (qobject_cast<UpDownArrows *>(control) || qobject_cast<PopupArrow *>(control))
                return false; // their press signals set the flag
            // Every key sets the flag, also one the field's filter swallows. A key on a check
            // box, pop-up menu or the course list is the user's own change as much as a click,
            // so it sets the flag too and the control never shows a choice the plan lacks.
            this->*(b->flag) = true;
            if (b->second)
                this->*(b->second) = true;
            // PosNumeric and PosInteger answer true for a key that is to be refused, not for one
            // that fits. Mouse presses skip this test, and so do fields whose filter is None,
            // since neither comparison can hold for them.
            if (type == QEvent::KeyPress) {
                const auto *key = static_cast<QKeyEvent *>(event);
                const bool reject = (b->filter == Filter::Numeric && Module1::PosNumeric(*key))
                    || (b->filter == Filter::Integer && Module1::PosInteger(*key));
                if (reject)
                    return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- lifecycle -----------------------------------------------------------------------------

void KLVWndw::Init()
{
    Module1::gVersion = QStringLiteral("Version ") + VersionText();
// Takes every flag from the same list that declares them in the header, so a new flag is cleared
// here without a further line.
#define KLV_CLEAR(name) name = false;
    KLV_FLAGS(KLV_CLEAR)
#undef KLV_CLEAR
}

void KLVWndw::Event_Open()
{
    // While the application is quitting, the window is left unfilled: no plan is restored and no
    // notice is posted.
    if (Shell::quitting())
        return;
    Init();
    InstallBiologyHooks();
    // The restored plan reaches every window once.
    const PlanNotices::Batch batch;
    // Has to come before the refreshes below, which show the restored plan; run earlier, they
    // would show the state before it.
    PlanDocuments::OpenRestore();
    namedDataDirty = false;
    UpdateABMenu();
    SetBioModel(Module1::gModel);
    InitCourseList();
    // True shows the total dose as it was saved and does not work it out again from the other
    // values.
    UpdateAllTreatment(true);
    // The calculator shows its presets and the restored course from the first notice on.
    Shell::make(Shell::Window::Calculator);
    HandleTRChanged();
    // Announces every part, because after a restore no window can rely on what it showed before.
    PlanNotices::post(PlanNotices::kAll);
}

// Refreshes the window after a change of the plan. Only the first three steps depend on which
// parts changed; the rest run for every notice, since the values they show can change with any
// recalculation.
void KLVWndw::planChanged(PlanNotices::Parts parts)
{
    using namespace PlanNotices;
    // clang-format off
    if (parts & CourseFields) { ClearCourseEditorFlags(); UpdateAllTreatment(true); }
    // The alpha/beta and DT fields are rewritten only when they were set from elsewhere, so an
    // ordinary recalculation does not replace what is being typed there.
    if (parts & TissueFields) { UpdateAB(); UpdateDT(); }
    if (parts & DocumentName) setWindowTitle(PlanDocuments::PlanTitle());
    UpdateDpF2();
    UpdateBtns();
    UpdateGARatio();
    UpdateCourseDays();
    UpdateBED();
    // clang-format on
}

bool KLVWndw::TakePopupChoice(bool &arrowFlag, bool &fieldFlag, QLineEdit *field, QAction *item)
{
    if (!arrowFlag || !item)
        return false;
    // The arrow's flag is spent before the text is written, so one press gives at most one choice.
    arrowFlag = false;
    // Must be raised before setText, which emits textChanged at once: the field's handler runs
    // inside that call and would otherwise not see a user's edit.
    fieldFlag = true;
    field->setText(MenuBar::dataText(item));
    return false;
}

void KLVWndw::Event_Close()
{
    // The position is taken while the window still has one, and before SaveRestore, so that the
    // saved state holds it. geometry() leaves out the window frame, so these are the top and left
    // of the area inside it.
    const QRect g = geometry();
    Module1::gWindowsStates.KLVWndwTop = g.top();
    Module1::gWindowsStates.KLVWndwLeft = g.left();
    Module1::SaveRestore();
    // The last step of closing: by now the position and state are saved. The flag is up on both
    // ways through Event_CancelClose that let the close go on.
    if (Shell::quitting()) {
        Shell::quit();
    }
}

bool KLVWndw::Event_CancelClose(bool quittingApp)
{
    // Raises the quitting flag first, so that the windows closed below can see that they are part
    // of a quit. This window is left out because it is already inside its own close.
    auto closeOthers = [this] {
        Shell::setQuitting(true);
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            if (w != this && w->isVisible())
                w->close();
    };
    // A quit already under way is not asked about again.
    if (quittingApp) {
        closeOthers();
        return false;
    }
    Msg::Request request;
    request.icon = Msg::Icon::Question;
    request.text = QStringLiteral("Do you want to quit Kalvora?");
    request.informative = QStringLiteral("If you close this window the application will quit.");
    request.buttons = {QStringLiteral("Quit"), QStringLiteral("Don't quit")};
    // Both numbers are positions in the button list, as is the answer: 0 is "Quit" and 1 is "Don't
    // quit". Reordering the buttons means changing these two and the comparison with 0 below.
    request.defaultButton = 0;
    request.cancelButton = 1;
    if (Msg::ask(request) == 0) {
        closeOthers();
        return false;
    }
    Shell::setQuitting(false);
    return true;
}

void KLVWndw::UpdateWindow()
{
    // repaint() draws before it returns, while update() would wait for the event loop, so the
    // caller can count on the window being current afterwards.
    repaint();
}

void KLVWndw::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open and undeleted. Event_Close comes only after the
    // close is settled, so an answer of "Don't quit" saves nothing and does not end the
    // application.
    if (Event_CancelClose(Shell::quitting())) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

// ---- plan refreshes ------------------------------------------------------------------------

void KLVWndw::HandleTRChanged()
{
    // The recalculation lives in the plan core; this forwards to it, and the results reach the
    // window through planChanged.
    PlanCore::HandleTRChanged();
}

// InitCourseList, BuildCourseList and BuildCourseTotals: KLVWndw_CourseList.cpp.

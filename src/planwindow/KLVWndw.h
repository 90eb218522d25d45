#pragma once

#include "planwindow/KLVWndw_Controls.h"
#include "planwindow/core/PlanTexts.h"
#include "widgets/MenuHandler.h"
#include "widgets/PlanListener.h"

#include <QHash>
#include <QMainWindow>

#include <optional>

namespace ControlTable {
struct ControlDef;
}
class BevelButton;
class Canvas;
class PopupArrow;
class UpDownArrows;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTreeWidget;

// The plan window: the application's main document window, one instance for the run.
class KLVWndw : public QMainWindow, public MenuHandler
{
    Q_OBJECT
public:
    static KLVWndw *instance();
    static bool exists();

    // Loads a klv document into the plan as the Open command does; false when it was not
    // loaded.
    bool OpenFile(const QString &path);

    bool handleMenuItem(const QString &name, int index) override;
    void updateMenus() override;

    // The content area all control positions are measured from.
    QWidget *content() const { return m_content; }

    // Accessors, one per control, named as the control; the controls are found once, when the
    // window is built.
#define KLV_ACCESSOR(name, type)                                                                   \
    type *name() const                                                                             \
    {                                                                                              \
        return m_##name;                                                                           \
    }
    KLV_CONTROLS(KLV_ACCESSOR)
#undef KLV_ACCESSOR

    // Menu accessors, named as the menu or item; a menu's entry is its menu action.
#define KLV_MENU_ACCESSOR(name) QAction *name() const;
    KLV_MENUS(KLV_MENU_ACCESSOR)
    KLV_MENU_ITEMS(KLV_MENU_ACCESSOR)
#undef KLV_MENU_ACCESSOR

    // Change flags.
#define KLV_FLAG(name) bool name = false;
    KLV_FLAGS(KLV_FLAG)
#undef KLV_FLAG

    // Lifecycle.
    void Init();
    void Event_Open();
    void Event_Close();
    void Event_Moved() { }
    // True cancels the close; appQuitting is true when the close is part of quitting.
    bool Event_CancelClose(bool appQuitting);
    void UpdateWindow();
    // What the window shows of each part of the plan: every course field when they were set
    // from elsewhere, the tissue fields likewise, and always the labels, buttons, gamma/alpha
    // and BED read-outs the recalculation changes. Shown or hidden, the window keeps up.
    void planChanged(PlanNotices::Parts parts);
    // A choice from a field's pop-up arrow: acts only while the arrow's flag is set and clears
    // it, then writes the chosen text into the field as the user's edit. Returns false (the
    // arrow's own answer to its menu action).
    bool TakePopupChoice(bool &arrowFlag, bool &fieldFlag, QLineEdit *field, QAction *item);

    // Menus.
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    bool _FileNew_Action();
    bool _FileExport_Action();
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _EditClearCourse_Action();
    bool _EditCutCourse_Action();
    bool _EditCopyCourse_Action();
    bool _EditPasteCourse_Action();

    // Plan commands and refreshes; the recalculation goes through the plan core.
    void DoNew();
    void DoOpenFile();
    void DoExport();
    void HandleTRChanged();
    // Rewrites every field from the plan, the typed short forms of the biology values too.
    // keepTotalDose shows the active course's total dose as stored instead of working it out
    // again from its other values: an opened plan shows the total it was saved with.
    void UpdateAllTreatment(bool keepTotalDose = false);
    void UpdateABMenu();
    void SetBioModel(int model);
    void InitCourseList();
    void BuildCourseList();
    void BuildCourseTotals();

    // Biology panel: model, effect, tissue sets, repopulation, alpha/beta and LQ-L values.
    void UpdateBioModel();
    void UpdateAcuteBtns();
    void UpdateRepopBtns();
    void SetName(const QString &name, bool acute);
    QString GetName(bool acute) const;
    void GetNamedData(bool acute);
    void InstallNamedData(const class KLVClass &set);
    void ValidateABRatio();
    void SetDefaultAB();
    void UpdateAB();
    void UpdateDT();
    void UpdateGARatio();
    void UpdateUse2ABBtn();
    void UpdateUseTangentBtn();
    void UpdateLQMode();
    void SetLQMode(qint32 mode);
    void UpdateABState();
    // BED read-out, formula line and absolute-dose label; installed as the updateBED hook.
    void UpdateBED();
    void UpdateFormula();
    void UpdateBED2(QPainter &g);
    void DrawFormula(QPainter &g);
    // Installs the biology panel's hooks of the recalculation chain.
    void InstallBiologyHooks();

    // Alpha/beta range (Gy) of the tissue set last installed for each effect.
    double gABAcuteMin = 0, gABAcuteMax = 0, gABLateMax = 0, gABLateMin = 0;

    // ---- course value fields (KLVWndw_Fields.cpp) ----
    // Displays of the active course's values, each in its mask.
    void UpdateTD();
    void UpdateNF();
    void UpdateDpF();
    void UpdateDpF2();
    void UpdateTime();
    void UpdateDoseRate();
    void UpdateRBE();
    void UpdateDoseRxPct();
    void UpdateDoseTxPct();
    void UpdateThalf();
    void UpdateCourseTitle();
    // Recompute and store the active course's total dose from its other values, then show it.
    void UpdateCourseEBRTTotalDose();
    void UpdateCourseLDRTotalDose();
    void UpdateCoursePermTotalDose();
    // Lock buttons and field enabling by modality and lock.
    void UpdateLockBtns();
    // After a lock button's choice: the lock buttons and fields, and the calendar's course band.
    void lockChosen();
    // Each shows and enables its row's controls, or hides and disables them.
    void EnableCourseTD(bool enable);
    void EnableCourseNumF(bool enable, bool enableLock, bool enableBID);
    void EnableCourseRxF(bool enable);
    void EnableCourseDoseRate(bool enable, bool enableLock);
    void EnableCourseTime(bool enable);
    // Clears the eight value fields' user-action flags, so that a click left in a field is not
    // taken as an edit of what code writes there next. Every refill of the fields from the
    // plan (UpdateAllTreatment, so also a change of the active course) calls it.
    void ClearFieldFlags();
    // The end of an edit of "Rx to % isodose" or "Calculate dose to" (focus gone): a text the
    // course does not hold gives way to the course's percentage.
    void percentageEditEnded(class QLineEdit *field);
    // The end of an edit of a field that can lengthen the course (total dose, fractions, dose
    // per fraction, dose rate, time) whose last text was refused because the course would not
    // fit in ten years: the message, and the field shows the course's value again.
    void scheduleEntryEnded(class QLineEdit *field);
    // The field whose typed text is such a refused value, while it is in view; the course then
    // holds what it held when the typing began.
    class QLineEdit *m_tooLongEntry = nullptr;
    // The active course as it was when the typing in one field began: each key is taken as
    // typed, so a refusal gives back this, not the value after the key before. Dropped when the
    // edit ends, when the editor is refilled from the plan and by a step of the arrows.
    struct EntryStart
    {
        class QLineEdit *field = nullptr;
        qint32 courseNum = -1;
        RegimenClass course;
    };
    std::optional<EntryStart> m_entryStart;

    // ---- course selection, title and editor refresh (KLVWndw_Courses.cpp); the course
    // list and totals (KLVWndw_CourseList.cpp) ----
    // The active course's day-count text, which the window shows nowhere.
    void UpdateCourseDays();
    void UpdateBtns();
    void UpdateCourseBtns();
    void SetCourseType(qint32 type);
    void SetCourseIsotope(qint32 menuIndex);
    qint32 GetIsotopeMenuIndex(qint32 isotope) const;
    void SetSimulation(bool simulation);
    // The same on a given course, for windows that edit a course other than the active one
    // (the single-argument forms act on the active course).
    void SetCourseType(class RegimenClass &course, qint32 type);
    void SetCourseIsotope(class RegimenClass &course, qint32 menuIndex);
    void SetSimulation(class RegimenClass &course, bool simulation);
    // Course list: a press in a cell (before the list selects the row), the toggled check of
    // an "Incl." cell, and the row comparison of a sort (false: the list compares the texts).
    void CourseListBox_CellClick(int row, int column);
    void CourseListBox_CellAction(int row, int column);
    bool CourseListBox_CompareRows(int row1, int row2, int column, int &result) const;
    // The title pop-up's built-in groups, each a name and its titles.
    static const QList<QPair<QString, QStringList>> &CourseTitleGroups();
    // Clears the user-action flags of the course editor's controls (a new active course).
    void ClearCourseEditorFlags();
    QObject *m_courseListFilter = nullptr;

    // ---- patient header, staff, navigation and plan files (KLVWndw_Patient.cpp) ----
    // Opens a document of the patients folder by its bare file name.
    bool DoOpenPatient(const QString &fileName);
    void UpdateName();
    void UpdateID();
    void UpdateRevision();
    void UpdateMisc();
    void UpdateSite();
    void UpdateGender();
    void UpdateDoctorName();
    void UpdateResidentName();
    void UpdatePlannerName();
    // The calendar window's patient line, while that window is visible.
    // Reads whose plan a document holds into the scan buffers; the open plan is untouched.
    bool LoadFileScan(class QDataStream *stream);
    // Installs the hooks of the file dialogs of the plan file commands and of the title of a
    // saved plan.
    void InstallFileDialogs();

    // Control handlers, bound by name; defined in the file of their theme.
#define KLV_ACTION(name) void name##_Action();
    KLV_ACTIONS(KLV_ACTION)
#undef KLV_ACTION
#define KLV_TEXTCHANGE(name) void name##_TextChange();
    KLV_TEXTCHANGES(KLV_TEXTCHANGE)
#undef KLV_TEXTCHANGE
#define KLV_CHANGE(name) void name##_Change();
    KLV_CHANGES(KLV_CHANGE)
#undef KLV_CHANGE
#define KLV_ARROW(name)                                                                            \
    void name##_Up();                                                                              \
    void name##_Down();
    KLV_ARROWS(KLV_ARROW)
#undef KLV_ARROW
#define KLV_POPUP(name)                                                                            \
    bool name##_ConstructContextualMenu(QMenu *base);                                              \
    bool name##_ContextualMenuAction(QAction *item);
    KLV_POPUPS(KLV_POPUP)
#undef KLV_POPUP
#define KLV_PAINT(name) void name##_Paint(QPainter &g);
    KLV_CANVASES(KLV_PAINT)
#undef KLV_PAINT
    void CourseListBox_Open();
    void TotalsListBox_Open();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KLVWndw();
    ~KLVWndw() override;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    void _CreateControls4();
    void create(const ControlTable::ControlDef *defs, int count);
    void findControls();
    void bindEvents();
    void applyTabOrder();

    // Set name dropped by an alpha/beta edit that left the range, per effect (0 acute, 1
    // late); given back while the same edit returns into the range.
    QString m_droppedSetName[2];
    // The formula the formula line shows.
    QString m_shownFormula;
    // What the BED read-out showed when it was last painted.
    PlanCore::BEDReadoutTexts m_shownReadout;
    // The text of InclText, as last written.
    QString m_shownInclText;
    // While set, the biology fields show their values formatted even where a typed text
    // already reads as that value (UpdateAllTreatment).
    bool m_formatBiologyFields = false;

    QWidget *m_content = nullptr;
    QList<QPair<int, QWidget *>> m_tabs;
    // The entry of the user-action flag table of each bound control.
    QHash<const QObject *, int> m_flagBindings;
#define KLV_CONTROL_MEMBER(name, type) type *m_##name = nullptr;
    KLV_CONTROLS(KLV_CONTROL_MEMBER)
#undef KLV_CONTROL_MEMBER
};

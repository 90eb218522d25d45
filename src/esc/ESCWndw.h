#pragma once

#include "esc/core/KeptBanner.h"
#include "widgets/SingleInstance.h"

#include "widgets/MenuHandler.h"
#include "widgets/PlanListener.h"

#include <QMainWindow>
#include <QString>

#include <optional>

namespace ControlTable {
struct ControlDef;
}
namespace CourseEdit {
class ScheduleGuard;
}
class BevelButton;
class Canvas;
class KeptPanelStyle;
class PopupArrow;
class PresetClass;
class UpDownArrows;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QTextEdit;

// The controls of the window, by name and kind, in the order they are created.
// clang-format off
#define ESC_CONTROLS(X)                       \
    X(GroupBox2, QGroupBox)                   \
    X(StaticText1, QLabel)                    \
    X(AltTitlePopupArrow, PopupArrow)         \
    X(StaticText2, QLabel)                    \
    X(AltPresetMenu, QComboBox)               \
    X(AltDaysText, QLabel)                    \
    X(AltNumFLabel, QLabel)                   \
    X(StaticText3, QLabel)                    \
    X(AltTotalDose, QLabel)                   \
    X(AltBIDCheckBox, QCheckBox)              \
    X(AltDpfLabel, QLabel)                    \
    X(AltCourseTypemenu, QComboBox)           \
    X(AltDRLabel, QLabel)                     \
    X(AltTimeLabel, QLabel)                   \
    X(StaticText5, QLabel)                    \
    X(AltDoseRate, QLabel)                    \
    X(AltIsotopeMenu, QComboBox)              \
    X(StaticText6, QLabel)                    \
    X(AltRBELabel, QLabel)                    \
    X(AltTxDaysPerWkMenu, QComboBox)          \
    X(AltTxDaysLabel, QLabel)                 \
    X(AltMatchTRCheckBox, QCheckBox)          \
    X(TargetLabel, QLabel)                    \
    X(AltThalfText, QLabel)                   \
    X(GroupBox1, QGroupBox)                   \
    X(AltDosePerFraction, QTextEdit)          \
    X(AltDpF2Label, QTextEdit)                \
    X(AltTargetBED, QLineEdit)                \
    X(AltTitle, QLineEdit)                    \
    X(AltNumFractions, QLineEdit)             \
    X(AltTime, QLineEdit)                     \
    X(AltRBE, QLineEdit)                      \
    X(StaticText8, QLabel)                    \
    X(AltPCLabel, QLabel)                     \
    X(AltPC, QLabel)                          \
    X(AltStartDayCheckBox, QCheckBox)         \
    X(AltBiologyBtn, BevelButton)             \
    X(AltNumFracArrows, UpDownArrows)         \
    X(AltTimeArrows, UpDownArrows)            \
    X(AltRBEArrows, UpDownArrows)             \
    X(AltTargetBEDArrows, UpDownArrows)       \
    X(AltTxPctLabel1, QLabel)                 \
    X(AltDoseTxPctArrows, UpDownArrows)       \
    X(AltDoseTxPct, QLineEdit)                \
    X(AltTxPctLabel, QLabel)                  \
    X(AltDoseRxPctArrows, UpDownArrows)       \
    X(AltDoseRxPct, QLineEdit)                \
    X(AltRxPctLabel, QLabel)                  \
    X(PrintBtn, QPushButton)                  \
    X(KLVWndwBtn, BevelButton)                \
    X(OKButton, QPushButton)                  \
    X(PreviewBtn, BevelButton)                \
    X(AltBEDCanvas, Canvas)
// clang-format on

// The equivalent single course calculator: solves Module1::gAlt against the plan's BED or a
// typed target. Created hidden on first use; closing it hides it and records its position.
// It installs its hooks of the plan's recalculation (WindowHooks::esc) and its printed page
// when it is created, and removes both when it goes.
class ESCWndw : public QMainWindow, public MenuHandler, public SingleInstance<ESCWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<ESCWndw>; // created hidden on first use

#define ESC_ACCESSOR_DECL(name, type) type *name() const;
    ESC_CONTROLS(ESC_ACCESSOR_DECL)
#undef ESC_ACCESSOR_DECL

    bool handleMenuItem(const QString &name, int index) override;

    // ---- solver and propagation (esc/core/ESCSolver.h) ----
    void CalcAltRegimen();
    // Sets the course's type and the RBE of that modality, and shows the RBE.
    void SetCourseType(class RegimenClass &course, qint32 type);
    void HandleESCChanged();

    // ---- display and enabling ----
    // What the window shows of each part of the plan: the presets' menu, the course's menus
    // and rows, its read-outs and fields (all but the one being typed in). A hidden window is
    // handed what it missed when it is shown.
    void planChanged(PlanNotices::Parts parts);
    // Title, modality, radionuclide and days-per-week menus and the two match boxes from
    // gAlt, and the controls of its modality shown.
    void UpdateAltCourseBtns();
    void UpdateAltNF();
    void UpdateAltTime();
    void UpdateAltRBE();
    void UpdateAltTargetBED();
    void UpdateAltDoseRxPct();
    void UpdateAltDoseTxPct();
    void UpdateAltDoseRate();
    void UpdateAltDpF();
    void UpdateAltDays();
    void UpdateAltThalf();
    void UpdateAltPC();
    void UpdateAltMatchTR();
    void UpdateAltStartDay();
    void EnableAltTargetBED();
    void EnablePC();
    void EnableAltNumF(bool showNumF, bool showBID);
    void EnableAltDpF(bool showDpF);
    // The BED banner on a painter of the canvas's size.
    void UpdateAlt2(QPainter *g);

    // ---- presets ----
    void UpdateAltPresetMenu();
    void SetPresetName(const QString &name);
    void GetPresetData();
    void InvalidatePreset();
    void InstallPresetData(const PresetClass &preset);
    QString gPresetName; // the preset in force, by menu name

    // ---- shell ----
    void Init();
    // Puts the equivalent course on the course clipboard, fractions locked.
    bool _EditCopyCourse_Action();

    // ---- handlers ----
    void AltTitle_TextChange();
    void AltNumFractions_TextChange();
    void AltTime_TextChange();
    void AltRBE_TextChange();
    void AltTargetBED_TextChange();
    void AltDoseRxPct_TextChange();
    void AltDoseTxPct_TextChange();
    void AltPresetMenu_Change();
    void AltCourseTypemenu_Change();
    void AltIsotopeMenu_Change();
    void AltTxDaysPerWkMenu_Change();
    void AltBIDCheckBox_Action();
    void AltMatchTRCheckBox_Action();
    void AltStartDayCheckBox_Action();
    void AltBiologyBtn_Action();
    void AltNumFracArrows_Up();
    void AltNumFracArrows_Down();
    void AltTimeArrows_Up();
    void AltTimeArrows_Down();
    void AltRBEArrows_Up();
    void AltRBEArrows_Down();
    void AltTargetBEDArrows_Up();
    void AltTargetBEDArrows_Down();
    void AltDoseTxPctArrows_Up();
    void AltDoseTxPctArrows_Down();
    void AltDoseRxPctArrows_Up();
    void AltDoseRxPctArrows_Down();
    // Prints the equivalent course page; the print dialog is not built yet.
    void PrintBtn_Action();
    void KLVWndwBtn_Action();
    void OKButton_Action();
    void PreviewBtn_Action();
    void AltTitlePopupArrow_ConstructContextualMenu(QMenu *base);
    bool AltTitlePopupArrow_ContextualMenuAction(QAction *item);

    // User-action flags: set by a press or key in their control, consumed by its handler.
    bool altBIDDirty = false;
    bool altCourseTypeDirty = false;
    bool altIsotopeDirty = false;
    bool altMatchTRDirty = false;
    bool altNFDirty = false;
    bool altPresetMenuDirty = false;
    bool altRBEDirty = false;
    bool altTargetBEDDirty = false;
    bool altTimeDirty = false;
    bool altTitleDirty = false;
    bool altTitleDisclosureDirty = false;
    bool altTxDaysPerWkDirty = false;
    bool altStartDirty = false;
    bool altDoseRxPctDirty = false;
    bool altDoseTxPctDirty = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ESCWndw();
    ~ESCWndw() override;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void create(const ControlTable::ControlDef *defs, int count);
    void bindEvents();
    void Event_Open();

    // One numeric field's change: validates only a user's edit, then stores, solves and
    // refreshes. The accept test refuses values beyond the validator's (an isodose below 1 %).
    struct NumericField;
    // The typed fields: the index of each.
    enum OwnField { kOwnNF, kOwnTime, kOwnRBE, kOwnTargetBED, kOwnRxPct, kOwnTxPct };
    // The typed fields, by their index.
    static const NumericField &numericField(int own);
    void numericTextChange(const NumericField &field);
    // The end of an edit of a percentage field (focus gone): a text the course does not hold
    // gives way to the course's percentage.
    void percentageEditEnded(QLineEdit *edit);
    // Steps a value by an arrow (Control: the large step), bounded on its own side only.
    void stepArrow(const NumericField &field, bool up);
    // The solve and refresh after an edit, the field being typed in left alone.
    void afterEdit(int ownField);
    // The course's read-outs and fields, each control written only when what it shows
    // changed; the field being typed in (m_typedField) keeps its text.
    void showAlt();
    // Lays the banner out for texts and repaints the strips that changed.
    void refreshBanner(const ESCCore::BannerTexts &texts);

    // Sets a flag for its lifetime and puts back the value it found, so nested refreshes keep
    // it set.
    class RefreshGuard
    {
    public:
        explicit RefreshGuard(bool &flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
        ~RefreshGuard() { m_flag = m_saved; }

    private:
        bool &m_flag;
        bool m_saved;
    };

    QWidget *m_content = nullptr;
    // The controls, found once by name when they are made.
#define ESC_MEMBER_DECL(name, type) type *m_##name = nullptr;
    ESC_CONTROLS(ESC_MEMBER_DECL)
#undef ESC_MEMBER_DECL
    QList<QPair<int, QWidget *>> m_tabs;
    // Set while a refresh writes the controls, so their change handlers act on no write of
    // the program's own, whatever flag a press left set.
    bool m_refreshing = false;
    int m_typedField = -1; // the numeric field whose edit is being applied, -1 for none
    // A field's value when its typing began: a value refused because the course would need
    // more than ten years of treatment days gives this back, not the value after the key
    // before. It holds while the field's value is the one the typing last stored.
    struct EntryStart
    {
        int own = -1;
        double value = 0, last = 0;
    };
    std::optional<EntryStart> m_entryStart;
    // The course went past the bound by the change of one control: it goes back, the
    // calculator solves and shows it again, and the message says why.
    void refuseTooLong();
    // A change of a menu or box made past the bound, told by its guard: undone and refused.
    bool refusedTooLong(CourseEdit::ScheduleGuard &schedule);
    PlanListener *m_notices = nullptr;
    ESCCore::KeptBanner m_banner;
    KeptPanelStyle *m_targetBEDStyle = nullptr; // null where the field keeps the stock style
};

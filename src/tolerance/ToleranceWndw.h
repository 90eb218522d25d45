#pragma once

#include "widgets/SingleInstance.h"

#include <QDialog>
#include <functional>

class BevelButton;
class Canvas;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTableWidget;
class UpDownArrows;

// The window's controls, name and type, in creation order.
// clang-format off
#define TOLERANCE_CONTROLS(X)               \
    X(GroupBox1, QGroupBox)                 \
    X(TDDpF, QLineEdit)                     \
    X(CourseNumFLabel, QLabel)              \
    X(StaticText1, QLabel)                  \
    X(TDNumFArrows, UpDownArrows)           \
    X(AlphaBetaArrows, UpDownArrows)        \
    X(abRatio, QLineEdit)                   \
    X(DTArrows, UpDownArrows)               \
    X(DT, QLineEdit)                        \
    X(AlphaBetaCanvas, Canvas)              \
    X(DTCanvas, Canvas)                     \
    X(lateRepairArrows, UpDownArrows)       \
    X(lateRepair, QLineEdit)                \
    X(CourseNumFLabel11, QLabel)            \
    X(AlphaArrows, UpDownArrows)            \
    X(alpha, QLineEdit)                     \
    X(CourseNumFLabel1, QLabel)             \
    X(GraphBtn, BevelButton)                \
    X(XBEDCheckBox, QCheckBox)              \
    X(OKButton, QPushButton)                \
    X(CancelButton, QPushButton)            \
    X(ToleranceList, QTableWidget)          \
    X(Label5_5, QLabel)                     \
    X(Label50_5, QLabel)                    \
    X(StaticText5, QLabel)                  \
    X(NTCP, QLabel)                         \
    X(NTCPList, QTableWidget)               \
    X(StaticText6, QLabel)                  \
    X(BEDCheckBox, QCheckBox)               \
    X(Selection, QLabel)                    \
    X(SaveButton, QPushButton)
// clang-format on

// The normal tissue tolerance window, shown modally within its parent window (the plan window).
// Created hidden on first use, within the parent window given to its accessor; closing (OK or
// Cancel) discards it. It works on the shared tolerance state of Module1 directly.
class ToleranceWndw : public QDialog, public SingleInstance<ToleranceWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<ToleranceWndw>; // created hidden on first use

#define TOLERANCE_ACCESSOR(name, type) type *name() const;
    TOLERANCE_CONTROLS(TOLERANCE_ACCESSOR)
#undef TOLERANCE_ACCESSOR

    // The save dialog of "Save as...": the chosen path, empty when cancelled. Tests answer it;
    // unset, the system's file dialog is shown.
    std::function<QString(const QString &folder, const QString &suggestedName)> saveDialog;

    void GraphBtn_Action();
    void OKButton_Action();
    void CancelButton_Action();
    void SaveButton_Action();
    void DoSaveToleranceFile(const QString &suggestedName);

    void InitToleranceList();
    void UpdateToleranceList(qint32 index);
    void UpdateToleranceListAlpha();
    void InitNTCPList();
    void UpdateNTCP();
    void UpdateSelection();
    void UpdateTDDpF();
    void UpdateAB();
    void UpdateDT();
    void UpdateLateRepair();
    void UpdateAlpha();
    void UpdateBtns();
    void UpdateLabels();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    explicit ToleranceWndw(QWidget *parent = nullptr);
    ~ToleranceWndw() override;

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void setUpLists();
    void bindEvents();
    void Event_Open();
    void Init();

    void TDDpF_TextChange();
    void TDNumFArrows_Step(bool up);
    void abRatio_TextChange();
    void DT_TextChange();
    void lateRepair_TextChange();
    void alpha_TextChange();
    // The arrows of a/b (0), DT (1), repair (2) and alpha (3).
    void entryArrows_Step(int field, bool up);
    void XBEDCheckBox_Action();
    void BEDCheckBox_Action();
    void ToleranceList_Change();
    void ToleranceList_CellClick(int column);
    void ToleranceList_HeaderPressed(int column);
    void AlphaBetaCanvas_Paint(QPainter &g);
    void DTCanvas_Paint(QPainter &g);

    // Writes the cells of entry index's row from column 1 on, in the current view.
    void writeRow(int row, qint32 index);
    // The row whose tag is entry index, -1 when none.
    int rowOfEntry(qint32 index) const;
    // The change handlers' common part: a typed number stored through store.
    void entryTextChange(QLineEdit *field, bool &dirty, void (ToleranceWndw::*show)(),
                         const std::function<void(double)> &store);
    // Records whether this window shows, which the NTCP plot follows, and posts it.
    void showNTCPChoice(bool shown);
    // Redraws every cell, so the band of the selected column moves.
    void redrawLists();
    // The fields, the selection text and the NTCP list of the selected entry, shown again.
    void showSelectedEntry();

    bool TDpFDirty = false, xBEDDirty = false, BEDDirty = false, alphaDirty = false,
         abDirty = false, DTDirty = false, lateRepairDirty = false;
    bool m_closing = false; // OK or Cancel: a close the window allows
};

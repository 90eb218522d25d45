#pragma once

#include "widgets/SingleInstance.h"

#include "widgets/MenuHandler.h"
#include "widgets/PlanListener.h"

#include <QMainWindow>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The plot window "Graphs": one plot at a time, chosen in its plot pop-up, drawn by the plot
// routines of plots/core for the open plan. Created hidden on first use; closing it records
// its place and size and destroys it. It listens to the plan's notices, installs its position
// hooks (WindowHooks::plot) and the plot settings' file commands while it exists, and
// registers the graphs page, which stays when the window closes.
class PlotWndw : public QMainWindow, public MenuHandler, public SingleInstance<PlotWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PlotWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;
    void updateMenus() override { Event_EnableMenuItems(); }

    // Selects the current plot (gWhichPlot) in the window's plot menu; no redraw.
    void UpdateMenu();
    // Selects the current plot in the menu and redraws it.
    void UpdatePlots();
    // The plot's name and the texts it draws (title, axes, legend), for screen readers.
    void describePlot();
    // What the window shows of each part of the plan: the plot chosen in its menu and the plot.
    // A hidden window is handed what it missed when it is shown.
    void planChanged(PlanNotices::Parts parts);

    QGroupBox *GroupBoxTop() const { return m_groupBox; }
    QComboBox *DocumentMenu() const { return m_documentMenu; }
    QLabel *StaticText1() const { return m_plotLabel; }
    QPushButton *SettingsBtn() const { return m_settingsBtn; }
    QWidget *Canvas1() const { return m_canvas; }
    QLabel *CanvasSize() const { return m_canvasSize; }

    // Runs of UpdateMenu and UpdatePlots since the window was made, which tell a test that a
    // refresh reached it.
    int updateMenuRuns() const { return m_updateMenuRuns; }
    int updatePlotsRuns() const { return m_updatePlotsRuns; }

    // The canvas paint: the plot of gWhichPlot over the canvas, its size recorded.
    void Canvas1_Paint(QPainter &g, int width, int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    PlotWndw();
    ~PlotWndw() override;

    void CreateControls();
    void Init();
    void fillFontAndSizeMenus();
    void Event_EnableMenuItems();
    void selectCurrentPlot();
    bool _FontFontName_Action(int index);
    bool _SizeFontSize_Action(int index);
    void DocumentMenu_Change();
    void SettingsBtn_Action();
    void HandleResize();
    void UpdateSizeDisplay();
    void UpdateWindowStates();

    QWidget *m_content = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QComboBox *m_documentMenu = nullptr;
    QLabel *m_plotLabel = nullptr;
    QPushButton *m_settingsBtn = nullptr;
    QWidget *m_canvas = nullptr;
    QLabel *m_canvasSize = nullptr;
    QStringList m_fonts; // the installed families, as the Font menu lists them
    bool m_menusFilled = false;
    int m_updateMenuRuns = 0;
    int m_updatePlotsRuns = 0;
};

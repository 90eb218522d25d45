#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The equivalent single course calculator. Created hidden on first use; closing it hides it.
// It installs its hooks of the plan's recalculation (WindowHooks::esc) when it is created.
class ESCWndw : public QMainWindow, public MenuHandler, public SingleInstance<ESCWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<ESCWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

    // Solves the equivalent course against the plan's totals.
    void CalcAltRegimen();
    // Refreshes the read-outs; a true flag also rewrites that editable field (fractions,
    // time, RBE, target BED, Rx isodose, Tx isodose).
    void UpdateAlt(bool numF, bool time, bool rbe, bool targetBED, bool rxPct, bool txPct);
    // Title, modality, radionuclide and days-per-week menus from gAlt, and the controls of its
    // modality enabled.
    void UpdateAltCourseBtns();
    void UpdateAltPresetMenu();
    // Puts the equivalent course on the course clipboard, fractions locked.
    bool _EditCopyCourse_Action();

    // Runs of CalcAltRegimen and UpdateAlt since the window was made, which tell a test that
    // the plan's recalculation reached this window.
    int calcAltRegimenRuns() const { return m_calcAltRegimenRuns; }
    int updateAltRuns() const { return m_updateAltRuns; }

private:
    ESCWndw();
    ~ESCWndw() override;

    int m_calcAltRegimenRuns = 0;
    int m_updateAltRuns = 0;
};

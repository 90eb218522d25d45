#pragma once

#include "plotsettings/core/PlotSettingsCore.h"
#include "widgets/SingleInstance.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The modal "Plot Settings" dialog over the plot window. Every edit is written to the plot
// settings at once and the plot redrawn; Cancel writes back what the dialog took on opening.
// Closing destroys it, so each opening starts with fresh flags and a fresh snapshot.
class PlotSettingsWndw : public QDialog, public SingleInstance<PlotSettingsWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PlotSettingsWndw>;

    // The plot window's Settings button: shows the dialog modally within parent, and redraws
    // the plot once it has closed. Returns QDialog::Accepted after OK.
    static int ShowModal(QWidget *parent);

    // The colour picker of the swatches: the chosen colour, or none when cancelled. Tests set
    // their own; unset, the platform's colour dialog asks.
    using ColourPicker
        = std::function<std::optional<QColor>(const QColor &start, const QString &prompt)>;
    static ColourPicker &colourPicker();

    // Controls by name, as their kind.
    QLineEdit *field(PlotSettingsCore::Field f) const;
    template<class T> T *control(const char *name) const
    {
        return findChild<T *>(QLatin1String(name));
    }

    void OKButton_Action();
    void CancelButton_Action();
    void DefaultButton_Action();
    void DataIndexCopy_Action();
    void DataIndexRecover_Action();
    void DataIndexReset_Action();
    void PictureButton_Action();
    void PictureSaveSettings_Action();
    void PictureLoadSettings_Action();
    void InitPictureBtn_Action();
    void DataButton_Action();
    void ResetColors();
    void SetAllBlack();

    void UpdateAll();
    void UpdateBtns();
    void UpdateColors();
    void UpdateGamma();
    void UpdateDTState();
    void UpdateXaxisLabel();
    void UpdateDataIndexEnableCheckBox();
    void UpdateWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Escape closes nothing

public:
    ~PlotSettingsWndw() override;

private:
    explicit PlotSettingsWndw(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
    void bindHandlers();
    void Event_Open();
    void Init();

    void updateField(PlotSettingsCore::Field f);
    void fieldTextChange(PlotSettingsCore::Field f);
    void fieldEditingFinished(PlotSettingsCore::Field f);
    void arrowClick(PlotSettingsCore::Field f, bool up);
    void refuseRange(PlotSettingsCore::Field f, double kept, const QString &problem);
    void afterStore(PlotSettingsCore::Field f);
    void checkAction(QCheckBox *box);
    void radioAction(QRadioButton *button);
    void DataIndexMenu_Change();
    void DataIndexEnableCheckBox_Action();
    void pickColour(const QString &swatch);
    void fillSwatches();
    void recalculatePlan();
    void closeDialog(bool ok);

    PlotSettingsCore::Snapshot m_saved;
    QSet<QString> m_dirty; // the controls whose user-action flag is set, by name
    bool m_refreshing = false; // code writes the controls: their handlers store nothing
    bool m_closing = false;
    QHash<int, QLineEdit *> m_fields;
    QHash<int, double> m_editStart; // a field's setting before the edit in progress, by field
};

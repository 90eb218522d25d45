#pragma once

#include "dialogs/core/MakeupCore.h"
#include "widgets/SingleInstance.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UpDownArrows;

// The make-up course dialog, shown modally within its parent window (the plan window). Created
// hidden on first use, within the parent window given to its accessor; closing discards it.
class MakeupWndw : public QDialog, public SingleInstance<MakeupWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<MakeupWndw>; // created hidden on first use

    template<class T> T *control(const char *name) const
    {
        return findChild<T *>(QLatin1String(name));
    }
    const MakeupCore::Choices &choices() const { return m_choices; }

    void DefaultBtn_Action();
    void OKBtn_Action();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MakeupWndw(QWidget *parent = nullptr);
    ~MakeupWndw() override;

    void Init();
    void UpdateNF();
    void UpdateBtns();
    void UpdateFields();
    void UpdateWindow();
    void HandleIntendedChanged();
    void HandleReactionsChanged();
    void NumFractions_TextChange();
    void arrow(bool up);

    MakeupCore::Choices m_choices;
    double makeupBED = 0;
    bool acuteDirty = false, lateDirty = false, NFDirty = false, makeupCourseDirty = false,
         intendedCourseDirty = false;
};

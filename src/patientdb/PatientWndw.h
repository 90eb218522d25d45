#pragma once

#include "model/PatientClass.h"
#include "widgets/SingleInstance.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// The patient information dialog: edits the stage, protocol, copy list and e-mail switch of
// Module1::gPatient in place, every edit at once. Created on first use within the parent
// window given to its accessor (the plan window), shown window-modal; closing discards it, so
// every opening starts afresh with the values of that opening kept for Cancel.
class PatientWndw : public QDialog, public SingleInstance<PatientWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PatientWndw>; // created on first use

    template<class T> T *control(const char *name) const
    {
        return findChild<T *>(QLatin1String(name));
    }

    void OKBtn_Action();
    void CancelBtn_Action();
    void DefaultBtn_Action();
    void reject() override; // Escape and the window's close request are Cancel
    void done(int result) override; // every way of closing ends here

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit PatientWndw(QWidget *parent = nullptr);
    ~PatientWndw() override;

    void Event_Open();
    void Init();
    void PushPatient();
    void PopPatient();
    void UpdateFields();
    void UpdateBtns();
    void UpdateWindow();
    void Stage_TextChange();
    void Protocol_TextChange();
    void EmailCC_TextChange();
    void emailOK_Action();
    void Event_Close();

    QLineEdit *m_stage = nullptr;
    QLineEdit *m_protocol = nullptr;
    QPlainTextEdit *m_emailCC = nullptr;
    QCheckBox *m_emailOK = nullptr;
    bool stageDirty = false, protocolDirty = false, emailccDirty = false, emailOKDirty = false;
    QString saveStage, saveProtocol, saveEmailCC;
    bool saveemailOK = true;
    // The record as this dialog last left it: any other difference means another window
    // opened a plan meanwhile (only the plan window is blocked).
    PatientClass m_left;
    bool m_closed = false;
};

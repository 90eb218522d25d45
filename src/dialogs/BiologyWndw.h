#pragma once

#include "dialogs/core/BiologyCore.h"
#include "widgets/SingleInstance.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class RegimenClass;

// The course biology dialog: edits the biological parameters of Module1::gActiveCourse. Created
// hidden on first use, within the parent window given to its accessor; closing discards it.
class BiologyWndw : public QDialog, public SingleInstance<BiologyWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<BiologyWndw>; // created hidden on first use

    QLineEdit *field(BiologyCore::Field f) const { return m_fields.value(int(f)); }
    QLineEdit *courseName() const { return m_courseName; }
    QCheckBox *LQUseKCheckBox() const { return m_useK; }
    QCheckBox *LQUseLateRepairCheckBox() const { return m_useLateRepair; }

    void PushButton1_Action(); // OK
    void PushButton2_Action(); // Cancel
    void DefaultBtn_Action();
    void CopyToAllBtn_Action();
    void reject() override; // Escape is Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit BiologyWndw(QWidget *parent = nullptr);
    ~BiologyWndw() override;

    void Init();
    void ValidateCourse();
    void UpdateAll();
    void updateField(BiologyCore::Field f);
    void fieldTextChange(BiologyCore::Field f);
    void closeDialog(bool ok);

    RegimenClass *pCourse = nullptr;
    BiologyCore::Saved m_saved;
    QHash<int, QLineEdit *> m_fields;
    QHash<int, bool> m_dirty; // user-action flag per numeric field
    bool useKDirty = false, useLateRepairDirty = false, nameDirty = false;
    bool m_copied = false;
    BiologyCore::AllCourses m_beforeCopy; // every course as the first copy found it
    bool m_refreshing = false; // a refresh writes the fields: their change handlers store nothing
    QLineEdit *m_courseName = nullptr;
    QCheckBox *m_useK = nullptr;
    QCheckBox *m_useLateRepair = nullptr;
};

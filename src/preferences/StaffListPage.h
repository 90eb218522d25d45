#pragma once

#include "model/PersonsListClass.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// One staff page of the preferences window (doctors, residents or planners): the list editor
// with its Add, Delete, Sort and Save buttons, the SQL switch and "Copy List to SQL". The page
// is a child of the window's page panel; its controls stand at window coordinates less the
// panel's top-left corner (180, 20).
class StaffListPage : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Doctors, Residents, Planners };

    // What the page needs of its window.
    struct WindowCalls
    {
        std::function<void()> updateNameLists; // UpdateNameLists: all three lists to records
        std::function<void()> updatePrefsBtns; // UpdatePrefsBtns
        std::function<void()> setPrefsDirty; // Add and a completed Delete
    };

    StaffListPage(Kind kind, WindowCalls calls, QWidget *parent = nullptr);
    ~StaffListPage() override;

    Kind kind() const { return m_kind; }

    void InitList(); // InitDoctorsList and twins: the rows from the records
    void UpdateList(); // UpdateDoctorsList and twins: the records from the rows
    void SortList(); // SortDoctorsList and twins
    void UpdateBtn(); // UpdateDoctorsBtn and twins: SQL box and Copy button from the switch
    void ReloadList(); // the list's loader, then InitList (no sort)

    bool DoSave(); // DoSaveDoctors and twins, with the result message
    bool DoCopy(); // DoCopyDoctors and twins, with the result message

    // Takes the text of a cell still open for editing into its row, as Return would. The
    // buttons take no focus, so without this a click would read the row without it.
    void commitOpenEdit();

    // Rows added, deleted or edited since the list was last loaded or saved.
    bool hasUnsavedChanges() const { return m_unsaved; }
    void markSaved() { m_unsaved = false; }

    // At the window's opening: the records as they are, and no reload yet.
    void rememberOpening();
    // Cancel, after the switch was put back: when the list was reloaded from the other source
    // meanwhile, its records come back from the restored source (the table only while a
    // connection stands), else as they were at opening.
    void restoreSource(bool tableReadable);

    int rowCount() const;
    QPushButton *deleteButton() const;

    // The page's controls, for the window and its tests.
    QTableWidget *list() const { return m_list; }
    QCheckBox *sqlCheckBox() const { return m_sqlBox; }
    QPushButton *copyButton() const { return m_copyBtn; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeControls();
    void appendRow(const QString &name, bool email, const QString &mailDays,
                   const QString &address);
    // Why a typed name was refused: it would begin a comment line, or it holds no name.
    enum class Refusal { None, Comment, Empty };
    void refuseName(Refusal why);
    void showRefusal();

    // The handlers of the page's controls.
    void List_CellClick(int row, int column);
    void List_CellAction(QTableWidgetItem *item);
    void List_Change();
    void AddBtn_Action();
    void DeleteBtn_Action();
    void SQLCheckBox_Action();

    Kind m_kind;
    WindowCalls m_calls;

    QTableWidget *m_list = nullptr;
    QPushButton *m_addBtn = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    QPushButton *m_sortBtn = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QCheckBox *m_sqlBox = nullptr;
    QPushButton *m_copyBtn = nullptr;

    QString m_listItem; // doctorsListItem and twins: the Name of the row last edited
    bool m_listSorted = false; // doctorsListSorted: the next selection change re-selects it
    bool m_sqlDirty = false; // doctorsSQLDirty: the user pressed the SQL box
    bool m_filling = false; // rows written by code, not edits
    bool m_unsaved = false;
    Refusal m_refusalPending = Refusal::None; // a typed name was refused, not yet said
    std::optional<bool> m_loadedFrom; // the source of the last reload in this window (table?)
    PersonsListClass m_openRecords;
};

// Saves, or copies to their tables, the three lists with one result message.
bool DoSaveAllStaff(const QList<StaffListPage *> &pages);
bool DoCopyAllStaff(const QList<StaffListPage *> &pages);

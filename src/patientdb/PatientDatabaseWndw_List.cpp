#include "patientdb/PatientDatabaseWndw.h"

#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/FileIO.h"
#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseLayer.h"
#include "planwindow/core/PlanDocuments.h"
#include "widgets/Printing.h"

#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>

// The patient list, its filters and the two-week outlook.

// ---- the list ------------------------------------------------------------------------------

void PatientDatabaseWndw::BuildPatientDBList(bool withOutlook)
{
    const QDate today = DateTime::now().date();
    // A typed day that is not a date is reported there and leaves the list as it was.
    const std::optional<PlanRows::ListFilter> filter = PatientList::QueryFilter(
        filters, DoctorsMenu()->currentText(), ResidentsMenu()->currentText(),
        PlannersMenu()->currentText(), today);
    if (!filter)
        return;
    const bool connected = DatabaseLayer::currentEngine().has_value();
    // The outlook drawn after it reads the server's rows of this select.
    const PlanRows::ListReading reading;
    // The select tells the user when the local file was replaced at its path, or is gone.
    bool fileChanged = false;
    const std::optional<PlanRows::ListedRows> rows
        = PlanRows::ListPatients(*filter, QStringLiteral("BuildPatientDBList"), &fileChanged);
    // A failed select leaves the list empty. The rows that changed are shown as such.
    PatientDBListBox()->setListedRows(rows ? *rows : PlanRows::ListedRows());
    // The new list took the selection.
    UpdateOpenBtn();
    UpdateDeleteBtn();
    UpdatePatientEmailBtn();
    if (rows)
        PlanNotices::post(PlanNotices::PatientList);
    // The outlook was read from the file replaced, or over the connection the select found
    // gone: it is read again (from the file now there, or emptied), so none of it stays shown
    // as current. After a failed select that left the connection, it is not read again (the
    // failure would be told twice).
    if (fileChanged || (connected && !DatabaseLayer::currentEngine()) || (withOutlook && rows))
        UpdateWeekLists();
    // A failed select may have ended the connection: the line says so over the empty list.
    updateDatabaseLine();
}

void PatientDatabaseWndw::PatientDBListBox_Change()
{
    UpdateOpenBtn();
    UpdateDeleteBtn();
    UpdatePatientEmailBtn();
}

void PatientDatabaseWndw::BuildPatientList()
{
    const QDir folder(Module1::GetPatientFolder());
    if (!folder.exists())
        return;
    const QFileInfoList items
        = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &item : items) {
        // What a killed save left half written is no plan document.
        if (FileIO::isSaveTemporary(item.fileName()))
            continue;
        QFile file;
        // Regular files only (a FIFO or a device would hang the read).
        if (!FileIO::openForReading(file, item.filePath()))
            continue;
        QDataStream stream(&file);
        PlanDocuments::LoadFileScan(&stream);
    }
}

void PatientDatabaseWndw::PopulateListBox(TaggedList *list, QSqlQuery &records)
{
    list->setRows({});
    QList<PatientList::Row> rows;
    while (records.next()) {
        const QSqlRecord fields = records.record();
        PatientList::Row row(list->columnCount());
        for (int i = 0; i < fields.count() && i < row.size(); ++i)
            row[i].text = records.value(i).toString();
        rows.append(row);
    }
    // No column of this program's lists is sorted.
    list->setRows(std::move(rows));
}

void PatientDatabaseWndw::PrintPreview(QPainter *) { }

int PatientDatabaseWndw::selectedRow() const
{
    return PatientDBListBox()->selectedRow();
}

QString PatientDatabaseWndw::rowKey(int row) const
{
    const TaggedList *list = PatientDBListBox();
    return Module1::BuildFileName(list->text(row, 0), list->text(row, 1), list->text(row, 2),
                                  list->text(row, 3));
}

PatientList::Table PatientDatabaseWndw::listTable()
{
    listPendingRows();
    PatientList::Table table;
    const TaggedList *list = PatientDBListBox();
    for (int c = 0; c < list->columnCount(); ++c)
        table.headings << list->heading(c);
    table.rows = list->rows();
    return table;
}

// ---- staff filters -------------------------------------------------------------------------

void PatientDatabaseWndw::rebuildStaffMenu(QComboBox *menu, bool &menuFlag, const QString &allEntry,
                                           const PersonsListClass &staff, int index)
{
    {
        const QSignalBlocker block(menu);
        menu->clear();
        menu->addItem(allEntry);
        for (const PersonClass &person : staff.persons)
            menu->addItem(person.name);
    }
    // A remembered row past the end of a shortened list shows no row; the index and the field
    // keep their values.
    menuFlag = false;
    menu->setCurrentIndex(index < menu->count() ? index : -1);
}

void PatientDatabaseWndw::UpdateDoctorsMenu()
{
    rebuildStaffMenu(DoctorsMenu(), doctorMenuDirty, PatientList::kAllDoctors, Module1::gDoctors,
                     filters.doctorIndex);
    UpdateEmailBtn();
}

void PatientDatabaseWndw::UpdateResidentsMenu()
{
    rebuildStaffMenu(ResidentsMenu(), residentMenuDirty, PatientList::kAllResidents,
                     Module1::gResidents, filters.residentIndex);
    UpdateEmailBtn();
}

void PatientDatabaseWndw::UpdatePlannersMenu()
{
    rebuildStaffMenu(PlannersMenu(), plannerMenuDirty, PatientList::kAllPlanners,
                     Module1::gPlanners, filters.plannerIndex);
}

void PatientDatabaseWndw::staffMenuChanged(QComboBox *menu, bool &menuFlag, int &index,
                                           QLineEdit *field, bool &fieldFlag,
                                           void (PatientDatabaseWndw::*fieldChange)())
{
    if (!menuFlag)
        return;
    menuFlag = false;
    if (menu->currentIndex() < 0)
        return;
    index = menu->currentIndex();
    writeAsTyped(field, fieldFlag, menu->currentText(), fieldChange);
    BuildPatientDBList(true);
}

void PatientDatabaseWndw::DoctorsMenu_Change()
{
    staffMenuChanged(DoctorsMenu(), doctorMenuDirty, filters.doctorIndex, DoctorField(),
                     doctorFieldDirty, &PatientDatabaseWndw::DoctorField_TextChange);
}

void PatientDatabaseWndw::ResidentsMenu_Change()
{
    staffMenuChanged(ResidentsMenu(), residentMenuDirty, filters.residentIndex, ResidentField(),
                     residentFieldDirty, &PatientDatabaseWndw::ResidentField_TextChange);
}

void PatientDatabaseWndw::PlannersMenu_Change()
{
    staffMenuChanged(PlannersMenu(), plannerMenuDirty, filters.plannerIndex, PlannerField(),
                     plannerFieldDirty, &PatientDatabaseWndw::PlannerField_TextChange);
}

void PatientDatabaseWndw::staffFieldChanged(QLineEdit *field, bool &fieldFlag, QString &name)
{
    if (!fieldFlag)
        return;
    fieldFlag = false;
    name = field->text();
    UpdateEmailBtn();
}

void PatientDatabaseWndw::DoctorField_TextChange()
{
    staffFieldChanged(DoctorField(), doctorFieldDirty, filters.doctorName);
}

void PatientDatabaseWndw::ResidentField_TextChange()
{
    staffFieldChanged(ResidentField(), residentFieldDirty, filters.residentName);
}

void PatientDatabaseWndw::PlannerField_TextChange()
{
    staffFieldChanged(PlannerField(), plannerFieldDirty, filters.plannerName);
}

// ---- date filters --------------------------------------------------------------------------

void PatientDatabaseWndw::FirstDayMenu_Change()
{
    if (!firstDayMenuDirty)
        return;
    firstDayMenuDirty = false;
    const int row = FirstDayMenu()->currentIndex();
    if (row < 0)
        return;
    filters.firstDayIndex = row;
    writeAsTyped(FirstDayField(), firstDayFieldDirty,
                 PatientList::FirstDayFieldText(row, DateTime::now().date()),
                 &PatientDatabaseWndw::FirstDayField_TextChange);
    // "Enter Manually": the user edits the date, then updates.
    if (row != 3)
        BuildPatientDBList(true);
}

void PatientDatabaseWndw::FirstDayField_TextChange()
{
    if (!firstDayFieldDirty)
        return;
    firstDayFieldDirty = false;
    filters.firstDay = FirstDayField()->text();
    UpdateLastDayControls();
    UpdateLastDayText();
}

void PatientDatabaseWndw::LastDayMenu_Change()
{
    if (!lastDayMenuDirty)
        return;
    lastDayMenuDirty = false;
    const int row = LastDayMenu()->currentIndex();
    if (row < 0)
        return;
    filters.lastDayIndex = row;
    writeAsTyped(LastDayField(), lastDayFieldDirty,
                 PatientList::LastDayFieldText(row, DateTime::now().date()),
                 &PatientDatabaseWndw::LastDayField_TextChange);
    if (row != 1)
        BuildPatientDBList(true);
}

void PatientDatabaseWndw::LastDayField_TextChange()
{
    if (!lastDayFieldDirty)
        return;
    lastDayFieldDirty = false;
    filters.lastDay = LastDayField()->text();
    UpdateLastDayText();
}

void PatientDatabaseWndw::UpdateLastDayControls()
{
    const bool shown = PatientList::LookAheadShown(filters.firstDayIndex);
    LastDayMenu()->setVisible(shown);
    LastDayField()->setVisible(shown);
    LastDayText()->setVisible(shown);
}

void PatientDatabaseWndw::UpdateLastDayText()
{
    LastDayText()->setText(PatientList::LastDayText(filters));
}

// ---- the two-week outlook ------------------------------------------------------------------

void PatientDatabaseWndw::UpdateWeekLists()
{
    const QDate start = PatientList::OutlookStart(DateTime::now().date());
    // The first heading before the select. A failed one empties every day under its new
    // heading, not the first alone: old rows kept beside it would read as the current outlook
    // (nobody starting today, while the later days still list their patients).
    DayListBox(0)->setHeadings({PatientList::OutlookHeading(start)});
    const std::optional<PatientList::Outlook> outlook = PatientList::BuildOutlook(start);
    if (!outlook) {
        m_shownDays.reset();
        for (int k = 0; k < PatientList::kOutlookDays; ++k) {
            TaggedList *list = DayListBox(k);
            list->setHeadings({PatientList::OutlookHeading(start.addDays(k))});
            list->setRows({});
        }
    } else {
        const bool shown = m_shownDays.has_value();
        if (!shown)
            m_shownDays.emplace();
        for (int k = 0; k < PatientList::kOutlookDays; ++k) {
            TaggedList *list = DayListBox(k);
            list->setHeadings({(*outlook)[k].heading});
            const QList<PatientList::Cell> &cells = (*outlook)[k].rows;
            if (shown && (*m_shownDays)[k] == cells) {
                list->clearSelection(); // as the same rows written again
                continue;
            }
            QList<PatientList::Row> rows;
            rows.reserve(cells.size());
            for (const PatientList::Cell &cell : cells)
                rows.append({cell});
            list->setRows(std::move(rows));
            (*m_shownDays)[k] = cells;
        }
    }
    updateDatabaseLine();
}

#pragma once

#include "model/PersonsListClass.h"

#include <QList>
#include <QString>

// The staff lists as the preferences window edits them: rows of four cells made from the
// records and back, and the save, copy and delete of one list or all three with their result
// messages.
namespace StaffRows {

enum class List { Doctors, Residents, Planners };

// One row of a staff list editor: the cells Name, Email, Schedule and Address.
struct Row
{
    QString name;
    bool email = false;
    QString mailDays;
    QString address;

    bool operator==(const Row &) const = default;
};

// Module1::gDoctors, gResidents or gPlanners.
PersonsListClass &persons(List list);
// The list's switch in Module1::gPrefs (doctorsSQL, residentsSQL, plannersSQL): true when the
// list lives in its table, false when in its file in "KLVStaff".
bool &storedInTable(List list);
// "Doctors", "Residents", "Planners".
QString tableName(List list);

// The rows of the records, in record order; the texts pass unchanged.
QList<Row> rowsFromPersons(const PersonsListClass &list);
// Replaces the records with one new record per row, in row order. A record keeps the mail-sent
// time of the record it replaces with the same name (letter case ignored, as the tables match
// names), so a save does not forget who was mailed today; a new name starts at 0.
void personsFromRows(PersonsListClass &list, const QList<Row> &rows);

// The list's loader: from its table or its file, as its switch says.
void load(List list);
// The list's saver with its result message.
bool saveList(List list);
// Stores a list kept in a file into its table as well, leaving its switch off; false, with
// nothing written, when the list is already kept in its table.
bool copyToTable(List list);
// copyToTable with its result message.
bool copyList(List list);
// The three savers in order, then one message for all three.
bool saveAll();
// copyToTable on the three lists in order, then one message for all three.
bool copyAll();
// Removes the person of that name (letter case ignored) from the list's table.
bool deletePerson(List list, const QString &name);

} // namespace StaffRows

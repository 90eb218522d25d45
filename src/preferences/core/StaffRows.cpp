/*
 * Maps each staff list to its global records, its storage switch, its table name and its messages,
 * and moves data between those records and the editor's rows. Edits reach storage in two steps:
 * the rows first replace the records, then a saver writes the records out. Saving and copying
 * share one dispatcher; copying differs only in turning the list's switch on around the call. The
 * functions hold no state of their own and work on the Module1 globals.
 */
#include "preferences/core/StaffRows.h"

#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "patientdb/core/SqlStaffTables.h"

namespace StaffRows {

namespace {

struct ListTexts
{
    const char *table;
    const char *saved;
    const char *saveFailed;
    const char *copied;
};

// One failure text serves the copies of all three lists, so the table below holds only their
// success text.
const char kCopyFailed[] = "An error ocurred while updating the name list.";

// clang-format off
const ListTexts kTexts[] = {
    {"Doctors",   "The KLVDoctors name list has been sucessfully updated.",
                  "An error ocurred while updating the name list.",
                  "The Doctors SQL name table has been sucessfully updated."},
    {"Residents", "The KLVResidents name list has been sucessfully updated.",
                  "An error ocurred while updating the name lists.",
                  "The Residents SQL name table has been sucessfully updated."},
    {"Planners",  "The KLVPlanners name list has been sucessfully updated.",
                  "An error ocurred while updating the name list.",
                  "The Planners SQL name table has been sucessfully updated."},
};
// clang-format on

const ListTexts &texts(List list)
{
    // The enum value is the row index, Residents = 1 giving the second row, so the rows must keep
    // the order of List.
    return kTexts[int(list)];
}

bool save(List list)
{
    switch (list) {
    case List::Doctors:
        return Module1::SaveDoctors();
    case List::Residents:
        return Module1::SaveResidents();
    case List::Planners:
        return Module1::SavePlanners();
    }
    // Reached only by a value outside the enum, which counts as a failed save.
    return false;
}

constexpr List kAll[] = {List::Doctors, List::Residents, List::Planners};

} // namespace

PersonsListClass &persons(List list)
{
    switch (list) {
    case List::Residents:
        return Module1::gResidents;
    case List::Planners:
        return Module1::gPlanners;
    case List::Doctors:
        break;
    }
    // Doctors leaves the switch to end here, so every path returns a reference.
    return Module1::gDoctors;
}

bool &storedInTable(List list)
{
    switch (list) {
    case List::Residents:
        return Module1::gPrefs.residentsSQL;
    case List::Planners:
        return Module1::gPrefs.plannersSQL;
    case List::Doctors:
        break;
    }
    return Module1::gPrefs.doctorsSQL;
}

QString tableName(List list)
{
    return QString::fromLatin1(texts(list).table);
}

QList<Row> rowsFromPersons(const PersonsListClass &list)
{
    QList<Row> rows;
    rows.reserve(list.persons.size());
    // The braces fill Row by position, so their order must follow its fields.
    for (const PersonClass &p : list.persons)
        rows.append({p.name, p.email, p.mailDays, p.address});
    return rows;
}

void personsFromRows(PersonsListClass &list, const QList<Row> &rows)
{
    // The copy keeps the old records readable after the clear below, for looking up their mail
    // times.
    const QList<PersonClass> before = list.persons;
    // The first match wins: if the rows hold both "lee" and "LEE", both get the time of the first
    // old record matching either spelling.
    auto mailSentOf = [&before](const QString &name) {
        for (const PersonClass &p : before) {
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                return p.mailSent;
        }
        return 0.0;
    };
    list.persons.clear();
    for (const Row &row : rows) {
        PersonClass p;
        p.Init();
        p.name = row.name;
        p.email = row.email;
        p.mailDays = row.mailDays;
        p.address = row.address;
        p.mailSent = mailSentOf(row.name);
        list.persons.append(p);
    }
    // The separate count must follow the new list size.
    list.numPersons = qint32(list.persons.size());
}

void load(List list)
{
    switch (list) {
    case List::Doctors:
        Module1::LoadDoctors();
        break;
    case List::Residents:
        Module1::LoadResidents();
        break;
    case List::Planners:
        Module1::LoadPlanners();
        break;
    }
}

bool saveList(List list)
{
    const bool ok = save(list);
    Msg::show(QString::fromLatin1(ok ? texts(list).saved : texts(list).saveFailed));
    return ok;
}

bool copyToTable(List list)
{
    // A reference, so the changes below reach gPrefs itself, where the saver finds them.
    bool &inTable = storedInTable(list);
    if (inTable)
        return false;
    inTable = true;
    const bool ok = save(list);
    // Reset whether or not the save succeeded, so the list stays kept in its file.
    inTable = false;
    return ok;
}

bool copyList(List list)
{
    const bool ok = copyToTable(list);
    Msg::show(QString::fromLatin1(ok ? texts(list).copied : kCopyFailed));
    return ok;
}

bool saveAll()
{
    bool ok = true;
    // The save stands left of &&, so a failure does not skip the lists after it.
    for (const List list : kAll)
        ok = save(list) && ok;
    Msg::show(ok ? QStringLiteral("The KLVDoctors, KLVResidents and KLVPlanners name lists have "
                                  "been sucessfully updated.")
                 : QStringLiteral("An error ocurred while updating the name lists."));
    return ok;
}

bool copyAll()
{
    bool ok = true;
    // A list already kept in its table makes the result false, yet the others are still copied.
    for (const List list : kAll)
        ok = copyToTable(list) && ok;
    Msg::show(ok ? QStringLiteral("The Doctors, Residents and Planners SQL name tables have been "
                                  "sucessfully updated.")
                 : QStringLiteral("An error ocurred while updating the name lists."));
    return ok;
}

bool deletePerson(List list, const QString &name)
{
    // Acts on the table whatever the switch says, and leaves the records in memory alone.
    return SqlStaffTables::deletePerson(tableName(list), name);
}

} // namespace StaffRows

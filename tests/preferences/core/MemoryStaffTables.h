/*
 * Implements the staff table interface on a map, so a test can fill rows beforehand and inspect
 * them after a save.
 */
#pragma once

#include "model/PersonsListClass.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Staff tables in memory; a table named in refuse stores nothing.
class MemoryStaffTables : public StaffTables
{
public:
    QMap<QString, QList<PersonClass>> rows;
    QStringList refuse;

    std::optional<QList<PersonClass>> readPersons(const QString &table) override
    {
        // An unknown table gives an empty list, never std::nullopt, so reading cannot fail.
        return rows.value(table);
    }
    bool storePerson(const QString &table, const PersonClass &person) override
    {
        if (refuse.contains(table))
            return false;
        rows[table].append(person);
        return true;
    }
};

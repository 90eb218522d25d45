#pragma once

#include "model/PersonsListClass.h"

// The staff lists' tables on the patient database, installed behind PersonsListClass by the
// database layer. Every value is bound; the table name is one of the three fixed ones.
class SqlStaffTables : public StaffTables
{
public:
    std::optional<QList<PersonClass>> readPersons(const QString &table) override;
    // One transaction: the matching row (letter case ignored) is updated, else a row is
    // inserted; any failure rolls back.
    bool storePerson(const QString &table, const PersonClass &person) override;
    // Deletes the rows named name (letter case ignored) in one transaction.
    static bool deletePerson(const QString &table, const QString &name);
};

/*
 * Stores, reads and deletes staff members in the patient database's staff tables. The public
 * methods first turn the caller's table name into a fixed one, and an unknown name or the
 * patients' table ends the call with nothing read or written. Storing and deleting then open a
 * transaction, look up the stored spellings of the name inside it, write by those spellings and
 * commit as the last step. Each early return on the way leaves the transaction uncommitted, so a
 * failure in the middle changes nothing.
 */
#include "patientdb/core/SqlStaffTables.h"

#include "model/DateTime.h"
#include "patientdb/core/DatabaseLayer.h"

namespace {

// The fixed name of a staff table, or empty.
QString staffTable(const QString &table)
{
    // The table name is joined into the SQL text, where a placeholder cannot stand. Going through
    // the enum and back means the joined text comes from the database layer and not from the
    // caller's string.
    const std::optional<DatabaseLayer::Table> t = DatabaseLayer::tableFromName(table);
    if (!t || *t == DatabaseLayer::Table::Patients)
        return QString();
    return DatabaseLayer::tableName(*t);
}

// Wall-clock text of a date-time (never through UTC).
QString timestampText(double seconds)
{
    // Takes total seconds, as a person's mailSent holds them, and gives the ISO text bound for the
    // Mailsent column.
    return DateTime::fromTotalSeconds(seconds).isoDateTime();
}

// The stored names equal to name when letter case is ignored, in the database's order.
std::optional<QStringList> matchingNames(const QString &table, const QString &caller,
                                         const QString &name)
{
    // The names are compared here and not in the SQL, so the whole Name column is read on each
    // call. No result means the query failed; an empty list means it ran and nothing matched, and
    // the callers treat the two differently.
    QSqlQuery rows;
    if (!DatabaseLayer::MySQLSelect(caller, QStringLiteral("SELECT Name FROM ") + table, {}, rows))
        return std::nullopt;
    QStringList names;
    while (rows.next()) {
        const QString stored = rows.value(0).toString();
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            names.append(stored);
    }
    return names;
}

} // namespace

std::optional<QList<PersonClass>> SqlStaffTables::readPersons(const QString &table)
{
    const QString name = staffTable(table);
    if (name.isEmpty())
        return std::nullopt;
    QSqlQuery rows;
    if (!DatabaseLayer::MySQLSelect(
            QStringLiteral("ReadFromDatabase"),
            QStringLiteral("SELECT Name, Email, Maildays, Address FROM ") + name, {}, rows))
        return std::nullopt;
    QList<PersonClass> persons;
    while (rows.next()) {
        PersonClass p;
        // Init runs before the columns are copied, since they fill only four fields. Mailsent is
        // not selected, so mailSent stays as Init leaves it.
        p.Init();
        p.name = rows.value(0).toString();
        p.email = rows.value(1).toBool();
        p.mailDays = rows.value(2).toString();
        p.address = rows.value(3).toString();
        persons.append(p);
    }
    return persons;
}

bool SqlStaffTables::storePerson(const QString &table, const PersonClass &person)
{
    const QString name = staffTable(table);
    if (name.isEmpty())
        return false;
    // Checked before the transaction opens, so a refused text costs no database work. The three
    // strings are the message's parts: the text before the field's name, the text after it, and
    // the advice.
    if (DatabaseLayer::refuseUnstorableText(
            {{QStringLiteral("Name"), person.name},
             {QStringLiteral("Maildays"), person.mailDays},
             {QStringLiteral("Address"), person.address}},
            {QStringLiteral("The staff member was not stored in the table ") + name
                 + QStringLiteral(": the field "),
             QStringLiteral("."),
             QStringLiteral("Remove the character (it can come in with pasted text) and try "
                            "again.")}))
        return false;
    // Opened before the lookup, so that the search for an existing row and the write that depends
    // on it belong to one transaction.
    DatabaseLayer::Transaction transaction;
    if (!transaction.active())
        return false;
    const std::optional<QStringList> matches
        = matchingNames(name, QStringLiteral("AddUserToDatabase"), person.name);
    if (!matches)
        return false;
    // The order is that of the placeholders in the UPDATE below, and the INSERT picks the same
    // values by index. A change of order has to be made in all three places.
    const QVariantList values = {person.name, person.email, person.mailDays, person.address,
                                 timestampText(person.mailSent)};
    if (!matches->isEmpty()) {
        // The first row the database returned takes the list's values and letter case.
        QVariantList update = values;
        // The sixth value is for the WHERE clause and is the name as stored. With "SMITH" in the
        // table and "Smith" passed in, the row is found by "SMITH" and its Name becomes "Smith".
        update.append(matches->first());
        if (!DatabaseLayer::MySQLExecute(QStringLiteral("UPDATE ") + name
                                             + QStringLiteral(" SET Name = ?, Email = ?, "
                                                              "Maildays = ?, Address = ?, "
                                                              "Mailsent = ? WHERE Name = ?"),
                                         update))
            return false;
    } else if (!DatabaseLayer::MyInsertRecord(*DatabaseLayer::tableFromName(name),
                                              {{QStringLiteral("Name"), values.at(0)},
                                               {QStringLiteral("Email"), values.at(1)},
                                               {QStringLiteral("Maildays"), values.at(2)},
                                               {QStringLiteral("Address"), values.at(3)},
                                               {QStringLiteral("Mailsent"), values.at(4)}})) {
        return false;
    }
    return transaction.commit();
}

bool SqlStaffTables::deletePerson(const QString &table, const QString &name)
{
    const QString t = staffTable(table);
    if (t.isEmpty())
        return false;
    DatabaseLayer::Transaction transaction;
    if (!transaction.active())
        return false;
    const std::optional<QStringList> matches
        = matchingNames(t, QStringLiteral("DoDeleteDBPerson"), name);
    if (!matches)
        return false;
    // Spellings that differ only in letter case are separate entries here, so "Smith" and "SMITH"
    // take one DELETE each. With no match the loop does nothing and the result is that of the
    // commit.
    for (const QString &stored : *matches) {
        if (!DatabaseLayer::MySQLExecute(
                QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE Name = ?"), {stored}))
            return false;
    }
    return transaction.commit();
}

/*
 * Names the four tables and their columns, builds the statements that create them, and converts
 * dates on their way in and out. Nothing here touches a connection: the functions return text,
 * lists or values for others to run or bind. The Patients and staff layouts are written out both
 * in columns() and in CreateTableStatement(), and the list columns again in listColumns(), so a
 * column added to one has to be added to the others by hand. A date written by dateValue() is read
 * back by readDate().
 */
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/DatabaseLayer_Private.h"

// The fixed tables and columns of the patient database and the dates as they keep them. The
// connections, the statements and the key column have files of their own.
namespace DatabaseLayer {

using namespace detail;

QString tableName(Table table)
{
    switch (table) {
    case Table::Patients:
        return QStringLiteral("Patients");
    case Table::Doctors:
        return QStringLiteral("Doctors");
    case Table::Residents:
        return QStringLiteral("Residents");
    case Table::Planners:
        return QStringLiteral("Planners");
    }
    // Reached only by a value outside the four enumerators. With no default label, compilers can
    // warn when a new table lacks its case.
    return QString();
}

std::optional<Table> tableFromName(const QString &name)
{
    // Matches against tableName(), so "patients" gives Table::Patients and the caller goes on with
    // the fixed spelling instead of the text it was handed.
    for (Table table : kTables) {
        if (name.compare(tableName(table), Qt::CaseInsensitive) == 0)
            return table;
    }
    return std::nullopt;
}

const QStringList &columns(Table table)
{
    // Built once at the first call, so the returned reference stays valid. 16 fixed columns and 4
    // for each of 8 courses make 48.
    static const QStringList patients = [] {
        QStringList list = {"Filename", "Name",    "ID",      "Revision",    "Doctor",   "Resident",
                            "Planner",  "Gender",  "Site",    "Stage",       "Protocol", "Misc",
                            "EmailCC",  "EmailOK", "Private", "KLVFileImage"};
        for (int k = 1; k <= 8; ++k) {
            const QString n = QString::number(k);
            list << QStringLiteral("Course") + n + QStringLiteral("Name")
                 << QStringLiteral("Course") + n + QStringLiteral("Date")
                 << QStringLiteral("Course") + n + QStringLiteral("Plan")
                 << QStringLiteral("Course") + n + QStringLiteral("Data");
        }
        return list;
    }();
    static const QStringList staff
        = {"Name", "Email", "Maildays", "Address", "Mailsent", "Private"};
    return table == Table::Patients ? patients : staff;
}

const QStringList &listColumns()
{
    // 9 columns and 3 for each of 8 courses make 33. The blobs (Private, KLVFileImage and the
    // courses' Data) are left out, so reading the list does not load them.
    static const QStringList list = [] {
        QStringList l = {"Name",     "ID",      "Site",    "Revision", "Doctor",
                         "Resident", "Planner", "EmailOK", "EmailCC"};
        for (int k = 1; k <= 8; ++k) {
            const QString c = QStringLiteral("Course") + QString::number(k);
            l << c + QStringLiteral("Name") << c + QStringLiteral("Date")
              << c + QStringLiteral("Plan");
        }
        return l;
    }();
    return list;
}

QString CreateTableStatement(Table table, Engine engine)
{
    // The server has no blob type; bytea keeps the bytes as they are.
    const QString blob = engine == Engine::Local ? QStringLiteral("blob") : QStringLiteral("bytea");
    // There is no IF NOT EXISTS, so the statement fails on a table already there. Names stay
    // unquoted, which PostgreSQL folds to lower case; the change log looks the table up as
    // 'patients'.
    QString sql = QStringLiteral("CREATE TABLE ") + tableName(table);
    if (table == Table::Patients) {
        sql += QStringLiteral(" (Filename varchar NOT NULL PRIMARY KEY, Name varchar, ID varchar, "
                              "Revision varchar, Doctor varchar, Resident varchar, Planner "
                              "varchar, Gender varchar, Site varchar, Stage varchar, Protocol "
                              "varchar, Misc varchar, EmailCC varchar, EmailOK boolean, Private ")
            + blob + QStringLiteral(", KLVFileImage ") + blob;
        for (int k = 1; k <= 8; ++k) {
            // The comma is part of the prefix, so each use of it also separates: ", Course1Name
            // varchar, Course1Date date" and so on.
            const QString c = QStringLiteral(", Course") + QString::number(k);
            sql += c + QStringLiteral("Name varchar") + c + QStringLiteral("Date date") + c
                + QStringLiteral("Plan boolean") + c + QStringLiteral("Data ") + blob;
        }
        sql += QLatin1Char(')');
    } else {
        sql += QStringLiteral(" (Name varchar NOT NULL PRIMARY KEY, Email boolean, Maildays "
                              "varchar, Address varchar, Mailsent TimeStamp, Private ")
            + blob + QLatin1Char(')');
    }
    return sql;
}

QVariant dateValue(const QDate &date)
{
    // Text on both engines: a date type would go through the time zone on its way.
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

QDate readDate(const QVariant &value)
{
    // NULL is what dateValue() gives for an invalid date, so "no date" survives the round trip.
    if (value.isNull())
        return QDate();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // "YYYY-MM-DD", possibly followed by a time of day; read by hand, as lists read many.
    const QString text = value.toString().trimmed();
    // The length test comes first, as it keeps every at() below within the text.
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate();
    // Reads count digits from a position, "2024" growing as 2, 20, 202, 2024. Anything but 0 to 9,
    // a sign or space included, gives -1.
    auto number = [&text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            n = n * 10 + (c.unicode() - '0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // An eleventh character may be a space or "T" before a time, but a digit means the day runs
    // on: "2024-01-155" is refused.
    if (year < 0 || month < 0 || day < 0 || (text.size() > 10 && text.at(10).isDigit()))
        return QDate();
    return QDate(year, month, day); // invalid for a day that does not exist
}

} // namespace DatabaseLayer

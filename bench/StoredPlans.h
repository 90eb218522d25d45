#pragma once

// The patient database benchmarks' store: a local database file filled with many plans made
// from one open plan.

#include "model/DateTime.h"
#include "model/Module1.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The open plan the rows are made from: courses 1 to 3 included, a week apart from today.
inline void setUpThreeCourses()
{
    for (int k = 0; k < 3; ++k) {
        Module1::gCourse[k].include = true;
        Module1::gCourse[k].name = QStringLiteral("Course");
        Module1::gCourse[k].startDate = DateTime::today12().addDays(7 * k);
    }
}

// Connects to the local database file at path, as the preferences name it.
inline void openLocalFile(const QString &path)
{
    Module1::gPrefs.databaseLocation = kLocalDatabase;
    Module1::gPrefs.databaseFile = path;
    Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
}

// Stores count rows of the open plan, one transaction each: row i is "Patient <i>" under the
// key "Patient <i>.klv", its course k starting startDay(i) + 7 k days from today; fill(row, i)
// sets what else a benchmark needs.
template<class StartDay, class Fill> void storePatients(int count, StartDay startDay, Fill fill)
{
    PlanRows::PatientRow row = *PlanRows::RowFromPlan(QDate::currentDate());
    for (int i = 0; i < count; ++i) {
        row.name = QStringLiteral("Patient %1").arg(i);
        row.filename = row.name + QStringLiteral(".klv");
        for (int k = 0; k < 3; ++k)
            row.course[k].date = QDate::currentDate().addDays(startDay(i) + 7 * k);
        fill(row, i);
        PlanRows::StoreRow(row);
    }
}

template<class StartDay> void storePatients(int count, StartDay startDay)
{
    storePatients(count, startDay, [](PlanRows::PatientRow &, int) {});
}

// Starts spread over two years around today, as a clinic's store holds them.
inline int spreadOverTwoYears(int i)
{
    return (i * 7) % 730 - 365;
}

// Runs fill without waiting for the disk at every store, then puts the file's mode back, so
// what is timed afterwards stores as usual.
template<class Fill> void withoutDiskWaits(Fill fill)
{
    QSqlQuery mode;
    const bool read = DatabaseLayer::MySQLSelect(QStringLiteral("bench"),
                                                 QStringLiteral("PRAGMA synchronous"), {}, mode)
        && mode.next();
    const QVariant synchronous = read ? mode.value(0) : QVariant(2);
    mode = QSqlQuery();
    DatabaseLayer::MySQLExecute(QStringLiteral("PRAGMA synchronous = OFF"));
    fill();
    DatabaseLayer::MySQLExecute(QStringLiteral("PRAGMA synchronous = ")
                                + QString::number(synchronous.toInt()));
}

// Another program's connection to the local database file, as another workstation has it.
class OtherClient
{
public:
    explicit OtherClient(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }
    ~OtherClient() { QSqlDatabase::removeDatabase(kName); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // Stores value into the row of "Patient <patient>".
    void change(int patient, int value)
    {
        QSqlQuery change(QSqlDatabase::database(kName));
        change.prepare(QStringLiteral("UPDATE Patients SET Misc = ? WHERE Filename = ?"));
        change.addBindValue(QString::number(value));
        change.addBindValue(QStringLiteral("Patient %1.klv").arg(patient));
        change.exec();
    }

private:
    static inline const QString kName = QStringLiteral("BenchOtherClient");
};

/*
 * Ties each of the three global staff lists to one file name, one table name and one switch in
 * gPrefs, and hands them to the list's own Load or Save. The switch is read at each call, so the
 * preferences have to be loaded before the lists. Saves go through saveList, which turns a failed
 * write into a warning.
 */
#include "files/StaffFiles.h"

#include "model/Module1.h"
#include "model/Msg.h"

namespace {
const QString kDoctorsFile = QStringLiteral("KLVDoctors.txt");
const QString kResidentsFile = QStringLiteral("KLVResidents.txt");
const QString kPlannersFile = QStringLiteral("KLVPlanners.txt");
const QString kDoctorsTable = QStringLiteral("Doctors");
const QString kResidentsTable = QStringLiteral("Residents");
const QString kPlannersTable = QStringLiteral("Planners");
// A failed write is reported here; a list without its folder fails quietly.
bool saveList(const PersonsListClass &list, const QString &fileName, bool useTable,
              const QString &tableName)
{
    QString error;
    if (list.Save(fileName, useTable, tableName, &error))
        return true;
    // An empty error with a false result is the quiet failure: the caller still gets false, but no
    // message appears.
    if (!error.isEmpty())
        Msg::show(QStringLiteral("The staff list \"%1\" could not be saved.").arg(fileName),
                  error + QStringLiteral(" The file already there was kept."), Msg::Icon::Warning);
    return false;
}

} // namespace

namespace Module1 {

void LoadDoctors()
{
    gDoctors.Load(kDoctorsFile, gPrefs.doctorsSQL, kDoctorsTable);
}

void LoadResidents()
{
    gResidents.Load(kResidentsFile, gPrefs.residentsSQL, kResidentsTable);
}

void LoadPlanners()
{
    gPlanners.Load(kPlannersFile, gPrefs.plannersSQL, kPlannersTable);
}

bool SaveDoctors()
{
    return saveList(gDoctors, kDoctorsFile, gPrefs.doctorsSQL, kDoctorsTable);
}

bool SaveResidents()
{
    return saveList(gResidents, kResidentsFile, gPrefs.residentsSQL, kResidentsTable);
}

bool SavePlanners()
{
    return saveList(gPlanners, kPlannersFile, gPrefs.plannersSQL, kPlannersTable);
}

} // namespace Module1

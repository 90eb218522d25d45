#include "files/StaffFiles.h"

#include "model/Module1.h"

namespace {
const QString kDoctorsFile = QStringLiteral("KLVDoctors.txt");
const QString kResidentsFile = QStringLiteral("KLVResidents.txt");
const QString kPlannersFile = QStringLiteral("KLVPlanners.txt");
const QString kDoctorsTable = QStringLiteral("Doctors");
const QString kResidentsTable = QStringLiteral("Residents");
const QString kPlannersTable = QStringLiteral("Planners");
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
    return gDoctors.Save(kDoctorsFile, gPrefs.doctorsSQL, kDoctorsTable);
}

bool SaveResidents()
{
    return gResidents.Save(kResidentsFile, gPrefs.residentsSQL, kResidentsTable);
}

bool SavePlanners()
{
    return gPlanners.Save(kPlannersFile, gPrefs.plannersSQL, kPlannersTable);
}

} // namespace Module1

// A client of the patient database beside the test program: it stores the same patients as
// other clients at the same moment, as several workstations of a clinic do.
//
//   patientdb_store_client local <file> <client> <stores> <patients> [connect-on-go]
//   patientdb_store_client server <database> <client> <stores> <patients> [connect-on-go]
//
// It connects, writes "ready", waits for a line on its input (so every client starts at once),
// then stores <stores> plans, patient i % <patients>, half of them under the key in capitals,
// and reads the patient list after each store. With connect-on-go it writes "ready" and waits
// first, and connects on the line (so every client connects at once). It writes "failed F
// doubled D": the stores and list reads that failed, the lists that showed one patient twice,
// and every message shown. The exit code is 0 when both are 0.
#include "files/PlanFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QCoreApplication>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>

namespace {

PlanRows::PatientRow patientRow(int patient, bool capitals, int client, int store)
{
    PlanRows::PatientRow row;
    row.name = QStringLiteral("shared Zoë Ørsted-%1").arg(patient);
    row.ID = QStringLiteral("ID%1").arg(patient);
    if (capitals) {
        row.name = row.name.toUpper();
        row.ID = row.ID.toUpper();
    }
    row.site = QStringLiteral("Lung");
    row.filename = Module1::BuildFileName(row.name, row.ID, row.site, row.revision);
    row.misc = QStringLiteral("client %1 store %2").arg(client).arg(store);
    row.image = QByteArray(2048, char('a' + client % 26));
    for (PlanRows::CourseSlot &slot : row.course) {
        slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
        slot.date = QDate(2026, 12, 1);
    }
    row.course[0] = {QStringLiteral("Primary"), QDate(2026, 12, 7), false};
    return row;
}

// A list that shows a patient twice: two rows whose keys are equal without letter case.
bool doubled(const QList<PlanRows::ListRow> &list)
{
    QSet<QString> keys;
    for (const PlanRows::ListRow &row : list) {
        const QString key = DatabaseLayer::foldedKey(
            Module1::BuildFileName(row.name, row.ID, row.site, row.revision));
        if (keys.contains(key))
            return true;
        keys.insert(key);
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Kalvora"));
    QStandardPaths::setTestModeEnabled(true);
    SecretStore::setMemoryOnly(true);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const bool connectOnGo = args.size() == 7 && args.at(6) == QLatin1String("connect-on-go");
    if (args.size() != 6 && !connectOnGo) {
        out << "usage: patientdb_store_client local|server <file|database> <client> <stores> "
               "<patients> [connect-on-go]\n";
        return 2;
    }
    const bool local = args.at(1) == QLatin1String("local");
    const int client = args.at(3).toInt();
    const int stores = args.at(4).toInt();
    const int patients = std::max(1, args.at(5).toInt());

    Msg::setHandler([&out](const Msg::Request &request) {
        out << "message: " << request.text << " | " << request.informative << '\n';
        out.flush();
        return 0;
    });
    Module1::InitGlobals();
    DatabaseLayer::Init();
    QTextStream in(stdin);
    if (connectOnGo) {
        out << "ready\n";
        out.flush();
        in.readLine();
    }
    PrefsClass &prefs = Module1::gPrefs;
    if (local) {
        prefs.databaseLocation = kLocalDatabase;
        prefs.databaseFile = args.at(2);
        Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
    } else {
        prefs.databaseLocation = kRemoteDatabase;
        prefs.databaseHost = qEnvironmentVariable("KALVORA_TEST_PG_HOST");
        prefs.databasePort = qEnvironmentVariable("KALVORA_TEST_PG_PORT");
        prefs.databaseUsername = qEnvironmentVariable("KALVORA_TEST_PG_USER");
        prefs.databaseName = args.at(2);
        prefs.databaseTimeOut = QStringLiteral("5");
        SecretStore::setPassword(SecretStore::Secret::DatabasePassword,
                                 qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
        Module1::gPrefsLoaded = true;
        Module1::gREALSQLServerConnected = DatabaseLayer::ConnectToRemoteDatabase();
    }
    if (!DatabaseLayer::currentEngine()) {
        out << "not connected\n";
        return 2;
    }
    if (!connectOnGo) {
        out << "ready\n";
        out.flush();
        in.readLine();
    }

    int failed = 0;
    int doubledLists = 0;
    for (int i = 0; i < stores; ++i) {
        if (!PlanRows::StoreRow(patientRow(i % patients, (client + i) % 2 == 1, client, i)))
            ++failed;
        const std::optional<QList<PlanRows::ListRow>> list = PlanRows::SelectPatients({});
        if (!list)
            ++failed;
        else if (doubled(*list))
            ++doubledLists;
    }
    // It quits with its connection open, as a program may: what the layer keeps of it must
    // end with it all the same (the sanitizer run of the tests would see a leak).
    out << "failed " << failed << " doubled " << doubledLists << '\n';
    return failed == 0 && doubledLists == 0 ? 0 : 1;
}

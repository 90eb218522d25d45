#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

// Driving patientdb_store_client, the test programs' other client of the patient database.

inline QString storeClientProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/patientdb_store_client");
}

// Reads a client's output up to its "ready" line; false (with what it wrote) when it ends or
// stays silent first.
inline bool waitUntilReady(QProcess &client, QByteArray &output)
{
    while (true) {
        while (client.canReadLine()) {
            const QByteArray line = client.readLine();
            if (line.trimmed() == "ready")
                return true;
            output += line;
        }
        if (!client.waitForReadyRead(120000)) {
            output += client.readAll();
            return false;
        }
    }
}

// Starts clients of patientdb_store_client at once on a database (engine "local" or "server"),
// client c as number c storing stores times over patients plans; once every one is ready, tells
// them all to go, and waits up to finishMs for each to end normally, without a failed or doubled
// store. Empty when they did; else what went wrong, with the client's output.
inline QString runStoreClients(const QString &engine, const QString &database, int clients,
                               int stores, int patients, int finishMs)
{
    const QString program = storeClientProgram();
    if (!QFileInfo(program).isExecutable())
        return QStringLiteral("not a program: ") + program;
    std::vector<std::unique_ptr<QProcess>> running;
    std::vector<QByteArray> output(size_t(std::max(clients, 0)));
    for (int c = 0; c < clients; ++c) {
        auto &client = running.emplace_back(std::make_unique<QProcess>());
        client->setProcessChannelMode(QProcess::MergedChannels);
        client->start(program,
                      {engine, database, QString::number(c), QString::number(stores),
                       QString::number(patients)});
    }
    // All connected before any of them stores.
    for (size_t c = 0; c < running.size(); ++c) {
        if (!running[c]->waitForStarted())
            return running[c]->errorString();
        if (!waitUntilReady(*running[c], output[c]))
            return QStringLiteral("a client was not ready: ") + QString::fromUtf8(output[c]);
    }
    // QProcess writes in its own waits: each line is sent at once, not when its client is
    // waited for.
    for (const auto &client : running) {
        client->write("go\n");
        if (!client->waitForBytesWritten())
            return QStringLiteral("\"go\" was not sent: ") + client->errorString();
    }
    for (size_t c = 0; c < running.size(); ++c) {
        running[c]->waitForFinished(finishMs);
        output[c] += running[c]->readAll();
    }
    for (size_t c = 0; c < running.size(); ++c) {
        if (running[c]->state() != QProcess::NotRunning)
            return QStringLiteral("a client did not end: ") + QString::fromUtf8(output[c]);
        if (running[c]->exitStatus() != QProcess::NormalExit || running[c]->exitCode() != 0
            || !output[c].contains("failed 0 doubled 0"))
            return QString::fromUtf8(output[c]);
    }
    return QString();
}

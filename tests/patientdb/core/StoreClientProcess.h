#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>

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

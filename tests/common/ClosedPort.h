#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A loopback port nothing listens on, so a connect there fails at once.
inline int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

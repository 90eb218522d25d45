#pragma once

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// A web server of the tests' own for the version check: python3's http.server on a free
// loopback port, serving KLV/VersionInfo.txt from a temporary folder, and beside it a
// listener that takes connections and never answers.
class LocalWebServer
{
public:
    ~LocalWebServer() { stop(); }

    // Empty when both listen; otherwise what went wrong.
    QString start()
    {
        if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath(QStringLiteral("KLV")))
            return QStringLiteral("no temporary folder for the web server");
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return QStringLiteral("python3 is needed for the local web server");

        m_port = 0;
        // The server takes a free port itself and names it, so no other program can take
        // the port between our choosing it and the server's binding it.
        m_server.setProgram(python);
        m_server.setArguments({QStringLiteral("-u"), QStringLiteral("-m"),
                               QStringLiteral("http.server"), QStringLiteral("0"),
                               QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("--directory"), m_folder.path()});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("the local web server did not start");
        // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
        const QRegularExpression serving(QStringLiteral(" port (\\d+) "));
        QByteArray said;
        while (!m_port && m_server.state() == QProcess::Running
               && m_server.waitForReadyRead(10000)) {
            said += m_server.readAllStandardOutput();
            const QRegularExpressionMatch m = serving.match(QString::fromUtf8(said));
            if (m.hasMatch())
                m_port = quint16(m.captured(1).toUInt());
        }
        if (!m_port)
            return QStringLiteral("the local web server named no port: ") + QString::fromUtf8(said);
        bool ready = false;
        for (int attempt = 0; attempt < 100 && !ready; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            ready = socket.waitForConnected(100);
            if (!ready)
                QTest::qWait(100);
        }
        if (!ready)
            return QStringLiteral("the local web server does not answer");

        if (!m_silent.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("the silent listener did not start");
        QObject::connect(&m_silent, &QTcpServer::newConnection, &m_silent, [this] {
            while (QTcpSocket *s = m_silent.nextPendingConnection()) {
                s->setParent(&m_silent);
                ++m_silentConnections;
            }
        });
        return QString();
    }

    void stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
        m_silent.close();
    }

    // The version file the server hands out; none (a 404) for a null content.
    bool serve(const QByteArray *content)
    {
        const QString path = m_folder.filePath(QStringLiteral("KLV/VersionInfo.txt"));
        QFile::remove(path);
        if (!content)
            return true;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(*content) == content->size();
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString silentAddress() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_silent.serverPort());
    }
    int silentConnections() const { return m_silentConnections; }
    void resetSilentConnections() { m_silentConnections = 0; }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    quint16 m_port = 0;
    QTcpServer m_silent;
    int m_silentConnections = 0;
};

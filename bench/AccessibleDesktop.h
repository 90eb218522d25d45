#pragma once

// A desktop of the benchmark's own, on which accessibility can be made active (the offscreen
// platform never can): an X server (Xvfb), a session bus, and the accessibility bus launcher
// and registry on that bus, all children of this program. KALVORA_BENCH_NO_DESKTOP=1 leaves it
// out, as a machine without those programs does.

#include <QAccessible>
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

class AccessibleDesktop
{
public:
    static constexpr int kStartMs = 10000; // for each part to come up
    static constexpr int kActivateMs = 10000;

    AccessibleDesktop() = default;
    AccessibleDesktop(const AccessibleDesktop &) = delete;
    AccessibleDesktop &operator=(const AccessibleDesktop &) = delete;
    ~AccessibleDesktop() { stop(); }

    // Why accessibility cannot be made active in this run; empty while a desktop runs and has
    // not failed to activate.
    static QString &unavailable()
    {
        static QString why = QStringLiteral("the windows are shown offscreen");
        return why;
    }

    // Starts the desktop, accessibility switched off, with home as its HOME, and points this
    // program's DISPLAY and session bus at it. Call before the application object is made.
    // False when a part cannot be had: what was started is ended again and unavailable() says
    // why.
    bool start(const QString &home)
    {
        if (qEnvironmentVariableIntValue("KALVORA_BENCH_NO_DESKTOP") == 1)
            return fail(QStringLiteral("KALVORA_BENCH_NO_DESKTOP=1 leaves the desktop out"));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (xvfb.isEmpty())
            return fail(QStringLiteral("no Xvfb on PATH (Debian package xvfb)"));
        if (bus.isEmpty())
            return fail(QStringLiteral("no dbus-daemon on PATH (Debian package dbus-daemon)"));
        for (const QString &program : {launcherProgram(), registryProgram()})
            if (!QFileInfo(program).isExecutable())
                return fail(program + QStringLiteral(" is missing (Debian package at-spi2-core)"));

        const QString runtime = QDir(home).filePath(QStringLiteral("runtime"));
        if (!QDir().mkpath(runtime)
            || !QFile::setPermissions(runtime,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return fail(QStringLiteral("cannot make the runtime folder ") + runtime);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // The launcher keeps the accessibility switch in its settings: never the user's.
        m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        m_environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        m_environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // No display for the children: a launcher with one publishes its bus on the root
        // window, which Qt reads at start and then no longer follows the launcher's switch.
        m_environment.remove(QStringLiteral("DISPLAY"));

        // Xvfb picks a free display and writes its number on the descriptor named.
        QProcess *x = launch(xvfb,
                             {QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")},
                             Output::Read);
        const QByteArray display = x ? firstLine(*x) : QByteArray();
        if (display.isEmpty())
            return fail(QStringLiteral("Xvfb did not start"));
        m_display = QLatin1Char(':') + QString::fromLatin1(display);

        QProcess *daemon = launch(bus,
                                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                   QStringLiteral("--print-address=1")},
                                  Output::Read);
        m_sessionBus = daemon ? QString::fromLatin1(firstLine(*daemon)) : QString();
        if (m_sessionBus.isEmpty())
            return fail(QStringLiteral("dbus-daemon did not start"));
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);

        m_firstService = m_children.size();
        const QString failed = startServices(false);
        if (!failed.isEmpty())
            return fail(failed);

        qputenv("DISPLAY", m_display.toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_sessionBus.toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qunsetenv("AT_SPI_BUS_ADDRESS");
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        unavailable().clear();
        running() = this;
        return true;
    }

    // Ends the children, the last started first.
    void stop()
    {
        stopFrom(0);
        if (running() == this)
            running() = nullptr;
    }

    // Makes accessibility active on the running desktop, its switch on as a screen reader sets
    // it, and waits (processing events) until Qt sees it. It stays active for the rest of the
    // run: Qt's bridge is never undone. False with unavailable() set when it cannot be had.
    static bool activate()
    {
        if (QAccessible::isActive())
            return true;
        AccessibleDesktop *desktop = running();
        if (!desktop || !unavailable().isEmpty())
            return false;
        // Qt 6.4 reads the launcher's switch only when the launcher comes onto the session
        // bus, not when the switch changes: the launcher and registry start again switched on.
        desktop->stopFrom(desktop->m_firstService);
        const QString failed = desktop->startServices(true);
        if (!failed.isEmpty()) {
            unavailable() = failed;
            return false;
        }
        const QDeadlineTimer deadline(kActivateMs);
        while (!QAccessible::isActive() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!QAccessible::isActive())
            unavailable() = QStringLiteral("accessibility did not become active within %1 s")
                                .arg(kActivateMs / 1000);
        return QAccessible::isActive();
    }

private:
    enum class Output { Read, Discard };

    static AccessibleDesktop *&running()
    {
        static AccessibleDesktop *desktop = nullptr;
        return desktop;
    }

    static QString launcherProgram() { return QStringLiteral("/usr/libexec/at-spi-bus-launcher"); }
    static QString registryProgram() { return QStringLiteral("/usr/libexec/at-spi2-registryd"); }

    bool fail(const QString &why)
    {
        stop();
        unavailable() = why + QStringLiteral(", so the windows are shown offscreen");
        return false;
    }

    // Starts the accessibility bus launcher, its switch on or off, and the registry on its
    // bus; each is waited for, so that bus activation never starts a second one. What failed,
    // or empty.
    QString startServices(bool switchedOn)
    {
        const QString a11y = switchedOn ? QStringLiteral("--a11y=1") : QStringLiteral("--a11y=0");
        if (!launch(launcherProgram(), {QStringLiteral("--launch-immediately"), a11y},
                    Output::Discard)
            || !awaitName(m_sessionBus, QStringLiteral("org.a11y.Bus")))
            return QStringLiteral("the accessibility bus launcher did not start");
        const QString a11yBus = a11yBusAddress(m_sessionBus);
        if (a11yBus.isEmpty())
            return QStringLiteral("the accessibility bus launcher gave no bus address");
        if (!launch(registryProgram(), {QStringLiteral("--use-gnome-session=false")},
                    Output::Discard)
            || !awaitName(a11yBus, QStringLiteral("org.a11y.atspi.Registry")))
            return QStringLiteral("the accessibility registry did not start");
        return QString();
    }

    // Ends the children from the index first on, the last started first.
    void stopFrom(size_t first)
    {
        while (m_children.size() > first) {
            QProcess &child = *m_children.back();
            child.terminate();
            if (!child.waitForFinished(3000)) {
                child.kill();
                child.waitForFinished(3000);
            }
            m_children.pop_back();
        }
    }

    // Starts program with the desktop's environment, its errors unshown (a failure is told in
    // our words); null when it does not start.
    QProcess *launch(const QString &program, const QStringList &arguments, Output output)
    {
        auto child = std::make_unique<QProcess>();
        child->setProgram(program);
        child->setArguments(arguments);
        child->setProcessEnvironment(m_environment);
        child->setStandardInputFile(QProcess::nullDevice());
        if (output == Output::Discard)
            child->setStandardOutputFile(QProcess::nullDevice());
        child->setStandardErrorFile(QProcess::nullDevice());
        const pid_t parent = ::getpid();
        child->setChildProcessModifier([parent] {
            // Ended with this program also when it dies without running its destructors.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
        });
        child->start();
        if (!child->waitForStarted(kStartMs))
            return nullptr;
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }

    // The first line a child writes on its standard output, trimmed; empty when none comes.
    static QByteArray firstLine(QProcess &child)
    {
        const QDeadlineTimer deadline(kStartMs);
        while (!child.canReadLine() && child.state() == QProcess::Running
               && child.waitForReadyRead(int(deadline.remainingTime()))) { }
        return child.canReadLine() ? child.readLine().trimmed() : QByteArray();
    }

    // Waits until name is owned on the bus at address (no application object is needed).
    static bool awaitName(const QString &address, const QString &name)
    {
        const QString connection = QStringLiteral("kalvora-bench-wait");
        bool owned = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, connection);
            const QDeadlineTimer deadline(kStartMs);
            while (bus.isConnected() && !deadline.hasExpired()) {
                owned = bus.interface()->isServiceRegistered(name);
                if (owned)
                    break;
                QThread::msleep(10);
            }
        }
        QDBusConnection::disconnectFromBus(connection);
        return owned;
    }

    // The accessibility bus's address, asked of the launcher on the session bus.
    static QString a11yBusAddress(const QString &sessionAddress)
    {
        const QString connection = QStringLiteral("kalvora-bench-session");
        QString address;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(sessionAddress, connection);
            const QDBusReply<QString> reply = bus.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            if (reply.isValid())
                address = reply.value();
        }
        QDBusConnection::disconnectFromBus(connection);
        return address;
    }

    std::vector<std::unique_ptr<QProcess>> m_children;
    size_t m_firstService = 0; // the launcher's index in m_children
    QProcessEnvironment m_environment;
    QString m_display;
    QString m_sessionBus;
};

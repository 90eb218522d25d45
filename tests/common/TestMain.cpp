#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/FileIO.h"
#include "model/SecretStore.h"

#ifdef KALVORA_GUI_TEST
#include "app/App.h"
#endif
#ifdef KALVORA_PAINT_TEST
#include <QGuiApplication>
#endif
#include <QCoreApplication>
#include <QFont>
#include <QTest>
#include <cstring>

namespace TestRegistry {
std::vector<Entry> &entries()
{
    static std::vector<Entry> e;
    return e;
}
} // namespace TestRegistry

int main(int argc, char *argv[])
{
    // "-class Name" picks one class; the rest goes to QtTest.
    QString only;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = int(args.size());
    useTestPaths();
    // Tests never reach the desktop keyring (nor wait on D-Bus for one).
    SecretStore::setMemoryOnly(true);
#ifdef KALVORA_GUI_TEST
    // The program's own application object, so App::instance() holds in window tests.
    App app(n, args.data());
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
#elif defined(KALVORA_PAINT_TEST)
    // Fonts and text drawing need the GUI application, not its widgets.
    QGuiApplication app(n, args.data());
    QGuiApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    // What the program's start-up does beside its application object.
    FileIO::ignoreFileSizeSignal();
#else
    QCoreApplication app(n, args.data());
    FileIO::ignoreFileSizeSignal();
#endif
    app.setApplicationName(QStringLiteral("Kalvora"));
    int failures = 0;
    for (const auto &entry : TestRegistry::entries()) {
        if (!only.isEmpty() && only != QLatin1String(entry.name))
            continue;
        auto test = entry.make();
        failures += QTest::qExec(test.get(), n, args.data());
    }
    return failures == 0 ? 0 : 1;
}

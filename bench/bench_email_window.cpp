// The daily staff e-mail of the patient database window over 10,000 stored plans (local
// database file) and 30 staff members who take e-mail, with a 10 ms timer ticking meanwhile.
// Goals: composing every message under 1 s, and the event loop never blocked for more than
// 50 ms at a time (max_tick_gap_ms) while the run composes and sends. The sending half needs
// the loopback SMTP sink (KALVORA_TEST_SMTP_*, started by scripts/bench) and skips without it.
#include "StoredPlans.h"
#include "WindowBenchMain.h"

#include "email/core/SmtpClient.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPlans = 10000;
constexpr int kStaffPerKind = 10; // doctors, residents and planners: 30 in all

PersonClass staffMember(const char *kind, int i)
{
    PersonClass p;
    p.name = QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(i);
    p.address = QStringLiteral("%1%2@kalvora.test").arg(QString::fromLatin1(kind).toLower()).arg(i);
    p.email = true;
    p.mailDays = QStringLiteral("1234567");
    return p;
}

// The database of kPlans plans, made once; the window shown on it.
PatientDatabaseWndw *window()
{
    static QTemporaryDir dir;
    static PatientDatabaseWndw *w = [] {
        DatabaseLayer::Init();
        openLocalFile(dir.filePath(QStringLiteral("bench.rsd")));
        Module1::gPrefs.numDays = 7;
        Module1::gPrefs.emailFromAddress = QStringLiteral("kalvora@kalvora.test");
        Module1::gPrefs.emailSubject = QStringLiteral("Upcoming Patients");
        Module1::gPrefs.clinicName = QStringLiteral("North Clinic");
        for (int i = 0; i < kStaffPerKind; ++i) {
            Module1::gDoctors.persons.append(staffMember("Doctor", i));
            Module1::gResidents.persons.append(staffMember("Resident", i));
            Module1::gPlanners.persons.append(staffMember("Planner", i));
        }
        setUpThreeCourses();
        withoutDiskWaits([] {
            storePatients(kPlans, spreadOverTwoYears, [](PlanRows::PatientRow &row, int i) {
                row.doctor = Module1::gDoctors.persons[i % kStaffPerKind].name;
                row.resident = Module1::gResidents.persons[(i / 3) % kStaffPerKind].name;
                row.planner = Module1::gPlanners.persons[(i / 7) % kStaffPerKind].name;
                row.emailOK = i % 4 != 0;
                row.emailCC
                    = i % 5 == 0 ? QStringLiteral("family%1@kalvora.test").arg(i) : QString();
            });
        });
        PatientDatabaseWndw *created = PatientDatabaseWndw::instance();
        created->show();
        QCoreApplication::processEvents();
        return created;
    }();
    return w;
}

// The longest time between two ticks of a 10 ms timer while it runs.
struct TickGap
{
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestMs = 0;

    TickGap()
    {
        ticker.setInterval(10);
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout,
                         [this] { longestMs = std::max(longestMs, sinceTick.restart()); });
    }
    void start()
    {
        sinceTick.start();
        ticker.start();
    }
    void stop()
    {
        // The stretch since the last tick counts too.
        longestMs = std::max(longestMs, sinceTick.elapsed());
        ticker.stop();
    }
};

// "Send Next Scheduled Mail Now" composing every message; the messages are counted, not sent.
void BM_ComposeDailyRun(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    StaffEmail::Hooks &hooks = w->staffEmail().hooks;
    const StaffEmail::Sink windowSink = hooks.send;
    int messages = 0;
    hooks.send = [&messages](const EmailMessage &) { ++messages; };
    TickGap gap;
    for (auto _ : state) {
        messages = 0;
        gap.start();
        w->handleMenuItem(QStringLiteral("EmailSendDailyNow"), 0);
        gap.stop();
    }
    hooks.send = windowSink;
    state.counters["messages"] = double(messages);
    state.counters["max_tick_gap_ms"] = double(gap.longestMs);
}
BENCHMARK(BM_ComposeDailyRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run through the window's SMTP client to the loopback sink, until the client has
// sent the last message.
void BM_SendDailyRun(benchmark::State &state)
{
    if (qEnvironmentVariable("KALVORA_TEST_SMTP_HOST").isEmpty()) {
        state.SkipWithError("no SMTP sink (KALVORA_TEST_SMTP_HOST unset)");
        return;
    }
    PatientDatabaseWndw *w = window();
    Module1::gPrefs.smtpServer = qEnvironmentVariable("KALVORA_TEST_SMTP_HOST");
    Module1::gPrefs.smtpPort = qEnvironmentVariable("KALVORA_TEST_SMTP_PORT");
    Module1::gPrefs.smtpAuthenticate = false;
    SmtpClient *client = w->socket1();
    client->setCaFile(qEnvironmentVariable("KALVORA_TEST_SMTP_CAFILE"));
    int sent = 0;
    QString failure;
    const auto counted = QObject::connect(client, &SmtpClient::messageSent, [&] { ++sent; });
    const auto failed
        = QObject::connect(client, &SmtpClient::error, [&](const QString &why) { failure = why; });
    TickGap gap;
    for (auto _ : state) {
        gap.start();
        w->handleMenuItem(QStringLiteral("EmailSendDailyNow"), 0);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!client->busy())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        gap.stop();
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            break;
        }
    }
    QObject::disconnect(counted);
    QObject::disconnect(failed);
    state.SetItemsProcessed(sent);
    state.counters["max_tick_gap_ms"] = double(gap.longestMs);
}
BENCHMARK(BM_SendDailyRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}

// Sending schedule e-mails through the SMTP client to the loopback sink that scripts/test and
// scripts/bench start (KALVORA_TEST_SMTP_*), and how long the event loop goes without a 10 ms
// timer tick meanwhile (goal: the loop never stalls, the longest gap stays near 10 ms).
#include "email/core/SmtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Message i differs from the others only in its recipient: i = 3 goes to staff3. The 40 table rows
// are the same each time, so the size of a message stays comparable.
EmailMessage schedule(int i)
{
    EmailMessage m;
    m.fromAddress = QStringLiteral("kalvora@kalvora.test");
    m.subject = QStringLiteral("Upcoming Patients");
    m.plainBody = QStringLiteral("This is an HTML email");
    QString rows;
    for (int r = 0; r < 40; ++r)
        rows += QStringLiteral("<TR><TD>Patient %1</TD><TD>Dr Müller</TD><TD>12/03</TD></TR>\r")
                    .arg(r);
    m.htmlBody
        = QStringLiteral("<HTML><BODY><TABLE>") + rows + QStringLiteral("</TABLE></BODY></HTML>");
    m.headers << qMakePair(QStringLiteral("X-Mailer"), QStringLiteral("KLV SMTP"));
    m.to << QStringLiteral("staff%1@kalvora.test").arg(i);
    return m;
}

// One iteration queues count messages, sends them and waits in a local event loop, so the time
// covers composing as well as delivery. The client is kept across iterations.
void BM_SendMessages(benchmark::State &state)
{
    const int count = int(state.range(0));
    SmtpClient client;
    client.setServer(qEnvironmentVariable("KALVORA_TEST_SMTP_HOST"));
    client.setPort(qEnvironmentVariableIntValue("KALVORA_TEST_SMTP_PORT"));
    client.setCaFile(qEnvironmentVariable("KALVORA_TEST_SMTP_CAFILE"));

    qint64 longestGapMs = 0;
    int sent = 0;
    QString failure;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            client.append(schedule(i));
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(10);
        ticker.setTimerType(Qt::PreciseTimer);
        // restart() returns the milliseconds since the previous tick and begins again from zero,
        // so one stall of 80 ms is recorded as about 80.
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
        auto doneMail = QObject::connect(&client, &SmtpClient::mailSent, &loop, &QEventLoop::quit);
        auto doneError
            = QObject::connect(&client, &SmtpClient::error, &loop, [&](const QString &w) {
                  failure = w;
                  loop.quit();
              });
        // This connection has no receiver object whose end would remove it, and the client
        // outlives the iteration. Without the disconnect below, a second pass would count each
        // message twice.
        auto counted = QObject::connect(&client, &SmtpClient::messageSent, [&] { ++sent; });
        sinceTick.start();
        ticker.start();
        client.send();
        loop.exec();
        QObject::disconnect(doneMail);
        QObject::disconnect(doneError);
        QObject::disconnect(counted);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            break;
        }
    }
    // Counts the messages the client reported as sent over all iterations, not those queued.
    state.SetItemsProcessed(sent);
    state.counters["max_tick_gap_ms"] = double(longestGapMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing sink ends the program with 0, so a run without one does not count as a failure.
    if (qEnvironmentVariable("KALVORA_TEST_SMTP_HOST").isEmpty()) {
        std::printf("bench_email: no SMTP sink running (KALVORA_TEST_SMTP_HOST unset; "
                    "scripts/lib/smtp.sh starts one), skipped\n");
        return 0;
    }
    // Real time is used because waiting on the socket takes hardly any CPU time and would
    // otherwise drop out of the result.
    benchmark::RegisterBenchmark("BM_SendMessages", BM_SendMessages)
        ->Arg(1)
        ->Arg(20)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

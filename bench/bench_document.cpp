#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/Msg.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <benchmark/benchmark.h>

namespace {

// A plan as a clinic would keep it: eight named courses, skip days, data points.
void fullPlan()
{
    using namespace Module1;
    InitGlobals();
    gPatient.name = QStringLiteral("Doe");
    gPatient.ID = QStringLiteral("12345");
    gPatient.site = QStringLiteral("Prostate");
    for (int i = 0; i < 8; ++i) {
        gCourse[i].name = QStringLiteral("Course %1 with a longer description").arg(i + 1);
        gCourse[i].numFractions = 25 + i;
        gCourse[i].RxFrac = 180 + i;
        gCourse[i].include = true;
        gCourse[i].startDate = DateTime::fromYMD(2027, 3, 1 + i, 12);
    }
    for (int i = 0; i < 20; ++i) {
        MyDateClass e;
        e.year = 2027;
        e.month = 1 + i % 12;
        e.day = 1 + i;
        e.schedule = kHolidaySkipDay;
        e.enabled = kHolidayClosed;
        e.name = QStringLiteral("unknown");
        e.comment = QStringLiteral("user defined");
        gUserHolidays.dateList.append(e);
    }
    gXData.clear();
    gYData.clear();
    for (int i = 0; i < 50; ++i) {
        gXData.append(i * 25.0);
        gYData.append(1.0 / (1 + i));
    }
}

QByteArray writtenPlan()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    Module1::SaveFile(&s);
    return bytes;
}

} // namespace

// Every save, every restore document at close and every plan stored in the database.
static void BM_WriteDocument(benchmark::State &state)
{
    fullPlan();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray doc = writtenPlan();
        bytes += doc.size();
        benchmark::DoNotOptimize(doc.constData());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteDocument);

// Opening a plan: the whole document is read into a copy of the plan, then applied.
static void BM_ReadDocument(benchmark::State &state)
{
    fullPlan();
    QByteArray doc = writtenPlan();
    Msg::setHandler([](const Msg::Request &) { return 0; });
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer(&doc);
        buffer.open(QIODevice::ReadOnly);
        QDataStream s(&buffer);
        if (!Module1::LoadFile(&s))
            state.SkipWithError("the document did not read");
        bytes += doc.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadDocument);

BENCHMARK_MAIN();

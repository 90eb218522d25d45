/*
 * Times loading the reference files from disk into the model's globals. Both benchmarks silence
 * messages, point the data root at a folder that holds KLVData, initialise the globals and then
 * load repeatedly. One uses the repository's own files, the other a generated file of growing
 * size. The data root is shared by the whole process, so each sets its own and clears it after its
 * loop.
 */
#include "files/BiologyFile.h"
#include "files/PresetsFile.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The repository's data/ folder: KALVORA_SOURCE_DIR when set, else beside this source file.
QString shippedDataRoot()
{
    QString source = qEnvironmentVariable("KALVORA_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..");
    return QDir::cleanPath(source + QStringLiteral("/data"));
}

// Answers each message with 0 at once, so one raised during a load does not wait for a user.
void quietMessages()
{
    Msg::setHandler([](const Msg::Request &) { return 0; });
}

} // namespace

// Start-up reads the tissue biology file (with the tolerance file) and the presets file once.
static void BM_StartUpReferenceFiles(benchmark::State &state)
{
    quietMessages();
    const QString root = shippedDataRoot();
    if (!QFileInfo(root + QStringLiteral("/KLVData")).isDir()) {
        state.SkipWithError("data/KLVData not found; set KALVORA_SOURCE_DIR");
        return;
    }
    Paths::setDataRootForTesting(root);
    Module1::InitGlobals();
    for (auto _ : state) {
        const bool biology = Module1::LoadBiology();
        const bool presets = Module1::LoadAltPresets();
        if (!biology || !presets || !Module1::gToleranceDataValid) {
            state.SkipWithError("a shipped reference file did not load");
            break;
        }
        benchmark::DoNotOptimize(Module1::gAcute.size() + Module1::gTolerance.size()
                                 + Module1::gPresets.size());
    }
    Paths::setDataRootForTesting(QString());
}
BENCHMARK(BM_StartUpReferenceFiles)->Unit(benchmark::kMicrosecond);

// A tissue file of n sets: the look-up must not grow with the square of the file.
static void BM_LargeBiologyFile(benchmark::State &state)
{
    quietMessages();
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("KLVData"));
    const int n = int(state.range(0));
    QByteArray bytes = "KLVBiology\nnumAcute\t" + QByteArray::number(n) + '\n';
    // Sets are written from n down to 1, so for n = 64 the file begins with acute64.
    for (int i = n; i >= 1; --i)
        bytes += "acute" + QByteArray::number(i)
            + "\tSet\t10\t8\t12\t0.35\t3\t1.5\t0.66\t28\t1\t1.538\t-0.169\t20\t5\t0\t0\n";
    QFile file(dir.path() + QStringLiteral("/KLVData/KLVBiology.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("could not write the fixture");
        return;
    }
    // Closing flushes buffered bytes; the loader opens the file separately and could otherwise
    // find it cut short.
    file.close();
    Paths::setDataRootForTesting(dir.path());
    Module1::InitGlobals();
    for (auto _ : state) {
        Module1::LoadBiology();
        benchmark::DoNotOptimize(Module1::gAcute.size());
    }
    state.SetComplexityN(n);
    // Cleared before dir goes out of scope and deletes its folder.
    Paths::setDataRootForTesting(QString());
}
// Runs n = 64, 256, 1024, 4096 and 16384, and fits the times against n to report the growth.
BENCHMARK(BM_LargeBiologyFile)
    ->RangeMultiplier(4)
    ->Range(64, 16384)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();

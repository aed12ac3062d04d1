// The recording player's memory: 50 cycles of opening a real recording (libmpv, null audio
// output, served by the simulator), playing it a moment and closing the sheet. Reports what the
// player adds while playing and what stays after close, as resident memory and as heap in use.
//   build/bench/bench_audio_player   (NORVI_BENCH_ARENAS=1: glibc's heap arena per thread, as before)
#include "audio_player_sheet.h"
#include "heap_release.h"
#include "media_playback.h"
#include "norvi_api.h"
#include "sim_process.h"
#include "test_support.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

SimProcess *sim = nullptr;
NorviApi *api = nullptr;
qint64 callId = 0;

double residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    return 0;
}

double heapKb()
{
    return double(mallinfo2().uordblks) / 1024.0;
}

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    malloc_trim(0);
}

// One sheet: open, play until the position moves, close. False when it never played.
QString lastError;

bool cycle(double *playingRss, double *playingHeap)
{
    auto *sheet = new AudioPlayerSheet(QStringLiteral("bench"));
    sheet->start(api->recording(callId, QStringLiteral("9001")));
    const bool played = waitUntil([&] { return sheet->playing() && sheet->positionMs() > 200; }, 10000);
    lastError = sheet->error();
    *playingRss = residentKb();
    *playingHeap = heapKb();
    sheet->release();
    settle();
    return played;
}

void BM_PlayerOpenCloseCycles(benchmark::State &state)
{
    double dummyRss = 0, dummyHeap = 0;
    cycle(&dummyRss, &dummyHeap); // the media library's one-time set-up is not the player's
    const double baseRss = residentKb();
    const double baseHeap = heapKb();
    double peakRss = 0, peakHeap = 0, afterFirstRss = 0, afterFirstHeap = 0;
    int cycles = 0;
    for (auto _ : state) {
        double rss = 0, heap = 0;
        if (!cycle(&rss, &heap)) {
            state.SkipWithError(("cycle " + std::to_string(cycles + 1) +
                                 ": the recording never played: " + lastError.toStdString())
                                    .c_str());
            return;
        }
        peakRss = std::max(peakRss, rss);
        peakHeap = std::max(peakHeap, heap);
        if (++cycles == 1) {
            afterFirstRss = residentKb();
            afterFirstHeap = heapKb();
        }
    }
    const double afterRss = residentKb();
    const double afterHeap = heapKb();
    state.counters["rss_base_kb"] = baseRss;
    state.counters["rss_while_playing_kb"] = peakRss - baseRss;
    state.counters["rss_after_close_kb"] = afterRss - baseRss;
    state.counters["heap_while_playing_kb"] = peakHeap - baseHeap;
    state.counters["heap_after_close_kb"] = afterHeap - baseHeap;
    // Growth from the first closed cycle to the last, per cycle: a leak shows here.
    state.counters["heap_growth_per_cycle_kb"] = cycles > 1 ? (afterHeap - afterFirstHeap) / (cycles - 1) : 0;
    state.counters["rss_growth_per_cycle_kb"] = cycles > 1 ? (afterRss - afterFirstRss) / (cycles - 1) : 0;
}
BENCHMARK(BM_PlayerOpenCloseCycles)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the console starts; NORVI_BENCH_ARENAS=any keeps glibc's arena per thread, for comparing.
    if (!std::getenv("NORVI_BENCH_ARENAS")) limitHeapArenas();
    QCoreApplication app(argc, argv);
    initialiseMediaPlayback();
    MpvPlayer::audioOutput() = QStringLiteral("null");
    SimProcess process;
    if (!process.start(44)) {
        fprintf(stderr, "norvi-sim did not start:\n%s\n", qPrintable(process.output()));
        return 1;
    }
    sim = &process;
    const SimAnswer history = sim->api("GET", QStringLiteral("/cchistory?agent=9001"));
    for (const auto &call : history.data()["calls"])
        if (call["duration"] == 96)
            callId = call["id"].get<qint64>(); // a plain one; the lost and slow are shorter
    TestConfig settings =
        TestConfig::configured(sim->baseUrl() + "/norvi-api", QString::fromLatin1(SimProcess::apiKey));
    NorviApi client(*settings.config);
    api = &client;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

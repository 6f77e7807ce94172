// Adding 100,000 messages to the message log with a message list attached:
// the list model alone, the list with its window (painted before every
// AddMessage returns, as the control does), and with the log file on.

#include "controls/msglog/Ledra60ListCtrl.h"
#include "controls/msglog/MsgLog.h"
#include "modkit/MsgLogProxy.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

using namespace mox;
using namespace mox::msglog;

namespace {

constexpr int kMessages = 100000;

void addMessages(benchmark::State& state, bool window, bool file)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto log = CMsgLog::create();
        auto list = CLedra60ListCtrl::create();
        QWidget host;
        if (window) {
            host.resize(600, 300);
            list->CreateWidget(&host)->setGeometry(0, 0, 600, 300);
            host.show();
        }
        const MsgLogProxy proxy(log.get());
        proxy.AttachList(list->identity());
        const std::string path =
            (std::filesystem::temp_directory_path() / ("msglog_bench_" + std::to_string(getpid()) + ".log")).string();
        if (file)
            proxy.File(path, std::nullopt);
        const std::string texts[] = {"Regel 12: Bohrung D8 auf Layer BOHR", "Kontur 4 nicht geschlossen\nLücke 0.02",
                                     "Makro 117 ohne Bezug"};
        state.ResumeTiming();
        for (int i = 0; i < kMessages; ++i)
            proxy.AddTMS(short(i % 5), texts[i % 3], short(i % 3 == 1 ? 1 : -1), short(3), long(i), 0L);
        state.PauseTiming();
        benchmark::DoNotOptimize(list->model().count());
        proxy.File(std::nullopt, std::nullopt);
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_AddMessagesModelOnly(benchmark::State& state) { addMessages(state, false, false); }
void BM_AddMessagesWithWindow(benchmark::State& state) { addMessages(state, true, false); }
void BM_AddMessagesWithWindowAndFile(benchmark::State& state) { addMessages(state, true, true); }

// One full paint of a 600 by 300 window over a list of 100,000 entries: what
// a message costs on the screen when the paint interval lets it through.
void BM_PaintFullWindow(benchmark::State& state)
{
    auto list = CLedra60ListCtrl::create();
    QWidget host;
    host.resize(600, 300);
    list->CreateWidget(&host)->setGeometry(0, 0, 600, 300);
    host.show();
    for (int i = 0; i < kMessages; ++i) {
        long added = 0;
        list->AddMessage(short(i % 5), "Kontur " + std::to_string(i) + " nicht geschlossen", -1, -1, 0, 0, &added);
    }
    for (auto _ : state)
        list->widget()->refresh(false);
}

BENCHMARK(BM_PaintFullWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddMessagesModelOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddMessagesWithWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddMessagesWithWindowAndFile)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "app/program/RunGuard.h"

#include "app/program/Mox5Resources.h"
#include "app/program/StallWatch.h"
#include "app/res/Mox5Ids.h"
#include "platform/threads/EndFlush.h"
#include "platform/threads/RunRecord.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace mox::app {
namespace {

// Texts held in fixed buffers: a shortage or a stall is told without asking
// for memory. The built-in ones stand until the program's own are loaded;
// those are written into a second set, which is then published as a whole
// through one pointer, so a thread that ends the run (the stall watch, a
// failed allocation elsewhere) never reads a text while it is copied.
struct Line {
    char text[512];
};
struct Texts {
    Line shortBefore;
    Line shortAfter;
    Line stallBefore;
    Line stallAfter;
};
const Texts g_builtIn{
    {"Mox5: Nicht genug Speicher: der Lauf wird abgebrochen; eine MPR-Datei, die noch nicht fertig war, "
     "wird nicht geschrieben\n"},
    {"Mox5: Nicht genug Speicher: der Lauf wird abgebrochen; die MPR-Datei dieses Laufs war schon "
     "vollständig geschrieben und bleibt\n"},
    {"Mox5: Der Lauf kommt nicht weiter und wird abgebrochen; eine MPR-Datei, die noch nicht fertig war, "
     "wird nicht geschrieben\n"},
    {"Mox5: Der Lauf kommt nicht weiter und wird abgebrochen; die MPR-Datei dieses Laufs war schon "
     "vollständig geschrieben und bleibt\n"}};
Texts g_loaded;
std::atomic<bool> g_loading{false};
std::atomic<const Texts*> g_texts{&g_builtIn};

const Texts& CurrentTexts() { return *g_texts.load(std::memory_order_acquire); }

std::terminate_handler g_previousTerminate = nullptr;
std::atomic<bool> g_ending{false};

void Take(Line& line, std::uint32_t id, const std::string& argument = {})
{
    try {
        const std::string text = argument.empty() ? LoadText(id) : FormatText(id, {argument});
        if (text.empty())
            return;
        const std::string whole = "Mox5: " + text + "\n";
        if (whole.size() < sizeof line.text)
            std::memcpy(line.text, whole.c_str(), whole.size() + 1);
    } catch (...) {
        // The built-in text stays.
    }
}

[[noreturn]] void Say(const Line& line, int status) noexcept
{
    // Only the first end speaks; a second thread that meets one waits for it.
    if (g_ending.exchange(true)) {
        for (;;)
            ::pause();
    }
    const std::size_t size = std::strlen(line.text);
    (void)!::write(STDERR_FILENO, line.text, size);
    // The log's lines still waiting to be written reach its file; the
    // process's exit handlers are skipped.
    mox::sys::FlushBeforeEnd();
    ::_exit(status);
}

bool Written() { return mox::sys::CurrentRunStage() == mox::sys::RunStage::programWritten; }

void OnFailedNew()
{
    mox::sys::NoteShortOfMemory();
    // The toolkit and the modules are starting: what meets the shortage
    // (a pool thread setting up fonts, the status bar measuring its text)
    // would leave locks held that the run then waits on for ever.
    if (mox::sys::CurrentRunStage() == mox::sys::RunStage::starting)
        EndShortOfMemoryNow();
    throw std::bad_alloc();
}

[[noreturn]] void OnTerminate()
{
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            EndShortOfMemoryNow();
        } catch (...) {}
    }
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

double Seconds(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

void InstallRunGuard() noexcept
{
    std::set_new_handler(&OnFailedNew);
    std::terminate_handler previous = std::set_terminate(&OnTerminate);
    if (previous != &OnTerminate)
        g_previousTerminate = previous;
}

void LoadRunGuardTexts(int stallSeconds) noexcept
{
    // Once: the published set is never written again.
    if (g_loading.exchange(true))
        return;
    g_loaded = g_builtIn;
    Take(g_loaded.shortBefore, IDS_RUN_NO_MEMORY);
    Take(g_loaded.shortAfter, IDS_RUN_NO_MEMORY_WRITTEN);
    Take(g_loaded.stallBefore, IDS_RUN_STALLED, std::to_string(stallSeconds));
    Take(g_loaded.stallAfter, IDS_RUN_STALLED_WRITTEN, std::to_string(stallSeconds));
    g_texts.store(&g_loaded, std::memory_order_release);
}

void EndShortOfMemoryNow() noexcept
{
    const Texts& texts = CurrentTexts();
    Say(Written() ? texts.shortAfter : texts.shortBefore, 4);
}

void WatchForStall(int stallSeconds) noexcept
{
    try {
        std::thread([stallSeconds] {
            // The watch looks five times a second. It judges the run by the
            // CPU its other threads use and by whether one of them sleeps on
            // file I/O (see StallWatch.h), never by its own wake-ups. A gap
            // between two looks counts at most a second: a stopped process is
            // not judged on the time it could not run, a late wake-up on a
            // loaded machine still counts.
            constexpr double kLook = 0.2;
            constexpr double kCpuMark = 0.02;
            constexpr double kMaxGap = 1.0;
            const pid_t self = pid_t(::syscall(SYS_gettid));
            StallJudge judge(stallSeconds, kCpuMark, kMaxGap);
            for (;;) {
                const double now = Seconds(CLOCK_MONOTONIC);
                if (judge.Look(now, CpuSecondsOfOthers(), AThreadWaitsOnFiles(self))) {
                    if (mox::sys::ShortagesOfMemory() != 0)
                        EndShortOfMemoryNow();
                    const Texts& texts = CurrentTexts();
                    Say(Written() ? texts.stallAfter : texts.stallBefore, 3);
                }
                ::usleep(useconds_t(kLook * 1e6));
            }
        }).detach();
    } catch (...) {
        // No thread: the run goes unwatched.
    }
}

} // namespace mox::app

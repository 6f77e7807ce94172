#include "app/program/RunGuard.h"

#include "app/program/Mox5Resources.h"
#include "app/res/Mox5Ids.h"
#include "platform/threads/RunRecord.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>

namespace mox::app {
namespace {

// Texts held in fixed buffers: a shortage or a stall is told without asking
// for memory.
struct Line {
    char text[512];
};
Line g_shortBefore{"Mox5: Nicht genug Speicher: der Lauf wird abgebrochen; eine MPR-Datei, die noch nicht fertig war, "
                   "wird nicht geschrieben\n"};
Line g_shortAfter{"Mox5: Nicht genug Speicher: der Lauf wird abgebrochen; die MPR-Datei dieses Laufs war schon "
                  "vollständig geschrieben und bleibt\n"};
Line g_stallBefore{"Mox5: Der Lauf kommt nicht weiter und wird abgebrochen; eine MPR-Datei, die noch nicht fertig war, "
                   "wird nicht geschrieben\n"};
Line g_stallAfter{"Mox5: Der Lauf kommt nicht weiter und wird abgebrochen; die MPR-Datei dieses Laufs war schon "
                  "vollständig geschrieben und bleibt\n"};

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
    Take(g_shortBefore, IDS_RUN_NO_MEMORY);
    Take(g_shortAfter, IDS_RUN_NO_MEMORY_WRITTEN);
    Take(g_stallBefore, IDS_RUN_STALLED, std::to_string(stallSeconds));
    Take(g_stallAfter, IDS_RUN_STALLED_WRITTEN, std::to_string(stallSeconds));
}

void EndShortOfMemoryNow() noexcept { Say(Written() ? g_shortAfter : g_shortBefore, 4); }

void WatchForStall(int stallSeconds) noexcept
{
    try {
        std::thread([stallSeconds] {
            // A run that waits on a lock nobody will give back uses no CPU.
            // The watch goes by the monotonic clock; a pause longer than a
            // second between two looks (the process was stopped, the machine
            // slept) starts the watch anew.
            constexpr double kLook = 0.2;
            constexpr double kBusy = 0.02;
            double since = Seconds(CLOCK_MONOTONIC);
            double last = since;
            double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            for (;;) {
                ::usleep(useconds_t(kLook * 1e6));
                const double now = Seconds(CLOCK_MONOTONIC);
                const double used = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                if (now - last > 1.0 || used - cpu > kBusy) {
                    since = now;
                    cpu = used;
                }
                last = now;
                if (now - since >= stallSeconds) {
                    if (mox::sys::ShortagesOfMemory() != 0)
                        EndShortOfMemoryNow();
                    Say(Written() ? g_stallAfter : g_stallBefore, 3);
                }
            }
        }).detach();
    } catch (...) {
        // No thread: the run goes unwatched.
    }
}

} // namespace mox::app

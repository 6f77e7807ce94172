#include "platform/system/HeapPrefaulter.h"

#include <cerrno>
#include <chrono>
#include <system_error>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace mox::sys {
namespace {

// The program break, asked of the system (the C library's copy is the
// allocating thread's to change).
std::uintptr_t CurrentBreak() { return std::uintptr_t(::syscall(SYS_brk, 0)); }

std::uintptr_t PageDown(std::uintptr_t p)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    return p & ~(page - 1);
}

} // namespace

HeapPrefaulter::HeapPrefaulter(bool watch)
{
    // The unused top of the heap counts as ahead of use; the part below it is
    // in use already.
    const std::uintptr_t end = CurrentBreak();
    const std::size_t top = mallinfo2().keepcost;
    done_ = PageDown(top < end ? end - top : end);
    if (!watch)
        return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Without a thread the allocating thread faults its pages in itself, as always.
    }
}

HeapPrefaulter::~HeapPrefaulter()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

bool HeapPrefaulter::Step()
{
    if (!working_)
        return false;
    const std::uintptr_t end = CurrentBreak();
    if (end < done_) {
        done_ = PageDown(end); // the heap was given back in part
        return true;
    }
    if (end == done_)
        return true;
    // Pages that the allocating thread has touched meanwhile stay as they are.
    // A piece at a time: the system holds the address space for reading while
    // it makes pages present, and the allocating thread's next growth of the
    // heap waits for that.
    constexpr std::uintptr_t kPiece = std::uintptr_t(2) << 20;
    while (done_ < end) {
        const std::uintptr_t to = end - done_ > kPiece ? done_ + kPiece : end;
        if (::madvise(reinterpret_cast<void*>(done_), to - done_, MADV_POPULATE_WRITE) != 0) {
            if (errno == EINTR || errno == EAGAIN)
                return true; // tried again at the next step
            working_ = false; // an older system, or no memory left for it
            return false;
        }
        done_ = to;
    }
    return true;
}

void HeapPrefaulter::Run()
{
    std::unique_lock<std::mutex> guard(lock_);
    while (!stop_) {
        guard.unlock();
        const bool on = Step();
        guard.lock();
        if (!on)
            return;
        wake_.wait_for(guard, std::chrono::milliseconds(1), [this] { return stop_; });
    }
}

} // namespace mox::sys

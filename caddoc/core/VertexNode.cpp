#include "caddoc/core/VertexNode.h"

#include "platform/system/LargePages.h"
#include "platform/threads/Mechanisms.h"

#include <atomic>
#include <mutex>
#include <new>

// Under the address sanitizer every vertex comes from the heap, so that a
// vertex used after its deletion is caught there; so it does with the
// mechanism vertex-blocks off (the setting is read before the first vertex
// is made and never changes, so that a vertex goes back where it came from).
#if defined(__SANITIZE_ADDRESS__)
#define MOX_VERTEX_BLOCKS_BUILT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOX_VERTEX_BLOCKS_BUILT 0
#endif
#endif
#ifndef MOX_VERTEX_BLOCKS_BUILT
#define MOX_VERTEX_BLOCKS_BUILT 1
#endif

#if MOX_VERTEX_BLOCKS_BUILT
namespace {

bool FromBlocks() noexcept { return mox::sys::MechanismOn(mox::sys::Mechanism::VertexBlocks); }

// Each block is one huge page, made present in one call: a block touched
// page by page would take a page fault for each of its small pages. A thread
// leaves at most the rest of one block unused. The process's first block is
// a small one from the heap: a small drawing needs no more, and making a huge
// page present costs clearing it whole and, where memory is fragmented, the
// kernel's compaction.
constexpr std::size_t kBlock = mox::sys::kLargePage;
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kPlace =
    (sizeof(CVertexNode) + alignof(CVertexNode) - 1) / alignof(CVertexNode) * alignof(CVertexNode);

// The places a thread cuts vertices from: the free places it holds (a chain
// through the first word of each, with its last place, so that the chain is
// handed on whole without walking it) and the rest of its current block.
// Plain data, so that it is never destroyed: vertices may outlive static
// destruction.
struct Cache {
    void* freed = nullptr;
    void* freedLast = nullptr; // the chain's last place while it has one
    char* next = nullptr;
    std::size_t left = 0;
};

thread_local Cache cache;

// What threads handed back (a worker's cache before it ends), for any thread
// to take up again.
struct Shared {
    std::mutex lock;
    void* freed = nullptr;
    void* freedLast = nullptr;
    // Rests of blocks, chained through their first word, each with its size
    // in the second.
    void* rests = nullptr;
};

Shared& TheShared()
{
    static Shared* shared = new Shared; // never destroyed, as the vertices
    return *shared;
}

struct Rest {
    void* next;
    std::size_t size;
};

void HandBackPlaces() noexcept;

// Hands the thread's cache back when the thread ends, so that no thread
// takes its free places and the rest of its block with it. Kept apart from
// the cache, which stays plain data: vertices deleted on the thread after
// this ran (at exit) still find a cache to go to.
struct HandBackAtExit {
    ~HandBackAtExit() { HandBackPlaces(); }
};

thread_local HandBackAtExit handBackAtExit;

// The thread's cache is empty: free places or a block rest others handed
// back, else a new block. False without memory.
bool Refill(Cache& c)
{
    // A thread that takes places has them handed back when it ends.
    static_cast<void>(&handBackAtExit);
    {
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> guard(shared.lock);
        if (shared.freed) {
            c.freed = shared.freed;
            c.freedLast = shared.freedLast;
            shared.freed = shared.freedLast = nullptr;
            return true;
        }
        if (shared.rests) {
            Rest* rest = static_cast<Rest*>(shared.rests);
            shared.rests = rest->next;
            c.left = rest->size;
            c.next = reinterpret_cast<char*>(rest);
            return true;
        }
    }
    static std::atomic<bool> firstTaken{false};
    const bool first = !firstTaken.exchange(true, std::memory_order_relaxed);
    const std::size_t size = first ? kFirstBlock : kBlock;
    void* block = first ? ::operator new(size, std::align_val_t(alignof(CVertexNode)), std::nothrow)
                        : mox::sys::MapLargePages(size, true);
    if (!block)
        return false;
    c.next = static_cast<char*>(block);
    c.left = size;
    return true;
}

void HandBackPlaces() noexcept
{
    Cache& c = cache;
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (c.freed) {
        *static_cast<void**>(c.freedLast) = shared.freed;
        if (!shared.freed)
            shared.freedLast = c.freedLast;
        shared.freed = c.freed;
    }
    if (c.left >= kPlace && c.left >= sizeof(Rest)) {
        Rest* rest = reinterpret_cast<Rest*>(c.next);
        rest->next = shared.rests;
        rest->size = c.left;
        shared.rests = rest;
    }
    c = Cache{};
}

} // namespace

void* CVertexNode::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (!FromBlocks())
        return ::operator new(size, std::nothrow);
    Cache& c = cache;
    if (!c.freed && c.left < kPlace && !Refill(c))
        return nullptr;
    if (c.freed) {
        void* place = c.freed;
        c.freed = *static_cast<void**>(place);
        return place;
    }
    void* place = c.next;
    c.next += kPlace;
    c.left -= kPlace;
    return place;
}

void CVertexNode::ReleaseUnusedRest() noexcept
{
    if (!FromBlocks())
        return;
    const Cache& c = cache;
    if (c.left > 0)
        mox::sys::ReleaseUnused(c.next, c.next + c.left);
}

void CVertexNode::operator delete(void* node) noexcept
{
    if (!node)
        return;
    if (!FromBlocks()) {
        ::operator delete(node);
        return;
    }
    Cache& c = cache;
    if (!c.freed)
        c.freedLast = node;
    *static_cast<void**>(node) = c.freed;
    c.freed = node;
}

#else

void* CVertexNode::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}

void CVertexNode::operator delete(void* node) noexcept { ::operator delete(node); }

void CVertexNode::ReleaseUnusedRest() noexcept {}

#endif

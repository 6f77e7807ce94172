#include "caddoc/core/VertexNode.h"

#include <cstdlib>
#include <mutex>

namespace {

// Vertices are freed on whatever thread drops their contour, so one pool
// serves all threads.
struct Pool {
    static constexpr std::size_t kBlock = 64 * 1024;
    std::mutex lock;
    void* freed = nullptr; // a chain through the first word of each free place
    char* next = nullptr;
    std::size_t left = 0;
};

Pool& ThePool()
{
    static Pool* pool = new Pool; // never destroyed: vertices may outlive static destruction
    return *pool;
}

constexpr std::size_t kPlace = (sizeof(CVertexNode) + alignof(CVertexNode) - 1) / alignof(CVertexNode) *
                               alignof(CVertexNode);

} // namespace

void* CVertexNode::operator new(std::size_t, const std::nothrow_t&) noexcept
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.freed) {
        void* place = pool.freed;
        pool.freed = *static_cast<void**>(place);
        return place;
    }
    if (pool.left < kPlace) {
        pool.next = static_cast<char*>(std::malloc(Pool::kBlock));
        if (!pool.next) {
            pool.left = 0;
            return nullptr;
        }
        pool.left = Pool::kBlock;
    }
    void* place = pool.next;
    pool.next += kPlace;
    pool.left -= kPlace;
    return place;
}

void CVertexNode::operator delete(void* node) noexcept
{
    if (!node)
        return;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    *static_cast<void**>(node) = pool.freed;
    pool.freed = node;
}

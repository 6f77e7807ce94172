#pragma once
// Monotonic block memory for the stored entities of one drawing: a read
// builds hundreds of thousands of small objects that all live exactly as long
// as the drawing, so they are placed one after the other in large blocks
// instead of one heap allocation each. Nothing is freed singly; Release
// frees every block at once, after the owner has destroyed the objects in it.

#include <cstddef>

class CEntityArena {
public:
    CEntityArena() = default;
    ~CEntityArena() { Release(); }
    CEntityArena(const CEntityArena&) = delete;
    CEntityArena& operator=(const CEntityArena&) = delete;

    // size bytes aligned to align (a power of two up to the block's own
    // alignment); null when no memory is left.
    void* Allocate(std::size_t size, std::size_t align);
    // Frees every block; what was placed in them must be destroyed already.
    void Release();
    // Gives the unused rest of the newest block back to the system (a block
    // of a huge page is present whole); allocating there again is as before.
    void ReleaseUnusedRest();

private:
    struct Block {
        Block* previous;
        std::size_t bytes;
        bool large; // mapped in huge pages, not from the heap
    };
    // A small drawing takes one block from the heap; a large one continues in
    // blocks of a huge page each, which take one page fault where small pages
    // take 512.
    static constexpr std::size_t kBlockSize = 256 * 1024;

    Block* blocks_ = nullptr; // the newest first
    char* next_ = nullptr;
    char* end_ = nullptr;
};

/*
 * Hands out memory by moving next_ towards end_ in the newest block and chains a new block when a
 * request does not fit. The first block comes from the heap, later ones from large pages, and each
 * records which, so that Release can return it the same way.
 */
#include "cad/EntityArena.h"

#include "platform/system/LargePages.h"

#include <cstdint>
#include <new>

void* CEntityArena::Allocate(std::size_t size, std::size_t align)
{
    if (align > alignof(std::max_align_t))
        return nullptr;
    auto aligned = [align](char* p) {
        return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(p) + align - 1) & ~std::uintptr_t(align - 1));
    };
    char* p = next_ ? aligned(next_) : nullptr;
    // Alignment may push p past end_, so that is tested before the difference becomes unsigned.
    // The rest of the old block is abandoned.
    if (!p || p > end_ || std::size_t(end_ - p) < size) {
        // A new block; an object larger than a block gets a block of its own size.
        const std::size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        const std::size_t blockSize = blocks_ ? mox::sys::kLargePage : kBlockSize;
        const std::size_t bytes = header + (size > blockSize - header ? size : blockSize - header);
        const bool large = blocks_ != nullptr;
        auto* block = static_cast<Block*>(large ? mox::sys::MapLargePages(bytes) : ::operator new(bytes, std::nothrow));
        if (!block)
            return nullptr;
        block->previous = blocks_;
        block->bytes = bytes;
        block->large = large;
        blocks_ = block;
        next_ = reinterpret_cast<char*>(block) + header;
        end_ = reinterpret_cast<char*>(block) + bytes;
        p = aligned(next_);
    }
    next_ = p + size;
    return p;
}

void CEntityArena::Release()
{
    while (blocks_) {
        Block* previous = blocks_->previous;
        if (blocks_->large)
            mox::sys::UnmapLargePages(blocks_, blocks_->bytes);
        else
            ::operator delete(blocks_);
        blocks_ = previous;
    }
    // With both null, the next Allocate starts again with a heap block.
    next_ = end_ = nullptr;
}

void CEntityArena::ReleaseUnusedRest()
{
    if (blocks_ && blocks_->large)
        mox::sys::ReleaseUnused(next_, end_);
}

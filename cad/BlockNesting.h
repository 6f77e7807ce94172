#pragma once
// How deep the blocks of a drawing nest and how many entity copies their
// inserts place, worked out while the drawing is read, so that a drawing that
// asks for more than a machine program can hold is refused before anything
// walks it, and every later walk (drawing, measuring, the conversion's value
// walks) stays within the same bounds.
//
// A block that inserts itself, directly or through other blocks, lies on a
// cycle: the inserts between blocks of one cycle are not entered by any walk
// (the blocks share a cycle group, CBlock::CycleGroup), which leaves the
// blocks a tree-like order in which depth and copies are counted once each.
//
// Limits: an insert opens at most kMaxDepth block levels; each insert, inside
// a block or of the drawing, places at most kMaxCopies entity copies, a copy
// of a polyline or spline counting one per vertex or control point. The
// drawing's inserts together place at most kMaxCopies or one copy per byte of
// the file, whichever is more: a large drawing that places many small blocks
// is real content, while a file of a few kilobytes still cannot ask for more
// than a million copies. The counts saturate, so that no product of large
// counts overflows.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CBlock;

class CBlockNesting {
public:
    static constexpr int kMaxDepth = 1000;
    static constexpr std::uint64_t kMaxCopies = 1000000;

    // fileBytes: the size of the file read (the drawing's own inserts may
    // place one copy per byte of it, at least kMaxCopies).
    explicit CBlockNesting(std::uint64_t fileBytes = 0)
        : drawingLimit_(fileBytes > kMaxCopies ? fileBytes : kMaxCopies)
    {
    }

    // Why an insert is refused: the file line where it begins, the name of
    // the block it inserts, and which limit it passes.
    struct Refusal {
        enum Kind { kTooDeep, kTooManyCopies } kind;
        int line;
        std::string block;
    };

    // An entity of the block being read (named only at its end): cost is the
    // copies one placement of it counts.
    void AddEntity(std::uint64_t cost)
    {
        pending_.cost = Add(pending_.cost, cost);
        pending_.entities = true;
    }
    // An INSERT of the block being read: its block and its cells (columns
    // times rows of a MINSERT, else 1).
    void AddInsert(CBlock* target, std::uint64_t cells, int line);
    // The block being read ends as `block` (a name met again adds to it).
    void EndBlock(CBlock* block);
    // The block being read is dropped (a read error).
    void DropBlock() { pending_ = Node(); }

    // After the blocks are read: finds the cycles, then depth and copies of
    // every block; the first insert inside a block (blocks and entities in
    // file order) beyond a limit is refused.
    std::optional<Refusal> Analyse();
    // An INSERT of the drawing itself: refused beyond a limit, also when the
    // drawing's inserts together place too many copies.
    std::optional<Refusal> AddDrawingInsert(CBlock* target, std::uint64_t cells, int line);
    // The names of the blocks that insert themselves or a block that inserts
    // them, in file order.
    const std::vector<std::string>& CycleBlocks() const { return cycleBlocks_; }

    // a + b and a * b, held at a ceiling far above every limit.
    static std::uint64_t Add(std::uint64_t a, std::uint64_t b);
    static std::uint64_t Multiply(std::uint64_t a, std::uint64_t b);

private:
    struct Insert {
        CBlock* target;
        std::uint64_t cells;
        int line;
        bool cut = false;
    };
    struct Node {
        std::uint64_t cost = 0; // the block's own entities
        std::vector<Insert> inserts;
        bool entities = false;
        // Results: the copies one placement of the block counts, the levels
        // it opens (0 for an empty block, which no walk enters).
        std::uint64_t copies = 0;
        int depth = 0;
    };

    std::optional<Refusal> Check(const Insert& insert) const;
    std::uint64_t CopiesOf(const Insert& insert) const;
    int DepthOf(const Insert& insert) const;
    void FindCycles();
    void Count();

    Node pending_;
    std::unordered_map<CBlock*, Node> nodes_;
    std::vector<CBlock*> order_; // blocks in file order
    std::vector<CBlock*> counted_; // blocks, each after every block it enters
    std::vector<std::string> cycleBlocks_;
    std::uint64_t drawingLimit_;
    std::uint64_t drawingCopies_ = 0;
};

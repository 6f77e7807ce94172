/*
 * Works out how many copies and how many levels an insert would unfold into, so that a drawing
 * that grows out of bounds is refused before it is expanded. AddInsert gathers the inserts of the
 * block being read, and EndBlock files them under that block. Analyse then cuts the inserts that
 * close cycles, counts blocks from the innermost outwards and checks the inserts inside blocks.
 * AddDrawingInsert relies on those counts, so it has to come after Analyse.
 */
#include "cad/BlockNesting.h"

#include "cad/Block.h"

#include <algorithm>
#include <limits>

namespace {

// Far above every limit, far below the largest number: a saturated count
// stays saturated through further sums and products.
constexpr std::uint64_t kCeiling = std::uint64_t(1) << 62;

std::string NameOf(const CBlock* block) { return block && block->Name() ? block->Name() : ""; }

} // namespace

// Two counts at the ceiling add up to 2^63, which still fits 64 bits, so the minimum is taken of a
// true sum.
std::uint64_t CBlockNesting::Add(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kCeiling); }

std::uint64_t CBlockNesting::Multiply(std::uint64_t a, std::uint64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    // The division tests for overflow before multiplying; a wrapped product could look small and
    // pass the limits.
    return a > kCeiling / b ? kCeiling : std::min(a * b, kCeiling);
}

void CBlockNesting::AddInsert(CBlock* target, std::uint64_t cells, int line)
{
    pending_.inserts.push_back(Insert{target, std::max<std::uint64_t>(cells, 1), line});
}

void CBlockNesting::EndBlock(CBlock* block)
{
    if (!block) {
        DropBlock();
        return;
    }
    // A block ended twice keeps one place in order_, and its second content is added to the first.
    auto [it, added] = nodes_.try_emplace(block);
    if (added)
        order_.push_back(block);
    Node& node = it->second;
    node.cost = Add(node.cost, pending_.cost);
    // An insert counts as content, so a block made up of nothing but inserts is not taken for an
    // empty one.
    node.entities = node.entities || pending_.entities || !pending_.inserts.empty();
    for (Insert& insert : pending_.inserts)
        node.inserts.push_back(insert);
    pending_ = Node();
}

// Reads the target's finished count, so the target must be counted before the block that inserts
// it. Cut inserts, unknown targets and empty blocks yield 0.
std::uint64_t CBlockNesting::CopiesOf(const Insert& insert) const
{
    auto it = nodes_.find(insert.target);
    if (insert.cut || it == nodes_.end() || !it->second.entities)
        return 0;
    return Multiply(insert.cells, it->second.copies);
}

int CBlockNesting::DepthOf(const Insert& insert) const
{
    auto it = nodes_.find(insert.target);
    return insert.cut || it == nodes_.end() ? 0 : it->second.depth;
}

// Strongly connected components (Tarjan's algorithm with a stack of its own,
// so that a chain of any length costs no call depth). A component is found
// after every component its blocks reach, which is the order Count needs.
void CBlockNesting::FindCycles()
{
    const std::size_t n = order_.size();
    std::unordered_map<CBlock*, std::size_t> index;
    index.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        index.emplace(order_[i], i);
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> number(n, kNone), low(n, 0), component(n, kNone);
    std::vector<bool> onStack(n, false);
    std::vector<std::size_t> stack;
    struct Frame {
        std::size_t block;
        std::size_t next; // the next insert of the block to follow
    };
    std::vector<Frame> calls;
    std::size_t counter = 0, components = 0;
    auto targetOf = [&](const Insert& insert) {
        auto it = index.find(insert.target);
        return it == index.end() ? kNone : it->second;
    };
    for (std::size_t root = 0; root < n; ++root) {
        if (number[root] != kNone)
            continue;
        calls.push_back({root, 0});
        number[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!calls.empty()) {
            // The reference dies when push_back below grows the vector, so nothing may read frame
            // after that call.
            Frame& frame = calls.back();
            const std::vector<Insert>& inserts = nodes_[order_[frame.block]].inserts;
            if (frame.next < inserts.size()) {
                // The index moves on before the descent, so that the block resumes at its
                // following insert.
                const std::size_t t = targetOf(inserts[frame.next++]);
                if (t == kNone)
                    continue;
                if (number[t] == kNone) {
                    number[t] = low[t] = counter++;
                    stack.push_back(t);
                    onStack[t] = true;
                    calls.push_back({t, 0});
                } else if (onStack[t]) {
                    // A block already off the stack belongs to a finished component and must not
                    // lower this value.
                    low[frame.block] = std::min(low[frame.block], number[t]);
                }
                continue;
            }
            const std::size_t b = frame.block;
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().block] = std::min(low[calls.back().block], low[b]);
            // Equal numbers mark the first visited block of a component; the rest lie above it on
            // the stack. If A and B insert each other, they get numbers 0 and 1, B's low drops to
            // 0, and both are popped at A as one component.
            if (low[b] != number[b])
                continue;
            std::size_t member;
            do {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                component[member] = components;
                counted_.push_back(order_[member]);
            } while (member != b);
            ++components;
        }
    }
    // An insert between blocks of one component closes a cycle: cut. Every
    // block of a component with more than one block has such an insert.
    for (std::size_t i = 0; i < n; ++i) {
        bool cuts = false;
        for (Insert& insert : nodes_[order_[i]].inserts) {
            const std::size_t t = targetOf(insert);
            // This also catches a block that inserts itself, whose component has a single member.
            if (t != kNone && component[t] == component[i])
                insert.cut = cuts = true;
        }
        if (cuts) {
            // Components count from 0, but group 0 means no cycle, hence the 1 added.
            order_[i]->SetCycleGroup(int(component[i]) + 1);
            cycleBlocks_.push_back(NameOf(order_[i]));
        }
    }
}

void CBlockNesting::Count()
{
    for (CBlock* block : counted_) {
        Node& node = nodes_[block];
        std::uint64_t copies = node.cost;
        int depth = 0;
        for (const Insert& insert : node.inserts) {
            // The insert itself counts as one: a cost of 3 and an insert of 10 cells, whose target
            // has 4 copies, give 3 + 1 + 40 = 44.
            copies = Add(copies, Add(1, CopiesOf(insert)));
            depth = std::max(depth, DepthOf(insert));
        }
        node.copies = copies;
        // One level past kMaxDepth is enough for Check to refuse, so deeper chains need no larger
        // number.
        node.depth = node.entities ? std::min(depth, kMaxDepth) + 1 : 0;
    }
}

std::optional<CBlockNesting::Refusal> CBlockNesting::Check(const Insert& insert) const
{
    if (insert.cut)
        return std::nullopt;
    if (DepthOf(insert) > kMaxDepth)
        return Refusal{Refusal::kTooDeep, insert.line, NameOf(insert.target)};
    if (CopiesOf(insert) > kMaxCopies)
        return Refusal{Refusal::kTooManyCopies, insert.line, NameOf(insert.target)};
    return std::nullopt;
}

std::optional<CBlockNesting::Refusal> CBlockNesting::Analyse()
{
    FindCycles();
    Count();
    for (CBlock* block : order_)
        for (const Insert& insert : nodes_[block].inserts)
            if (std::optional<Refusal> refusal = Check(insert))
                return refusal;
    return std::nullopt;
}

std::optional<CBlockNesting::Refusal> CBlockNesting::AddDrawingInsert(CBlock* target, std::uint64_t cells, int line)
{
    const Insert insert{target, std::max<std::uint64_t>(cells, 1), line};
    if (std::optional<Refusal> refusal = Check(insert))
        return refusal;
    // The total runs over all drawing inserts, so many that pass Check singly can still exceed the
    // limit together.
    drawingCopies_ = Add(drawingCopies_, CopiesOf(insert));
    if (drawingCopies_ > drawingLimit_)
        return Refusal{Refusal::kTooManyCopies, line, NameOf(target)};
    return std::nullopt;
}

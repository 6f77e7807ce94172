#pragma once
// The lines of the MPR contour section, made from elements that are decided
// already. The contour expert reads the segments and decides on its own
// thread which elements are written, their numbers and the values of their
// coordinates, and logs what it has to say in its place; turning those
// values into text is plain arithmetic, done here a block of elements at a
// time on workers of the process's pool while the expert reads on. The workers also put the
// blocks into the file, in the order they were added, so the bytes are the
// same whatever the number of threads; meanwhile the calling thread leaves
// the file alone (it only asks for the precision and cleans texts). Few
// elements are formatted and written on the calling thread.

#include "base/Precision.h"
#include "platform/threads/WorkerPool.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMprFile;

// One decided element, or the start of a contour (kind 'P').
struct CCtrElement {
    double value[3] = {0, 0, 0}; // the coordinates as they are to be written (relative ones as the step)
    // Arcs: half the distance from start to end as written, the chord's
    // sides as drawn, and the bulge; the radius is worked out from them.
    double half = 0, dx = 0, dy = 0, bulge = 0;
    std::int32_t number = 0; // the element's number; the contour's number for a start
    char kind = 'L'; // 'P' start of a contour, 'L' line, 'A' arc
    std::uint8_t ds = 0; // the arc's direction
    std::uint8_t relative = 0; // per axis (bit 1 << axis): written with the "@" prefix
    std::uint8_t texts = 0; // per axis: a text of the block, taken in order, in place of the value
};

class CCtrSectionText {
public:
    // threads: how many threads format (0 for every thread of the pool); 1 formats on
    // the calling thread only.
    CCtrSectionText(CMprFile& mpr, unsigned threads);
    // Stops the workers; what was not flushed is dropped.
    ~CCtrSectionText();
    CCtrSectionText(const CCtrSectionText&) = delete;
    CCtrSectionText& operator=(const CCtrSectionText&) = delete;

    // A new element at the end of the section, to be filled in by the caller.
    CCtrElement& Add();
    // A coordinate text of the element added last (its texts bits, in axis
    // order), already cleaned for the file.
    void AddText(std::string text);
    // Puts every element added so far into the file, in order. A failure of a
    // worker (no memory) reaches the caller here or in Add.
    void Flush();

    // The lines of the elements, appended to out.
    static void Format(const CCtrElement* elements, std::size_t count, const std::vector<std::string>& texts,
                       const CPrecision& precision, std::string& out);

    // Elements per block handed to a worker.
    static constexpr std::size_t kBlock = 4096;
    // The most blocks handed on and not yet in the file.
    static constexpr std::size_t kInFlight = 4;

private:
    struct Block {
        std::vector<CCtrElement> elements;
        std::vector<std::string> texts;
        std::string lines;
        std::string bytes; // the lines as the file holds them, made by a worker (empty if not)
        bool done = false; // formatted
        bool written = false; // in the file
        std::exception_ptr failure;
    };

    // Hands the current block on (to a worker, or formats it here).
    void Submit();
    // Takes back the written blocks at the front, waiting for them while
    // more than keep are not written; rethrows a worker's failure.
    void Deliver(std::size_t keep);
    void Work();
    // On a worker, with the lock held: writes the formatted blocks at the
    // front of the unwritten ones into the file, unless another worker does.
    void WriteInOrder(std::unique_lock<std::mutex>& lock);
    std::unique_ptr<Block> NewBlock();

    CMprFile& mpr_;
    CPrecision precision_;
    unsigned threads_;
    std::unique_ptr<Block> current_;
    std::deque<std::unique_ptr<Block>> inFlight_; // in the order added
    std::vector<std::unique_ptr<Block>> spare_;
    std::mutex mutex_;
    std::condition_variable work_; // a block waits for a worker, or the workers stop
    std::condition_variable done_; // a block is finished
    std::deque<Block*> queue_;
    // The blocks handed to the workers and not yet in the file, in order;
    // while the workers run, only they write into the file.
    std::deque<Block*> unwritten_;
    bool writing_ = false; // a worker writes
    bool broken_ = false; // a write failed: nothing after it is written
    bool stopping_ = false;
    unsigned started_ = 0; // workers running on the process's pool
    mox::sys::TaskGroup workers_; // last: waited for before the rest goes
};

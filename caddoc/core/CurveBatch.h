#pragma once
// The ELLIPSE and SPLINE views of one drawing load whose sampling waits, so
// that it runs on worker threads while the reader goes on. The views are
// handed to workers of the process's pool in runs, each run once the reader is done with its
// views (a later curve was built); when the load ends, the loading thread
// samples the rest together with the workers and joins them. Each curve is
// sampled by one thread; what its sampling logs is kept per curve and handed
// to the real log on the loading thread, curve after curve in the order the
// views were built, so the log reads as if each view had sampled itself while
// it was built. A small batch is sampled in line.
//
// A worker touches only the view's contour and the view's kept box, and its run's messages and boxes. The
// reader goes on writing the list links of views handed over (appending the
// next entity, moving a block's entities to their block) and a block view's
// owner, never those; the drawing box is written on the loading thread only.
//
// A waiting SPLINE has no contour yet, and its extents come from the
// contour: when the drawing asks a waiting spline for its share of the
// drawing box (a top-level entity), the batch takes the spline's box into
// the drawing box once the spline is sampled.

#include "cad/BoundingBox.h"
#include "platform/threads/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCurveBatch;
class CDrawing;
class CEntityView;
class CLogSink;

// A curve view's place in the batch of its load: empty once sampled (or
// never batched). A view destroyed while it waits leaves the batch.
class CBatchSlot {
public:
    CBatchSlot() = default;
    ~CBatchSlot();
    CBatchSlot(const CBatchSlot&) = delete;
    CBatchSlot& operator=(const CBatchSlot&) = delete;

    bool Waiting() const { return batch_ != nullptr; }
    // The drawing asks the waiting view for its share of the drawing box: it
    // is added once the view is sampled.
    void OweBox() const;

private:
    friend class CCurveBatch;
    CCurveBatch* batch_ = nullptr;
    std::uint32_t index_ = 0;
};

class CCurveBatch {
public:
    // Below this many curves the batch is sampled on the loading thread, and
    // worker threads start only once this many wait.
    static constexpr std::size_t kInlineBelow = 256;
    // Curves handed to a worker at a time: enough that the hand-over costs
    // nothing beside the sampling, few enough that the threads finish
    // together at the end of the load.
    static constexpr std::uint32_t kRun = 64;

    CCurveBatch() = default;
    ~CCurveBatch() { Detach(); }
    CCurveBatch(const CCurveBatch&) = delete;
    CCurveBatch& operator=(const CCurveBatch&) = delete;

    // The view's sampling (Resample) waits for Run; spline: its extents come
    // from its contour. The views added before this one may go to the workers
    // now: the caller is done with them.
    void Add(CEntityView& view, CBatchSlot& slot, bool spline);
    // Whether a waiting spline lies in a block (its drawing box was not asked
    // for): an INSERT's extents would take the unsampled curve.
    bool SplinesInBlocks() const { return splines_ > owed_; }

    // Samples every waiting view (the loading thread helping the workers,
    // which are joined), logs what the samplings logged in view order, then
    // adds the owed boxes to the drawing's box. Leaves the batch empty, also
    // when a sampling throws: the exception reaches the caller after the
    // messages of the views before it (and its own) were logged.
    void Run(CLogSink* log, CDrawing& drawing);
    // Empties the batch without sampling what no worker has begun (those
    // views stay unsampled); the workers are joined.
    void Detach();

private:
    friend class CBatchSlot;

    // One message of one curve's sampling.
    struct Note {
        std::uint32_t curve; // index in its run
        int level;
        int id;
        bool hasArgument;
        std::string argument;
    };

    enum : std::uint8_t { kWaiting, kSampling, kDone, kDropped };

    // Kept small: the loading thread makes one for every curve.
    struct Entry {
        CEntityView* view = nullptr;
        CBatchSlot* slot = nullptr;
        bool spline = false;
        // The box is owed: set before the run is handed over, so the sampler
        // works it out.
        bool owed = false;
        // Owed only after the run was handed over: worked out on the loading
        // thread when the batch ends.
        bool owedLate = false;
        // Who has the view: a worker claims it (kWaiting -> kSampling), a
        // drop takes it back (kWaiting -> kDropped) or waits for kDone.
        std::atomic<std::uint8_t> state{kWaiting};
        std::exception_ptr failure; // what the sampling threw (on a worker)
    };

    // The box of an owed curve, worked out where it was sampled.
    struct OwedBox {
        std::uint32_t curve; // index in its run
        bool ok;
        CBoundingBox box;
    };

    // Curves handed over together, sampled in order by one thread.
    struct CurveRun {
        Entry entry[kRun];
        std::uint32_t count = 0;
        std::vector<Note> notes;
        std::vector<OwedBox> boxes; // in curve order
    };

    Entry& At(std::uint32_t index) { return runs_[index / kRun]->entry[index % kRun]; }
    void Forget(std::uint32_t index);
    void Owe(std::uint32_t index);
    // Hands the full runs to the workers (starting them once enough curves wait).
    void HandOver(std::size_t runs);
    void StartWorkers();
    void Work();
    // The next run handed over, or null once none is left (or the batch is
    // being emptied).
    CurveRun* Take();
    // Samples the run's curves that are still there and works out the boxes
    // owed. In line it logs to `log` and an exception of a sampling leaves at
    // once; otherwise the messages and the exception are kept per curve.
    void SampleRun(CurveRun& run, CLogSink* log, bool inLine);
    // No more runs come: with abandon the workers stop at the next curve,
    // otherwise the loading thread samples what is left with them. Joins them.
    void StopWorkers(bool abandon);
    // Logs the kept messages in view order up to the first curve whose
    // sampling threw, then throws that again.
    void LogNotes(CLogSink* log);
    void AddOwedBoxes(CDrawing& drawing);

    std::vector<std::unique_ptr<CurveRun>> runs_;
    std::uint32_t count_ = 0;
    std::size_t handedRuns_ = 0;
    bool workersStarted_ = false;
    std::size_t splines_ = 0;
    std::size_t owed_ = 0;

    // The runs handed over and how many of them were taken; what the workers
    // are told.
    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<CurveRun*> handed_;
    std::size_t taken_ = 0;
    bool closing_ = false; // no more runs come: the workers end when none is left
    std::atomic<bool> abandon_{false}; // the batch is being emptied: stop now
    mox::sys::TaskGroup workers_; // on the process's worker pool
};

#pragma once
// The ELLIPSE and SPLINE views of one drawing sample their contours when
// something first asks for them (a value, the renderer, the extents, the
// information pane, the contour tracer), not while the drawing is read: the
// curves of a large drawing that nothing uses are never sampled. A curve is
// sampled at most once; two threads that ask at once get one sampling (the
// second waits for the first). A sampling asked for alone reports to the
// drawing's log.
//
// Askers that want many curves at once (the window drawing all of them, the
// conversion walking what its rules selected, the drawing box) sample them
// here as one batch on the process's worker pool, in runs of curves handed
// to the threads; the asking thread samples with them. What the samplings
// of a batch log is kept per curve and logged on the asking thread, curve
// after curve in file order, as if each had sampled itself in turn. A small
// batch is sampled in line.
//
// A waiting SPLINE has no contour yet, and its extents come from the
// contour: when the drawing asks a waiting spline for its share of the
// drawing box (a top-level entity), the share is owed and added when the
// drawing box is next read.

#include "cad/BoundingBox.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CCurveBatch;
class CDrawing;
class CEntityView;
class CLogSink;

// A curve view's sampling state and its place among its drawing's curves.
class CBatchSlot {
public:
    CBatchSlot() = default;
    ~CBatchSlot();
    CBatchSlot(const CBatchSlot&) = delete;
    CBatchSlot& operator=(const CBatchSlot&) = delete;

    // Not sampled yet (or sampling on another thread).
    bool Waiting() const { return state_.load(std::memory_order_acquire) != kDone; }
    // Runs sample(log) unless the curve is sampled; while another thread
    // samples it, waits for that sampling. The thread that samples it and
    // asks again meanwhile (a step viewer or the log repainting the window
    // that draws the curve) goes on with the contour as far as it is. A
    // sampling that throws leaves the curve waiting, so that the next asker
    // tries again.
    template <class Sample>
    void Once(Sample&& sample, CLogSink* log);
    // The curve is sampled again when it is next asked for (the precision changed).
    void Forget() { state_.store(kWaiting, std::memory_order_release); }
    // Where a sampling asked for alone reports: the drawing's log.
    CLogSink* Log() const;
    // The drawing asks the waiting view for its share of the drawing box: it
    // is added when the drawing box is read.
    void OweBox() const;

private:
    friend class CCurveBatch;
    enum : std::uint8_t { kWaiting, kSampling, kDone };
    void Counted() const;
    // The slot whose sampling runs on this thread (null: none).
    static const CBatchSlot*& SamplingHere()
    {
        static thread_local const CBatchSlot* slot = nullptr;
        return slot;
    }

    std::atomic<std::uint8_t> state_{kDone};
    std::uint32_t index_ = 0;
    CCurveBatch* batch_ = nullptr;
};

class CCurveBatch {
public:
    // Below this many curves a batch is sampled on the asking thread.
    static constexpr std::size_t kInlineBelow = 256;
    // Curves handed to a thread at a time: enough that the hand-over costs
    // nothing beside the sampling, few enough that the threads finish together.
    static constexpr std::size_t kRun = 64;

    CCurveBatch() = default;
    ~CCurveBatch() { Detach(); }
    CCurveBatch(const CCurveBatch&) = delete;
    CCurveBatch& operator=(const CCurveBatch&) = delete;

    // Where samplings asked for alone report (null: nowhere).
    void SetLog(CLogSink* log) { log_ = log; }
    CLogSink* Log() const { return log_; }

    // Enters a curve view of the drawing; with waiting its sampling waits
    // for the first asker, otherwise the view has sampled itself already.
    void Add(CEntityView& view, CBatchSlot& slot, bool spline, bool waiting);
    // Samples as one batch the waiting curves for which pick holds (every
    // waiting curve without one), reporting to the drawing's log.
    void SampleWaiting(const std::function<bool(CEntityView&)>& pick = nullptr);
    // The same batch for the waiting curves among curveSlots (slots of other
    // drawings are passed over), taken in the order of the drawing's curves
    // as SampleWaiting takes them: for an asker that knows its curves
    // without a walk over every curve of the drawing.
    void SampleWaitingOf(std::vector<const CBatchSlot*> curveSlots);
    // Samples the views that still wait as one batch; what they log goes to
    // log in the order of the views. An exception of a sampling reaches the
    // caller after the messages of the views before it were logged.
    static void Sample(const std::vector<CEntityView*>& views, CLogSink* log);
    // Adds the owed boxes of top-level splines to the drawing box, sampling
    // those splines first.
    void SettleBox(CDrawing& drawing, CBoundingBox& box);
    // Curves sampled in this drawing since it was made: a statistic of the
    // module (the curves nothing asked for are not among them).
    std::size_t SampledCount() const { return sampled_.load(std::memory_order_relaxed); }
    // Forgets every curve (the drawing goes): the views answer for themselves.
    void Detach();

private:
    friend class CBatchSlot;

    struct Entry {
        CEntityView* view = nullptr;
        CBatchSlot* slot = nullptr;
        bool spline = false;
        bool owed = false;
    };

    void Forget(std::uint32_t index);
    void Owe(std::uint32_t index);

    std::vector<Entry> entries_; // in the order the views were built
    std::size_t live_ = 0;
    std::size_t owed_ = 0;
    CLogSink* log_ = nullptr;
    std::atomic<std::size_t> sampled_{0};
};

inline void CBatchSlot::Counted() const
{
    if (batch_)
        batch_->sampled_.fetch_add(1, std::memory_order_relaxed);
}

template <class Sample>
void CBatchSlot::Once(Sample&& sample, CLogSink* log)
{
    for (;;) {
        std::uint8_t state = state_.load(std::memory_order_acquire);
        if (state == kDone)
            return;
        if (state == kSampling) {
            if (SamplingHere() == this)
                return;
            state_.wait(kSampling, std::memory_order_acquire);
            continue;
        }
        if (!state_.compare_exchange_strong(state, kSampling, std::memory_order_acquire))
            continue;
        const CBatchSlot* outer = SamplingHere();
        SamplingHere() = this;
        try {
            sample(log);
        } catch (...) {
            SamplingHere() = outer;
            state_.store(kWaiting, std::memory_order_release);
            state_.notify_all();
            throw;
        }
        SamplingHere() = outer;
        Counted();
        state_.store(kDone, std::memory_order_release);
        state_.notify_all();
        return;
    }
}

#pragma once
// The ELLIPSE and SPLINE views of one drawing load whose sampling waits, so
// that it runs as one batch on worker threads before the load ends. Each
// curve is sampled by one thread; what its sampling logs is kept per curve
// and handed to the real log on the loading thread, curve after curve in the
// order the views were built, so the log reads as if each view had sampled
// itself while it was built. A small batch is sampled in line.
//
// A waiting SPLINE has no contour yet, and its extents come from the
// contour: when the drawing asks a waiting spline for its share of the
// drawing box (a top-level entity), the batch takes the spline's box into
// the drawing box once the spline is sampled.

#include "cad/BoundingBox.h"

#include <cstddef>
#include <cstdint>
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
    // Below this many curves the batch is sampled on the loading thread.
    static constexpr std::size_t kInlineBelow = 256;

    CCurveBatch() = default;
    ~CCurveBatch() { Detach(); }
    CCurveBatch(const CCurveBatch&) = delete;
    CCurveBatch& operator=(const CCurveBatch&) = delete;

    // The view's sampling (Resample) waits for Run; spline: its extents come
    // from its contour.
    void Add(CEntityView& view, CBatchSlot& slot, bool spline);
    // Whether a waiting spline lies in a block (its drawing box was not asked
    // for): an INSERT's extents would take the unsampled curve.
    bool SplinesInBlocks() const { return splines_ > owed_; }

    // Samples every waiting view (on worker threads when there are enough),
    // logs what the samplings logged in view order, then adds the owed boxes
    // to the drawing's box. Leaves the batch empty, also when a sampling
    // throws: the exception reaches the caller after the messages of the
    // views before it (and its own) were logged.
    void Run(CLogSink* log, CDrawing& drawing);
    // Empties the batch without sampling (the views stay unsampled).
    void Detach();

private:
    friend class CBatchSlot;
    struct Entry {
        CEntityView* view;
        CBatchSlot* slot;
        bool spline;
        bool owed;
    };

    // The boxes of the owed views (by index), worked out after sampling.
    struct Boxes {
        std::vector<CBoundingBox> box;
        std::vector<char> ok;
    };

    void Forget(std::uint32_t index);
    void Owe(std::uint32_t index);
    // Samples the view of the entry (if it is still there) and works out its
    // box if it is owed.
    void Sample(std::uint32_t index, CLogSink* log, Boxes& boxes);
    void SampleInLine(CLogSink* log, Boxes& boxes);
    void SampleOnWorkers(CLogSink* log, Boxes& boxes);
    void AddOwedBoxes(CDrawing& drawing, const Boxes& boxes);

    std::vector<Entry> entries_;
    std::size_t splines_ = 0;
    std::size_t owed_ = 0;
};

#include "caddoc/core/CurveBatch.h"

#include "cad/BoundingBox.h"
#include "cad/Drawing.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/LogSink.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Whether adding `add` to `box` would keep a zero of the other sign than the
// one the entities in file order would leave: the extremes are taken with
// strict comparisons, so the first zero reached stays.
bool ZeroSignsDiffer(double have, double add)
{
    return have == 0.0 && add == 0.0 && std::signbit(have) != std::signbit(add);
}

bool ZeroClash(const CBoundingBox& box, const CBoundingBox& add)
{
    bool clash = false;
    if (add.IsValidX())
        clash |= ZeroSignsDiffer(box.Min().x, add.Min().x) || ZeroSignsDiffer(box.Max().x, add.Max().x);
    if (add.IsValidY())
        clash |= ZeroSignsDiffer(box.Min().y, add.Min().y) || ZeroSignsDiffer(box.Max().y, add.Max().y);
    if (add.IsValidZ())
        clash |= ZeroSignsDiffer(box.Min().z, add.Min().z) || ZeroSignsDiffer(box.Max().z, add.Max().z);
    return clash;
}

} // namespace

CBatchSlot::~CBatchSlot()
{
    if (batch_)
        batch_->Forget(index_);
}

void CBatchSlot::OweBox() const
{
    if (batch_)
        batch_->Owe(index_);
}

void CCurveBatch::Add(CEntityView& view, CBatchSlot& slot, bool spline)
{
    // The views added before are built and placed: the full runs may go.
    HandOver(count_ / kRun);
    if (count_ % kRun == 0)
        runs_.push_back(std::make_unique<CurveRun>());
    CurveRun& run = *runs_.back();
    Entry& e = run.entry[run.count++];
    e.view = &view;
    e.slot = &slot;
    e.spline = spline;
    slot.batch_ = this;
    slot.index_ = count_++;
    if (spline)
        ++splines_;
}

void CCurveBatch::Forget(std::uint32_t index)
{
    Entry& e = At(index);
    if (e.spline) {
        --splines_;
        if (e.owed || e.owedLate)
            --owed_;
    }
    std::uint8_t state = kWaiting;
    if (!e.state.compare_exchange_strong(state, kDropped, std::memory_order_acq_rel)) {
        // A worker has the view: it is done with it before the view goes.
        while (e.state.load(std::memory_order_acquire) != kDone)
            std::this_thread::yield();
        e.state.store(kDropped, std::memory_order_relaxed);
    }
    e.view = nullptr;
    e.slot = nullptr;
}

void CCurveBatch::Owe(std::uint32_t index)
{
    Entry& e = At(index);
    if (!e.spline || e.owed || e.owedLate)
        return;
    // A run that was handed over is the sampler's: the box is worked out later.
    if (index / kRun < handedRuns_)
        e.owedLate = true;
    else
        e.owed = true;
    ++owed_;
}

void CCurveBatch::HandOver(std::size_t runs)
{
    if (runs <= handedRuns_)
        return;
    // The room for the boxes a run owes is made here, on the loading thread,
    // whose heap grows in large steps; a worker's heap grows page by page,
    // each step a call that every other thread's page faults wait for.
    for (std::size_t r = handedRuns_; r < runs; ++r) {
        CurveRun& run = *runs_[r];
        const auto owed = std::count_if(run.entry, run.entry + run.count, [](const Entry& e) { return e.owed; });
        try {
            run.boxes.reserve(std::size_t(owed));
        } catch (const std::bad_alloc&) {
            // The worker makes the room itself.
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (; handedRuns_ < runs; ++handedRuns_)
            handed_.push_back(runs_[handedRuns_].get());
    }
    if (!workersStarted_ && handedRuns_ * kRun >= kInlineBelow)
        StartWorkers();
    else
        wake_.notify_one();
}

void CCurveBatch::StartWorkers()
{
    workersStarted_ = true;
    // The loading thread reads on (and samples with them at the end); a
    // worker that gets no thread of the pool leaves its share to the others.
    const unsigned wanted = mox::sys::PoolThreads() - 1;
    for (unsigned w = 0; w < wanted; ++w)
        if (!workers_.TryStart([this] { Work(); }))
            break;
}

void CCurveBatch::Work()
{
    while (CurveRun* run = Take())
        SampleRun(*run, nullptr, false);
}

CCurveBatch::CurveRun* CCurveBatch::Take()
{
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait(guard, [this] { return taken_ < handed_.size() || closing_; });
    if (abandon_.load(std::memory_order_relaxed) || taken_ == handed_.size())
        return nullptr;
    return handed_[taken_++];
}

void CCurveBatch::SampleRun(CurveRun& run, CLogSink* log, bool inLine)
{
    // What the curves of the run log, by curve.
    struct Recorder : CLogSink {
        explicit Recorder(std::vector<Note>& notes) : notes(notes) {}
        void LogText(int level, int id, const char* argument) override
        {
            notes.push_back(Note{curve, level, id, argument != nullptr, argument ? argument : ""});
        }
        std::vector<Note>& notes;
        std::uint32_t curve = 0;
    } recorder(run.notes);
    CLogSink* sink = inLine ? log : &recorder;
    for (std::uint32_t i = 0; i < run.count; ++i) {
        if (abandon_.load(std::memory_order_relaxed))
            return;
        Entry& e = run.entry[i];
        std::uint8_t state = kWaiting;
        if (!e.state.compare_exchange_strong(state, kSampling, std::memory_order_acq_rel))
            continue; // dropped
        recorder.curve = i;
        try {
            e.view->Resample(sink);
            if (e.owed) {
                OwedBox& owed = run.boxes.emplace_back(OwedBox{i, false, CBoundingBox()});
                owed.ok = e.view->ExtendBox(&owed.box, nullptr) && owed.box.IsValidXY();
            }
        } catch (...) {
            if (!inLine)
                e.failure = std::current_exception();
            e.state.store(kDone, std::memory_order_release);
            if (inLine)
                throw;
            continue;
        }
        e.state.store(kDone, std::memory_order_release);
    }
}

void CCurveBatch::StopWorkers(bool abandon)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = true;
        if (abandon)
            abandon_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    if (!abandon) {
        // The loading thread samples with the workers what is left.
        while (CurveRun* run = Take())
            SampleRun(*run, nullptr, false);
    }
    workers_.Wait();
}

void CCurveBatch::Detach()
{
    StopWorkers(true);
    for (std::unique_ptr<CurveRun>& run : runs_)
        for (std::uint32_t i = 0; i < run->count; ++i)
            if (run->entry[i].slot)
                run->entry[i].slot->batch_ = nullptr;
    runs_.clear();
    count_ = 0;
    handedRuns_ = 0;
    splines_ = owed_ = 0;
    handed_.clear();
    taken_ = 0;
    closing_ = false;
    abandon_.store(false, std::memory_order_relaxed);
    workersStarted_ = false;
}

void CCurveBatch::Run(CLogSink* log, CDrawing& drawing)
{
    if (count_ == 0)
        return;
    struct Empty {
        CCurveBatch& batch;
        ~Empty() { batch.Detach(); }
    } empty{*this};
    if (count_ < kInlineBelow) {
        // No worker was started for so few curves.
        for (std::unique_ptr<CurveRun>& run : runs_)
            SampleRun(*run, log, true);
    } else {
        HandOver(runs_.size());
        StopWorkers(false);
        LogNotes(log);
    }
    // Sampled: the views answer for themselves again.
    for (std::unique_ptr<CurveRun>& run : runs_)
        for (std::uint32_t i = 0; i < run->count; ++i) {
            Entry& e = run->entry[i];
            if (e.slot) {
                e.slot->batch_ = nullptr;
                e.slot = nullptr;
            }
        }
    AddOwedBoxes(drawing);
}

void CCurveBatch::LogNotes(CLogSink* log)
{
    std::size_t failedRun = runs_.size();
    std::uint32_t failedCurve = 0;
    for (std::size_t r = 0; r < runs_.size() && failedRun == runs_.size(); ++r)
        for (std::uint32_t i = 0; i < runs_[r]->count; ++i)
            if (runs_[r]->entry[i].failure && runs_[r]->entry[i].view) {
                failedRun = r;
                failedCurve = i;
                break;
            }
    if (log) {
        for (std::size_t r = 0; r < runs_.size() && r <= failedRun; ++r) {
            const CurveRun& run = *runs_[r];
            for (const Note& n : run.notes) {
                if (r == failedRun && n.curve > failedCurve)
                    break;
                // A view dropped after its sampling logs nothing, as one dropped before.
                if (run.entry[n.curve].view)
                    log->LogText(n.level, n.id, n.hasArgument ? n.argument.c_str() : nullptr);
            }
        }
    }
    if (failedRun < runs_.size())
        std::rethrow_exception(runs_[failedRun]->entry[failedCurve].failure);
}

void CCurveBatch::AddOwedBoxes(CDrawing& drawing)
{
    if (!owed_)
        return;
    CBoundingBox& box = drawing.Box();
    bool clash = false;
    for (std::unique_ptr<CurveRun>& run : runs_) {
        auto owed = run->boxes.cbegin();
        for (std::uint32_t i = 0; i < run->count; ++i) {
            const OwedBox* sampled = nullptr;
            if (owed != run->boxes.cend() && owed->curve == i)
                sampled = &*owed++;
            const Entry& e = run->entry[i];
            if (!e.view)
                continue;
            CBoundingBox late;
            const CBoundingBox* add = &late;
            if (e.owedLate) {
                if (!(e.view->ExtendBox(&late, nullptr) && late.IsValidXY()))
                    continue;
            } else if (sampled && sampled->ok) {
                add = &sampled->box;
            } else {
                continue;
            }
            clash |= ZeroClash(box, *add);
            box.ExtendByBox(*add);
        }
    }
    if (!clash)
        return;
    // A zero extreme reached with both signs: the box is taken again from
    // every top-level entity in file order, as the drawing took it.
    box.Reset();
    CBoundingBox scratch;
    for (CListNode* n = drawing.getHead(); n; n = n->getNext())
        static_cast<CEntityAttributes*>(n)->ExtendBox(box, scratch);
}

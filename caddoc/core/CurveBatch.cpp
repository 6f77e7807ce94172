#include "caddoc/core/CurveBatch.h"

#include "cad/BoundingBox.h"
#include "cad/Drawing.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/LogSink.h"
#include "platform/threads/Mechanisms.h"
#include "platform/threads/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <string>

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

// One message of one curve's sampling.
struct Note {
    std::size_t curve; // index in the batch
    int level;
    int id;
    bool hasArgument;
    std::string argument;
};

// Curves handed to a thread together, sampled in order.
struct CurveRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<Note> notes;
    // The run stopped short of memory: a flag, not the exception, so that
    // the threads keep no exception objects alive when memory is short (the
    // runtime has little room for them then).
    bool shortOfMemory = false;
    std::exception_ptr failure; // what else a sampling threw
};

} // namespace

CBatchSlot::~CBatchSlot()
{
    if (batch_)
        batch_->Forget(index_);
}

CLogSink* CBatchSlot::Log() const { return batch_ ? batch_->Log() : nullptr; }

void CBatchSlot::OweBox() const
{
    if (batch_)
        batch_->Owe(index_);
}

void CCurveBatch::Add(CEntityView& view, CBatchSlot& slot, bool spline, bool waiting)
{
    entries_.push_back(Entry{&view, &slot, spline, false});
    slot.batch_ = this;
    slot.index_ = std::uint32_t(entries_.size() - 1);
    slot.state_.store(waiting ? CBatchSlot::kWaiting : CBatchSlot::kDone, std::memory_order_relaxed);
    ++live_;
}

void CCurveBatch::Forget(std::uint32_t index)
{
    Entry& e = entries_[index];
    if (e.owed)
        --owed_;
    e = Entry{};
    // The drawing was emptied: the next load starts a new list.
    if (--live_ == 0) {
        entries_.clear();
        owed_ = 0;
    }
}

void CCurveBatch::Owe(std::uint32_t index)
{
    Entry& e = entries_[index];
    if (!e.spline || e.owed)
        return;
    e.owed = true;
    ++owed_;
}

void CCurveBatch::SampleWaiting(const std::function<bool(CEntityView&)>& pick)
{
    std::vector<CEntityView*> views;
    for (const Entry& e : entries_)
        if (e.view && e.slot->state_.load(std::memory_order_acquire) == CBatchSlot::kWaiting
            && (!pick || pick(*e.view)))
            views.push_back(e.view);
    Sample(views, log_);
}

void CCurveBatch::SampleWaitingOf(std::vector<const CBatchSlot*> curveSlots)
{
    std::erase_if(curveSlots,
                  [this](const CBatchSlot* s) { return !s || s->batch_ != this || s->index_ >= entries_.size(); });
    std::sort(curveSlots.begin(), curveSlots.end(),
              [](const CBatchSlot* a, const CBatchSlot* b) { return a->index_ < b->index_; });
    curveSlots.erase(std::unique(curveSlots.begin(), curveSlots.end()), curveSlots.end());
    std::vector<CEntityView*> views;
    for (const CBatchSlot* s : curveSlots)
        if (const Entry& e = entries_[s->index_];
            e.view && e.slot == s && s->state_.load(std::memory_order_acquire) == CBatchSlot::kWaiting)
            views.push_back(e.view);
    Sample(views, log_);
}

void CCurveBatch::Sample(const std::vector<CEntityView*>& views, CLogSink* log)
{
    if (views.empty())
        return;
    // A batch is sampled on the worker pool (the mechanism curve-batch-pool),
    // otherwise in line on the asking thread.
    if (views.size() < kInlineBelow || !mox::sys::MechanismOn(mox::sys::Mechanism::CurveBatchPool)) {
        for (CEntityView* view : views)
            view->SampleWaiting(log);
        return;
    }
    std::vector<CurveRun> runs((views.size() + kRun - 1) / kRun);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        runs[r].begin = r * kRun;
        runs[r].end = std::min(views.size(), (r + 1) * kRun);
    }
    // The asking thread samples with the workers. Once a sampling failed,
    // the runs not yet begun are left waiting for their next asker.
    std::atomic<bool> stop{false};
    mox::sys::ForEachShare(runs.size(), [&](std::size_t r) {
        CurveRun& run = runs[r];
        if (stop.load(std::memory_order_relaxed))
            return;
        // What the curves of the run log, by curve.
        struct Recorder : CLogSink {
            explicit Recorder(std::vector<Note>& notes) : notes(notes) {}
            void LogText(int level, int id, const char* argument) override
            {
                notes.push_back(Note{curve, level, id, argument != nullptr, argument ? argument : ""});
            }
            std::vector<Note>& notes;
            std::size_t curve = 0;
        } recorder(run.notes);
        // The rest of a run that fails waits for its next asker.
        try {
            for (std::size_t i = run.begin; i < run.end; ++i) {
                recorder.curve = i;
                views[i]->SampleWaiting(&recorder);
            }
        } catch (const std::bad_alloc&) {
            run.shortOfMemory = true;
            stop.store(true, std::memory_order_relaxed);
        } catch (...) {
            run.failure = std::current_exception();
            stop.store(true, std::memory_order_relaxed);
        }
    });
    // The messages of every curve sampled, in file order; then what stopped
    // the batch (the first failure in file order), a shortage of memory as a
    // fresh std::bad_alloc.
    if (log)
        for (const CurveRun& run : runs)
            for (const Note& n : run.notes)
                log->LogText(n.level, n.id, n.hasArgument ? n.argument.c_str() : nullptr);
    for (const CurveRun& run : runs) {
        if (run.shortOfMemory)
            throw std::bad_alloc();
        if (run.failure)
            std::rethrow_exception(run.failure);
    }
}

void CCurveBatch::SettleBox(CDrawing& drawing, CBoundingBox& box)
{
    if (!owed_)
        return;
    std::vector<CEntityView*> views;
    for (const Entry& e : entries_)
        if (e.view && e.owed && e.slot->Waiting())
            views.push_back(e.view);
    Sample(views, log_);
    bool clash = false;
    for (Entry& e : entries_) {
        if (!e.view || !e.owed)
            continue;
        e.owed = false;
        CBoundingBox add;
        if (!(e.view->ExtendBox(&add, nullptr) && add.IsValidXY()))
            continue;
        clash |= ZeroClash(box, add);
        box.ExtendByBox(add);
    }
    owed_ = 0;
    if (!clash)
        return;
    // A zero extreme reached with both signs: the box is taken again from
    // every top-level entity in file order, as the drawing took it.
    box.Reset();
    CBoundingBox scratch;
    for (CListNode* n = drawing.getHead(); n; n = n->getNext())
        static_cast<CEntityAttributes*>(n)->ExtendBox(box, scratch);
}

void CCurveBatch::Detach()
{
    for (Entry& e : entries_)
        if (e.slot)
            e.slot->batch_ = nullptr;
    entries_.clear();
    live_ = owed_ = 0;
}

#include "caddoc/core/CurveBatch.h"

#include "cad/BoundingBox.h"
#include "cad/Drawing.h"
#include "caddoc/core/EntityView.h"
#include "caddoc/core/LogSink.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

namespace {

// Curves a worker takes at a time: few enough to share the work evenly,
// enough that the shared counter is seldom touched.
constexpr std::uint32_t kChunk = 32;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// One message of one curve's sampling.
struct Note {
    std::uint32_t curve;
    int level;
    int id;
    bool hasArgument;
    std::string argument;
};

// What one worker's samplings logged, and the first of its curves whose
// sampling threw.
class Recorder : public CLogSink {
public:
    void LogText(int level, int id, const char* argument) override
    {
        notes.push_back(Note{curve, level, id, argument != nullptr, argument ? argument : ""});
    }

    std::uint32_t curve = 0;
    std::vector<Note> notes;
    std::uint32_t failed = kNone;
    std::exception_ptr failure;
};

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
    entries_.push_back(Entry{&view, &slot, spline, false});
    slot.batch_ = this;
    slot.index_ = std::uint32_t(entries_.size() - 1);
    if (spline)
        ++splines_;
}

void CCurveBatch::Forget(std::uint32_t index)
{
    Entry& e = entries_[index];
    if (e.spline) {
        --splines_;
        if (e.owed)
            --owed_;
    }
    e.view = nullptr;
    e.slot = nullptr;
}

void CCurveBatch::Owe(std::uint32_t index)
{
    Entry& e = entries_[index];
    if (e.spline && !e.owed) {
        e.owed = true;
        ++owed_;
    }
}

void CCurveBatch::Detach()
{
    for (Entry& e : entries_)
        if (e.slot)
            e.slot->batch_ = nullptr;
    entries_.clear();
    splines_ = owed_ = 0;
}

void CCurveBatch::Run(CLogSink* log, CDrawing& drawing)
{
    if (entries_.empty())
        return;
    struct Empty {
        CCurveBatch& batch;
        ~Empty() { batch.Detach(); }
    } empty{*this};
    // The owed boxes are worked out where their views are sampled.
    Boxes boxes;
    if (owed_) {
        boxes.box.resize(entries_.size());
        boxes.ok.resize(entries_.size(), 0);
    }
    if (entries_.size() < kInlineBelow)
        SampleInLine(log, boxes);
    else
        SampleOnWorkers(log, boxes);
    // Sampled: the views answer for themselves again.
    for (Entry& e : entries_)
        if (e.slot) {
            e.slot->batch_ = nullptr;
            e.slot = nullptr;
        }
    AddOwedBoxes(drawing, boxes);
}

void CCurveBatch::Sample(std::uint32_t index, CLogSink* log, Boxes& boxes)
{
    const Entry& e = entries_[index];
    if (!e.view)
        return;
    e.view->Resample(log);
    if (e.owed) {
        CBoundingBox& box = boxes.box[index];
        boxes.ok[index] = e.view->ExtendBox(&box, nullptr) && box.IsValidXY();
    }
}

void CCurveBatch::SampleInLine(CLogSink* log, Boxes& boxes)
{
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        Sample(i, log, boxes);
}

void CCurveBatch::SampleOnWorkers(CLogSink* log, Boxes& boxes)
{
    const std::uint32_t count = std::uint32_t(entries_.size());
    std::atomic<std::uint32_t> next{0};
    auto work = [&](Recorder& recorder) {
        for (;;) {
            const std::uint32_t first = next.fetch_add(kChunk, std::memory_order_relaxed);
            if (first >= count)
                return;
            const std::uint32_t end = std::min(count, first + kChunk);
            for (std::uint32_t i = first; i < end; ++i) {
                recorder.curve = i;
                try {
                    Sample(i, &recorder, boxes);
                } catch (...) {
                    if (i < recorder.failed) {
                        recorder.failed = i;
                        recorder.failure = std::current_exception();
                    }
                }
            }
        }
    };

    const unsigned wanted = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::min<unsigned>(wanted, (count + kChunk - 1) / kChunk);
    std::vector<Recorder> recorders(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    // The loading thread is the first worker; a thread that cannot be
    // started leaves its share to the others.
    for (unsigned w = 1; w < threads; ++w) {
        try {
            workers.emplace_back([&work, &recorder = recorders[w]] { work(recorder); });
        } catch (const std::system_error&) {
            break;
        }
    }
    work(recorders[0]);
    for (std::thread& t : workers)
        t.join();

    std::uint32_t failed = kNone;
    std::exception_ptr failure;
    std::size_t total = 0;
    for (Recorder& r : recorders) {
        total += r.notes.size();
        if (r.failed < failed) {
            failed = r.failed;
            failure = r.failure;
        }
    }
    if (total && log) {
        std::vector<const Note*> notes;
        notes.reserve(total);
        for (const Recorder& r : recorders)
            for (const Note& n : r.notes)
                notes.push_back(&n);
        // One curve's notes are in one recorder, in the order it logged them.
        std::stable_sort(notes.begin(), notes.end(), [](const Note* a, const Note* b) { return a->curve < b->curve; });
        for (const Note* n : notes) {
            if (n->curve > failed)
                break;
            log->LogText(n->level, n->id, n->hasArgument ? n->argument.c_str() : nullptr);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CCurveBatch::AddOwedBoxes(CDrawing& drawing, const Boxes& boxes)
{
    if (!owed_)
        return;
    CBoundingBox& box = drawing.Box();
    bool clash = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].view || !entries_[i].owed || !boxes.ok[i])
            continue;
        clash |= ZeroClash(box, boxes.box[i]);
        box.ExtendByBox(boxes.box[i]);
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

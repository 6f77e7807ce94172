#include "app/conversion/CtrSectionText.h"

#include "app/conversion/CtrArc.h"
#include "app/conversion/MprFile.h"
#include "cad/ArcMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
void AppendInt(std::string& out, std::int64_t value)
{
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The radius line of an arc: never below half the chord, so that the arc
// reaches its end point.
void AppendRadius(std::string& out, const CCtrElement& e, const CPrecision& precision)
{
    char digits[CMprFile::kNumberChars];
    double back = 0.0;
    const std::size_t length =
        ArcRadiusText(BulgeRadius(std::hypot(e.dx, e.dy), e.bulge), e.half, precision, digits, back);
    if (length == 0)
        return;
    out += "R=";
    out.append(digits, length);
    out += '\n';
}
} // namespace

CCtrSectionText::CCtrSectionText(CMprFile& mpr, unsigned threads)
    : mpr_(mpr), precision_(mpr.Precision()), threads_(threads ? threads : mox::sys::PoolThreads())
{}

CCtrSectionText::~CCtrSectionText()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    try {
        workers_.Wait();
    } catch (...) {
        // A worker keeps what failed with its block, which is dropped here.
    }
}

std::unique_ptr<CCtrSectionText::Block> CCtrSectionText::NewBlock()
{
    if (spare_.empty()) {
        auto block = std::make_unique<Block>();
        block->elements.reserve(kBlock);
        return block;
    }
    std::unique_ptr<Block> block = std::move(spare_.back());
    spare_.pop_back();
    return block;
}

CCtrElement& CCtrSectionText::Add()
{
    if (!current_)
        current_ = NewBlock();
    else if (current_->elements.size() == kBlock)
        Submit();
    return current_->elements.emplace_back();
}

void CCtrSectionText::AddText(std::string text) { current_->texts.push_back(std::move(text)); }

void CCtrSectionText::Submit()
{
    std::unique_ptr<Block> block = std::move(current_);
    current_ = NewBlock();
    if (started_ == 0 && threads_ > 1) {
        // A worker that gets no thread of the pool leaves the work to the
        // others, or to this thread.
        for (unsigned i = 0; i < threads_ && workers_.TryStart([this] { Work(); }); ++i)
            ++started_;
        if (started_ == 0)
            threads_ = 1;
    }
    if (started_ == 0) {
        Format(block->elements.data(), block->elements.size(), block->texts, precision_, block->lines);
        mpr_.WriteCleanLines(block->lines, block->bytes);
        block->written = true;
        inFlight_.push_back(std::move(block));
        Deliver(0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(block.get());
        unwritten_.push_back(block.get());
    }
    work_.notify_one();
    inFlight_.push_back(std::move(block));
    // Few blocks wait or are formatted at a time, however many workers there
    // are: the reading of the elements is the slower part, and a worker that
    // gets no time (a busy machine) holds back no more than these, so that
    // the memory stays small when it matters most.
    Deliver(std::min(2 * std::size_t(started_), kInFlight));
}

void CCtrSectionText::Flush()
{
    if (current_ && !current_->elements.empty()) {
        if (started_ == 0) {
            // A small section (or one thread): formatted here.
            std::unique_ptr<Block>& block = current_;
            Format(block->elements.data(), block->elements.size(), block->texts, precision_, block->lines);
            mpr_.WriteCleanLines(block->lines, block->bytes);
            block->written = true;
            inFlight_.push_back(std::move(block));
        } else {
            Submit();
        }
    }
    Deliver(0);
}

void CCtrSectionText::Deliver(std::size_t keep)
{
    while (!inFlight_.empty()) {
        Block& block = *inFlight_.front();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!block.written && !block.failure) {
                if (inFlight_.size() <= keep)
                    return;
                done_.wait(lock, [&block] { return block.written || block.failure; });
            }
        }
        if (block.failure)
            std::rethrow_exception(block.failure);
        block.elements.clear();
        block.texts.clear();
        block.lines.clear();
        block.bytes.clear();
        block.done = false;
        block.written = false;
        spare_.push_back(std::move(inFlight_.front()));
        inFlight_.pop_front();
    }
}

void CCtrSectionText::Work()
{
    for (;;) {
        Block* block = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            block = queue_.front();
            queue_.pop_front();
        }
        std::exception_ptr failure;
        try {
            Format(block->elements.data(), block->elements.size(), block->texts, precision_, block->lines);
            CMprFile::EncodePlain(block->lines, block->bytes);
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        block->done = true;
        block->failure = failure;
        WriteInOrder(lock);
        if (failure) {
            lock.unlock();
            done_.notify_all();
        }
    }
}

void CCtrSectionText::WriteInOrder(std::unique_lock<std::mutex>& lock)
{
    // One worker at a time writes: the finished blocks at the front, in the
    // order they were added; a block finished while another worker writes
    // is written by that worker when it comes to it. Nothing is written from
    // a block that failed on: the blocks before it are.
    if (writing_)
        return;
    writing_ = true;
    while (!broken_ && !stopping_ && !unwritten_.empty() && unwritten_.front()->done
           && !unwritten_.front()->failure) {
        Block* block = unwritten_.front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            mpr_.WriteCleanLines(block->lines, block->bytes);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        unwritten_.pop_front();
        if (failure) {
            block->failure = failure;
            broken_ = true;
        } else {
            block->written = true;
        }
        done_.notify_all();
    }
    writing_ = false;
}

void CCtrSectionText::Format(const CCtrElement* elements, std::size_t count, const std::vector<std::string>& texts,
                             const CPrecision& precision, std::string& out)
{
    static const char* const kTags[3] = {"X=", "Y=", "Z="};
    std::size_t text = 0;
    for (const CCtrElement* e = elements; e != elements + count; ++e) {
        if (e->kind == 'P') {
            CMprFile::AppendContourHead(out, e->number);
        } else {
            CMprFile::AppendElementHead(out, e->kind, e->number);
            if (e->kind == 'A') {
                out += "DS=";
                AppendInt(out, e->ds);
                out += '\n';
                AppendRadius(out, *e, precision);
            }
        }
        for (int a = 0; a < 3; ++a) {
            if (e->texts & (1u << a)) {
                out += kTags[a];
                out += texts[text++];
                out += '\n';
                continue;
            }
            // The expert has made sure the value is a finite number.
            char digits[CMprFile::kNumberChars];
            double back = 0.0;
            const std::size_t length = CMprFile::FormatNumber(e->value[a], precision, digits, back);
            out += kTags[a];
            if (e->relative & (1u << a))
                out += '@';
            out.append(digits, length);
            out += '\n';
        }
        if (e->kind == 'P')
            out += "KO=00\n";
    }
}

#pragma once
// The run's progress display behind a small interface, so that the
// conversion needs no widgets: the program hands the connection a factory of
// its progress dialog; without one (or when the context switches the status
// dialog off) every progress call is without effect.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CRunLog;

// What a progress display shows: the expert line, the rule line and a bar
// with a text. The setters only take the values; Repaint puts them on the
// screen. It never runs user input.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void SetExpertText(const std::string& text) = 0;
    virtual void SetRuleText(const std::string& text) = 0;
    // Range 0 to upper, position 0.
    virtual void SetRange(std::int32_t upper) = 0;
    // The bar at the position with the text drawn on it.
    virtual void SetPosition(std::int32_t position, const std::string& text) = 0;
    virtual void Repaint() = 0;
};

using ProgressFactory = std::function<std::unique_ptr<IProgressView>()>;

// A step is put on the screen at most every kRepaintInterval (about 25 times
// a second), so that the display costs the run next to nothing; the first
// step after the display opened and the last step of a range are always
// shown, so that the count is seen to end at its maximum.
class CProgressHandle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRepaintInterval{40};

    // The clock that paces the repaints (tests set their own).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    void Open(const ProgressFactory& factory);
    void Close();
    bool IsOpen() const { return view_ != nullptr; }

    void SetRuleText(const std::string& text);
    // Shows the expert's name and the detail text when the pair of ids changed.
    void SetExpertText(std::uint32_t expertId, std::uint32_t detailId, const CRunLog& log);
    void SetRange(std::int32_t count);
    // The bar text "%ld / %ld" (position, upper end) and the bar at the
    // position, with the texts set since, when a repaint is due.
    void Step(const CRunLog& log);

    std::int32_t& Position() { return position_; }

private:
    std::chrono::steady_clock::time_point Now() const
    {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    std::unique_ptr<IProgressView> view_;
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> shown_;
    std::uint32_t expertId_ = 0;
    std::uint32_t detailId_ = 0;
    std::int32_t position_ = -1;
    std::int32_t upper_ = 0;
};

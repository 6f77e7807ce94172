#pragma once
// The run's progress display behind a small interface, so that the
// conversion needs no widgets: the program hands the connection a factory of
// its progress dialog; without one (or when the context switches the status
// dialog off) every progress call is without effect.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CRunLog;

// What a progress display shows: the expert line, the rule line and a bar
// with a text. It only repaints; it never runs user input.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void SetExpertText(const std::string& text) = 0;
    virtual void SetRuleText(const std::string& text) = 0;
    // Range 0 to upper, position 0.
    virtual void SetRange(std::int32_t upper) = 0;
    // The bar at the position with the text drawn on it.
    virtual void SetPosition(std::int32_t position, const std::string& text) = 0;
};

using ProgressFactory = std::function<std::unique_ptr<IProgressView>()>;

class CProgressHandle {
public:
    void Open(const ProgressFactory& factory);
    void Close();
    bool IsOpen() const { return view_ != nullptr; }

    void SetRuleText(const std::string& text);
    // Shows the expert's name and the detail text when the pair of ids changed.
    void SetExpertText(std::uint32_t expertId, std::uint32_t detailId, const CRunLog& log);
    void SetRange(std::int32_t count);
    // The bar text "%ld / %ld" (position, upper end) and the bar at the position.
    void Step(const CRunLog& log);

    std::int32_t& Position() { return position_; }

private:
    std::unique_ptr<IProgressView> view_;
    std::uint32_t expertId_ = 0;
    std::uint32_t detailId_ = 0;
    std::int32_t position_ = -1;
    std::int32_t upper_ = 0;
};

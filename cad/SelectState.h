#pragma once
// Selection state of entities, layers and blocks: bit 1 candidate (may still
// be selected), bit 2 selected; the higher bits are kept for their owners.

#include <cstdint>

class CSelectState {
public:
    enum : std::uint32_t { kCandidate = 1, kSelected = 2 };

    void SetCandidate() { state_ = (state_ & ~3u) | kCandidate; }
    void SetSelected() { state_ = (state_ & ~3u) | kSelected; }
    void Set(std::uint32_t value) { state_ = value; }
    std::uint32_t Get() const { return state_; }
    bool IsCandidate() const { return (state_ & kCandidate) != 0; }
    bool IsSelected() const { return (state_ & kSelected) != 0; }

private:
    std::uint32_t state_ = kCandidate;
};

#include "cad/SplineEntity.h"

#include "cad/DxfGroupReader.h"

namespace {

constexpr int kMinGroupBytes = 4;

}  // namespace

void CSplineEntity::Reset()
{
    CDxfEntity::Reset();
    curve_.Destroy();
    fitCount_ = controlCount_ = knotCount_ = degree_ = 0;
    flags_ = 0;
    controlIndex_ = knotIndex_ = 0;
    headerMode_ = true;
    pending_[0] = pending_[1] = pending_[2] = 0.0;
    pending_[3] = 1.0;
    pendingSet_ = 0;
}

void CSplineEntity::StorePending()
{
    if (!pendingSet_) return;
    curve_.SetCV(controlIndex_, pending_);  // refused beyond the declared count
    ++controlIndex_;
    pendingSet_ = 0;
    pending_[3] = 1.0;
}

void CSplineEntity::ReadGroup(CDrawing& drawing, CDxfGroupReader& group)
{
    const int code = group.Code();
    if (code == 0) return;
    const bool data = code == 10 || code == 11 || code == 20 || code == 21 || code == 30 || code == 31 ||
                      code == 40 || code == 41;
    if (headerMode_) {
        if (!data) {
            switch (code) {
            case 70: flags_ |= std::uint32_t(group.Int() & 31); break;
            case 71: degree_ = group.Int(); break;
            // Each knot, control or fit point takes one group of at least
            // four bytes ("40", its value, two line ends).
            case 72: knotCount_ = group.Count(kMinGroupBytes); break;
            case 73: controlCount_ = group.Count(kMinGroupBytes); break;
            case 74: fitCount_ = group.Count(kMinGroupBytes); break;
            default: CDxfEntity::ReadGroup(drawing, group); break;
            }
            return;
        }
        headerMode_ = false;
        controlIndex_ = knotIndex_ = 0;
        if (controlCount_ > 0) curve_.Create(4, (flags_ & kRational) != 0, degree_, controlCount_);
    }
    int slot;
    switch (code) {
    case 10: slot = 0; break;
    case 20: slot = 1; break;
    case 30: slot = 2; break;
    case 41: slot = 3; break;
    case 40:
        // DXF knot k (from 0) is the curve's knot k - 1: the outer two do not count.
        curve_.SetKnot(knotIndex_++, group.Real());
        return;
    case 11: case 21: case 31: return;  // fit points
    default: CDxfEntity::ReadGroup(drawing, group); return;
    }
    const double v = group.Real();
    if (pendingSet_ & (1u << slot)) StorePending();
    pending_[slot] = v;
    pendingSet_ |= 1u << slot;
}

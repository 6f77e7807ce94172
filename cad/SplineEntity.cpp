#include "cad/SplineEntity.h"

#include "cad/DxfGroupReader.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinGroupBytes = 4;

} // namespace

void CSplineEntity::Reset()
{
    CDxfEntity::Reset();
    curve_.Destroy();
    fitCount_ = controlCount_ = knotCount_ = degree_ = 0;
    flags_ = 0;
    controlIndex_ = knotIndex_ = 0;
    headerMode_ = true;
    pending_[0] = pending_[1] = pending_[2] = 0.0;
    pendingSet_ = 0;
    controlPoints_.clear();
    weights_.clear();
    fitPoints_.clear();
    fitPending_[0] = fitPending_[1] = fitPending_[2] = 0.0;
    fitPendingSet_ = 0;
    tangents_[0] = tangents_[1] = CPoint3D();
    tangentSet_[0] = tangentSet_[1] = false;
    handle_.clear();
}

bool CSplineEntity::HasUnfitWeight() const
{
    // Only a rational curve takes the weights; one of its points beyond the
    // weights read has weight 1.
    return (flags_ & kRational) != 0
           && std::any_of(weights_.begin(), weights_.end(), [](double w) { return !(w > 0 && std::isfinite(w)); });
}

void CSplineEntity::StoreFitPending()
{
    if (!fitPendingSet_)
        return;
    // Never more points than declared: a damaged count cannot make the curve grow without end.
    if (int(fitPoints_.size()) < fitCount_)
        fitPoints_.emplace_back(fitPending_[0], fitPending_[1], fitPending_[2]);
    fitPending_[0] = fitPending_[1] = fitPending_[2] = 0.0;
    fitPendingSet_ = 0;
}

void CSplineEntity::Complete()
{
    StorePending();
    StoreFitPending();
    for (std::size_t i = 0; i < controlPoints_.size(); ++i) {
        const double xyzw[4] = {controlPoints_[i].x, controlPoints_[i].y, controlPoints_[i].z,
                                i < weights_.size() ? weights_[i] : 1.0};
        curve_.SetCV(int(i), xyzw);
    }
    // Without control points the fit points give the curve (else it would have none).
    if (controlCount_ == 0 && fitPoints_.size() >= 2)
        curve_.Interpolate(fitPoints_, tangentSet_[0] ? &tangents_[0] : nullptr,
                           tangentSet_[1] ? &tangents_[1] : nullptr, (flags_ & kClosed) != 0);
}

void CSplineEntity::StorePending()
{
    if (!pendingSet_)
        return;
    // Never more points than declared: a damaged count cannot make the list grow without end.
    if (controlIndex_ < controlCount_)
        controlPoints_.emplace_back(pending_[0], pending_[1], pending_[2]);
    ++controlIndex_;
    pendingSet_ = 0;
}

void CSplineEntity::ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group)
{
    const int code = group.Code();
    if (code == 0)
        return;
    switch (code) {
    case 5:
        handle_ = group.Text();
        return;
    case 12:
    case 22:
    case 32:
    case 13:
    case 23:
    case 33: {
        const int which = code % 10 == 2 ? 0 : 1;
        const double v = group.Real();
        CPoint3D& t = tangents_[which];
        (code < 20 ? t.x : code < 30 ? t.y : t.z) = v;
        tangentSet_[which] = true;
        return;
    }
    default:
        break;
    }
    const bool data =
        code == 10 || code == 11 || code == 20 || code == 21 || code == 30 || code == 31 || code == 40 || code == 41;
    if (headerMode_) {
        if (!data) {
            switch (code) {
            case 70:
                flags_ |= std::uint32_t(group.Int() & 31);
                break;
            case 71:
                degree_ = group.Int();
                break;
            // Each knot, control or fit point takes one group of at least
            // four bytes ("40", its value, two line ends).
            case 72:
                knotCount_ = group.Count(kMinGroupBytes);
                break;
            case 73:
                controlCount_ = group.Count(kMinGroupBytes);
                break;
            case 74:
                fitCount_ = group.Count(kMinGroupBytes);
                break;
            default:
                CDxfEntity::ReadGroup(builder, group);
                break;
            }
            return;
        }
        headerMode_ = false;
        controlIndex_ = knotIndex_ = 0;
        if (controlCount_ > 0)
            curve_.Create(4, (flags_ & kRational) != 0, degree_, controlCount_);
    }
    int slot;
    switch (code) {
    case 10:
        slot = 0;
        break;
    case 20:
        slot = 1;
        break;
    case 30:
        slot = 2;
        break;
    case 41:
        if (int(weights_.size()) < controlCount_)
            weights_.push_back(group.Real());
        return;
    case 40:
        // DXF knot k (from 0) is the curve's knot k - 1: the outer two do not count.
        curve_.SetKnot(knotIndex_++, group.Real());
        return;
    case 11:
    case 21:
    case 31: {
        const int fitSlot = code == 11 ? 0 : code == 21 ? 1 : 2;
        const double v = group.Real();
        if (fitPendingSet_ & (1u << fitSlot))
            StoreFitPending();
        fitPending_[fitSlot] = v;
        fitPendingSet_ |= 1u << fitSlot;
        return;
    }
    default:
        CDxfEntity::ReadGroup(builder, group);
        return;
    }
    const double v = group.Real();
    if (pendingSet_ & (1u << slot))
        StorePending();
    pending_[slot] = v;
    pendingSet_ |= 1u << slot;
}

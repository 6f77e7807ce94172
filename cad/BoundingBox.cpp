/*
 * Grows a box by points, axis values or other boxes, and reads it back as six doubles, corners or
 * a centre. An empty axis is held as min 1e31 and max -1e31, so the first value replaces both.
 * Extensions go through PassOn, which climbs the parent chain; Reset, CopyExtents and SetValues
 * change this box alone.
 */
#include "cad/BoundingBox.h"

#include "cad/CoordSystem.h"

void CBoundingBox::Reset()
{
    min_.Set(kEmpty, kEmpty, kEmpty);
    max_.Set(-kEmpty, -kEmpty, -kEmpty);
}

bool CBoundingBox::PassOn(bool changed)
{
    // The parent is asked even when this box did not change, as it may have been reset or attached
    // since; true can thus mean that only a box further up grew.
    if (parent_ && parent_->ExtendByBox(*this))
        changed = true;
    return changed;
}

bool CBoundingBox::ExtendPoint(const CPoint3D& p)
{
    bool changed = min_.Min(p);
    // Max stands left of || so that it runs even when Min already reported a change.
    changed = max_.Max(p) || changed;
    return PassOn(changed);
}

bool CBoundingBox::Extend(const CPoint3D& p, const CPoint3D& q)
{
    bool changed = min_.Min(p);
    changed = max_.Max(p) || changed;
    changed = min_.Min(q) || changed;
    changed = max_.Max(q) || changed;
    return PassOn(changed);
}

static bool ExtendAxis(double& lo, double& hi, double v)
{
    bool changed = false;
    if (lo > v) {
        lo = v;
        changed = true;
    }
    // Not an else: on an empty axis a first value of 5 must become both lo and hi.
    if (hi < v) {
        hi = v;
        changed = true;
    }
    return changed;
}

bool CBoundingBox::ExtendX(double v) { return PassOn(ExtendAxis(min_.x, max_.x, v)); }
bool CBoundingBox::ExtendY(double v) { return PassOn(ExtendAxis(min_.y, max_.y, v)); }
bool CBoundingBox::ExtendZ(double v) { return PassOn(ExtendAxis(min_.z, max_.z, v)); }

bool CBoundingBox::ExtendByBox(const CBoundingBox& other)
{
    // Extending a box by itself (a parent chain looping back) would recurse forever.
    if (&other == this)
        return false;
    bool changed = false;
    // The -1e31 maximum of an empty axis would otherwise count as a real value and become this
    // box's minimum.
    if (other.IsValidX()) {
        changed = ExtendX(other.max_.x) || changed;
        changed = ExtendX(other.min_.x) || changed;
    }
    if (other.IsValidY()) {
        changed = ExtendY(other.max_.y) || changed;
        changed = ExtendY(other.min_.y) || changed;
    }
    if (other.IsValidZ()) {
        changed = ExtendZ(other.max_.z) || changed;
        changed = ExtendZ(other.min_.z) || changed;
    }
    return changed;
}

void CBoundingBox::CopyExtents(const CBoundingBox& other)
{
    min_ = other.min_;
    max_ = other.max_;
}

int CBoundingBox::SetValues(const double* v)
{
    min_.Set(v[0], v[1], v[2]);
    max_.Set(v[3], v[4], v[5]);
    return 6;
}

bool CBoundingBox::SetValues(const std::vector<double>* values)
{
    if (!values || values->size() != 6)
        return false;
    SetValues(values->data());
    return true;
}

int CBoundingBox::GetValues(double* v) const
{
    min_.GetCoords(v);
    max_.GetCoords(v + 3);
    return 6;
}

CPoint3D CBoundingBox::Corner(unsigned index, const CCoordSystem* system) const
{
    CPoint3D p;
    // For an empty box the sentinels cancel out to a centre of 0, which looks like a real point.
    if (index > 7) {
        p = (max_ + min_) * 0.5;
    } else {
        p.Set(index & 1 ? max_.x : min_.x, index & 2 ? max_.y : min_.y, index & 4 ? max_.z : min_.z);
    }
    return system ? system->ToWorld(p) : p;
}

double CBoundingBox::CornerX(unsigned index) const
{
    if (index > 7)
        return (min_.x + max_.x) * 0.5;
    return index & 1 ? max_.x : min_.x;
}

double CBoundingBox::CornerY(unsigned index) const
{
    if (index > 7)
        return (min_.y + max_.y) * 0.5;
    return index & 2 ? max_.y : min_.y;
}

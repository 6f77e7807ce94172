#include "cad/SplineCurve.h"

#include "cad/BoundingBox.h"
#include "cad/Circle.h"
#include "cad/CoordSystem.h"
#include "cad/NurbsKernelLoader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kMaxDegree = 25; // the evaluator's limit
// Bound on the declared size. Storage is not taken for the declared size but
// grows with the knots and control points that are set, so a count that the
// data never fill costs nothing.
constexpr int kMaxCount = 1 << 22;
// A curve's first knot or control point takes the room for this many of its
// declared ones at once: the usual curve is filled without growing, and a
// declared count that the data never fill still costs next to nothing.
constexpr std::size_t kFirstRoom = 256;

CPoint3D ToPoint(const double* p) { return {p[0], p[1], p[2]}; }

// A kernel curve shared by copies of the spline; released by the kernel that made it.
std::shared_ptr<const MoxNurbsCurve> Own(const MoxNurbsKernelTable* kernel, MoxNurbsCurve* curve)
{
    if (!curve)
        return nullptr;
    return std::shared_ptr<const MoxNurbsCurve>(
        curve, [kernel](const MoxNurbsCurve* c) { kernel->release(const_cast<MoxNurbsCurve*>(c)); });
}

// Whether two points are the same, with a small absolute and a relative
// part, so that large drawing coordinates do not make equal points count as
// apart.
bool Coincide(const CPoint3D& p, const CPoint3D& q)
{
    const double scale = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0});
    return (p - q).Length() <= 2.3283064365386963e-10 * scale;
}

// Takes the inner knots down to at most `degree` repetitions where that
// leaves the curve as it is (the kernel refuses more): a knot repeated
// beyond degree + 1 times adds basis functions that vanish, whose poles go
// with them. At degree + 1 the curve ends one piece and begins the next;
// where they meet (a writer that joins Bezier pieces repeats each piece's
// last control point as the next one's first) the repeated pole and one
// knot go, the weights of a rational curve's further poles scaled so that
// the two poles' weights agree (which leaves each piece as it is). Pieces
// that do not meet keep their knots, and the kernel refuses the curve.
void JoinPieces(int degree, std::vector<int>& mults, std::vector<CPoint3D>& poles, std::vector<double>* weights)
{
    std::size_t first = 0; // the first knot of the run, in the full knot vector
    std::vector<std::size_t> starts(mults.size());
    for (std::size_t j = 0; j < mults.size(); ++j) {
        starts[j] = first;
        first += std::size_t(mults[j]);
    }
    auto erase = [&](std::size_t from, std::size_t count) {
        poles.erase(poles.begin() + std::ptrdiff_t(from), poles.begin() + std::ptrdiff_t(from + count));
        if (weights)
            weights->erase(weights->begin() + std::ptrdiff_t(from), weights->begin() + std::ptrdiff_t(from + count));
    };
    // From the last inner knot to the first, so that the poles before each
    // one keep their places.
    for (std::size_t j = mults.size() - 2; j >= 1; --j) {
        if (mults[j] <= degree)
            continue;
        const std::size_t a = starts[j];
        if (mults[j] > degree + 1) {
            erase(a, std::size_t(mults[j] - degree - 1));
            mults[j] = degree + 1;
        }
        if (!Coincide(poles[a - 1], poles[a]))
            continue;
        if (weights) {
            const double f = (*weights)[a - 1] / (*weights)[a];
            for (std::size_t i = a; i < weights->size(); ++i)
                (*weights)[i] *= f;
        }
        erase(a, 1);
        mults[j] = degree;
    }
}

CPoint3D Cross(const CPoint3D& a, const CPoint3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The direction of the tangent at the first (or last) of the points, as CAD
// programs estimate it when a spline gives fit points without end tangents:
// the five-point rule (Akima) on the chords, with the chords beyond the ends
// continued linearly. Two points give their chord.
CPoint3D EstimateEndTangent(const std::vector<CPoint3D>& p, bool start)
{
    const size_t n = p.size();
    if (n < 3)
        return p[n - 1] - p[0];
    // q[k + 1] is the chord from point k - 1 to point k (k = 1 .. n - 1);
    // q[0], q[1] before the first chord and q[n + 1], q[n + 2] after the last one.
    std::vector<CPoint3D> q(n + 3);
    for (size_t k = 1; k < n; ++k)
        q[k + 1] = p[k] - p[k - 1];
    q[1] = q[2] * 2.0 - q[3];
    q[0] = q[1] * 2.0 - q[2];
    q[n + 1] = q[n] * 2.0 - q[n - 1];
    q[n + 2] = q[n + 1] * 2.0 - q[n];
    // Tangent at point k: (1 - a) q_k + a q_(k+1), a = |q_(k-1) x q_k| / (|q_(k-1) x q_k| + |q_(k+1) x q_(k+2)|),
    // where q_k is the chord into point k (stored at q[k + 1]).
    const size_t k = start ? 0 : n - 1;
    const CPoint3D& qm = q[k];
    const CPoint3D& q0 = q[k + 1];
    const CPoint3D& q1 = q[k + 2];
    const CPoint3D& q2 = q[k + 3];
    const double v1 = Cross(qm, q0).Length(), v2 = Cross(q1, q2).Length();
    const double a = v1 + v2 > 0.0 ? v1 / (v1 + v2) : 0.5;
    return q0 * (1.0 - a) + q1 * a;
}

} // namespace

struct CSplineCurve::Data {
    int dimension = 0;
    bool rational = false;
    int degree = 0;
    int count = 0;
    int knotCount = 0; // declared: count + degree - 1
    // Knots and control points up to the highest one set so far; the curve
    // is complete when both reach their declared size with every item set.
    std::vector<double> knots;
    std::vector<CPoint3D> cvs;
    std::vector<double> weights; // rational curves only
    // Which of them are set, while some are not: held apart and freed once
    // all are, so that a curve read whole carries no marks beside its data.
    struct Marks {
        std::vector<bool> knots;
        std::vector<bool> cvs;
    };
    std::unique_ptr<Marks> marks;
    int knotsSet = 0;
    int cvsSet = 0;

    // Whether the kernel's curve below was made: a view makes it when the
    // curve is first sampled or asked for, which may happen on any thread,
    // and two threads that ask at once must not both build it.
    struct BuildState {
        enum : std::uint8_t { kNone, kBuilding, kBuilt };
        mutable std::atomic<std::uint8_t> value{kNone};
        BuildState() = default;
        explicit BuildState(bool built) : value(built ? kBuilt : kNone) {}
        // A copy of a curve that another thread is building builds its own.
        BuildState(const BuildState& other) : value(Copied(other)) {}
        BuildState& operator=(const BuildState& other)
        {
            value.store(Copied(other), std::memory_order_release);
            return *this;
        }
        static std::uint8_t Copied(const BuildState& other)
        {
            return other.value.load(std::memory_order_acquire) == kBuilt ? kBuilt : kNone;
        }
    };
    BuildState built;
    mutable std::shared_ptr<const MoxNurbsCurve> curve;

    Data() = default;
    Data(Data&&) = default;
    Data& operator=(Data&&) = default;
    Data(const Data& other)
        : dimension(other.dimension), rational(other.rational), degree(other.degree), count(other.count),
          knotCount(other.knotCount), knots(other.knots), cvs(other.cvs), weights(other.weights),
          marks(other.marks ? std::make_unique<Marks>(*other.marks) : nullptr), knotsSet(other.knotsSet),
          cvsSet(other.cvsSet), built(other.built), curve(other.curve)
    {}
    Data& operator=(const Data& other)
    {
        if (this != &other) {
            Data copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    // The marks of the knots and control points set so far (made when first needed).
    Marks& MarksOf()
    {
        if (!marks)
            marks = std::make_unique<Marks>();
        return *marks;
    }
    // Frees the marks once every knot and control point is set.
    void DropMarksWhenComplete()
    {
        if (knotsSet == knotCount && cvsSet == count)
            marks.reset();
    }
    // Notes item `at` of one kind (its marks, count set and declared count)
    // as set. While the items come in order, each the one after those set,
    // no marks are kept: empty marks stand for the first setCount items. The
    // first item out of order makes them.
    void Note(std::vector<bool> Marks::*kind, std::size_t at, int& setCount, int total)
    {
        if (!marks || ((*marks).*kind).empty()) {
            if (at < std::size_t(setCount))
                return; // set before
            if (at == std::size_t(setCount)) {
                if (++setCount == total)
                    DropMarksWhenComplete();
                return;
            }
            (MarksOf().*kind).assign(std::size_t(setCount), true);
        }
        Mark((*marks).*kind, at, setCount, total);
    }
    // Marks item `at` of one kind (its marks, count set and declared count)
    // as set; once all of that kind are, its marks go.
    void Mark(std::vector<bool>& set, std::size_t at, int& setCount, int total)
    {
        if (at >= set.size())
            set.resize(at + 1, false);
        if (set[at])
            return;
        set[at] = true;
        if (++setCount == total) {
            std::vector<bool>().swap(set); // what is set, the count says from now on
            DropMarksWhenComplete();
        }
    }

    void Invalidate()
    {
        built = BuildState(false);
        curve.reset();
    }
    const MoxNurbsCurve* Curve() const;
    bool Build() const;
};

bool CSplineCurve::Data::Build() const
{
    if (count < 2 || degree < 1)
        return false;
    if (knotsSet != knotCount || cvsSet != count)
        return false;
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const CPoint3D& p = cvs[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
        if (rational && !(weights[i] > 0 && std::isfinite(weights[i])))
            return false;
    }
    // The full knot vector has one knot more at either end; those never
    // influence the curve on its domain, so the end knots are repeated.
    std::vector<double> flat;
    flat.reserve(knots.size() + 2);
    flat.push_back(knots.front());
    flat.insert(flat.end(), knots.begin(), knots.end());
    flat.push_back(knots.back());
    std::vector<double> distinct;
    std::vector<int> mults;
    for (double k : flat) {
        if (!distinct.empty() && k == distinct.back()) {
            ++mults.back();
        } else {
            distinct.push_back(k);
            mults.push_back(1);
        }
    }
    // Without the kernel there is no curve; the reader reports that.
    const MoxNurbsKernelTable* kernel = NurbsKernel();
    if (!kernel)
        return false;
    // Copies only for a curve whose inner knots the kernel would refuse.
    const std::vector<CPoint3D>* points = &cvs;
    const std::vector<double>* pointWeights = &weights;
    std::vector<CPoint3D> joined;
    std::vector<double> joinedWeights;
    if (distinct.size() > 2 && std::any_of(mults.begin() + 1, mults.end() - 1, [&](int m) { return m > degree; })) {
        joined = cvs;
        joinedWeights = weights;
        JoinPieces(degree, mults, joined, rational ? &joinedWeights : nullptr);
        points = &joined;
        pointWeights = &joinedWeights;
    }
    const int n = int(points->size());
    std::vector<double> poles(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        poles[3 * i] = (*points)[i].x;
        poles[3 * i + 1] = (*points)[i].y;
        poles[3 * i + 2] = (*points)[i].z;
    }
    // A kernel that ran short of memory says so in errno: that is no refusal
    // of the data, and no curve is kept for it.
    errno = 0;
    curve = Own(kernel, kernel->build(n, poles.data(), rational ? pointWeights->data() : nullptr, int(distinct.size()),
                                      distinct.data(), mults.data(), degree));
    if (!curve && errno == ENOMEM)
        throw std::bad_alloc();
    return curve != nullptr;
}

const MoxNurbsCurve* CSplineCurve::Data::Curve() const
{
    std::atomic<std::uint8_t>& state = built.value;
    std::uint8_t now = state.load(std::memory_order_acquire);
    if (now != BuildState::kBuilt) {
        std::uint8_t none = BuildState::kNone;
        if (state.compare_exchange_strong(none, BuildState::kBuilding, std::memory_order_acq_rel)) {
            bool made = false;
            try {
                made = Build();
            } catch (...) {
                // Short of memory: nothing is decided about the curve, the
                // next asker builds it again.
                curve.reset();
                state.store(BuildState::kNone, std::memory_order_release);
                state.notify_all();
                throw;
            }
            if (!made)
                curve.reset();
            state.store(BuildState::kBuilt, std::memory_order_release);
            state.notify_all();
        } else {
            // Another thread builds it: its curve, once made, is the same.
            // When that thread ran short of memory, this one builds it.
            while ((now = state.load(std::memory_order_acquire)) == BuildState::kBuilding)
                state.wait(now, std::memory_order_acquire);
            if (now != BuildState::kBuilt)
                return Curve();
        }
    }
    return curve.get();
}

CSplineCurve::CSplineCurve() : d_(std::make_unique<Data>()) {}

CSplineCurve::~CSplineCurve() = default;

// The evaluator's curve is never changed once built, only replaced, so copies may share it.
CSplineCurve::CSplineCurve(const CSplineCurve& other) : d_(std::make_unique<Data>(*other.d_)) {}

CSplineCurve& CSplineCurve::operator=(const CSplineCurve& other)
{
    if (this != &other)
        *d_ = *other.d_;
    return *this;
}

bool CSplineCurve::Create(int dimension, bool rational, int degree, int count)
{
    Destroy();
    if (dimension < 2 || dimension > 4 || degree < 1 || degree > kMaxDegree || count <= degree || count > kMaxCount) {
        return false;
    }
    try {
        Data d;
        d.dimension = dimension == 4 ? 3 : dimension;
        d.rational = rational;
        d.degree = degree;
        d.count = count;
        d.knotCount = count + degree - 1;
        *d_ = std::move(d);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CSplineCurve::Destroy() { *d_ = Data(); }

bool CSplineCurve::SetKnot(int number, double value)
{
    if (number < 0)
        return false;
    if (number == 0 || number > KnotCount())
        return true;
    const size_t at = size_t(number - 1);
    if (d_->knotsSet == d_->knotCount) { // every knot set already
        d_->knots[at] = value;
        d_->Invalidate();
        return true;
    }
    if (at >= d_->knots.size()) {
        if (d_->knots.empty())
            d_->knots.reserve(std::min(std::size_t(d_->knotCount), kFirstRoom));
        d_->knots.resize(at + 1, 0.0);
    }
    d_->knots[at] = value;
    d_->Note(&Data::Marks::knots, at, d_->knotsSet, d_->knotCount);
    d_->Invalidate();
    return true;
}

bool CSplineCurve::SetCV(int index, const double* xyzw)
{
    if (index < 0 || index >= d_->count || !xyzw)
        return false;
    const size_t at = size_t(index);
    const bool allSet = d_->cvsSet == d_->count;
    if (!allSet && at >= d_->cvs.size()) {
        if (d_->cvs.empty()) {
            const std::size_t room = std::min(std::size_t(d_->count), kFirstRoom);
            d_->cvs.reserve(room);
            if (d_->rational)
                d_->weights.reserve(room);
        }
        d_->cvs.resize(at + 1);
        if (d_->rational)
            d_->weights.resize(at + 1, 1.0);
    }
    d_->cvs[at] = CPoint3D(xyzw[0], xyzw[1], d_->dimension == 3 ? xyzw[2] : 0.0);
    if (d_->rational)
        d_->weights[at] = xyzw[3];
    if (!allSet)
        d_->Note(&Data::Marks::cvs, at, d_->cvsSet, d_->count);
    d_->Invalidate();
    return true;
}

bool CSplineCurve::Interpolate(const std::vector<CPoint3D>& points, const CPoint3D* startTangent,
                               const CPoint3D* endTangent, bool closed)
{
    Destroy();
    // Repeated points give the interpolation nothing to pass between.
    constexpr double kDistinct = 1e-9;
    std::vector<CPoint3D> pts;
    for (const CPoint3D& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
        if (pts.empty() || (p - pts.back()).Length() > kDistinct)
            pts.push_back(p);
    }
    if (closed && pts.size() > 2 && (pts.back() - pts.front()).Length() <= kDistinct)
        pts.pop_back();
    const bool periodic = closed && pts.size() > 2;
    if (pts.size() < 2 || pts.size() > size_t(kMaxCount))
        return false;
    auto finiteVector = [](const CPoint3D* v) {
        return v && std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z) && v->Length() > kDistinct;
    };
    const MoxNurbsKernelTable* kernel = NurbsKernel();
    if (!kernel)
        return false;
    try {
        std::vector<double> xyz;
        xyz.reserve(pts.size() * 3);
        for (const CPoint3D& p : pts)
            xyz.insert(xyz.end(), {p.x, p.y, p.z});
        std::shared_ptr<const MoxNurbsCurve> c;
        if (periodic) {
            c = Own(kernel, kernel->interpolate(int(pts.size()), xyz.data(), nullptr, nullptr, kDistinct));
        } else {
            // As CAD programs draw such a spline: a cubic through the points at
            // their chord-length parameters (0 .. 1), its end derivatives the
            // end tangents (given, else estimated from the points near each
            // end) scaled to the length of the chord polygon.
            double total = 0.0;
            for (size_t i = 1; i < pts.size(); ++i)
                total += (pts[i] - pts[i - 1]).Length();
            std::vector<double> parameters(pts.size());
            double run = 0.0;
            parameters[0] = 0.0;
            for (size_t i = 1; i < pts.size(); ++i) {
                run += (pts[i] - pts[i - 1]).Length();
                parameters[i] = i + 1 == pts.size() ? 1.0 : run / total;
            }
            CPoint3D t0 = finiteVector(startTangent) ? *startTangent : EstimateEndTangent(pts, true);
            CPoint3D t1 = finiteVector(endTangent) ? *endTangent : EstimateEndTangent(pts, false);
            if (!(t0.Length() > 0.0) || !(t1.Length() > 0.0))
                return false;
            t0 = t0 * (total / t0.Length());
            t1 = t1 * (total / t1.Length());
            const double tangents[6] = {t0.x, t0.y, t0.z, t1.x, t1.y, t1.z};
            c = Own(kernel, kernel->interpolate(int(pts.size()), xyz.data(), parameters.data(), tangents, kDistinct));
        }
        // The kernel keeps it as a clamped curve, the form that every other SPLINE takes here.
        if (!c)
            return false;
        Data d;
        d.dimension = 3;
        d.degree = kernel->degree(c.get());
        d.count = kernel->poleCount(c.get());
        d.knotCount = d.count + d.degree - 1;
        std::vector<double> flat(size_t(d.count + d.degree + 1));
        kernel->knotSequence(c.get(), flat.data());
        d.knots.assign(flat.begin() + 1, flat.end() - 1);
        std::vector<double> poles(size_t(d.count) * 3);
        kernel->poles(c.get(), poles.data());
        for (int i = 0; i < d.count; ++i)
            d.cvs.push_back(ToPoint(&poles[3 * size_t(i)]));
        d.knotsSet = int(d.knots.size());
        d.cvsSet = int(d.cvs.size());
        d.built = Data::BuildState(true);
        d.curve = std::move(c);
        *d_ = std::move(d);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CSplineCurve::TransferTo(CSplineCurve& other)
{
    if (&other == this)
        return;
    *other.d_ = std::move(*d_);
    Destroy();
}

int CSplineCurve::Dimension() const { return d_->dimension; }
bool CSplineCurve::IsRational() const { return d_->rational; }
int CSplineCurve::Degree() const { return d_->degree; }
int CSplineCurve::CVCount() const { return d_->count; }
int CSplineCurve::KnotCount() const { return d_->knotCount; }
double CSplineCurve::Knot(int index) const
{
    return index >= 0 && size_t(index) < d_->knots.size() ? d_->knots[size_t(index)] : 0.0;
}
bool CSplineCurve::IsValid() const { return d_->Curve() != nullptr; }

bool CSplineCurve::GetDomain(double* t0, double* t1) const
{
    const MoxNurbsCurve* c = d_->Curve();
    if (!c)
        return false;
    NurbsKernel()->domain(c, t0, t1);
    return true;
}

double CSplineCurve::NextBreak(int* cursor) const
{
    const int n = int(d_->knots.size());
    if (*cursor >= 0 && *cursor < n) {
        const double at = d_->knots[*cursor];
        for (int i = *cursor + 1; i < n; ++i) {
            if (d_->knots[i] > at) {
                *cursor = i;
                return d_->knots[i];
            }
        }
    }
    *cursor = 0;
    return -1.0;
}

bool CSplineCurve::ExtendBox(CBoundingBox* box, const CCoordSystem* system, double t0, double t1) const
{
    double d0, d1;
    if (!GetDomain(&d0, &d1))
        return false;
    if (d0 <= t0 && t1 <= d1 && t0 < t1) {
        box->Extend(ToWorldOrSelf(system, PointAt(t0)), ToWorldOrSelf(system, PointAt(t1)));
    }
    double a = std::max(t0, d0);
    // The spans end when the break cursor wraps to 0; testing the break value
    // for > 0 instead would skip every span of a curve with negative knots.
    int cursor = 0;
    for (;;) {
        const double k = NextBreak(&cursor);
        if (cursor == 0)
            break;
        const double b = std::min(t1, k);
        if (a < b) {
            for (int i = 1; i <= 23; ++i) {
                box->ExtendPoint(ToWorldOrSelf(system, PointAt(a + i * (b - a) / 24.0)));
            }
        }
        // Knots before the domain (an unclamped curve) must not pull the
        // sampling outside it.
        a = std::max(a, k);
    }
    return false;
}

bool CSplineCurve::ExtendByExtremes(CBoundingBox* box, const CCoordSystem* system) const
{
    double d0, d1;
    if (!GetDomain(&d0, &d1) || !(d0 < d1))
        return false;
    auto at = [&](double t) { return ToWorldOrSelf(system, PointAt(t)); };
    box->Extend(at(d0), at(d1));
    // Between breaks the curve is smooth: a coordinate that rises above (or
    // falls below) both its neighbours among the span's points has its
    // extreme between them, where a golden-section search finds it.
    constexpr int kSteps = 24;
    constexpr int kSearchSteps = 60; // the interval shrinks far below a double's resolution
    constexpr double kGolden = 0.6180339887498949;
    double t[kSteps + 1];
    CPoint3D p[kSteps + 1];
    double a = d0;
    int cursor = 0;
    for (;;) {
        const double k = NextBreak(&cursor);
        const double b = cursor == 0 ? d1 : std::min(d1, k);
        if (a < b) {
            for (int i = 0; i <= kSteps; ++i) {
                t[i] = i == kSteps ? b : a + i * (b - a) / kSteps;
                p[i] = at(t[i]);
                box->ExtendPoint(p[i]);
            }
            for (int axis = 0; axis < 3; ++axis) {
                for (int i = 1; i < kSteps; ++i) {
                    const double c = p[i].Coord(axis), before = p[i - 1].Coord(axis), after = p[i + 1].Coord(axis);
                    const double sign = c >= before && c >= after ? 1.0 : c <= before && c <= after ? -1.0 : 0.0;
                    if (sign == 0.0 || (c == before && c == after))
                        continue;
                    // The extreme of sign * coordinate in [t[i - 1], t[i + 1]].
                    double lo = t[i - 1], hi = t[i + 1];
                    double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
                    CPoint3D q1 = at(x1), q2 = at(x2);
                    for (int n = 0; n < kSearchSteps && lo < x1 && x2 < hi; ++n) {
                        if (sign * q1.Coord(axis) > sign * q2.Coord(axis)) {
                            hi = x2;
                            x2 = x1;
                            q2 = q1;
                            x1 = hi - kGolden * (hi - lo);
                            q1 = at(x1);
                        } else {
                            lo = x1;
                            x1 = x2;
                            q1 = q2;
                            x2 = lo + kGolden * (hi - lo);
                            q2 = at(x2);
                        }
                    }
                    box->ExtendPoint(q1);
                    box->ExtendPoint(q2);
                }
            }
        }
        a = std::max(a, b);
        if (cursor == 0 || a >= d1)
            break;
    }
    return true;
}

CPoint3D CSplineCurve::PointAt(double t) const
{
    const MoxNurbsCurve* c = d_->Curve();
    if (!c || !std::isfinite(t))
        return {};
    double p[3];
    NurbsKernel()->d0(c, t, p);
    return ToPoint(p);
}

CPoint3D CSplineCurve::Tangent(double t) const
{
    const MoxNurbsCurve* c = d_->Curve();
    if (!c || !std::isfinite(t))
        return {};
    // Where the first derivative vanishes (coincident control points) the
    // direction comes from the next non-zero derivative. The higher
    // derivatives are evaluated only then: the first derivative of D1 is
    // the one D3 gives, and D1 costs far less (the sampling asks for
    // tangents more than for anything else).
    const MoxNurbsKernelTable* kernel = NurbsKernel();
    double p[3], v1[3], v2[3], v3[3];
    kernel->d1(c, t, p, v1);
    CPoint3D d = ToPoint(v1);
    if (d.Dot(d) == 0.0) {
        kernel->d3(c, t, p, v1, v2, v3);
        d = ToPoint(v2);
        if (d.Dot(d) == 0.0)
            d = ToPoint(v3);
    }
    d.Normalize();
    return d;
}

double CSplineCurve::TangentAngle(double t) const { return Tangent(t).Angle(); }

CPoint3D CSplineCurve::Curvature(double t) const
{
    const MoxNurbsCurve* c = d_->Curve();
    if (!c || !std::isfinite(t))
        return {};
    double p[3], v1[3], v2[3];
    NurbsKernel()->d2(c, t, p, v1, v2);
    return CurvatureVector(ToPoint(v1), ToPoint(v2));
}

double CSplineCurve::SignedCurvature(double t, const CPoint2D* reference) const
{
    const CPoint3D k = Curvature(t);
    const CPoint2D k2(k.x, k.y);
    return reference ? SignedLength(*reference, k2) : SignedLength(Tangent(t).Perpendicular(), k2);
}

int CSplineCurve::TurnDirection(double t) const
{
    const CPoint3D k = Curvature(t);
    return Orientation(Tangent(t).Perpendicular(), CPoint2D(k.x, k.y));
}

namespace {

double DistanceToLine(const CPoint3D& p, const CPoint3D& a, const CPoint3D& dir)
{
    // dir is a unit vector.
    const CPoint3D w = p - a;
    return (w - dir * w.Dot(dir)).Length();
}

// Sample parameters: a few per knot span over the domain, both ends included.
std::vector<double> SampleParameters(const CSplineCurve& curve, double t0, double t1)
{
    std::vector<double> ts{t0};
    double a = t0;
    int cursor = 0;
    for (;;) {
        const double k = curve.NextBreak(&cursor);
        if (cursor == 0)
            break;
        const double b = std::min(k, t1);
        if (a < b) {
            for (int i = 1; i <= 8; ++i)
                ts.push_back(a + i * (b - a) / 8.0);
            a = b;
        }
    }
    if (ts.back() != t1)
        ts.push_back(t1);
    return ts;
}

} // namespace

bool CSplineCurve::IsLinear(double tolerance) const
{
    double t0, t1;
    if (!GetDomain(&t0, &t1))
        return false;
    const CPoint3D a = PointAt(t0);
    const CPoint3D b = PointAt(t1);
    CPoint3D dir = b - a;
    const double length = dir.Length();
    if (!(length > tolerance))
        return false;
    dir *= 1.0 / length;
    // The curve lies in the hull of its control points: when they all lie on
    // the line, so does the curve.
    for (const CPoint3D& p : d_->cvs) {
        if (DistanceToLine(p, a, dir) > tolerance)
            return false;
    }
    // A straight line also runs one way only, from start to end.
    double last = 0.0;
    for (double t : SampleParameters(*this, t0, t1)) {
        const double s = (PointAt(t) - a).Dot(dir);
        if (s < last - tolerance)
            return false;
        last = std::max(last, s);
    }
    return true;
}

CPoint3D CSplineCurve::CV(int index) const { return d_->cvs.at(std::size_t(index)); }

bool CSplineCurve::IsPlanar(double tolerance) const
{
    if (!IsValid())
        return false;
    if (d_->dimension == 2)
        return true;
    if (IsLinear(tolerance))
        return true;
    const std::vector<CPoint3D>& cv = d_->cvs;
    // The largest triangle of control points spans the plane to test against.
    const CPoint3D& a = cv.front();
    size_t ib = 0;
    for (size_t i = 1; i < cv.size(); ++i) {
        if ((cv[i] - a).Length() > (cv[ib] - a).Length())
            ib = i;
    }
    CPoint3D dir = cv[ib] - a;
    if (!(dir.Length() > 0))
        return true; // all control points coincide
    dir *= 1.0 / dir.Length();
    size_t ic = 0;
    double best = -1.0;
    for (size_t i = 0; i < cv.size(); ++i) {
        const double d = DistanceToLine(cv[i], a, dir);
        if (d > best) {
            best = d;
            ic = i;
        }
    }
    if (!(best > 0))
        return true; // collinear control points
    const CPoint3D normal = (cv[ib] - a).UnitCross(cv[ic] - a);
    for (const CPoint3D& p : cv) {
        if (std::fabs((p - a).Dot(normal)) > tolerance)
            return false;
    }
    return true;
}

bool CSplineCurve::IsClosed() const
{
    double t0, t1;
    if (!GetDomain(&t0, &t1))
        return false;
    const CPoint3D a = PointAt(t0);
    const CPoint3D b = PointAt(t1);
    const CPoint3D m1 = PointAt(t0 + (t1 - t0) / 3.0);
    const CPoint3D m2 = PointAt(t0 + 2.0 * (t1 - t0) / 3.0);
    // A curve collapsed to a point is not a closed curve.
    return Coincide(a, b) && !(Coincide(a, m1) && Coincide(a, m2));
}

bool CSplineCurve::IsArc(double tolerance) const
{
    double t0, t1;
    if (!GetDomain(&t0, &t1))
        return false;
    if (!IsPlanar(tolerance) || IsLinear(tolerance))
        return false;
    // The circle through three points of the curve; every sample must lie on it.
    const CPoint3D p = PointAt(t0);
    const CPoint3D q = PointAt(t0 + (t1 - t0) / 3.0);
    const CPoint3D r = PointAt(t0 + 2.0 * (t1 - t0) / 3.0);
    const CPoint3D u = q - p, v = r - p;
    CPoint3D n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    const double n2 = n.Dot(n);
    if (!(n2 > 0))
        return false;
    // Circumcentre: p + ((|u|^2 v - |v|^2 u) x n) / (2 |n|^2).
    const CPoint3D w = v * u.Dot(u) - u * v.Dot(v);
    const CPoint3D cross(w.y * n.z - w.z * n.y, w.z * n.x - w.x * n.z, w.x * n.y - w.y * n.x);
    const CPoint3D centre = p + cross * (1.0 / (2.0 * n2));
    const double radius = (p - centre).Length();
    n *= 1.0 / std::sqrt(n2);
    for (double t : SampleParameters(*this, t0, t1)) {
        const CPoint3D s = PointAt(t);
        if (std::fabs((s - centre).Length() - radius) > tolerance)
            return false;
        if (std::fabs((s - centre).Dot(n)) > tolerance)
            return false;
    }
    return true;
}

/*
 * Implements the kernel's C entry points on top of Open CASCADE and hands them out through one
 * constant table. Build and Interpolate turn plain arrays into a Geom_BSplineCurve, and Wrap puts
 * it into a heap object that the caller owns until Release. The queries and D0 to D3 read that
 * object and write into the caller's buffers, whose sizes they do not check. Open CASCADE's
 * exceptions are caught where curves are made or evaluated, giving a null curve or zeros.
 */
#include "cad/nurbs/NurbsKernel.h"

#include "cad/nurbs/SplineEvaluator.h"

#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>

struct MoxNurbsCurve {
    // Must not change once wrapped: the evaluator keeps a prepared span under the generation
    // number and would go on using the old knots and poles.
    Handle(Geom_BSplineCurve) curve;
    // Names the curve for the evaluator's kept span.
    std::uint64_t generation = 0;
};

namespace {

// No curve because memory ran short: the caller tells that from a refusal.
MoxNurbsCurve* ShortOfMemory()
{
    errno = ENOMEM;
    return nullptr;
}

// The allocation may throw std::bad_alloc, so this is called inside the try blocks of Build and
// Interpolate.
MoxNurbsCurve* Wrap(const Handle(Geom_BSplineCurve)& c)
{
    // Written as a negated "less than" so that a NaN bound is refused as well.
    if (c.IsNull() || !(c->FirstParameter() < c->LastParameter()))
        return nullptr; // a domain of zero length has no curve to speak of
    auto* out = new MoxNurbsCurve;
    out->curve = c;
    // A fresh number for each curve, since a new curve may get the address of a released one and
    // must not be served that one's span.
    out->generation = CSplineEvaluator::NextGeneration();
    return out;
}

MoxNurbsCurve* Build(int count, const double* poles, const double* weights, int knotCount, const double* knots,
                     const int* multiplicities, int degree)
{
    try {
        TColgp_Array1OfPnt poleArray(1, count);
        TColStd_Array1OfReal weightArray(1, count);
        for (int i = 0; i < count; ++i) {
            // The caller's arrays are flat and start at 0, Open CASCADE's start at 1: i = 1 reads
            // poles[3] to poles[5] into pole 2.
            poleArray.SetValue(i + 1, gp_Pnt(poles[3 * i], poles[3 * i + 1], poles[3 * i + 2]));
            weightArray.SetValue(i + 1, weights ? weights[i] : 1.0);
        }
        TColStd_Array1OfReal knotArray(1, knotCount);
        TColStd_Array1OfInteger multArray(1, knotCount);
        for (int i = 0; i < knotCount; ++i) {
            knotArray.SetValue(i + 1, knots[i]);
            multArray.SetValue(i + 1, multiplicities[i]);
        }
        // The weight array is always filled, but goes to the constructor only when weights were
        // given; otherwise the curve is polynomial.
        Handle(Geom_BSplineCurve) c = weights ? new Geom_BSplineCurve(poleArray, weightArray, knotArray, multArray, degree)
                                              : new Geom_BSplineCurve(poleArray, knotArray, multArray, degree);
        return Wrap(c);
    } catch (const Standard_OutOfMemory&) {
        // Standard_OutOfMemory is itself a Standard_Failure, so it has to be caught first or it
        // would pass for a refusal.
        return ShortOfMemory();
    } catch (const Standard_Failure&) {
        // errno is not touched here, so a caller that wants to tell the two cases apart must clear
        // it before the call.
        return nullptr; // the kernel refused the knot vector or the weights
    } catch (const std::bad_alloc&) {
        return ShortOfMemory();
    }
}

// The presence of parameters picks the mode. With them, tangents must hold six numbers; without
// them, tangents is not read.
MoxNurbsCurve* Interpolate(int count, const double* points, const double* parameters, const double* tangents,
                           double tolerance)
{
    try {
        Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, count);
        for (int i = 0; i < count; ++i)
            array->SetValue(i + 1, gp_Pnt(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
        std::unique_ptr<GeomAPI_Interpolate> made;
        if (!parameters) {
            made = std::make_unique<GeomAPI_Interpolate>(array, true, tolerance);
        } else {
            Handle(TColStd_HArray1OfReal) at = new TColStd_HArray1OfReal(1, count);
            for (int i = 0; i < count; ++i)
                at->SetValue(i + 1, parameters[i]);
            made = std::make_unique<GeomAPI_Interpolate>(array, at, false, tolerance);
            // Standard_False turns off the scaling of the tangents, so the end derivatives are
            // taken at the length given.
            made->Load(gp_Vec(tangents[0], tangents[1], tangents[2]), gp_Vec(tangents[3], tangents[4], tangents[5]),
                       Standard_False);
        }
        made->Perform();
        if (!made->IsDone())
            return nullptr;
        // Works on a copy, so that the change below does not touch the interpolator's own curve.
        // Copy returns the general geometry type, hence the cast.
        Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(made->Curve()->Copy());
        if (c.IsNull())
            return nullptr;
        // Has to come before Wrap, as the curve is fixed from then on. The evaluator's span lookup
        // also turns periodic curves away, and KnotSequence counts its values for a non-periodic
        // one.
        if (c->IsPeriodic())
            c->SetNotPeriodic();
        return Wrap(c);
    } catch (const Standard_OutOfMemory&) {
        return ShortOfMemory();
    } catch (const Standard_Failure&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return ShortOfMemory();
    }
}

// Null is allowed, as delete ignores it.
void Release(MoxNurbsCurve* curve) { delete curve; }

void Domain(const MoxNurbsCurve* curve, double* t0, double* t1)
{
    *t0 = curve->curve->FirstParameter();
    *t1 = curve->curve->LastParameter();
}

int Degree(const MoxNurbsCurve* curve) { return curve->curve->Degree(); }
int PoleCount(const MoxNurbsCurve* curve) { return curve->curve->NbPoles(); }

void KnotSequence(const MoxNurbsCurve* curve, double* knots)
{
    const Geom_BSplineCurve& c = *curve->curve;
    // A cubic with 4 poles gives 4 + 3 + 1 = 8 values, so the caller's buffer must have room for
    // that many.
    TColStd_Array1OfReal flat(1, c.NbPoles() + c.Degree() + 1);
    c.KnotSequence(flat);
    for (int i = flat.Lower(); i <= flat.Upper(); ++i)
        *knots++ = flat.Value(i);
}

// Writes three numbers for each pole, 3 * PoleCount in all; weights are not handed out.
void Poles(const MoxNurbsCurve* curve, double* xyz)
{
    for (int i = 1; i <= curve->curve->NbPoles(); ++i) {
        const gp_Pnt& p = curve->curve->Pole(i);
        *xyz++ = p.X();
        *xyz++ = p.Y();
        *xyz++ = p.Z();
    }
}

void Put(const gp_XYZ& v, double* out)
{
    out[0] = v.X();
    out[1] = v.Y();
    out[2] = v.Z();
}

void Zero(double* out)
{
    out[0] = out[1] = out[2] = 0.0;
}

// Goes through the evaluator, which keeps the last span per thread, so neighbouring parameters on
// one curve are cheap.
void D0(const MoxNurbsCurve* curve, double u, double* p)
{
    try {
        gp_Pnt pt;
        CSplineEvaluator::D0(*curve->curve, curve->generation, u, pt);
        Put(pt.XYZ(), p);
    } catch (const Standard_Failure&) {
        // The evaluation comes before the first Put, so a failure leaves zeros in the output and
        // not old numbers.
        Zero(p);
    }
}

void D1(const MoxNurbsCurve* curve, double u, double* p, double* v1)
{
    try {
        gp_Pnt pt;
        gp_Vec a;
        CSplineEvaluator::D1(*curve->curve, curve->generation, u, pt, a);
        Put(pt.XYZ(), p);
        Put(a.XYZ(), v1);
    } catch (const Standard_Failure&) {
        // Each output is cleared, so a point is not left beside a derivative from an earlier call.
        Zero(p);
        Zero(v1);
    }
}

void D2(const MoxNurbsCurve* curve, double u, double* p, double* v1, double* v2)
{
    try {
        gp_Pnt pt;
        gp_Vec a, b;
        CSplineEvaluator::D2(*curve->curve, curve->generation, u, pt, a, b);
        Put(pt.XYZ(), p);
        Put(a.XYZ(), v1);
        Put(b.XYZ(), v2);
    } catch (const Standard_Failure&) {
        Zero(p);
        Zero(v1);
        Zero(v2);
    }
}

void D3(const MoxNurbsCurve* curve, double u, double* p, double* v1, double* v2, double* v3)
{
    try {
        gp_Pnt pt;
        gp_Vec a, b, c;
        // Asks the curve itself, so this call neither uses nor replaces the evaluator's kept span.
        curve->curve->D3(u, pt, a, b, c);
        Put(pt.XYZ(), p);
        Put(a.XYZ(), v1);
        Put(b.XYZ(), v2);
        Put(c.XYZ(), v3);
    } catch (const Standard_Failure&) {
        Zero(p);
        Zero(v1);
        Zero(v2);
        Zero(v3);
    }
}

// Filled by position, so the order must be that of MoxNurbsKernelTable. Degree and PoleCount have
// the same signature, and swapping them would still compile.
constexpr MoxNurbsKernelTable kTable = {kMoxNurbsKernelVersion,
                                        Build,
                                        Interpolate,
                                        Release,
                                        Domain,
                                        Degree,
                                        PoleCount,
                                        KnotSequence,
                                        Poles,
                                        D0,
                                        D1,
                                        D2,
                                        D3};

} // namespace

// The table is constant and lives as long as the library is loaded; the caller does not free it.
extern "C" const MoxNurbsKernelTable* MoxNurbsKernel() { return &kTable; }

// The kernel's mark (kMoxNurbsKernelMark in the section kMoxNurbsKernelMarkSection),
// kept by the linker like the embedded resources.
__asm__(".pushsection .mox_nurbs,\"aR\",@progbits\n"
        ".ascii \"" MOX_NURBS_KERNEL_MARK "\"\n"
        ".popsection\n");

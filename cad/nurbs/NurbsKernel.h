#pragma once
// The NURBS kernel library's face: one exported function that hands out a
// table of plain C entry points. The kernel library holds everything that
// needs the NURBS modelling libraries (curve construction, interpolation and
// evaluation), so that a process loads those only when a drawing has a
// spline; no exception leaves the library, a failure is a null curve.

#include <cstdint>

extern "C" {

struct MoxNurbsCurve;

struct MoxNurbsKernelTable {
    // kMoxNurbsKernelVersion of the library; a caller refuses any other.
    int version;
    // A curve of the given degree over count poles (x, y, z each) with their
    // weights (null: a polynomial curve), knots distinct with multiplicities.
    // Null when the kernel refuses the data or its domain has no length, or
    // when memory ran short (then with errno ENOMEM).
    MoxNurbsCurve* (*build)(int count, const double* poles, const double* weights, int knotCount,
                            const double* knots, const int* multiplicities, int degree);
    // The cubic through count points (x, y, z each): periodic when parameters
    // is null, else at those parameters with the end derivatives in tangents
    // (start x, y, z, end x, y, z). Kept clamped. Null when refused (errno
    // ENOMEM: memory ran short).
    MoxNurbsCurve* (*interpolate)(int count, const double* points, const double* parameters,
                                  const double* tangents, double tolerance);
    void (*release)(MoxNurbsCurve* curve);
    void (*domain)(const MoxNurbsCurve* curve, double* t0, double* t1);
    int (*degree)(const MoxNurbsCurve* curve);
    int (*poleCount)(const MoxNurbsCurve* curve);
    // Every knot with its repetitions: poleCount + degree + 1 values.
    void (*knotSequence)(const MoxNurbsCurve* curve, double* knots);
    void (*poles)(const MoxNurbsCurve* curve, double* xyz);
    // Point and derivatives at u, each as x, y, z; zeros where the kernel fails.
    void (*d0)(const MoxNurbsCurve* curve, double u, double* p);
    void (*d1)(const MoxNurbsCurve* curve, double u, double* p, double* v1);
    void (*d2)(const MoxNurbsCurve* curve, double u, double* p, double* v1, double* v2);
    void (*d3)(const MoxNurbsCurve* curve, double u, double* p, double* v1, double* v2, double* v3);
};

// The library's one export, looked up by this name.
__attribute__((visibility("default"))) const MoxNurbsKernelTable* MoxNurbsKernel();
}

#define MOX_NURBS_KERNEL_VERSION 1
#define MOX_NURBS_KERNEL_STRING2(x) #x
#define MOX_NURBS_KERNEL_STRING(x) MOX_NURBS_KERNEL_STRING2(x)
// The library carries this mark in a section of its own, so that a process
// can tell the kernel of this build from any other file without loading it.
#define MOX_NURBS_KERNEL_MARK "MoxNurbsKernel " MOX_NURBS_KERNEL_STRING(MOX_NURBS_KERNEL_VERSION)

constexpr int kMoxNurbsKernelVersion = MOX_NURBS_KERNEL_VERSION;
constexpr const char* kMoxNurbsKernelFile = "MoxNurbs.so";
constexpr const char* kMoxNurbsKernelSymbol = "MoxNurbsKernel";
constexpr const char* kMoxNurbsKernelMarkSection = ".mox_nurbs";
constexpr const char* kMoxNurbsKernelMark = MOX_NURBS_KERNEL_MARK;

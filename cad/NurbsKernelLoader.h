#pragma once
// The NURBS kernel library (MoxNurbs.so), loaded on the first spline from the
// folder of the module or program that holds this code: a drawing without
// splines never loads it nor the modelling libraries behind it.

#include "cad/nurbs/NurbsKernel.h"

#include <string>

// The kernel's table, or null when the library cannot be loaded (then
// NurbsKernelError says why): missing, not a regular file, not marked as the
// kernel of this build, or refused by the loader (a library it needs missing
// or of another version). Loaded once per process; safe on any thread.
const MoxNurbsKernelTable* NurbsKernel();
// Why the kernel cannot be loaded: the library's path and the check's or the
// loader's message (loading it if nothing has asked yet).
std::string NurbsKernelError();

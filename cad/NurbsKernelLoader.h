#pragma once
// The NURBS kernel library (MoxNurbs.so), loaded on first use from the folder
// of the module or program that holds this code: a drawing without splines
// never loads it nor the modelling libraries behind it, and a drawing whose
// splines nothing evaluates only checks that it is there.

#include "cad/nurbs/NurbsKernel.h"

#include <string>

// The kernel's table, or null when the library cannot be loaded (then
// NurbsKernelError says why). Loaded once per process; safe on any thread.
const MoxNurbsKernelTable* NurbsKernel();
// Whether the kernel library is there, checked without loading it: the file
// opens and carries the kernel mark of this build. Checked once per process;
// safe on any thread. A kernel found may still fail to load (a library it
// needs is missing); its curves then have no domain.
bool NurbsKernelFound();
// Why the kernel is missing: the library's path and the check's message, or
// for a library found, the loader's (loading it if nothing has asked yet).
std::string NurbsKernelError();

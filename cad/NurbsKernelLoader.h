#pragma once
// The NURBS kernel library (MoxNurbs.so), loaded on first use from the folder
// of the module or program that holds this code: a drawing without splines
// never loads it nor the modelling libraries behind it.

#include "cad/nurbs/NurbsKernel.h"

#include <string>

// The kernel's table, or null when the library cannot be loaded (then
// NurbsKernelError says why). Loaded once per process; safe on any thread.
const MoxNurbsKernelTable* NurbsKernel();
// Why the kernel is missing: the library's path and the loader's message.
std::string NurbsKernelError();

#pragma once
// The components that a main program of a given version expects, each with
// the range of versions that fit it (minimum, exclusive maximum; unset = no
// bound). Components are this platform's shared modules.

#include "base/Version4.h"

#include <vector>

struct CExpectedComponent {
    const char* fileName;
    const char* progId; // null: not located through the registry
    CVersion4 minimum;
    CVersion4 maximum;
};

// Empty for a main program below 5.0.1.0, from 5.1.0.0 to below 5.1.1.0, and
// without a version.
std::vector<CExpectedComponent> BuildComponentTable(const CVersion4& mainProgramVersion);

#pragma once
// The sections of a conversion profile by their ids, as the rule query
// names the section of the rule in hand (SectionId): each section but the
// options has its expert. The ids stand in stored profiles, so no number changes.

#include <cstdint>

struct ProfileSection {
    enum Id : std::int32_t {
        kOptions = 1,
        kWorkpiece = 2,
        kDrillVertical = 3,
        kSaw = 4,
        kContours = 5,
        kFreeMacros = 6,
        kDrillHorizontal = 7,
        // The sections with an expert run from kFirstExpert to kLastExpert.
        kFirstExpert = kWorkpiece,
        kLastExpert = kDrillHorizontal,
    };
};

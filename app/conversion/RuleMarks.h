#pragma once
// The marks of a rule's macro template, as the rule query hands them on
// (TemplateTokenMarks): one bit per flag keyword of the rule, the bit being
// the keyword's place in the template's keyword table. They come from stored
// profiles through the module's interface, so no number changes.

#include <cstdint>

struct RuleMark {
    enum Bits : std::int32_t {
        kRelative = 0x02, // "@": coordinates relative to the one before
        kSingle = 0x04, // "Single": the entity stands alone (no chaining, no row)
        kDoubleLine = 0x08, // "DblLine": a pair of lines stands for one machining
        kNoMacro = 0x10, // "NoMacro": the entity takes part, but makes no macro
        kByOrder = 0x20, // "ByOrder": a contour keeps the order of its entities
    };
};

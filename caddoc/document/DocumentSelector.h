#pragma once
// CDocumentSelector: the selector of a loaded drawing. An entity that matches
// by the extended data of the applications "DORVAN_POST" or "DORVAN_CONT"
// (compared without case) gets bit 128 of its selection-state word; the
// selection itself stays as the selector decided.

#include "cad/Selector.h"

namespace mox::caddoc {

class CDocumentSelector : public CSelector {
public:
    static constexpr std::uint32_t kPostMark = 128;
    void OnEedMatch(std::uint32_t appHandle, CEntityAttributes& entity) override;
};

} // namespace mox::caddoc

#pragma once
// The expert of freely definable macros (profile section 6): every entity
// that a rule selects becomes one macro whose number and parameters come
// from the rule's result text. Macro 139 takes XA, YA (and IN for an
// insert) from the entity's geometry. Macros stay in the order they were
// made; equal ones are not merged.

#include "app/conversion/Expert.h"

class CExpertFreeMacros : public CExpert {
public:
    explicit CExpertFreeMacros(CDocConnection& connection);

    bool PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t macro) override;
    void Build(CNodeList& pending, std::int32_t macro, std::int32_t priority, std::int32_t marks) override;
    void HandFinished(CMacroList& collection) override;
};

#pragma once
// A TEXT: its text and insertion point. The DXF reader never creates one; it
// exists for the drawing's factory table, has no extents, is never drawn or
// hit, and answers no value.

#include "caddoc/core/EntityView.h"

#include <string>

class CTextEntity;

class CTextView : public CEntityView {
public:
    explicit CTextView(CTextEntity& prototype);
    bool GetValue(Variant* result, short id, const CCoordSystem* system) override;

    std::string text;
    CPoint3D insertion;
};

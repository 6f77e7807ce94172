#pragma once
// A SOLID: four corners (a triangle when the third and fourth are equal).
// Its corners are world coordinates: no object coordinate system applies.

#include "caddoc/core/EntityView.h"

class CSolidEntity;

class CSolidView : public CEntityView {
public:
    explicit CSolidView(CSolidEntity& prototype);

    bool ExtendBox(CBoundingBox* box, const CCoordSystem* system) override;
    void Draw(CCadRenderer& renderer) override;

    CPoint3D corners[4];

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;
    bool UsesOcs() const override { return false; }
};

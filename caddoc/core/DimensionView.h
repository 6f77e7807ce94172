#pragma once
// A DIMENSION: its points 10, 11 and 15 and the dimension value (the text
// when the entity has one, else the measurement). No extents, not drawn,
// never hit; its points are transformed without an object coordinate system.

#include "caddoc/core/EntityView.h"

#include <string>

class CDimensionEntity;

class CDimensionView : public CEntityView {
public:
    explicit CDimensionView(CDimensionEntity& prototype);

    CPoint3D point10;
    CPoint3D point11;
    CPoint3D point15;
    bool hasText = false;
    std::string text;
    double number = 0.0;

protected:
    Answer WorldValue(Variant& result, short id, const CCoordSystem& system) override;
    Answer RawValue(Variant& result, short id) override;
    bool UsesOcs() const override { return false; }
};

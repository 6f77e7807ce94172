#pragma once
// What the profile needs of an attached drawing document: its curve-sampling
// precisions, its widening factor and a redraw. Null means no document.

#include "cad/EntityIds.h"

namespace mox::postproc {

class IProfileDocument {
public:
    virtual ~IProfileDocument() = default;
    // By entity kind: EntityKind::kEllipse, kSpline; -1 the general precision.
    virtual double VtxPrecision(int entityType) = 0;
    virtual void SetVtxPrecision(int entityType, double precision) = 0;
    virtual void SetWidening(double factor) = 0;
    virtual void ViewUpdate(bool background) = 0;
};

} // namespace mox::postproc

#pragma once
// Test support: the entity access of the drawing document over the plain
// stored entities of cad/testing (CPlainDrawing), so the document component's
// own logic (loading, selection, walk, handles, tracer, controls) is tested
// apart from the entity views. LINE and CIRCLE answer the value ids the tests
// read; INSERT descends into its block with the placement composed in.

#include "caddoc/core/EntityAccess.h"

namespace mox::caddoc::testing {

// Installs the plain access for the lifetime of the object.
class ScopedPlainEntityAccess {
public:
    ScopedPlainEntityAccess();
    ~ScopedPlainEntityAccess();
    ScopedPlainEntityAccess(const ScopedPlainEntityAccess&) = delete;
    ScopedPlainEntityAccess& operator=(const ScopedPlainEntityAccess&) = delete;

private:
    CEntityAccess previous_;
};

} // namespace mox::caddoc::testing

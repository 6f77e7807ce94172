#pragma once
// Installs the entity views as the drawing module's entity access
// (EntityAccess.h): the loaded drawings are built by CViewDrawing and every
// walk, value request, characteristic point, extents and resampling goes to
// the views. The module calls it once at start.

namespace mox::caddoc {
void installEntityViews();
}

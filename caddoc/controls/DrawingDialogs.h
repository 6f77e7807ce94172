#pragma once
// Installs the module's drawing dialogs where the drawing document opens
// them (manage drawings, group codes) and the step viewer where curve
// sampling asks for it.

namespace mox::caddoc {

void installDrawingDialogs();

} // namespace mox::caddoc

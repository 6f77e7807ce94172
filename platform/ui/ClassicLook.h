#pragma once
// One look for every window of the process: Qt's "Windows" style and a
// palette built from the system colour table, so that dialogs built from
// templates, common dialogs and owner-drawn controls show the same silver
// faces and navy selection.

#include <QPalette>

namespace mox::ui {

// The palette of the system colour table (dialog faces, window and text,
// selection, 3D edges, tooltips; disabled texts in the gray text colour).
QPalette classicPalette();

// Sets the style and the palette on the running QApplication, once per
// application object; does nothing without one. Programs call it after
// creating their application, windows and template dialogs call it too, so a
// module's controls look the same in any host.
void ensureClassicLook();

} // namespace mox::ui

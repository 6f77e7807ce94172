#pragma once
// The language support's menu and dialog transfers over the UI layer: a
// window's menu is its menu bar (a main window's, or the first QMenuBar among
// its children), rebuilt from the library's menu template; a dialog gets the
// caption and control texts of the library's dialog template.

namespace Quorin {

// Installs the transfer for the calling module (once is enough).
void installQtWindowTransfer();

} // namespace Quorin

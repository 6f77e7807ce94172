#pragma once
// Menu and dialog texts of windows that already exist: a language resource
// library (vCNlsResource) keeps the main-window menus and the dialogs
// attached to it, and after every load rebuilds each menu from the library's
// menu resource and copies the caption and control texts of each dialog from
// the library's dialog template, so that open windows show the new language.
//
// The base library only keeps the lists and finds the templates; what a
// window is and how its menu or texts are replaced is the UI layer's, which
// installs a vCNlsWindowTransfer (base/ui: Quorin::installQtWindowTransfer()).
// Without one, attaching works and the transfers do nothing.

#include "base/QString.h"

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace mox::res {
class ResourceFile;
}

namespace Quorin {

// A window: a main window with a menu bar, or a dialog.
using HWND = QWidget*;

class vCNlsWindowTransfer {
public:
    virtual ~vCNlsWindowTransfer() = default;
    // Replaces the window's menu with the items of a MENU/MENUEX template;
    // false when the window has no menu.
    virtual bool rebuildMenu(HWND window, const std::vector<std::uint8_t>& menuTemplate) = 0;
    // Empties the window's menu.
    virtual void clearMenu(HWND window) = 0;
    // Copies the template's caption and control texts (empty ones excepted)
    // onto the live dialog, by control id or walking both trees in parallel.
    virtual void copyDialogTexts(HWND dialog, const std::vector<std::uint8_t>& dialogTemplate, bool byId) = 0;
};

// The transfer of the module (not owned); null removes it.
void setWindowTransfer(vCNlsWindowTransfer* transfer);
vCNlsWindowTransfer* getWindowTransfer();

// One attached main-window menu.
struct MenuSpec {
    HWND window = nullptr;
    std::uint32_t menuId = 0; // the low 16 bits name the menu
};

// One attached dialog.
struct DialogSpec {
    HWND dialog = nullptr;
    std::uint32_t dialogId = 0; // the low 16 bits name the dialog
    bool matchById = false;
};

// The two lists of one library object, in attach order.
class vCNlsWindowTexts {
public:
    void attachMenu(HWND window, std::uint32_t menuId);
    void attachDialog(HWND dialog, std::uint32_t dialogId, bool matchById);
    bool detachMenu(HWND window);
    bool detachDialog(HWND dialog);
    // Rebuilds every attached menu and recopies every attached dialog from
    // the source module; a missing resource skips its record.
    void reattach(const mox::res::ResourceFile* source) const;

    const std::vector<std::unique_ptr<MenuSpec>>& menus() const { return m_menus; }
    const std::vector<std::unique_ptr<DialogSpec>>& dialogs() const { return m_dialogs; }

private:
    std::vector<std::unique_ptr<MenuSpec>> m_menus;
    std::vector<std::unique_ptr<DialogSpec>> m_dialogs;
};

} // namespace Quorin

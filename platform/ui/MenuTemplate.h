#pragma once
// MENU and MENUEX templates as they lie in resource data, read into a tree of
// items (and written back), plus the Qt menus built from them. Both layouts
// are described the MENUEX way: a type (separator, breaks, right-justified,
// radio check) and a state (disabled, checked, default).

#include "platform/ui/TemplateReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace mox::ui {

// Flags of the plain MENU layout.
enum : std::uint16_t {
    MF_GRAYED = 0x1,
    MF_DISABLED = 0x2,
    MF_BITMAP = 0x4,
    MF_CHECKED = 0x8,
    MF_POPUP = 0x10,
    MF_MENUBARBREAK = 0x20,
    MF_MENUBREAK = 0x40,
    MF_END = 0x80,
    MF_OWNERDRAW = 0x100,
    MF_HELP = 0x4000
};
// Types and states of the MENUEX layout (and of MenuItem).
enum : std::uint32_t {
    MFT_STRING = 0x0,
    MFT_BITMAP = 0x4,
    MFT_MENUBARBREAK = 0x20,
    MFT_MENUBREAK = 0x40,
    MFT_OWNERDRAW = 0x100,
    MFT_RADIOCHECK = 0x200,
    MFT_SEPARATOR = 0x800,
    MFT_RIGHTJUSTIFY = 0x4000,
    MFS_GRAYED = 0x3,
    MFS_DISABLED = 0x3,
    MFS_CHECKED = 0x8,
    MFS_HILITE = 0x80,
    MFS_DEFAULT = 0x1000
};

struct MenuItem {
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    std::uint32_t state = 0;
    std::uint32_t helpId = 0; // popups of MENUEX templates
    std::string text; // with "&" mnemonics and an optional "\t" accelerator text
    bool popup = false;
    std::vector<MenuItem> children;

    bool isSeparator() const { return type & MFT_SEPARATOR; }
    bool isDisabled() const { return state & MFS_DISABLED; }
    bool isChecked() const { return state & MFS_CHECKED; }
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuTemplate {
    bool extended = false;
    std::uint32_t helpId = 0;
    std::vector<MenuItem> items;
    friend bool operator==(const MenuTemplate&, const MenuTemplate&) = default;
};

std::optional<MenuTemplate> parseMenuTemplate(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
inline std::optional<MenuTemplate> parseMenuTemplate(const std::vector<std::uint8_t>& bytes,
                                                     std::string* error = nullptr)
{
    return parseMenuTemplate(bytes.data(), bytes.size(), error);
}
std::vector<std::uint8_t> writeMenuTemplate(const MenuTemplate& t);

// Qt menus from a template. Every command action carries its id
// (commandId()); separators, disabled and checked states are kept. The
// top-level items become the bar's menus (a top-level command becomes an
// action on the bar).
QMenuBar* buildMenuBar(const MenuTemplate& t, QWidget* parent = nullptr);
// Rebuilds an existing bar from a template (its old menus are removed first),
// as a language change does with the menus of open windows.
void fillMenuBar(QMenuBar* bar, const MenuTemplate& t);
// A popup from a list of items (e.g. the children of one top-level popup).
QMenu* buildPopupMenu(const std::vector<MenuItem>& items, QWidget* parent = nullptr);
// Fills an existing menu (its old entries are removed first).
void fillMenu(QMenu* menu, const std::vector<MenuItem>& items);
// The command id of an action built here; 0 for none.
int commandId(const QAction* action);
// Gives an action made elsewhere a command id (menu entries filled at run time).
void setCommandId(QAction* action, int id);
// The action with the command id inside a menu or bar tree, or null.
QAction* findCommand(QWidget* menuOrBar, int id);

} // namespace mox::ui

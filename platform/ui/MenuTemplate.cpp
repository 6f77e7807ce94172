/*
 * Turns the bytes of a menu resource into a tree of MenuItem values and back, and builds Qt menus
 * from that tree. parseMenuTemplate reads the header and picks one of two recursive readers by
 * version; both fill the same item form, so the Qt builders need not know which layout the data
 * had. writeMenuTemplate runs the matching recursive writer. The builders store a command's id as
 * a property on its QAction, and findCommand later walks the live menus by that property.
 */
#include "platform/ui/MenuTemplate.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace mox::ui {

namespace {

constexpr int kMaxDepth = 32; // deeper nesting is taken as corrupt data

// Returns false in every case, so a reader can report and give up in one statement. A false from a
// deeper level is passed up without calling this again, so the message keeps the innermost offset.
bool fail(std::string* error, const std::string& what, std::size_t offset)
{
    if (error)
        *error = "menu template: " + what + " at byte " + std::to_string(offset);
    return false;
}

bool readPlain(TemplateReader& r, std::vector<MenuItem>& out, int depth, std::string* error)
{
    // The top level is depth 0, so depth 32 is still read and depth 33 is refused; this bounds the
    // recursion on corrupt input.
    if (depth > kMaxDepth)
        return fail(error, "nesting too deep", r.offset());
    for (;;) {
        std::uint16_t flags = 0;
        if (!r.u16(flags))
            return fail(error, "truncated item", r.offset());
        MenuItem item;
        item.popup = flags & MF_POPUP;
        if (!item.popup) {
            std::uint16_t id = 0;
            if (!r.u16(id))
                return fail(error, "truncated item id", r.offset());
            item.id = id;
        }
        if (!r.text(item.text))
            return fail(error, "truncated item text", r.offset());
        // The plain bits already have the values of the MENUEX ones: MF_GRAYED (1) or MF_DISABLED
        // (2) alone meets MFS_DISABLED (3), and MF_HELP equals MFT_RIGHTJUSTIFY (0x4000).
        item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        item.type = flags & (MF_BITMAP | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_HELP);
        // A separator is a command with id 0, no flags and no text.
        if (!item.popup && item.id == 0 && item.text.empty() && !(flags & ~MF_END))
            item.type |= MFT_SEPARATOR;
        if (item.popup && !readPlain(r, item.children, depth + 1, error))
            return false;
        out.push_back(std::move(item));
        // The end flag closes this level only and is tested after the children: a popup with flags
        // 0x90 is the last of its level, yet its own items still follow it.
        if (flags & MF_END)
            return true;
    }
}

bool readExtended(TemplateReader& r, std::vector<MenuItem>& out, int depth, std::string* error)
{
    if (depth > kMaxDepth)
        return fail(error, "nesting too deep", r.offset());
    for (;;) {
        // Texts vary in length, so an item can end anywhere; the next one starts at a multiple of
        // 4.
        r.align(4);
        MenuItem item;
        std::uint16_t resInfo = 0;
        if (!r.u32(item.type) || !r.u32(item.state) || !r.u32(item.id) || !r.u16(resInfo))
            return fail(error, "truncated item", r.offset());
        if (!r.text(item.text))
            return fail(error, "truncated item text", r.offset());
        item.popup = resInfo & 0x01;
        if (item.popup) {
            r.align(4);
            if (!r.u32(item.helpId))
                return fail(error, "truncated popup help id", r.offset());
            if (!readExtended(r, item.children, depth + 1, error))
                return false;
        }
        out.push_back(std::move(item));
        if (resInfo & 0x80)
            return true;
    }
}

void writePlain(TemplateWriter& w, const std::vector<MenuItem>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // Only bits known to the plain layout are kept; MFT_RADIOCHECK (0x200) and MFS_DEFAULT
        // (0x1000), for example, are dropped.
        std::uint16_t flags =
            std::uint16_t((item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED))
                          | (item.type & (MF_BITMAP | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_HELP)));
        if (item.popup)
            flags |= MF_POPUP;
        // The end mark comes from the position in the list, not from the item.
        if (i + 1 == items.size())
            flags |= MF_END;
        w.u16(flags);
        // Ids have 16 bits here: 0x12345 would be written as 0x2345.
        if (!item.popup)
            w.u16(std::uint16_t(item.id));
        w.text(item.isSeparator() ? std::string() : item.text);
        if (item.popup)
            writePlain(w, item.children);
    }
}

void writeExtended(TemplateWriter& w, const std::vector<MenuItem>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        w.align(4);
        w.u32(item.type);
        w.u32(item.state);
        w.u32(item.id);
        // A popup that is last in its list gets 0x81, a command in the middle 0.
        w.u16(std::uint16_t((item.popup ? 0x01 : 0) | (i + 1 == items.size() ? 0x80 : 0)));
        w.text(item.text);
        if (item.popup) {
            w.align(4);
            w.u32(item.helpId);
            writeExtended(w, item.children);
        }
    }
}

} // namespace

std::optional<MenuTemplate> parseMenuTemplate(const std::uint8_t* data, std::size_t size, std::string* error)
{
    if (!data)
        size = 0;
    TemplateReader r(data, size);
    MenuTemplate t;
    std::uint16_t version = 0, offset = 0;
    if (!r.u16(version) || !r.u16(offset)) {
        fail(error, "too short for a header", r.offset());
        return std::nullopt;
    }
    if (version == 1) {
        t.extended = true;
        // The offset counts from byte 4, just behind the two header words. With an offset of 4 the
        // items start at byte 8, after the help id.
        if (!r.u32(t.helpId) || !r.seek(4 + std::size_t(offset))) {
            fail(error, "bad header", r.offset());
            return std::nullopt;
        }
        // No bytes after the header means a menu without items; the reader would report a
        // truncated item.
        if (!r.atEnd() && !readExtended(r, t.items, 0, error))
            return std::nullopt;
    } else if (version == 0) {
        if (!r.seek(4 + std::size_t(offset))) {
            fail(error, "bad header", r.offset());
            return std::nullopt;
        }
        if (!r.atEnd() && !readPlain(r, t.items, 0, error))
            return std::nullopt;
    } else {
        fail(error, "unknown version " + std::to_string(version), 0);
        return std::nullopt;
    }
    return t;
}

std::vector<std::uint8_t> writeMenuTemplate(const MenuTemplate& t)
{
    TemplateWriter w;
    if (t.extended) {
        w.u16(1);
        w.u16(4);
        w.u32(t.helpId);
        writeExtended(w, t.items);
    } else {
        w.u16(0);
        w.u16(0);
        writePlain(w, t.items);
    }
    return std::move(w.data());
}

namespace {
const char* const kCommandProperty = "moxCommandId";

QAction* makeAction(const MenuItem& item, QObject* parent)
{
    auto* action = new QAction(QString::fromStdString(item.text), parent);
    action->setProperty(kCommandProperty, int(item.id));
    action->setEnabled(!item.isDisabled());
    // Only checked items are made checkable, so a click does not toggle the others.
    if (item.isChecked()) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    return action;
}

void addItems(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
        } else if (item.popup) {
            QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
            sub->setEnabled(!item.isDisabled());
            addItems(sub, item.children);
        } else {
            menu->addAction(makeAction(item, menu));
        }
    }
}
} // namespace

void fillMenu(QMenu* menu, const std::vector<MenuItem>& items)
{
    if (!menu)
        return;
    menu->clear();
    addItems(menu, items);
}

QMenu* buildPopupMenu(const std::vector<MenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    addItems(menu, items);
    return menu;
}

QMenuBar* buildMenuBar(const MenuTemplate& t, QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    fillMenuBar(bar, t);
    return bar;
}

void fillMenuBar(QMenuBar* bar, const MenuTemplate& t)
{
    if (!bar)
        return;
    bar->clear();
    for (const MenuItem& item : t.items) {
        if (item.popup) {
            QMenu* menu = bar->addMenu(QString::fromStdString(item.text));
            menu->setEnabled(!item.isDisabled());
            addItems(menu, item.children);
        } else if (!item.isSeparator()) {
            bar->addAction(makeAction(item, bar));
        }
    }
}

void setCommandId(QAction* action, int id)
{
    if (action)
        action->setProperty(kCommandProperty, id);
}

int commandId(const QAction* action)
{
    if (!action)
        return 0;
    // An action without the property gives an invalid variant, which converts to 0.
    return action->property(kCommandProperty).toInt();
}

// Searches depth first in menu order and returns the first match. Id 0 is refused because the
// actions of submenus and separators carry no id and would read as 0.
QAction* findCommand(QWidget* menuOrBar, int id)
{
    if (!menuOrBar || id == 0)
        return nullptr;
    for (QAction* action : menuOrBar->actions()) {
        if (commandId(action) == id)
            return action;
        if (QMenu* sub = action->menu())
            if (QAction* found = findCommand(sub, id))
                return found;
    }
    return nullptr;
}

} // namespace mox::ui

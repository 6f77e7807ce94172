/*
 * Converts accelerator entries between resource bytes and memory, matches key presses against
 * them, and turns an entry into a Qt key sequence. parse() strips the 0x80 end mark from the flags
 * and write() puts it on whichever entry is last. translate() takes the first match in table
 * order, so an earlier entry hides a later one for the same key.
 */
#include "platform/ui/AcceleratorTable.h"

#include "platform/ui/TemplateReader.h"

namespace mox::ui {

std::optional<AcceleratorTable> AcceleratorTable::parse(const std::uint8_t* data, std::size_t size, std::string* error)
{
    if (!data)
        size = 0;
    TemplateReader r(data, size);
    std::vector<Accelerator> entries;
    // Null or empty data gives an empty table, and data that stops after a whole entry needs no
    // end mark; a partial entry fails the whole parse.
    while (!r.atEnd()) {
        Accelerator a;
        std::uint16_t pad = 0;
        if (!r.u16(a.flags) || !r.u16(a.key) || !r.u16(a.command) || !r.u16(pad)) {
            if (error)
                *error = "accelerator table: truncated entry at byte " + std::to_string(r.offset());
            return std::nullopt;
        }
        bool last = a.flags & 0x80;
        a.flags &= 0x7F;
        entries.push_back(a);
        if (last)
            break;
    }
    return AcceleratorTable(std::move(entries));
}

std::vector<std::uint8_t> AcceleratorTable::write() const
{
    TemplateWriter w;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Accelerator& a = entries_[i];
        w.u16(std::uint16_t(a.flags | (i + 1 == entries_.size() ? 0x80 : 0)));
        w.u16(a.key);
        w.u16(a.command);
        w.u16(0);
    }
    return std::move(w.data());
}

std::optional<int> AcceleratorTable::translate(const KeyInfo& key, char32_t typed) const
{
    for (const Accelerator& a : entries_) {
        if (a.flags & FVIRTKEY) {
            if (a.key == key.vk && bool(a.flags & FSHIFT) == key.shift && bool(a.flags & FCONTROL) == key.control
                && bool(a.flags & FALT) == key.alt)
                return a.command;
            continue;
        }
        // Ctrl with a letter replaces the typed character: Ctrl+C gives 'C' - 'A' + 1 = 3.
        char32_t c = typed;
        if (key.control && key.vk >= 'A' && key.vk <= 'Z')
            c = char32_t(key.vk - 'A' + 1);
        // Zero means no character was typed, so it must not match an entry whose key is 0.
        if (c != 0 && c == a.key && bool(a.flags & FALT) == key.alt)
            return a.command;
    }
    return std::nullopt;
}

QKeySequence AcceleratorTable::keySequence(const Accelerator& a)
{
    int mods = 0;
    int qtKey = 0;
    if (a.flags & FVIRTKEY) {
        qtKey = qtKeyFromVirtualKey(a.key);
        if (a.flags & FSHIFT)
            mods |= Qt::SHIFT;
        if (a.flags & FCONTROL)
            mods |= Qt::CTRL;
        if (a.key >= VK_NUMPAD0 && a.key <= VK_DIVIDE)
            mods |= Qt::KeypadModifier;
    } else if (a.key >= 1 && a.key <= 26) {
        // The reverse of translate()'s control codes: key 3 becomes Key_A + 2, shown as Ctrl+C.
        qtKey = Qt::Key_A + (a.key - 1);
        mods |= Qt::CTRL;
    } else {
        qtKey = a.key;
    }
    if (a.flags & FALT)
        mods |= Qt::ALT;
    if (qtKey == 0)
        return {};
    return QKeySequence(QKeyCombination::fromCombined(mods | qtKey));
}

} // namespace mox::ui

/*
 * Keeps the menus and dialogs attached to a library and, on reattach, hands each one's template to
 * the installed window transfer. The lists belong to each object, while the transfer is one
 * pointer shared by all of them. Without a transfer, attaching and detaching still maintain the
 * lists.
 */
#include "base/NlsWindowTexts.h"

#include "base/NlsThrow.h"

#include "platform/resources/ResourceFile.h"

#include <atomic>
#include <new>

namespace Quorin {

namespace {

// Atomic, so that installing a transfer and reading the pointer may happen on different threads.
std::atomic<vCNlsWindowTransfer*> g_transfer{nullptr};

// The result points into the source's own entry and must not outlive it; null means no source or
// no such resource.
const std::vector<std::uint8_t>* findTemplate(const mox::res::ResourceFile* source, mox::res::ResType type,
                                              std::uint32_t id)
{
    if (source == nullptr)
        return nullptr;
    const mox::res::ResourceEntry* entry = source->find(type, mox::res::ResId(static_cast<std::uint16_t>(id)));
    return entry != nullptr ? &entry->data : nullptr;
}

} // namespace

void setWindowTransfer(vCNlsWindowTransfer* transfer) { g_transfer = transfer; }
vCNlsWindowTransfer* getWindowTransfer() { return g_transfer; }

void vCNlsWindowTexts::attachMenu(HWND window, std::uint32_t menuId)
{
    if (window == nullptr)
        NLS_THROW(InvalidParameter, 1, "hwndMainWindow is invalid", "vCNlsResource::attachMenu 1");
    try {
        // Windows are not checked for duplicates: attaching one twice makes two records, and each
        // detach removes the first match.
        m_menus.push_back(std::make_unique<MenuSpec>(MenuSpec{window, menuId}));
    } catch (const std::bad_alloc&) {
        NLS_THROW(MemoryException, 2, "MenuSpec", "vCNlsResource::attachMenu 2");
    }
}

void vCNlsWindowTexts::attachDialog(HWND dialog, std::uint32_t dialogId, bool matchById)
{
    if (dialog == nullptr)
        NLS_THROW(InvalidParameter, 1, "hwndDlg is invalid", "vCNlsResource::attachDialog 1");
    try {
        m_dialogs.push_back(std::make_unique<DialogSpec>(DialogSpec{dialog, dialogId, matchById}));
    } catch (const std::bad_alloc&) {
        NLS_THROW(MemoryException, 2, "DialogSpec", "vCNlsResource::attachDialog 2");
    }
}

bool vCNlsWindowTexts::detachMenu(HWND window)
{
    for (auto it = m_menus.begin(); it != m_menus.end(); ++it)
        if ((*it)->window == window) {
            // Empties the live menu as well, whereas detachDialog leaves the dialog's texts as
            // they are.
            if (vCNlsWindowTransfer* transfer = g_transfer)
                transfer->clearMenu(window);
            m_menus.erase(it);
            return true;
        }
    return false;
}

bool vCNlsWindowTexts::detachDialog(HWND dialog)
{
    for (auto it = m_dialogs.begin(); it != m_dialogs.end(); ++it)
        if ((*it)->dialog == dialog) {
            m_dialogs.erase(it);
            return true;
        }
    return false;
}

void vCNlsWindowTexts::reattach(const mox::res::ResourceFile* source) const
{
    // Read once, so the whole pass uses the same transfer even if another is installed meanwhile.
    vCNlsWindowTransfer* transfer = g_transfer;
    if (transfer == nullptr)
        return;
    for (const auto& menu : m_menus)
        if (const auto* bytes = findTemplate(source, mox::res::ResType::Menu, menu->menuId & 0xFFFF))
            transfer->rebuildMenu(menu->window, *bytes);
    for (const auto& dialog : m_dialogs)
        if (const auto* bytes = findTemplate(source, mox::res::ResType::Dialog, dialog->dialogId & 0xFFFF))
            transfer->copyDialogTexts(dialog->dialog, *bytes, dialog->matchById);
}

} // namespace Quorin

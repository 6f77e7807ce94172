/*
 * Builds a checker dialog from its template in the program's own resources and chooses the widget
 * for its list boxes by their style. Null comes back when the resources cannot be loaded or hold
 * no such dialog.
 */
#include "install/checker/CheckerResources.h"

#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResId.h"
#include "platform/ui/ListTabStops.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowStyles.h"

#include <QListWidget>

namespace {
constexpr std::uint32_t kOwnerDrawFixed = 0x10; // list box style: entries of one height drawn by the owner
}

std::unique_ptr<mox::ui::TemplateDialog> BuildCheckerDialog(std::uint16_t id, QWidget* parent)
{
    using namespace mox;
    res::ResourceFile own;
    if (!res::loadOwnModuleResources(own))
        return nullptr;
    // entry refers to data held by own, so the dialog has to be built before own goes out of
    // scope.
    const res::ResourceEntry* entry = own.find(res::ResType::Dialog, res::ResId(id));
    if (entry == nullptr)
        return nullptr;
    ui::DialogBuildOptions options;
    options.parent = parent;
    options.classes["listbox"] = [](const ui::DialogItem& item, QWidget* p) -> QWidget* {
        if (item.style & kOwnerDrawFixed)
            return ui::makeTemplateListBox(item, p);
        auto* list = new QListWidget(p);
        // No stops are given here; CCheckPage::ShowDetails later sets one for the detail list from
        // its measured labels.
        ui::setListTabStops(list, {});
        list->setHorizontalScrollBarPolicy((item.style & ui::WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
        return list;
    };
    return ui::buildDialog(entry->data, options);
}

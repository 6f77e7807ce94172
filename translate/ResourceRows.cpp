// The resource rows of the left tree: type rows, dialog, menu and
// string-block rows, and how each fills the right tree.

#include "platform/text/Utf16.h"
#include "translate/DialogRow.h"
#include "translate/MenuRow.h"
#include "translate/ModuleRow.h"
#include "translate/ResourceNames.h"
#include "translate/StringBlockRow.h"

#include <cstdio>

namespace mox::translate {

namespace {

// Adds a text row; grayed when the module's text is empty.
int addRow(std::vector<CTextRow>& out, const CResTexts& texts, int key, int kind, int parent)
{
    std::string module, translation;
    texts.GetTexts(key, kind, module, translation);
    out.push_back({key, kind, parent, module.empty()});
    return int(out.size()) - 1;
}

} // namespace

std::string CResTypeRow::DisplayText() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, " [%08x: ", language_);
    return ResourceTypeName(type_) + buf + LanguageName(language_) + "/" + SubLanguageName(language_) + "]";
}

const res::ResourceFile& CResourceRow::Module() const { return owner_->Owner()->Module(); }

std::string CDialogRow::DisplayText() const
{
    // The right tree may be showing this dialog's texts: data loaded for
    // them stays loaded.
    std::string caption;
    const bool held = texts_.IsLoaded();
    if (held || texts_.Load(Module(), Key())) {
        caption = text::utf16ToUtf8(texts_.Caption());
        if (!held)
            texts_.Release();
    }
    return std::to_string(id_.ordinal()) + " \"" + caption + "\"";
}

bool CDialogRow::FillTexts(std::vector<CTextRow>& out)
{
    out.clear();
    if (!texts_.Load(Module(), Key()))
        return false;
    const DialogLayout& layout = texts_.Layout();
    int last = -1;
    TextRef ref;
    if (texts_.TemplateText(0, ref) && !ref.ordinal)
        last = addRow(out, texts_, ref.key, ref.kind, -1);
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        const DialogItemLayout& item = layout.items[i];
        if (!item.titleIsOrdinal)
            last = addRow(out, texts_, int(item.title), item.kind, -1);
        // Its list and combo box strings below it (below the last row when
        // the control itself has no text row).
        for (const DialogInitRecord& r : texts_.InitRecords())
            if (r.isString && r.control == item.id)
                addRow(out, texts_, int(r.start + 4), kInitText, last);
    }
    return true;
}

std::string CMenuRow::DisplayText() const { return std::to_string(id_.ordinal()); }

bool CMenuRow::FillTexts(std::vector<CTextRow>& out)
{
    out.clear();
    if (!texts_.Load(Module(), Key()))
        return false;
    const auto& items = texts_.Layout().items;
    std::size_t i = 0;
    // A pop-up's items follow it; an item that ends its level closes it.
    auto level = [&](auto&& self, int parent) -> void {
        while (i < items.size()) {
            const MenuItemLayout& item = items[i++];
            const int row = addRow(out, texts_, int(item.text), kMenuText, parent);
            if (item.popup)
                self(self, row);
            if (item.endsLevel)
                return;
        }
    };
    level(level, -1);
    return true;
}

std::string CStringBlockRow::DisplayText() const { return std::to_string((id_.ordinal() - 1) * 16); }

bool CStringBlockRow::FillTexts(std::vector<CTextRow>& out)
{
    out.clear();
    if (!texts_.Load(Module(), Key()))
        return false;
    TextRef ref;
    for (int i = 0; texts_.TemplateText(i, ref); ++i)
        addRow(out, texts_, ref.key, ref.kind, -1);
    return true;
}

} // namespace mox::translate

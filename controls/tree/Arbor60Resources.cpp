#include "controls/tree/Arbor60Resources.h"

#include "base/Nls.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"
#include "platform/ui/TemplateDialog.h"

#include <filesystem>

namespace mox::tree {

namespace {

// The language library, read afresh so that a language change shows at the next use.
bool loadLibrary(res::ResourceFile& out)
{
    const std::string code = Quorin::vCNls::readRegistryLanguage();
    if (!Quorin::vCNls::isLanguageCode(code))
        return false;
    const std::filesystem::path module = res::ownModulePath();
    const std::filesystem::path library = module.parent_path() / ("Arbor60" + code + ".res");
    return std::filesystem::exists(library) && out.load(library.string());
}

template <class F>
auto fromResources(F&& f) -> decltype(f(std::declval<const res::ResourceFile&>()))
{
    res::ResourceFile library;
    if (loadLibrary(library))
        if (auto found = f(library))
            return found;
    res::ResourceFile own;
    if (res::loadOwnModuleResources(own))
        return f(own);
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> loadArbor60Resource(res::ResType type, std::uint16_t id)
{
    return fromResources([&](const res::ResourceFile& file) -> std::optional<std::vector<std::uint8_t>> {
        if (const res::ResourceEntry* e = file.find(type, res::ResId(id)))
            return e->data;
        return std::nullopt;
    });
}

std::optional<std::string> loadArbor60String(std::uint16_t id)
{
    return fromResources([&](const res::ResourceFile& file) -> std::optional<std::string> {
        auto text = res::readStringAnyLanguage(file, id);
        if (!text || text->empty())
            return std::nullopt;
        return text;
    });
}

void showAboutBox(QWidget* parent)
{
    const auto bytes = loadArbor60Resource(res::ResType::Dialog, IDD_ABOUTBOX_ARBOR60);
    if (!bytes)
        return;
    ui::DialogBuildOptions options;
    options.parent = parent;
    auto dialog = ui::buildDialog(*bytes, options);
    if (dialog)
        dialog->exec();
}

} // namespace mox::tree

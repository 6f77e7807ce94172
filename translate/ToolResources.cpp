/*
 * Looks up the tool's menus, strings, bitmaps and dialogs, first in a language library and then in
 * the resources built into the tool. The constructor loads the built-in ones into own_ and hands
 * them to the language support, which finds the library. Data, String and BuildDialog then try
 * library_ before own_, resource by resource, while LoadBitmap leaves the search to the language
 * support.
 */
#include "translate/ToolResources.h"

#include "base/NlsException.h"
#include "base/NlsResource.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/StringTable.h"
#include "platform/system/OwnModule.h"

#include <cstdio>

namespace mox::translate {

namespace {

constexpr std::uint16_t RT_MENU = 4;
constexpr std::uint16_t RT_DIALOG = 5;
constexpr std::uint16_t RT_DLGINIT = 240;

} // namespace

CToolResources::CToolResources(const std::string& toolPath)
{
    res::loadResourcesOfFile(toolPath, own_); // a tool without resources builds nothing
    // The language support gets the path without its suffix: "x/tool.so" becomes "x/tool". A path
    // without that suffix is passed on whole.
    std::string base = toolPath;
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0)
        base.resize(base.size() - 3);
    try {
        images_ = std::make_unique<Quorin::CNlsModuleImages>(base, &own_);
        library_ = images_->resources().getModuleHandle();
        if (library_) {
            CQString path;
            images_->resources().getResourceFilename(path);
            libraryPath_ = path;
        }
    } catch (const Quorin::vCNlsException::BaseException& e) {
        // A library whose version cannot be read is not used.
        e.writeTrace(0);
        // The exception can come after library_ was set, when the file name is asked for, so it is
        // reset here; libraryPath_ is then still empty.
        library_ = nullptr;
    }
}

// The default is cleared only while it points at own_, which would dangle after this; a default
// that another module has set stays.
CToolResources::~CToolResources()
{
    // The language support's default module is this object's: forget it.
    if (Quorin::vCNlsResource::getDefaultModule() == &own_)
        Quorin::vCNlsResource::setDefaultModule(nullptr);
}

std::unique_ptr<CToolResources> CToolResources::Own() { return std::make_unique<CToolResources>(sys::OwnModulePath()); }

std::optional<std::vector<std::uint8_t>> CToolResources::Data(std::uint16_t type, std::uint16_t id) const
{
    for (const res::ResourceFile* file : {library_, &own_})
        if (file)
            if (const res::ResourceEntry* entry = file->find(res::ResId(type), res::ResId(id)))
                return entry->data;
    return std::nullopt;
}

std::optional<std::string> CToolResources::String(std::uint32_t id) const
{
    for (const res::ResourceFile* file : {library_, &own_})
        if (file)
            if (auto text = res::readStringAnyLanguage(*file, id))
                return text;
    return std::nullopt;
}

std::optional<ui::MenuTemplate> CToolResources::Menu(std::uint16_t id) const
{
    if (auto bytes = Data(RT_MENU, id))
        return ui::parseMenuTemplate(*bytes);
    return std::nullopt;
}

ui::Bitmap CToolResources::LoadBitmap(std::uint32_t id)
{
    // images_ is null when its constructor threw in ours.
    if (!images_)
        return {};
    try {
        return Quorin::toBitmap(images_->resources().loadBitmap(id));
    } catch (const Quorin::vCNlsException::BaseException& e) {
        e.writeTrace(0);
        return {};
    }
}

std::unique_ptr<ui::TemplateDialog> CToolResources::BuildDialog(std::uint16_t id, ui::DialogBuildOptions options,
                                                                std::string* error) const
{
    // The template and its dialog-init data from the same file; a damaged
    // one in the library gives way to the tool's own.
    std::string problems;
    for (const res::ResourceFile* file : {library_, &own_}) {
        if (!file)
            continue;
        const res::ResourceEntry* entry = file->find(res::ResId(RT_DIALOG), res::ResId(id));
        if (!entry)
            continue;
        // Taken from the same file as the template; when it is absent, an empty block is passed
        // instead.
        const res::ResourceEntry* init = file->find(res::ResId(RT_DLGINIT), res::ResId(id));
        std::string why;
        if (auto dialog =
                ui::buildDialog(entry->data, options, &why, init ? init->data : std::vector<std::uint8_t>{})) {
            if (!problems.empty())
                std::fprintf(stderr, "Glossa60: %s\n", problems.c_str());
            return dialog;
        }
        // Reasons are gathered across both files and joined by "; ". If the second file then
        // succeeds, they go to stderr and *error stays untouched.
        problems += (problems.empty() ? "" : "; ") + std::string(file == library_ ? libraryPath_ : "the tool")
                    + ": dialog " + std::to_string(id) + ": " + why;
    }
    // No gathered reason means that neither file holds the template, so it is reported as missing
    // and not as damaged.
    if (error)
        *error = problems.empty() ? "dialog template " + std::to_string(id) + " is missing" : problems;
    return nullptr;
}

} // namespace mox::translate

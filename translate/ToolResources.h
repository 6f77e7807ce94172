#pragma once
// The translation tool's own resources (its dialogs 1000 and 1005, menu 1004,
// prompt strings and type-icon bitmap 1002), as every module takes its
// resources: from its language library <tool path without ".so"><language>.res
// beside it when one is there for the language in the registry and passes
// the version check, else from the resources built into the tool. A resource
// that the library lacks comes from the tool itself, so a library made for an
// older tool still opens its dialogs.

#include "base/ui/NlsImages.h"
#include "platform/resources/ResourceFile.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/TemplateDialog.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mox::translate {

class CToolResources {
public:
    // The resources of the tool at `toolPath` (its shared object).
    explicit CToolResources(const std::string& toolPath);
    ~CToolResources();
    CToolResources(const CToolResources&) = delete;
    CToolResources& operator=(const CToolResources&) = delete;

    // The resources of the calling module (the tool itself).
    static std::unique_ptr<CToolResources> Own();

    // The language library that serves, "" when the built-in resources do.
    const std::string& LibraryPath() const { return libraryPath_; }

    std::optional<std::vector<std::uint8_t>> Data(std::uint16_t type, std::uint16_t id) const;
    std::optional<std::string> String(std::uint32_t id) const;
    std::optional<ui::MenuTemplate> Menu(std::uint16_t id) const;
    // Through the language support (vCNlsResource::loadBitmap); a null bitmap
    // when it is missing (the exception goes to the trace).
    ui::Bitmap LoadBitmap(std::uint32_t id);
    // Dialog `id` with its dialog-init data, built by the UI layer; null with
    // *error when the template is missing or does not parse.
    std::unique_ptr<ui::TemplateDialog> BuildDialog(std::uint16_t id, ui::DialogBuildOptions options,
                                                    std::string* error = nullptr) const;

private:
    res::ResourceFile own_;
    std::unique_ptr<Quorin::CNlsModuleImages> images_;
    const res::ResourceFile* library_ = nullptr;
    std::string libraryPath_;
};

} // namespace mox::translate

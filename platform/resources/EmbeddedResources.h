#pragma once
// A module's own resources: the .res data that mox_embed_resources() places in
// the module's ELF file as the section ".mox_res", found again from the
// module's path. Version information of any file by path reads that data, or
// a plain .res file.

#include "platform/resources/ResourceFile.h"
#include "platform/resources/VersionInfo.h"

#include <string>

namespace mox::res {

inline constexpr const char* kEmbeddedResourceSection = ".mox_res";

// The resources embedded in an ELF file (executable or shared module).
bool loadEmbeddedResources(const std::string& modulePath, ResourceFile& out, ResourceError* error = nullptr);

// The resources of a file: embedded ones for an ELF file, else the file read
// as a .res container.
bool loadResourcesOfFile(const std::string& path, ResourceFile& out, ResourceError* error = nullptr);

// The version information (type 16, the first in file order) of a file as
// loadResourcesOfFile reads it. Fails when the file has none.
bool versionInfoOfFile(const std::string& path, VersionInfo& out, ResourceError* error = nullptr);

// The resources embedded in the calling module (loadEmbeddedResources of
// sys::OwnModulePath()).
bool loadOwnModuleResources(ResourceFile& out, ResourceError* error = nullptr);

// String `id` of the calling module's embedded string table, in the first
// language that has its block; false when there is none. Its shape fits
// CVersion4::FormatLoader, so a module can hand it to the version formatting.
bool loadOwnModuleString(std::uint32_t id, std::string& out);

} // namespace mox::res

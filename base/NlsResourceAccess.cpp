#include "base/NlsResourceAccess.h"

#include "base/NlsResource.h"

#include "platform/resources/ElfSection.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/IconGroup.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"
#include "platform/resources/VersionInfo.h"

#include <algorithm>
#include <unistd.h>

namespace Quorin::nls {

std::int32_t loadModuleResources(const CQString& path, mox::res::ResourceFile& out)
{
    if (path.empty() || ::access(path.c_str(), F_OK) != 0)
        return vCNlsResource::ErrorFileNotFound;
    // A program or module without a readable resource section has no resource data.
    if (mox::res::isElfFile(path))
        return mox::res::loadEmbeddedResources(path, out) ? 0 : vCNlsResource::ErrorResourceDataNotFound;
    return out.load(path) ? 0 : vCNlsResource::ErrorInvalidData;
}

namespace {

// The version information entry of the file, or an error.
std::int32_t findVersionInfo(const CQString& path, std::vector<std::uint8_t>& data)
{
    mox::res::ResourceFile file;
    if (const std::int32_t error = loadModuleResources(path, file); error != 0)
        return error;
    for (std::size_t i = 0; i < file.count(); ++i)
        if (file.entry(i).type == mox::res::ResId(mox::res::ResType::Version)) {
            data = file.entry(i).data;
            return 0;
        }
    return vCNlsResource::ErrorResourceTypeNotFound;
}

} // namespace

std::uint32_t versionInfoSize(const CQString& path, std::int32_t& error)
{
    std::vector<std::uint8_t> data;
    error = findVersionInfo(path, data);
    if (error == 0 && data.empty())
        error = vCNlsResource::ErrorResourceDataNotFound;
    return error == 0 ? static_cast<std::uint32_t>(data.size()) : 0;
}

std::int32_t readVersionInfo(const CQString& path, std::vector<std::uint8_t>& buffer)
{
    std::vector<std::uint8_t> data;
    if (const std::int32_t error = findVersionInfo(path, data); error != 0)
        return error;
    // The file may have changed since its size was asked for.
    if (data.size() > buffer.size())
        return vCNlsResource::ErrorInsufficientBuffer;
    std::copy(data.begin(), data.end(), buffer.begin());
    buffer.resize(data.size());
    mox::res::VersionInfo info;
    return info.parse(buffer) ? 0 : vCNlsResource::ErrorInvalidData;
}

std::int32_t queryFileVersion(const std::vector<std::uint8_t>& buffer, std::uint16_t parts[4])
{
    mox::res::VersionInfo info;
    if (!info.parse(buffer))
        return vCNlsResource::ErrorInvalidData;
    const std::optional<mox::res::FixedFileInfo> fixed = info.fixedInfo();
    if (!fixed)
        return vCNlsResource::ErrorResourceDataNotFound;
    const auto version = fixed->fileVersion();
    for (int i = 0; i < 4; ++i)
        parts[i] = version[i];
    return 0;
}

bool readText(const mox::res::ResourceFile& file, std::uint32_t id, CQString& out, std::int32_t& error)
{
    error = vCNlsResource::ErrorResourceNameNotFound;
    if (id > 0xFFFF)
        return false;
    const mox::res::ResourceEntry* block =
        file.find(mox::res::ResType::String, mox::res::ResId(mox::res::stringBlockId(static_cast<std::uint16_t>(id))));
    if (block == nullptr)
        return false;
    mox::res::ResourceError damage;
    std::optional<std::string> text = mox::res::readString(file, id, block->language, &damage);
    if (!text) {
        error = vCNlsResource::ErrorInvalidData;
        return false;
    }
    if (text->empty())
        return false;
    out = *text;
    error = 0;
    return true;
}

std::optional<std::vector<std::uint8_t>> readBitmap(const mox::res::ResourceFile& file, std::uint32_t id)
{
    const mox::res::ResourceEntry* e =
        file.find(mox::res::ResType::Bitmap, mox::res::ResId(static_cast<std::uint16_t>(id & 0xFFFF)));
    // At least the size field of the bitmap's header.
    if (e == nullptr || e->data.size() < 40)
        return std::nullopt;
    return e->data;
}

std::optional<std::vector<std::uint8_t>> readIconFile(const mox::res::ResourceFile& file, std::uint32_t id, bool cursor)
{
    return mox::res::iconFile(file, mox::res::ResId(static_cast<std::uint16_t>(id & 0xFFFF)), cursor);
}

} // namespace Quorin::nls

#include "base/NlsResourceAccess.h"

#include "base/NlsResource.h"

#include "platform/resources/ElfSection.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/IconGroup.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"
#include "platform/resources/VersionInfo.h"
#include "platform/system/FileStamp.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

namespace Quorin::nls {

namespace {

using mox::sys::FileStamp;

// The resources last read per file. At start the language support asks for
// the same few files many times (their version in three steps, then their
// texts); each ask still looks at the file, and reads it again only when it
// changed since.
struct ReadResources {
    CQString path;
    FileStamp stamp;
    std::shared_ptr<const mox::res::ResourceFile> file;
};
constexpr std::size_t kKeptFiles = 8;
std::mutex g_readMutex;
std::deque<ReadResources> g_read; // newest first, guarded by g_readMutex

std::int32_t readModuleResources(const CQString& path, mox::res::ResourceFile& out)
{
    // A program or module without a readable resource section has no resource data.
    if (mox::res::isElfFile(path))
        return mox::res::loadEmbeddedResources(path, out) ? 0 : vCNlsResource::ErrorResourceDataNotFound;
    return out.load(path) ? 0 : vCNlsResource::ErrorInvalidData;
}

// The file's resources as last read, shared with every asker (never changed
// once read).
std::int32_t sharedModuleResources(const CQString& path, std::shared_ptr<const mox::res::ResourceFile>& out)
{
    FileStamp before;
    if (path.empty() || !mox::sys::stampOf(path.c_str(), before))
        return vCNlsResource::ErrorFileNotFound;
    {
        std::lock_guard lock(g_readMutex);
        for (const ReadResources& kept : g_read)
            if (kept.path == path && kept.stamp == before) {
                out = kept.file;
                return 0;
            }
    }
    auto file = std::make_shared<mox::res::ResourceFile>();
    const std::int32_t result = readModuleResources(path, *file);
    if (result != 0)
        return result;
    out = file;
    // Kept only when the file stayed the same while it was read.
    FileStamp after;
    if (mox::sys::stampOf(path.c_str(), after) && after == before) {
        std::lock_guard lock(g_readMutex);
        std::erase_if(g_read, [&](const ReadResources& kept) { return kept.path == path; });
        g_read.push_front({path, before, std::move(file)});
        if (g_read.size() > kKeptFiles)
            g_read.pop_back();
    }
    return 0;
}

} // namespace

std::int32_t loadModuleResources(const CQString& path, mox::res::ResourceFile& out)
{
    std::shared_ptr<const mox::res::ResourceFile> file;
    const std::int32_t result = sharedModuleResources(path, file);
    if (result == 0)
        out = *file;
    return result;
}

namespace {

// The version information entry of the file, or an error.
std::int32_t findVersionInfo(const CQString& path, std::vector<std::uint8_t>& data)
{
    std::shared_ptr<const mox::res::ResourceFile> file;
    if (const std::int32_t error = sharedModuleResources(path, file); error != 0)
        return error;
    for (std::size_t i = 0; i < file->count(); ++i)
        if (file->entry(i).type == mox::res::ResId(mox::res::ResType::Version)) {
            data = file->entry(i).data;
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

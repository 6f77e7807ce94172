/*
 * Parses, edits and writes .res containers held in memory. load reads a whole file and hands it to
 * loadBytes, which keeps each entry twice: decoded, and as the raw bytes it came from. set and
 * setData clear the raw bytes of the entry they change, and that empty vector is what tells
 * toBytes and entryBytes to lay the entry out again with serializeEntry. save writes the result of
 * toBytes. Lookups are linear scans in file order, and the pointers they return may dangle once
 * the entry list changes.
 */
#include "platform/resources/ResourceFile.h"

#include "platform/resources/ByteIo.h"
#include "platform/system/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace mox::res {

using namespace detail;

namespace {

// Fixed part after TYPE and NAME: DataVersion, MemoryFlags, LanguageId, Version, Characteristics.
constexpr std::uint32_t kFixedTail = 16;
// The two size fields, two ordinal ids and the fixed tail: 8 + 4 + 4 + 16 = 32.
constexpr std::uint32_t kMinHeader = 8 + 4 + 4 + kFixedTail;
// Language resource libraries are small; this only stops a damaged or foreign
// file from being read into memory whole.
constexpr std::uint64_t kMaxFileSize = 512ull * 1024 * 1024;

// Stands in for marker_ in toBytes when no file has been read; the bytes not listed are zero.
const std::uint8_t kMarker[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};

// Reads TYPE or NAME at `pos` inside [.., end); advances pos.
bool readId(std::span<const std::uint8_t> bytes, std::uint64_t& pos, std::uint64_t end, ResId& out, const char* what,
            ResourceError* error)
{
    // Needs pos <= end <= bytes.size() on entry, because the unsigned end - pos would wrap
    // otherwise. Each advance below follows a length check, which keeps this true for the next
    // call.
    if (end - pos < 2)
        return failAt(error, pos, std::string("resource ") + what + " runs past the entry header");
    if (rd16(&bytes[pos]) == 0xFFFF) {
        if (end - pos < 4)
            return failAt(error, pos, std::string("resource ") + what + " ordinal runs past the entry header");
        out = ResId(rd16(&bytes[pos + 2]));
        pos += 4;
        return true;
    }
    std::u16string text;
    std::uint64_t p = pos;
    for (;;) {
        // Reported at pos, the start of the id, not at p where the text ran out; pos itself moves
        // only on success.
        if (end - p < 2)
            return failAt(error, pos,
                          std::string("resource ") + what + " text is not terminated inside the entry header");
        std::uint16_t c = rd16(&bytes[p]);
        p += 2;
        if (c == 0)
            break;
        text.push_back(static_cast<char16_t>(c));
    }
    // A text with nothing before its terminator still becomes a text id, not ordinal 0.
    out = ResId::fromUtf16(std::move(text));
    pos = p;
    return true;
}

void writeId(std::vector<std::uint8_t>& out, const ResId& id)
{
    if (id.isOrdinal()) {
        put16(out, 0xFFFF);
        put16(out, id.ordinal());
    } else {
        for (char16_t c : id.utf16())
            put16(out, static_cast<std::uint16_t>(c));
        put16(out, 0);
    }
}

std::string errnoText() { return std::strerror(errno); }

} // namespace

// Padding is relative to the entry because out starts empty. With an ordinal type and the name
// "AB" the ids end at 8 + 4 + 6 = 18, padding gives 20 and the tail ends the header at 36. Five
// data bytes then make 41, padded to 44, while the size field still says 5.
std::vector<std::uint8_t> serializeEntry(const ResourceEntry& e)
{
    std::vector<std::uint8_t> out;
    put32(out, static_cast<std::uint32_t>(e.data.size()));
    put32(out, 0); // header size, patched below
    writeId(out, e.type);
    writeId(out, e.name);
    padTo4(out);
    put32(out, e.dataVersion);
    put16(out, e.memoryFlags);
    put16(out, e.language);
    put32(out, e.version);
    put32(out, e.characteristics);
    // Must come before the data is appended, while out.size() is still the header size alone.
    poke32(out, 4, static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
    padTo4(out);
    return out;
}

bool ResourceFile::load(const std::string& path, ResourceError* error)
{
    // The failures before loadBytes would otherwise leave the previous content in place.
    clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, "cannot open resource file " + path + ": " + errnoText());
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return fail(error, "cannot read resource file " + path);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(size) > kMaxFileSize)
        return fail(error, "resource file " + path + " is too large (" + std::to_string(size) + " bytes)");
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and is turned down by loadBytes, which reports it as empty.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return fail(error, "cannot read resource file " + path);
    if (!loadBytes(bytes, error)) {
        if (error)
            error->message = path + ": " + error->message;
        return false;
    }
    return true;
}

// Works on local lists and assigns the members only at the end, so a failure at any entry leaves
// the object empty rather than half filled. The span must not view this object's own entries,
// because clear() destroys them first.
bool ResourceFile::loadBytes(std::span<const std::uint8_t> bytes, ResourceError* error)
{
    clear();
    std::vector<std::uint8_t> marker;
    std::vector<Stored> parsed;
    const std::uint64_t size = bytes.size();
    if (size == 0)
        return failAt(error, 0, "empty resource file");
    // The 16-bit format starts its first entry with a 0xFF type marker byte.
    if (bytes[0] == 0xFF)
        return failAt(error, 0, "a 16-bit resource file, not the 32-bit format");
    std::uint64_t pos = 0;
    bool first = true;
    while (pos < size) {
        const std::uint64_t left = size - pos;
        if (left < 8)
            return failAt(error, pos, "entry header truncated: " + std::to_string(left) + " bytes left");
        const std::uint32_t dataSize = rd32(&bytes[pos]);
        const std::uint32_t headerSize = rd32(&bytes[pos + 4]);
        // The minimum also guarantees progress: pos grows by at least 32 each round, so the loop
        // ends.
        if (headerSize < kMinHeader)
            return failAt(error, pos,
                          "entry header size " + std::to_string(headerSize) + " is below the minimum of 32");
        if (headerSize > left)
            return failAt(error, pos,
                          "entry header of " + std::to_string(headerSize) + " bytes runs past the end ("
                              + std::to_string(left) + " bytes left)");
        const std::uint64_t headerEnd = pos + headerSize;
        Stored s;
        std::uint64_t p = pos + 8;
        if (!readId(bytes, p, headerEnd, s.entry.type, "type", error)
            || !readId(bytes, p, headerEnd, s.entry.name, "name", error))
            return false;
        // Alignment counts from the entry's start, not the file's: ids that end 18 bytes in put
        // the fixed part at 20.
        p = pos + align4(p - pos);
        // Aligning can push p beyond headerEnd, so that is tested before the unsigned subtraction.
        // A header longer than needed is accepted, as the data is found through headerEnd and not
        // through p.
        if (p > headerEnd || headerEnd - p < kFixedTail)
            return failAt(error, pos,
                          "entry header of " + std::to_string(headerSize)
                              + " bytes is too short for its type and name");
        s.entry.dataVersion = rd32(&bytes[p]);
        s.entry.memoryFlags = rd16(&bytes[p + 4]);
        s.entry.language = rd16(&bytes[p + 6]);
        s.entry.version = rd32(&bytes[p + 8]);
        s.entry.characteristics = rd32(&bytes[p + 12]);
        // headerEnd is at most size after the check above, so the subtraction cannot wrap.
        if (dataSize > size - headerEnd)
            return failAt(error, pos,
                          "entry data of " + std::to_string(dataSize) + " bytes runs past the end ("
                              + std::to_string(size - headerEnd) + " bytes left)");
        // For an entry at 32 with 36 header bytes and 5 data bytes, dataEnd is 73 and next is 76;
        // if the file ends at 73, next is 73 and the loop stops.
        const std::uint64_t dataEnd = headerEnd + dataSize;
        // The last entry may lack its padding; anything else must be padded.
        const std::uint64_t next = std::min<std::uint64_t>(pos + align4(dataEnd - pos), size);
        s.entry.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerEnd),
                            bytes.begin() + static_cast<std::ptrdiff_t>(dataEnd));
        // Covers header, data and padding as found, including header bytes that are not decoded,
        // so that toBytes can repeat them.
        s.raw.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                     bytes.begin() + static_cast<std::ptrdiff_t>(next));
        // Only the first entry is tested; a later one with type 0 and name 0 is kept as an
        // ordinary entry.
        if (first) {
            const bool isMarker = dataSize == 0 && s.entry.type.isOrdinal() && s.entry.type.ordinal() == 0
                                  && s.entry.name.isOrdinal() && s.entry.name.ordinal() == 0;
            if (!isMarker)
                return failAt(error, 0, "not a 32-bit resource file: the leading empty entry is missing");
            marker = std::move(s.raw);
            first = false;
        } else {
            parsed.push_back(std::move(s));
        }
        pos = next;
    }
    marker_ = std::move(marker);
    entries_ = std::move(parsed);
    return true;
}

std::vector<std::uint8_t> ResourceFile::toBytes() const
{
    std::vector<std::uint8_t> out;
    if (marker_.empty())
        out.assign(std::begin(kMarker), std::end(kMarker));
    else
        out = marker_;
    // Each piece is padded before the next one starts, which keeps every entry on a multiple of 4.
    // It matters when the piece was last in its file and came without padding but now has an entry
    // behind it.
    padTo4(out);
    for (const Stored& s : entries_) {
        if (!s.raw.empty()) {
            out.insert(out.end(), s.raw.begin(), s.raw.end());
            padTo4(out);
        } else {
            // No raw bytes means the entry was added or changed since loading; serializeEntry pads
            // it itself.
            auto bytes = serializeEntry(s.entry);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    return out;
}

bool ResourceFile::save(const std::string& path, ResourceError* error) const
{
    const std::vector<std::uint8_t> bytes = toBytes();
    sys::ReplaceFileError replaceError;
    if (sys::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         &replaceError))
        return true;
    const std::string reason = std::strerror(replaceError.code);
    switch (replaceError.stage) {
    case sys::ReplaceFileError::createTemporary:
        return fail(error, "cannot create a temporary file beside " + path + ": " + reason);
    case sys::ReplaceFileError::write:
        return fail(error, "cannot write " + path + ": " + reason);
    case sys::ReplaceFileError::rename:
        // Leaves the switch for the general message below, which also serves a stage that has no
        // case here.
        break;
    case sys::ReplaceFileError::swapped:
        return fail(error, "another file took the place of " + path + " while it was written");
    }
    return fail(error, "cannot replace " + path + ": " + reason);
}

std::vector<std::uint8_t> ResourceFile::entryBytes(std::size_t index) const
{
    const Stored& s = entries_.at(index);
    // The same choice as in toBytes, but a last entry read without padding is returned without it.
    // An index out of range throws from at().
    return s.raw.empty() ? serializeEntry(s.entry) : s.raw;
}

// Loading does not reject duplicates, so the first match in file order wins, and set, setData and
// remove act on that one alone.
std::optional<std::size_t> ResourceFile::indexOf(const ResId& type, const ResId& name, std::uint16_t language) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ResourceEntry& e = entries_[i].entry;
        if (e.language == language && e.type == type && e.name == name)
            return i;
    }
    return std::nullopt;
}

const ResourceEntry* ResourceFile::find(const ResId& type, const ResId& name, std::uint16_t language) const
{
    auto i = indexOf(type, name, language);
    // Points into entries_: appending, removing, clearing or loading may invalidate it.
    return i ? &entries_[*i].entry : nullptr;
}

const ResourceEntry* ResourceFile::find(const ResId& type, const ResId& name) const
{
    for (const Stored& s : entries_)
        if (s.entry.type == type && s.entry.name == name)
            return &s.entry;
    return nullptr;
}

void ResourceFile::set(ResourceEntry entry)
{
    if (auto i = indexOf(entry.type, entry.name, entry.language)) {
        entries_[*i].entry = std::move(entry);
        // Without this toBytes would go on writing the old bytes and the change would be lost on
        // saving.
        entries_[*i].raw.clear();
    } else {
        entries_.push_back(Stored{std::move(entry), {}});
    }
}

void ResourceFile::setData(const ResId& type, const ResId& name, std::uint16_t language, std::vector<std::uint8_t> data)
{
    if (auto i = indexOf(type, name, language)) {
        entries_[*i].entry.data = std::move(data);
        // Drops the old bytes as in set; the header fields stay in the decoded entry and are
        // written from there.
        entries_[*i].raw.clear();
        return;
    }
    ResourceEntry e;
    e.type = type;
    e.name = name;
    e.language = language;
    e.data = std::move(data);
    entries_.push_back(Stored{std::move(e), {}});
}

bool ResourceFile::remove(const ResId& type, const ResId& name, std::uint16_t language)
{
    auto i = indexOf(type, name, language);
    if (!i)
        return false;
    // Later entries move down by one, so indexes obtained earlier no longer fit.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*i));
    return true;
}

void ResourceFile::clear()
{
    // With the marker gone as well, the next toBytes starts with kMarker.
    marker_.clear();
    entries_.clear();
}

} // namespace mox::res

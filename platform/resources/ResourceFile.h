#pragma once
// A resource container in the standard 32-bit .res format: the language
// resource libraries of the modules and the resources embedded in each module.
//
// Layout of one entry (all numbers little-endian, offsets from the entry start):
//   DataSize (4), HeaderSize (4), TYPE, NAME, padding to 4,
//   DataVersion (4), MemoryFlags (2), LanguageId (2), Version (4),
//   Characteristics (4), then DataSize bytes of data padded to 4.
// TYPE and NAME are either 0xFFFF followed by a 16-bit ordinal or a
// zero-terminated UTF-16LE text. A file starts with an empty 32-byte entry
// (type 0, name 0) that marks the 32-bit format.
//
// Entries that are not changed keep their bytes exactly as they were read, so
// rewriting a file changes only what was edited.

#include "platform/resources/ResId.h"
#include "platform/resources/ResourceError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mox::res {

// Memory flags the resource compiler gives most resources (moveable, pure, discardable).
inline constexpr std::uint16_t kDefaultMemoryFlags = 0x1030;

struct ResourceEntry {
    ResId type;
    ResId name;
    std::uint16_t language = 0;
    std::uint32_t dataVersion = 0;
    std::uint16_t memoryFlags = kDefaultMemoryFlags;
    std::uint32_t version = 0;
    std::uint32_t characteristics = 0;
    std::vector<std::uint8_t> data;
};

class ResourceFile {
public:
    // Replaces the content with the file's / the bytes' entries. On failure the
    // object is left empty and *error says what is wrong and where.
    bool load(const std::string& path, ResourceError* error = nullptr);
    bool loadBytes(std::span<const std::uint8_t> bytes, ResourceError* error = nullptr);

    // Writes the whole file through a temporary file in the same directory and
    // a rename, so the old file stays intact when writing fails.
    bool save(const std::string& path, ResourceError* error = nullptr) const;
    std::vector<std::uint8_t> toBytes() const;

    // Entries in file order (the leading empty entry is not one of them).
    std::size_t count() const { return entries_.size(); }
    const ResourceEntry& entry(std::size_t index) const { return entries_.at(index).entry; }
    // The entry's bytes as they stand in the file: header, data and padding.
    std::vector<std::uint8_t> entryBytes(std::size_t index) const;

    // Exact match of type, name and language.
    const ResourceEntry* find(const ResId& type, const ResId& name, std::uint16_t language) const;
    // First entry of that type and name in any language.
    const ResourceEntry* find(const ResId& type, const ResId& name) const;
    std::optional<std::size_t> indexOf(const ResId& type, const ResId& name, std::uint16_t language) const;

    // Replaces the entry with the same type, name and language in its place, or
    // appends it.
    void set(ResourceEntry entry);
    // Replaces only the data of an existing entry (keeping its header fields),
    // or appends a new entry with default header fields.
    void setData(const ResId& type, const ResId& name, std::uint16_t language, std::vector<std::uint8_t> data);
    // True when an entry was removed.
    bool remove(const ResId& type, const ResId& name, std::uint16_t language);
    void clear();

private:
    struct Stored {
        ResourceEntry entry;
        std::vector<std::uint8_t> raw; // original bytes while unchanged, else empty
    };
    std::vector<std::uint8_t> marker_; // the leading empty entry as read
    std::vector<Stored> entries_;
};

// The bytes of one entry as the writer lays it out (header, data, padding).
std::vector<std::uint8_t> serializeEntry(const ResourceEntry& entry);

} // namespace mox::res

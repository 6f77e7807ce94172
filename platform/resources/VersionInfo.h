#pragma once
// Version information (resource type 16): a tree of blocks, each
//   wLength (2), wValueLength (2), wType (2: 1 text, 0 binary),
//   key (zero-terminated UTF-16LE), padding to 4, value, padding to 4, children.
// wValueLength counts UTF-16 units (terminator included) for text values and
// bytes for binary ones; wLength covers the block and its children but not the
// block's own trailing padding. The root "VS_VERSION_INFO" holds the fixed part
// as its value, below it "StringFileInfo" with one table per language and code
// page ("040704b0") of text values, and "VarFileInfo" with "Translation".

#include "platform/resources/ResourceError.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mox::res {

// The fixed part of the version information (52 bytes).
struct FixedFileInfo {
    static constexpr std::uint32_t kSignature = 0xFEEF04BD;
    static constexpr std::size_t kSize = 52;

    std::uint32_t signature = kSignature;
    std::uint32_t structVersion = 0x00010000;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;

    // The four 16-bit parts: high and low word of MS, then of LS.
    std::array<std::uint16_t, 4> fileVersion() const;
    std::array<std::uint16_t, 4> productVersion() const;
    void setFileVersion(std::array<std::uint16_t, 4> parts);
    void setProductVersion(std::array<std::uint16_t, 4> parts);

    // Fails on fewer than 52 bytes or a wrong signature.
    static bool fromBytes(std::span<const std::uint8_t> bytes, FixedFileInfo& out, ResourceError* error = nullptr);
    std::vector<std::uint8_t> toBytes() const;
};

struct Translation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
    bool operator==(const Translation&) const = default;
};

class VersionInfo {
public:
    struct Node {
        std::u16string key;
        bool isText = false;
        std::vector<std::uint8_t> value; // raw bytes; text values UTF-16LE with terminator
        std::vector<Node> children;
    };

    // An empty version information: root "VS_VERSION_INFO" without fixed part.
    VersionInfo();

    bool parse(std::span<const std::uint8_t> bytes, ResourceError* error = nullptr);
    // Fails when a block would exceed the format's 16-bit lengths.
    bool build(std::vector<std::uint8_t>& out, ResourceError* error = nullptr) const;

    const Node& root() const { return root_; }

    std::optional<FixedFileInfo> fixedInfo() const;
    void setFixedInfo(const FixedFileInfo& info);

    // Text value `name` of the string table `table` ("040704b0"); keys compare
    // without ASCII case.
    std::optional<std::string> stringValue(std::string_view table, std::string_view name) const;
    // Creates the "StringFileInfo" block, the table and the value as needed.
    void setStringValue(std::string_view table, std::string_view name, std::string_view value);

    // "\VarFileInfo\Translation" (empty when missing).
    std::vector<Translation> translations() const;
    void setTranslations(const std::vector<Translation>& list);

    // The platform's query by sub-block path: "\" gives the fixed part,
    // "\VarFileInfo\Translation" the translation pairs,
    // "\StringFileInfo\040704b0\FileVersion" a text. False when the path names
    // no block. `bytes` gets the raw value (for text: UTF-16LE up to the
    // terminator, which is not included); *isText tells its kind.
    bool query(std::string_view subBlock, std::vector<std::uint8_t>& bytes, bool* isText = nullptr) const;
    // The text at a path as UTF-8; nullopt when missing or not text.
    std::optional<std::string> queryText(std::string_view subBlock) const;

private:
    const Node* findPath(std::string_view subBlock) const;
    Node root_;
};

} // namespace mox::res

/*
 * Turns version data into a tree of nodes and back. parseNode and buildNode recurse over the
 * blocks, while the getters and setters work on the tree in memory alone, so a change reaches the
 * bytes only with the next build. Lookups go down one level at a time through child, which ignores
 * ASCII case and takes the first of several equal keys. Node pointers and references point into
 * the children vectors and last only until a sibling is added.
 */
#include "platform/resources/VersionInfo.h"

#include "platform/resources/ByteIo.h"
#include "platform/text/Utf16.h"

namespace mox::res {

using text::utf16ToUtf8;
using text::utf8ToUtf16;

using namespace detail;

namespace {

constexpr int kMaxDepth = 16; // the real layout has four levels

bool sameKey(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    auto upper = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

const VersionInfo::Node* child(const VersionInfo::Node& node, std::u16string_view key)
{
    for (const auto& c : node.children)
        if (sameKey(c.key, key))
            return &c;
    return nullptr;
}

// isText applies just to a node created here; an existing one keeps its kind, which is why the
// callers that need a certain kind set it again afterwards.
VersionInfo::Node& childOrNew(VersionInfo::Node& node, std::u16string_view key, bool isText)
{
    for (auto& c : node.children)
        if (sameKey(c.key, key))
            return c;
    VersionInfo::Node n;
    n.key = key;
    n.isText = isText;
    node.children.push_back(std::move(n));
    return node.children.back();
}

// Text value without its terminator (and anything behind it).
std::u16string textOf(const std::vector<std::uint8_t>& value)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(rd16(&value[i]));
        if (c == 0)
            break;
        s.push_back(c);
    }
    return s;
}

// The terminator is part of the value, so an empty text still takes two bytes and is written with
// a value length of 1.
std::vector<std::uint8_t> textValue(std::u16string_view text)
{
    std::vector<std::uint8_t> v;
    for (char16_t c : text)
        put16(v, static_cast<std::uint16_t>(c));
    put16(v, 0);
    return v;
}

// Offsets are relative to the start of the version data, which sits 4-aligned
// in every resource, so padding is computed on them.
bool parseNode(std::span<const std::uint8_t> b, std::size_t pos, std::size_t limit, int depth, VersionInfo::Node& out,
               std::size_t& end, ResourceError* error)
{
    // The root has depth 0. The bound keeps the recursion off the end of the stack when the data
    // nests blocks thousands deep, which 8 bytes per level would allow.
    if (depth > kMaxDepth)
        return failAt(error, pos, "version information nested too deeply");
    if (limit - pos < 6)
        return failAt(error, pos, "version block header runs past its parent");
    const std::size_t length = rd16(&b[pos]);
    const std::size_t valueLength = rd16(&b[pos + 2]);
    const std::uint16_t type = rd16(&b[pos + 4]);
    if (length < 6 || length > limit - pos)
        return failAt(error, pos,
                      "version block length " + std::to_string(length) + " does not fit its parent ("
                          + std::to_string(limit - pos) + " bytes)");
    end = pos + length;
    out.isText = type == 1;
    std::size_t p = pos + 6;
    for (;;) {
        if (end - p < 2)
            return failAt(error, pos, "version block key is not terminated inside the block");
        const std::uint16_t c = rd16(&b[p]);
        p += 2;
        if (c == 0)
            break;
        out.key.push_back(static_cast<char16_t>(c));
    }
    // Alignment may carry p beyond a block that ends with its key: in a block at 0 a one-letter
    // key ends at 10 and p becomes 12. Hence p > end is tested before end - p is formed.
    p = static_cast<std::size_t>(align4(p));
    std::size_t valueBytes = out.isText ? valueLength * 2 : valueLength;
    std::size_t consumed = valueBytes;
    if (valueBytes > 0 && (p > end || valueBytes > end - p)) {
        // Some writers count text values in bytes, or count one unit too many;
        // a text is taken up to the block's end, binary data must fit.
        if (!out.isText || p >= end)
            return failAt(error, pos, "version value of " + std::to_string(valueBytes) + " bytes runs past its block");
        // The value takes the rest of the block but keeps whole UTF-16 units
        // only: an odd byte count would be written back as a length that no
        // longer matches its bytes.
        consumed = end - p;
        valueBytes = consumed & ~std::size_t(1);
    }
    if (valueBytes > 0)
        out.value.assign(b.begin() + static_cast<std::ptrdiff_t>(p),
                         b.begin() + static_cast<std::ptrdiff_t>(p + valueBytes));
    // Steps over consumed, not valueBytes: with five bytes left a text keeps four, and the fifth
    // would otherwise be taken for the start of a child and fail the parse.
    p += consumed;
    p = static_cast<std::size_t>(align4(p));
    // Whatever follows the value must be children; one to five stray bytes fail as a cut header. A
    // last child whose padding is missing ends the loop, since p then lies past end.
    while (p < end) {
        VersionInfo::Node c;
        std::size_t childEnd = 0;
        if (!parseNode(b, p, end, depth + 1, c, childEnd, error))
            return false;
        out.children.push_back(std::move(c));
        p = static_cast<std::size_t>(align4(childEnd));
    }
    return true;
}

// Appends the node and its children to out. Its length is known only after the children are
// written, so a zero holds the place until poke16 fills it in. On failure out keeps the partial
// bytes, which build clears.
bool buildNode(const VersionInfo::Node& n, std::vector<std::uint8_t>& out, std::size_t base, ResourceError* error)
{
    const std::size_t start = out.size();
    put16(out, 0); // length, patched below
    // A text value is whole UTF-16 units; a stray odd byte is not written, so
    // its length in units and its bytes agree.
    const std::size_t valueBytes = n.isText ? n.value.size() & ~std::size_t(1) : n.value.size();
    const std::size_t valueLength = n.isText ? valueBytes / 2 : valueBytes;
    // The cast can cut a large length; the check behind the children then refuses the node, so the
    // cut number never gets out.
    put16(out, static_cast<std::uint16_t>(valueLength));
    put16(out, n.isText ? 1 : 0);
    for (char16_t c : n.key)
        put16(out, static_cast<std::uint16_t>(c));
    put16(out, 0);
    padTo4(out, base);
    out.insert(out.end(), n.value.begin(), n.value.begin() + static_cast<std::ptrdiff_t>(valueBytes));
    for (const auto& c : n.children) {
        // Padding goes before a child, not behind the last one: a child ending at 38 has its
        // sibling at 40, and the two bytes count in the parent's length but not in the child's.
        padTo4(out, base);
        if (!buildNode(c, out, base, error))
            return false;
    }
    // Every length of the format is 16 bits wide.
    if (out.size() - start > 0xFFFF || valueLength > 0xFFFF)
        return fail(error, "version block \"" + utf16ToUtf8(n.key) + "\" exceeds 65535 bytes");
    poke16(out, start, static_cast<std::uint16_t>(out.size() - start));
    return true;
}

} // namespace

std::array<std::uint16_t, 4> FixedFileInfo::fileVersion() const
{
    return {std::uint16_t(fileVersionMS >> 16), std::uint16_t(fileVersionMS), std::uint16_t(fileVersionLS >> 16),
            std::uint16_t(fileVersionLS)};
}

std::array<std::uint16_t, 4> FixedFileInfo::productVersion() const
{
    return {std::uint16_t(productVersionMS >> 16), std::uint16_t(productVersionMS),
            std::uint16_t(productVersionLS >> 16), std::uint16_t(productVersionLS)};
}

void FixedFileInfo::setFileVersion(std::array<std::uint16_t, 4> p)
{
    fileVersionMS = (std::uint32_t(p[0]) << 16) | p[1];
    fileVersionLS = (std::uint32_t(p[2]) << 16) | p[3];
}

void FixedFileInfo::setProductVersion(std::array<std::uint16_t, 4> p)
{
    productVersionMS = (std::uint32_t(p[0]) << 16) | p[1];
    productVersionLS = (std::uint32_t(p[2]) << 16) | p[3];
}

// Bytes beyond the 52 are ignored, and out is written only after both checks, so a failure leaves
// it as it was.
bool FixedFileInfo::fromBytes(std::span<const std::uint8_t> b, FixedFileInfo& out, ResourceError* error)
{
    if (b.size() < kSize)
        return fail(error, "fixed version information has " + std::to_string(b.size()) + " bytes, not 52");
    if (rd32(&b[0]) != kSignature)
        return fail(error, "fixed version information lacks its signature 0xFEEF04BD");
    // The order is the layout: entry i lies at offset i * 4, fileVersionMS at 8. toBytes lists the
    // fields in the same order, and the two must change together.
    std::uint32_t* fields[] = {&out.signature,        &out.structVersion,    &out.fileVersionMS, &out.fileVersionLS,
                               &out.productVersionMS, &out.productVersionLS, &out.fileFlagsMask, &out.fileFlags,
                               &out.fileOS,           &out.fileType,         &out.fileSubtype,   &out.fileDateMS,
                               &out.fileDateLS};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = rd32(&b[i * 4]);
    return true;
}

std::vector<std::uint8_t> FixedFileInfo::toBytes() const
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : {signature, structVersion, fileVersionMS, fileVersionLS, productVersionMS, productVersionLS,
                            fileFlagsMask, fileFlags, fileOS, fileType, fileSubtype, fileDateMS, fileDateLS})
        put32(out, v);
    return out;
}

VersionInfo::VersionInfo() { root_.key = u"VS_VERSION_INFO"; }

// Parses into a local tree, so damaged data leaves the present one in place. Bytes behind the root
// block are ignored.
bool VersionInfo::parse(std::span<const std::uint8_t> bytes, ResourceError* error)
{
    Node root;
    std::size_t end = 0;
    if (!parseNode(bytes, 0, bytes.size(), 0, root, end, error))
        return false;
    root_ = std::move(root);
    return true;
}

bool VersionInfo::build(std::vector<std::uint8_t>& out, ResourceError* error) const
{
    // out must start empty, because padding is counted from offset 0 in it.
    out.clear();
    if (!buildNode(root_, out, 0, error)) {
        out.clear();
        return false;
    }
    return true;
}

std::optional<FixedFileInfo> VersionInfo::fixedInfo() const
{
    FixedFileInfo info;
    if (root_.value.empty() || !FixedFileInfo::fromBytes(root_.value, info))
        return std::nullopt;
    return info;
}

void VersionInfo::setFixedInfo(const FixedFileInfo& info)
{
    // Binary makes buildNode store the length as 52 bytes; as text it would be 26 units.
    root_.isText = false;
    root_.value = info.toBytes();
}

std::optional<std::string> VersionInfo::stringValue(std::string_view table, std::string_view name) const
{
    const Node* files = child(root_, u"StringFileInfo");
    const Node* t = files ? child(*files, utf8ToUtf16(table)) : nullptr;
    const Node* v = t ? child(*t, utf8ToUtf16(name)) : nullptr;
    if (!v)
        return std::nullopt;
    return utf16ToUtf8(textOf(v->value));
}

void VersionInfo::setStringValue(std::string_view table, std::string_view name, std::string_view value)
{
    // The string block goes before "VarFileInfo", as the resource compiler writes it.
    if (!child(root_, u"StringFileInfo")) {
        Node n;
        n.key = u"StringFileInfo";
        n.isText = true;
        root_.children.insert(root_.children.begin(), std::move(n));
    }
    // Looked up only after the insertion, which moves the root's children. Each further call adds
    // below the node just returned, so files and t stay valid.
    Node& files = childOrNew(root_, u"StringFileInfo", true);
    Node& t = childOrNew(files, utf8ToUtf16(table), true);
    Node& v = childOrNew(t, utf8ToUtf16(name), true);
    // A value parsed as binary becomes text here, so that its length is written in units.
    v.isText = true;
    v.value = textValue(utf8ToUtf16(value));
}

std::vector<Translation> VersionInfo::translations() const
{
    std::vector<Translation> list;
    const Node* vars = child(root_, u"VarFileInfo");
    const Node* t = vars ? child(*vars, u"Translation") : nullptr;
    if (!t)
        return list;
    // A pair cut short at the end is dropped: ten bytes give two pairs.
    for (std::size_t i = 0; i + 4 <= t->value.size(); i += 4)
        list.push_back({rd16(&t->value[i]), rd16(&t->value[i + 2])});
    return list;
}

void VersionInfo::setTranslations(const std::vector<Translation>& list)
{
    Node& vars = childOrNew(root_, u"VarFileInfo", true);
    Node& t = childOrNew(vars, u"Translation", false);
    t.isText = false;
    t.value.clear();
    for (const Translation& tr : list) {
        put16(t.value, tr.language);
        put16(t.value, tr.codePage);
    }
}

// Walks down from the root, one backslash-separated piece at a time. Empty pieces are skipped, so
// a lone backslash and an empty path both give the root, and a leading one makes no difference.
const VersionInfo::Node* VersionInfo::findPath(std::string_view subBlock) const
{
    const Node* node = &root_;
    std::size_t pos = 0;
    while (pos < subBlock.size()) {
        std::size_t next = subBlock.find('\\', pos);
        if (next == std::string_view::npos)
            next = subBlock.size();
        if (next > pos) {
            node = child(*node, utf8ToUtf16(subBlock.substr(pos, next - pos)));
            if (!node)
                return nullptr;
        }
        pos = next + 1;
    }
    return node;
}

// When the path names nothing, bytes and *isText are left untouched.
bool VersionInfo::query(std::string_view subBlock, std::vector<std::uint8_t>& bytes, bool* isText) const
{
    const Node* node = findPath(subBlock);
    if (!node)
        return false;
    if (isText)
        *isText = node->isText;
    if (node->isText) {
        bytes.clear();
        for (char16_t c : textOf(node->value))
            put16(bytes, static_cast<std::uint16_t>(c));
    } else {
        bytes = node->value;
    }
    return true;
}

// Unlike stringValue, refuses a binary node instead of reading its bytes as text.
std::optional<std::string> VersionInfo::queryText(std::string_view subBlock) const
{
    const Node* node = findPath(subBlock);
    if (!node || !node->isText)
        return std::nullopt;
    return utf16ToUtf8(textOf(node->value));
}

} // namespace mox::res

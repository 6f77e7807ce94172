/*
 * Converts a hive between its tree of keys and values in memory and regedit export text, and looks
 * up names in that tree without regard to ASCII case. The look-ups walk the vectors in order and
 * report a miss without creating anything. Serializing writes a key's section before those of its
 * sub-keys; parsing goes line by line, where a section line picks the key that the following value
 * lines fill. The parser finds equal names through a hash index instead of those walks, but both
 * fold case with the same function and so agree on which names are equal.
 */
#include "platform/registry/Hive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace mox::reg::hive {
namespace {

// Only A to Z change, whatever the locale; bytes outside ASCII must match exactly.
char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

} // namespace

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// A miss returns the index that a push_back would give the new sub-key, which regCreateKey relies
// on.
std::size_t findSub(const Key& key, std::string_view name)
{
    for (std::size_t i = 0; i < key.subKeys.size(); ++i)
        if (sameName(key.subKeys[i]->name, name))
            return i;
    return key.subKeys.size();
}

// depth must not exceed path.size(), since path[i] is not checked. Depth 0 gives root itself, and
// path.size() - 1 gives the parent of the last name, as deleteKeyAt uses it.
Key* findKey(Key& root, const Path& path, std::size_t depth)
{
    Key* key = &root;
    for (std::size_t i = 0; i < depth; ++i) {
        std::size_t at = findSub(*key, path[i]);
        if (at == key->subKeys.size())
            return nullptr;
        key = key->subKeys[at].get();
    }
    return key;
}

Key* findKey(Key& root, const Path& path) { return findKey(root, path, path.size()); }

const Key* findKey(const Key& root, const Path& path)
{
    const Key* key = &root;
    for (const std::string& name : path) {
        std::size_t at = findSub(*key, name);
        if (at == key->subKeys.size())
            return nullptr;
        key = key->subKeys[at].get();
    }
    return key;
}

// The pointer leads into key.values, so adding or erasing values there can invalidate it.
Value* findValue(Key& key, std::string_view name)
{
    for (Value& v : key.values)
        if (sameName(v.name, name))
            return &v;
    return nullptr;
}

const Value* findValue(const Key& key, std::string_view name)
{
    for (const Value& v : key.values)
        if (sameName(v.name, name))
            return &v;
    return nullptr;
}

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Quoted text with the regedit escapes \\ and \"; line breaks become \n and
// \r so that a value always stays on its line.
void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

// Writes the key's own section, then recurses into the sub-keys. Key names go out unescaped, so
// they must hold no backslash or line break; appendPath sees to that for names from the API.
void appendKey(std::string& out, const Key& key, const std::string& path, bool isRoot)
{
    // A key without values still gets its section, or it would be lost on the next load. Only the
    // root may be left out, because it exists without being named.
    if (!isRoot || !key.values.empty()) {
        out += "\n[" + path + "]\n";
        for (const Value& v : key.values) {
            if (v.name.empty())
                out += '@';
            else
                appendQuoted(out, v.name);
            out += '=';
            if (v.type == REG_DWORD) {
                char hex[20];
                std::snprintf(hex, sizeof hex, "dword:%08x", v.number);
                out += hex;
            } else {
                appendQuoted(out, v.text);
            }
            out += '\n';
        }
    }
    for (const auto& sub : key.subKeys)
        appendKey(out, *sub, path + '\\' + sub->name, false);
}

// Good for one parse: position, line count and index are never reset. The text and root name are
// borrowed and must outlive the object.
class Parser {
public:
    Parser(std::string_view text, const char* rootName) : text_(text), rootName_(rootName) {}

    // Fills root; on a syntax error returns false with line() and error() set.
    bool parse(Key& root)
    {
        // With a UTF-8 byte order mark left in place, the first line would match neither the
        // header nor a section and the parse would fail.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            text_.remove_prefix(3);
        // Must come before the first line is read, otherwise a name that root already holds would
        // be taken for new and added twice.
        indexExisting(root);
        Key* current = nullptr;
        bool seenContent = false;
        while (nextLine()) {
            std::string_view line = trimRight(line_);
            // Neither can be part of a name or text that the API could ask for.
            if (line.find('\0') != std::string_view::npos)
                return fail("NUL byte in the line");
            if (line.find('\r') != std::string_view::npos)
                return fail("carriage return inside the line");
            // For a blank line the search gives npos; min clamps it to the line's size, so substr
            // yields an empty view instead of throwing.
            std::string_view lead = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
            if (lead.empty() || lead[0] == ';')
                continue;
            // The header is optional and accepted only as the first line that is neither blank nor
            // a comment; further down it is a syntax error.
            if (!seenContent && (lead == kHeader || lead == "REGEDIT4")) {
                seenContent = true;
                continue;
            }
            seenContent = true;
            if (lead[0] == '[') {
                // The pointer stays good while later sections add keys: a growing subKeys vector
                // moves the unique_ptrs, not the Key objects behind them.
                current = section(root, lead);
                if (!current)
                    return false;
            } else if (!current) {
                return fail("value outside of a key section");
            } else if (!value(*current, lead)) {
                return false;
            }
        }
        return true;
    }

    int line() const { return lineNo_; }
    const std::string& error() const { return error_; }

private:
    static std::string_view trimRight(std::string_view s)
    {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    }

    // Text ending in a line break yields no extra empty line, and a last line without one is still
    // read.
    bool nextLine()
    {
        if (pos_ >= text_.size())
            return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        line_ = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        ++lineNo_;
        return true;
    }

    bool fail(std::string message)
    {
        error_ = std::move(message);
        return false;
    }

    // Finds or creates every key along the path, so a section needs no earlier section for its
    // parent, and a repeated section adds to the same key.
    Key* section(Key& root, std::string_view line)
    {
        if (line.size() < 2 || line.back() != ']') {
            fail("key section without closing ]");
            return nullptr;
        }
        std::string_view inside = line.substr(1, line.size() - 2);
        std::size_t end = inside.find('\\');
        if (!sameName(inside.substr(0, end), rootName_)) {
            fail("key section outside of " + std::string(rootName_));
            return nullptr;
        }
        Key* key = &root;
        // end is the backslash before the next name. For HKEY_CURRENT_USER\Software\Quorin it is
        // 17, then 8 within the rest Software\Quorin, then npos at Quorin, which ends the loop
        // after that name.
        for (std::size_t depth = 0; end != std::string_view::npos; ++depth) {
            // depth counts the names already taken below the root, so 512 pass and the 513th is
            // refused, the same limit as in appendPath.
            if (depth == kMaxDepth) {
                fail("keys nested deeper than " + std::to_string(kMaxDepth));
                return nullptr;
            }
            inside.remove_prefix(end + 1);
            end = inside.find('\\');
            std::string_view name = inside.substr(0, end);
            if (name.empty()) {
                fail("empty key name in key section");
                return nullptr;
            }
            // kNone means the name is new. The slot must then get the index the key is about to
            // have, or the next section with this name would create a duplicate.
            std::size_t& at = subKeySlot(*key, name);
            if (at == kNone) {
                at = key->subKeys.size();
                key->subKeys.push_back(std::make_unique<Key>());
                key->subKeys.back()->name = name;
            }
            key = key->subKeys[at].get();
        }
        return key;
    }

    // A quoted text at s[i]; on success i is behind the closing quote.
    bool quoted(std::string_view s, std::size_t& i, std::string& out)
    {
        if (i >= s.size() || s[i] != '"')
            return fail("expected a quoted text");
        for (++i; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (c == '\\') {
                // A backslash at the very end escapes nothing; the break leaves the loop and the
                // text is reported as unclosed.
                if (++i >= s.size())
                    break;
                switch (s[i]) {
                case '\\':
                    out += '\\';
                    break;
                case '"':
                    out += '"';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                default:
                    return fail(std::string("unknown escape \\") + s[i] + " (a backslash is written \\\\)");
                }
            } else {
                out += c;
            }
        }
        return fail("quoted text without closing quote");
    }

    static void skipBlanks(std::string_view s, std::size_t& i)
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }

    // Relies on parse for a line that is not empty and has no blanks at either end. The name is
    // either @ or quoted; an empty quoted name also means the default value.
    bool value(Key& key, std::string_view s)
    {
        Value v;
        std::size_t i = 0;
        if (s[0] == '@')
            i = 1;
        else if (!quoted(s, i, v.name))
            return false;
        skipBlanks(s, i);
        if (i >= s.size() || s[i] != '=')
            return fail("expected = after the value name");
        ++i;
        skipBlanks(s, i);
        std::string_view data = s.substr(i);
        if (data.substr(0, 6) == "dword:") {
            // The digit check keeps out signs, blanks and 0x, which strtoul would accept, and 8
            // digits always fit 32 bits: 2a gives 42.
            std::string_view hex = data.substr(6);
            if (hex.empty() || hex.size() > 8
                || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
                return fail("dword value needs 1 to 8 hexadecimal digits");
            v.type = REG_DWORD;
            v.number = DWORD(std::strtoul(std::string(hex).c_str(), nullptr, 16));
        } else if (!data.empty() && data[0] == '"') {
            if (!quoted(s, i, v.text))
                return false;
            if (i != s.size())
                return fail("unexpected text behind the value");
        } else {
            return fail("only text (\"...\") and dword: values are kept");
        }
        // Looked up before v is moved from. A replaced value keeps its place in the order but
        // takes the later line's spelling, type and data.
        std::size_t& at = valueSlot(key, v.name);
        if (at != kNone) {
            key.values[at] = std::move(v); // the last of two equal names wins, as regedit does
        } else {
            at = key.values.size();
            key.values.push_back(std::move(v));
        }
        return true;
    }

    // Sub-keys and values are found by a hashed look-up of their owner and
    // case-folded name, so a hive with many keys or values under one parent
    // parses in time proportional to its size.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Values and sub-keys have separate vectors, so a value and a sub-key of the same name get
    // different slots. The owner addresses hold for the whole parse because Key objects do not
    // move.
    struct Slot {
        const void* owner; // the sub-key or value vector of a key
        std::string folded;
        bool operator==(const Slot&) const = default;
    };
    struct SlotHash {
        std::size_t operator()(const Slot& s) const
        {
            // A collision costs only time, since equality compares both owner and name.
            return std::hash<std::string>()(s.folded) ^ (std::hash<const void*>()(s.owner) * 0x9E3779B97F4A7C15ull);
        }
    };

    static Slot slotOf(const void* owner, std::string_view name)
    {
        Slot s{owner, std::string(name)};
        for (char& c : s.folded)
            c = fold(c);
        return s;
    }

    // What the key already holds before the parse; the first of equal names
    // is the one found, as a walk would find it.
    void indexExisting(Key& key)
    {
        // try_emplace leaves an earlier entry untouched, which is what makes the first of equal
        // names win.
        for (std::size_t i = 0; i < key.values.size(); ++i)
            slots_.try_emplace(slotOf(&key.values, key.values[i].name), i);
        for (std::size_t i = 0; i < key.subKeys.size(); ++i) {
            slots_.try_emplace(slotOf(&key.subKeys, key.subKeys[i]->name), i);
            indexExisting(*key.subKeys[i]);
        }
    }

    // Inserts kNone for an unknown name, so one look-up serves both the test and the later store;
    // the caller must fill the slot at once.
    std::size_t& subKeySlot(Key& key, std::string_view name)
    {
        return slots_.try_emplace(slotOf(&key.subKeys, name), kNone).first->second;
    }

    std::size_t& valueSlot(Key& key, std::string_view name)
    {
        return slots_.try_emplace(slotOf(&key.values, name), kNone).first->second;
    }

    std::unordered_map<Slot, std::size_t, SlotHash> slots_;

    std::string_view text_;
    const char* rootName_;
    std::size_t pos_ = 0;
    std::string_view line_;
    int lineNo_ = 0;
    std::string error_;
};

} // namespace

// An empty hive gives just the header line. Parsing the result needs the same rootName, as other
// roots are refused.
std::string serialize(const Key& root, const char* rootName)
{
    std::string out(kHeader);
    out += '\n';
    appendKey(out, root, rootName, true);
    return out;
}

// line and error are set on success too: the number of lines read and an empty text. After a
// failure root keeps what was parsed before the bad line, so a caller should discard it.
bool parseHive(std::string_view text, const char* rootName, Key& root, int& line, std::string& error)
{
    Parser parser(text, rootName);
    bool ok = parser.parse(root);
    line = parser.line();
    error = parser.error();
    return ok;
}

} // namespace mox::reg::hive

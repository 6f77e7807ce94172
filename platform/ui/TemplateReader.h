#pragma once
// Bounds-checked little-endian reading of resource template bytes (dialogs,
// menus, accelerators): every read reports failure instead of running past
// the end. Texts are UTF-16LE in the templates and UTF-8 here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mox::ui {

// A class, menu or text field that holds either a number or a text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    std::string text;

    bool isEmpty() const { return !isOrdinal && text.empty(); }
    static NameOrOrdinal number(std::uint16_t n) { return {true, n, {}}; }
    static NameOrOrdinal name(std::string s) { return {false, 0, std::move(s)}; }
    friend bool operator==(const NameOrOrdinal&, const NameOrOrdinal&) = default;
};

class TemplateReader {
public:
    TemplateReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool u8(std::uint8_t& v);
    bool u16(std::uint16_t& v);
    bool u32(std::uint32_t& v);
    bool i16(int& v);
    // A zero-terminated UTF-16 text.
    bool text(std::string& s);
    // 0x0000: empty; 0xFFFF then a number; otherwise a zero-terminated text.
    bool nameOrOrdinal(NameOrOrdinal& v);
    bool bytes(std::size_t n, std::vector<std::uint8_t>& out);
    // Moves to the next multiple of `to` bytes from the template's start.
    bool align(std::size_t to);
    bool seek(std::size_t offset);
    std::size_t offset() const { return pos_; }
    bool atEnd() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The writing side, for templates built at run time and round trips.
class TemplateWriter {
public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void text(const std::string& utf8);
    void nameOrOrdinal(const NameOrOrdinal& v);
    void bytes(const std::vector<std::uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void align(std::size_t to);
    std::vector<std::uint8_t>& data() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

} // namespace mox::ui

#pragma once
// An accelerator table as resource data holds it (entries of flags, key and
// command, 8 bytes each, the last flagged 0x80), and the translation of a key
// press into a command.

#include "platform/ui/VirtualKeys.h"

#include <QKeySequence>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mox::ui {

enum : std::uint16_t { FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

struct Accelerator {
    std::uint16_t flags = 0;
    std::uint16_t key = 0; // a virtual key with FVIRTKEY, else a character code
    std::uint16_t command = 0;
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

class AcceleratorTable {
public:
    AcceleratorTable() = default;
    explicit AcceleratorTable(std::vector<Accelerator> entries) : entries_(std::move(entries)) {}
    static std::optional<AcceleratorTable> parse(const std::uint8_t* data, std::size_t size,
                                                 std::string* error = nullptr);
    std::vector<std::uint8_t> write() const;

    const std::vector<Accelerator>& entries() const { return entries_; }
    // The command of a key press, if an entry matches. Character entries match
    // the typed character: ctrl+letter as its control code (1..26).
    std::optional<int> translate(const KeyInfo& key, char32_t typed = 0) const;
    // The key sequence an entry stands for (for showing it in a menu).
    static QKeySequence keySequence(const Accelerator& a);

private:
    std::vector<Accelerator> entries_;
};

} // namespace mox::ui

#pragma once
// Dialog-init data (resource type 240, the id of its dialog): records of
// control id, message and bytes that fill list and combo boxes of a dialog
// and carry the initial properties of its hosted controls. Layout: 16-bit
// control id, 16-bit message, 32-bit length, the bytes; a control id of 0
// ends the data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mox::ui {

enum : std::uint16_t {
    LB_ADDSTRING = 0x0180,
    CB_ADDSTRING = 0x0143,
    // The numbers the resource scripts use for the same two messages (from
    // their 16-bit days), and a third spelling of adding a combo box string.
    LB_ADDSTRING_16 = 0x0401,
    CB_ADDSTRING_16 = 0x0403,
    CB_ADDSTRING_ALT = 0x1234,
    OCC_LOADFROMSTREAM = 0x0376,
    OCC_LOADFROMSTORAGE = 0x0377,
    OCC_INITNEW = 0x0378,
    OCC_LOADFROMSTREAM_EX = 0x037A,
    OCC_LOADFROMSTORAGE_EX = 0x037B,
};

struct DialogInitEntry {
    std::uint16_t controlId = 0;
    std::uint16_t message = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const DialogInitEntry&, const DialogInitEntry&) = default;

    // A list or combo box string (without its terminating zero). The bytes are
    // UTF-8 when they form valid UTF-8, else taken as Windows-1252.
    bool isString() const
    {
        return message == LB_ADDSTRING || message == CB_ADDSTRING || message == LB_ADDSTRING_16
               || message == CB_ADDSTRING_16 || message == CB_ADDSTRING_ALT;
    }
    std::string text() const;
};

std::optional<std::vector<DialogInitEntry>> parseDialogInit(const std::uint8_t* data, std::size_t size,
                                                            std::string* error = nullptr);
inline std::optional<std::vector<DialogInitEntry>> parseDialogInit(const std::vector<std::uint8_t>& bytes,
                                                                   std::string* error = nullptr)
{
    return parseDialogInit(bytes.data(), bytes.size(), error);
}
std::vector<std::uint8_t> writeDialogInit(const std::vector<DialogInitEntry>& entries);

} // namespace mox::ui

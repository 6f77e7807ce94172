/*
 * Turns dialog-init records into entries and back. The parser walks the bytes once through a
 * TemplateReader and drops everything read so far when a record is cut short, so a caller gets
 * either the full list or nothing. The writer puts out the same fields in the same order. Payloads
 * stay raw bytes until text() decodes them.
 */
#include "platform/ui/DialogInit.h"

#include "platform/ui/TemplateReader.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Utf8.h"

namespace mox::ui {

std::string DialogInitEntry::text() const
{
    // Stops at the first zero or at the end of the data, so a payload without a terminator is read
    // whole.
    std::size_t n = 0;
    while (n < data.size() && data[n] != 0)
        ++n;
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), n);
    return mox::text::isUtf8(bytes) ? std::string(bytes) : mox::text::cp1252ToUtf8(bytes);
}

std::optional<std::vector<DialogInitEntry>> parseDialogInit(const std::uint8_t* data, std::size_t size,
                                                            std::string* error)
{
    if (!data)
        size = 0;
    TemplateReader r(data, size);
    std::vector<DialogInitEntry> entries;
    while (!r.atEnd()) {
        DialogInitEntry e;
        if (!r.u16(e.controlId)) {
            if (error)
                *error = "dialog-init data: truncated record at byte " + std::to_string(r.offset());
            return std::nullopt;
        }
        // Tested before the message and length are read, because the closing zero is a bare
        // two-byte id with nothing behind it.
        if (e.controlId == 0)
            return entries;
        std::uint32_t length = 0;
        if (!r.u16(e.message) || !r.u32(length) || !r.bytes(length, e.data)) {
            if (error)
                *error = "dialog-init data: truncated record at byte " + std::to_string(r.offset());
            return std::nullopt;
        }
        entries.push_back(std::move(e));
    }
    // Data that ends without the closing zero is taken as complete.
    return entries;
}

std::vector<std::uint8_t> writeDialogInit(const std::vector<DialogInitEntry>& entries)
{
    TemplateWriter w;
    for (const DialogInitEntry& e : entries) {
        w.u16(e.controlId);
        w.u16(e.message);
        w.u32(std::uint32_t(e.data.size()));
        w.bytes(e.data);
    }
    w.u16(0);
    return std::move(w.data());
}

} // namespace mox::ui

/*
 * Turns a block of dialog-init records into strings and puts them into the controls of a built
 * dialog. Parsing and applying are separate steps, so damaged data is found before a control has
 * been touched.
 */
#include "postproc/DialogInit.h"

#include "platform/ui/TemplateDialog.h"
#include "postproc/Cp1252.h"

#include <QComboBox>
#include <QListWidget>

namespace mox::postproc {
namespace {

// The add-string messages: combo box (0x0143, and 0x0403 as the class library
// stores it) and list box (0x0180, and 0x0401).
bool isStringMessage(std::uint16_t message)
{
    return message == 0x0143 || message == 0x0403 || message == 0x0180 || message == 0x0401;
}

std::uint32_t readLe(std::span<const std::uint8_t> d, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint32_t(d[at + i]) << (8 * i);
    return v;
}

} // namespace

std::optional<std::vector<DialogInitString>> ParseDialogInit(std::span<const std::uint8_t> data)
{
    std::vector<DialogInitString> out;
    std::size_t pos = 0;
    for (;;) {
        // pos never passes the end, so the subtraction cannot wrap. Two bytes are enough here
        // because the closing id has no message or length behind it.
        if (data.size() - pos < 2)
            return std::nullopt;
        const auto control = static_cast<std::uint16_t>(readLe(data, pos, 2));
        if (control == 0)
            return out;
        if (data.size() - pos < 8)
            return std::nullopt;
        const auto message = static_cast<std::uint16_t>(readLe(data, pos + 2, 2));
        const std::uint32_t length = readLe(data, pos + 4, 4);
        pos += 8;
        // Comparing with the remainder avoids the overflow that pos + length could have. A record
        // holding "A" and its zero has length 2 and moves pos from 0 over 8 to 10.
        if (length > data.size() - pos)
            return std::nullopt;
        const auto record = data.subspan(pos, length);
        pos += length;
        if (!isStringMessage(message))
            continue;
        if (record.empty() || record.back() != 0)
            return std::nullopt;
        out.push_back({control, cp1252ToUtf8(record.first(record.size() - 1))});
    }
}

bool ApplyDialogInit(ui::TemplateDialog& dialog, const std::vector<DialogInitString>& strings)
{
    bool ok = true;
    for (const DialogInitString& s : strings) {
        // A missing control gives null, both casts then fail, and the remaining strings are still
        // added.
        QWidget* w = dialog.control(s.control);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->addItem(QString::fromStdString(s.text));
        else if (auto* list = qobject_cast<QListWidget*>(w))
            list->addItem(QString::fromStdString(s.text));
        else
            ok = false;
    }
    return ok;
}

} // namespace mox::postproc

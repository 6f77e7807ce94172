/*
 * Puts named byte formats and plain text on Qt's clipboard and reads them back. Numbers from
 * registerClipboardFormat() live in one map for the process, and mimeType() looks the name up
 * there, so a format must be registered before data can be set or read under it. Without a
 * QGuiApplication there is no clipboard, and the calls report failure or no data.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <map>

namespace mox::ui {

namespace {
std::map<std::string, std::uint32_t>& formatsByName()
{
    static std::map<std::string, std::uint32_t> formats;
    return formats;
}

// The type carries the name, not the number, so processes that registered formats in a different
// order still understand each other.
QString mimeType(std::uint32_t format)
{
    std::string name = clipboardFormatName(format);
    if (name.empty())
        return {};
    return QStringLiteral("application/x-mox-") + QString::fromStdString(name);
}

QClipboard* clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

std::uint32_t registerClipboardFormat(const std::string& name)
{
    if (name.empty())
        return 0;
    auto& formats = formatsByName();
    auto it = formats.find(name);
    if (it != formats.end())
        return it->second;
    // Entries are never removed, so the map's size gives the next free number: 0xC000, then
    // 0xC001.
    std::uint32_t id = 0xC000u + std::uint32_t(formats.size());
    formats.emplace(name, id);
    return id;
}

std::string clipboardFormatName(std::uint32_t format)
{
    for (const auto& [name, id] : formatsByName())
        if (id == format)
            return name;
    return {};
}

bool setClipboard(const std::vector<ClipboardItem>& items, const std::string& text)
{
    QClipboard* cb = clipboard();
    if (!cb)
        return false;
    // Filled completely before the clipboard is touched, so an unregistered format leaves the old
    // content in place.
    auto* mime = new QMimeData;
    for (const ClipboardItem& item : items) {
        QString type = mimeType(item.format);
        if (type.isEmpty()) {
            delete mime;
            return false;
        }
        mime->setData(type, QByteArray(reinterpret_cast<const char*>(item.data.data()), qsizetype(item.data.size())));
    }
    if (!text.empty())
        mime->setText(QString::fromStdString(text));
    // The clipboard takes ownership of the object, which is why only the failure path deletes it.
    cb->setMimeData(mime);
    return true;
}

bool clipboardHas(std::uint32_t format)
{
    QClipboard* cb = clipboard();
    QString type = mimeType(format);
    return cb && !type.isEmpty() && cb->mimeData() && cb->mimeData()->hasFormat(type);
}

std::optional<std::vector<std::uint8_t>> clipboardData(std::uint32_t format)
{
    // This check also guarantees that the clipboard and its MIME data exist for the chained call
    // below.
    if (!clipboardHas(format))
        return std::nullopt;
    QByteArray bytes = clipboard()->mimeData()->data(mimeType(format));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::optional<std::string> clipboardText()
{
    QClipboard* cb = clipboard();
    if (!cb || !cb->mimeData() || !cb->mimeData()->hasText())
        return std::nullopt;
    return cb->text().toStdString();
}

} // namespace mox::ui

/*
 * Carries single profile objects over the system clipboard as byte blocks, one MIME type per kind.
 * Copying finds the kind from the object's class, lets the object pack itself and adds the block
 * to whatever the clipboard holds; pasting picks the block by MIME type and lets the class of that
 * kind unpack it. The clipboard is looked up anew for each operation, so calls made before the
 * application object exists fail without lasting effect.
 */
#include "postproc/ProfileClipboard.h"

#include "platform/text/EncodingError.h"
#include "postproc/AutoMacro.h"
#include "postproc/ClipboardBlock.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <array>
#include <mutex>

namespace mox::postproc {
namespace {

constexpr unsigned kFirstRegisteredFormat = 0xC000;

std::size_t index(ClipboardKind kind) { return static_cast<std::size_t>(kind); }

QClipboard* clipboard()
{
    // The cast gives null when there is no application object or it has no GUI;
    // QGuiApplication::clipboard() is then not called.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

const char* ClipboardFormatName(ClipboardKind kind)
{
    switch (kind) {
    case ClipboardKind::Rule:
        return kRuleFormatName;
    case ClipboardKind::ToolPrio:
        return kToolPrioFormatName;
    case ClipboardKind::AutoMacro:
        return kAutoMacroFormatName;
    }
    return "";
}

QString ClipboardMimeType(ClipboardKind kind)
{
    // "QUORIN_MOXIF60_RULE" -> "application/x-quorin-moxif60-rule"
    return "application/x-" + QString::fromLatin1(ClipboardFormatName(kind)).toLower().replace('_', '-');
}

unsigned ClipboardFormat(ClipboardKind kind)
{
    // Numbers in the order of first registration, like the system's registered formats.
    static std::mutex mutex;
    // 0 means not registered. A number is drawn only once a clipboard exists, so an early call
    // returns 0 and a later one can still register. The first kind asked for gets 0xC000 and the
    // next 0xC001, whatever their order in the enum; the mutex guards both statics.
    static std::array<unsigned, 3> numbers{};
    static unsigned next = kFirstRegisteredFormat;
    std::lock_guard lock(mutex);
    unsigned& number = numbers.at(index(kind));
    if (number == 0 && clipboard())
        number = next++;
    return number;
}

std::optional<ClipboardKind> ClipboardKindOf(const CTreeObject& object)
{
    if (dynamic_cast<const CRule*>(&object))
        return ClipboardKind::Rule;
    if (dynamic_cast<const CToolPrio*>(&object))
        return ClipboardKind::ToolPrio;
    if (dynamic_cast<const CAutoMacro*>(&object))
        return ClipboardKind::AutoMacro;
    return std::nullopt;
}

bool CopyToClipboard(const CTreeObject& object)
{
    const auto kind = ClipboardKindOf(object);
    QClipboard* board = clipboard();
    if (!kind || !board || ClipboardFormat(*kind) == 0)
        return false;
    // The block is built before the clipboard is touched, so a text that cannot be encoded leaves
    // the contents as they were.
    std::vector<std::uint8_t> block;
    try {
        switch (*kind) {
        case ClipboardKind::Rule:
            // The kind came from a dynamic_cast to this same class, so static_cast is enough here
            // and in the cases below.
            block = static_cast<const CRule&>(object).CopyToBlock();
            break;
        case ClipboardKind::ToolPrio:
            block = static_cast<const CToolPrio&>(object).CopyToBlock();
            break;
        case ClipboardKind::AutoMacro:
            block = static_cast<const CAutoMacro&>(object).CopyToBlock();
            break;
        }
    } catch (const text::EncodingError&) {
        return false;
    }
    // The clipboard is not emptied: whatever it holds stays beside the new block.
    auto* data = new QMimeData;
    // The old data must be copied before setMimeData, which replaces the clipboard's data object
    // and takes ownership of the new one.
    if (const QMimeData* old = board->mimeData())
        for (const QString& format : old->formats())
            data->setData(format, old->data(format));
    // Set after the copies, so that an older block of the same kind is overwritten and does not
    // come back.
    data->setData(ClipboardMimeType(*kind),
                  QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    board->setMimeData(data);
    return true;
}

bool IsClipboardFormatAvailable(ClipboardKind kind)
{
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && data->hasFormat(ClipboardMimeType(kind));
}

std::unique_ptr<CTreeObject> PasteFromClipboard(ClipboardKind kind)
{
    QClipboard* board = clipboard();
    if (!board)
        return nullptr;
    const QMimeData* data = board->mimeData();
    if (!data || !data->hasFormat(ClipboardMimeType(kind))) {
        switch (kind) {
        case ClipboardKind::Rule:
            return std::make_unique<CRule>();
        case ClipboardKind::ToolPrio:
            return std::make_unique<CToolPrio>();
        case ClipboardKind::AutoMacro:
            return std::make_unique<CAutoMacro>();
        }
        return nullptr;
    }
    // bytes must outlive the FromBlock call, because the span below only points into it.
    const QByteArray bytes = data->data(ClipboardMimeType(kind));
    const std::span<const std::uint8_t> block(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                              static_cast<std::size_t>(bytes.size()));
    switch (kind) {
    case ClipboardKind::Rule:
        return CRule::FromBlock(block);
    case ClipboardKind::ToolPrio:
        return CToolPrio::FromBlock(block);
    case ClipboardKind::AutoMacro:
        return CAutoMacro::FromBlock(block);
    }
    return nullptr;
}

} // namespace mox::postproc

#pragma once
// The clipboard of profile objects: rules, tool priorities and free macros in
// their packed blocks under the formats "QUORIN_MOXIF60_RULE",
// "QUORIN_MOXIF60_TOOLPRIO" and "QUORIN_MOXIF60_AUTOMACRO". Each format is
// registered by name once per process as a MIME type of the system clipboard
// and numbered as registered formats are (0xC000 upward). Copying never
// empties the clipboard of the other formats, so blocks of the three kinds
// stand side by side.

#include "postproc/TreeObject.h"

#include <QString>

#include <memory>
#include <optional>

namespace mox::postproc {

enum class ClipboardKind { Rule, ToolPrio, AutoMacro };

// The format's name ("QUORIN_MOXIF60_RULE", ...).
const char* ClipboardFormatName(ClipboardKind kind);
// The MIME type the format is registered as ("application/x-quorin-moxif60-rule", ...).
QString ClipboardMimeType(ClipboardKind kind);
// The format number, registering the format on first use; 0 while no
// clipboard exists (no application object yet).
unsigned ClipboardFormat(ClipboardKind kind);

// The kind an object is copied as; none for sections and options.
std::optional<ClipboardKind> ClipboardKindOf(const CTreeObject& object);

// Places the object's block on the clipboard under its format; false for an
// object of no clipboard kind, a text without a Windows-1252 form, or without
// a clipboard.
bool CopyToClipboard(const CTreeObject& object);
bool IsClipboardFormatAvailable(ClipboardKind kind);
// A new object of the kind from the clipboard's block; the empty object of the
// kind when the clipboard has no block of it; null (refused) for a block that
// is too short or malformed, or without a clipboard.
std::unique_ptr<CTreeObject> PasteFromClipboard(ClipboardKind kind);

} // namespace mox::postproc

#pragma once
// How each profile object behaves as an item of the editor's tree: its height,
// its editable fields, hits of clicks and keys, what the in-place editor opens
// with and how the edited value is taken back. Plain functions over text
// metrics, so that layout and edit rules are tested without a display; the
// painter (ProfileItemPainter) draws what these functions lay out.
//
// Coordinates are relative to the item's text rectangle (x from its left, y
// from its top), as the tree reports clicks.

#include "platform/automation/Dispatch.h"

#include <optional>
#include <string>

namespace mox::postproc {

class CTreeObject;
class IProfileDocument;

// Text metrics of the tree's font.
class ItemTextMetrics {
public:
    virtual ~ItemTextMetrics() = default;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int TextHeight() const = 0;
};

struct ItemRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const ItemRect&, const ItemRect&) = default;
};

// The item's size: the width of its text rectangle, its height and the font.
struct ItemGeometry {
    const ItemTextMetrics& metrics;
    int width;
    int height;
};

// The label texts of rules, free macros and tool priorities (the module's
// strings 101, 102, 207, 243, 244).
struct ItemLabels {
    std::string select = "Auswahl", result = "Ergebnis", at = "Bei", tool = "Werkzeug", priority = "Priorität";
};
const ItemLabels& CurrentItemLabels();
// Reloads the labels from the module's strings (after a language change).
void ReloadItemLabels();

struct FieldHit {
    int field;
    int cursor;
    friend bool operator==(const FieldHit&, const FieldHit&) = default;
};

// What the document of a rule's selection text answers: level and position.
class ISelectionParser {
public:
    virtual ~ISelectionParser() = default;
    virtual void SelectorPars(const std::string& criterion, short& level, short& position) = 0;
};

// Side effects an item asks of the editor.
enum class ItemAction { None, MachineOptions };

struct EditResult {
    bool accepted = false;
    bool repaint = false;
    // Why the value was refused, for the log and the status line (empty: accepted,
    // or refused by the document, which reported its own message).
    std::string error;
};

namespace items {

int MeasureItem(const CTreeObject& object, const ItemTextMetrics& metrics);
// The rectangle of a field, none for a field the object does not have.
std::optional<ItemRect> FieldRect(const CTreeObject& object, const ItemGeometry& g, int field);

// Places the painter needs beyond the fields.
ItemRect MacroKindCell(const ItemTextMetrics& metrics, int cell);
int ToolPrioSecondLabelX(const ItemTextMetrics& metrics);

bool OnLButtonClick(CTreeObject& object, const ItemGeometry& g, int x, int y);
bool OnLButtonDblClick(CTreeObject& object, const ItemGeometry& g, int x, int y, ItemAction& action);
// withControlOrAlt: Strg or Alt was held with the key.
bool OnVKeyDown(CTreeObject& object, int key, bool withControlOrAlt, ItemAction& action);
// Whether a key may choose the zero point's corner. Modifier and lock keys,
// navigation keys (arrows, Tab, Page, Home, End, Esc, Insert), function keys,
// keys without a code and any key held with Strg or Alt choose nothing: they
// belong to the window's commands and the tree's movement.
bool ChoosesZeroPoint(int key, bool withControlOrAlt);
std::optional<FieldHit> HitTestField(const CTreeObject& object, const ItemGeometry& g, int x, int y);

// Field -1 stands for the item's first field. False when the object offers
// no such field (the tree then opens no editor).
bool InplaceEditSetup(const CTreeObject& object, const ItemGeometry& g, int& field, ItemRect& rect,
                      com::Variant& value);
// Moving between fields while editing: 1 with the new field, else 0.
int InplaceEditScrollField(const CTreeObject& object, int direction, int& field);
int InplaceEditScrollInto(const CTreeObject& object, int direction, int& field);
// Takes the edited value back. A text without a Windows-1252 form or a
// number out of range is refused with an error text and changes nothing.
EditResult InplaceEditChanged(CTreeObject& object, int field, com::Variant& value, IProfileDocument* document,
                              ISelectionParser* parser);

} // namespace items
} // namespace mox::postproc

#pragma once
// The profile editor's model: the profile tree with a 32-bit handle for every
// section and child object (the numbers that cross the module boundary as item
// handles and item data), the rule walk of a conversion, insert places, the
// edit menu's state and the paste choice, and the modified mark.
//
// Handles come from a table that never reuses a number, so a handle of a
// removed item names nothing afterwards. Every change of the tree goes through
// this class or ends in Resync().

#include "platform/handles/HandleTable.h"
#include "postproc/ProfileClipboard.h"
#include "postproc/ProfileTree.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace mox::postproc {

class CAutoMacro;
class CRule;
class CToolPrio;

// How a rule-access member answers: S_OK, S_FALSE or E_FAIL.
enum class Answer { Ok, False, Fail };

// Enabled items of the edit menu for one object.
struct EditMenuState {
    bool cutCopy = false; // 125, 127
    bool paste = false; // 128 and the paste submenu: by the clipboard when true, else grayed
    bool create = false; // 210, 211, 245
    bool remove = false; // 129
};
// The row of the menu-state table for an object; null is treated as no item.
EditMenuState EditMenuStateFor(const CTreeObject* object);

// The kind to paste: the first available of the priority list that starts with
// the last clipboard kind (rule: rule, free macro, tool priority; free macro:
// free macro, rule, tool priority; otherwise tool priority, rule, free macro).
std::optional<ClipboardKind> ChoosePasteKind(std::optional<ClipboardKind> last, const std::array<bool, 3>& available);

// What the status line shows of a log message: the text from the character
// after its first line break (the whole text when it has none).
std::string StatusFromLogText(const std::string& message);

class CProfileEditModel {
public:
    using Handle = Handle32;

    CProfileEditModel();

    ProfileTree& Tree() { return m_tree; }
    const ProfileTree& Tree() const { return m_tree; }

    // Gives handles to objects that have none and drops the handles of objects
    // no longer in the tree; `fresh` drops every handle but the roots' first
    // (after the tree was rebuilt as a whole, e.g. loaded).
    void Resync(bool fresh = false);

    CTreeObject* Object(Handle h) const { return m_handles.get(h); }
    Handle HandleOf(const CTreeObject* object) const;
    Handle SectionHandle(const ProfileNode& node) const { return HandleOf(node.section.get()); }
    // The section node of a section handle, or of the section above a child.
    ProfileNode* NodeOf(Handle h) const;
    // Index of a child handle under its section; none for sections.
    std::optional<std::size_t> ChildIndex(Handle h) const;
    // The item above: the section of a child, 0 for a section or an unknown handle.
    Handle Parent(Handle h) const;
    // Every item in pre-order: each section, then its children.
    std::vector<Handle> PreOrder() const;
    // The item that takes the selection when this one is removed: the next
    // item of the same parent, else the one before it, else the parent; 0 for
    // an unknown handle.
    Handle Neighbour(Handle h) const;

    // Rule access of a conversion. The walk keeps a listing of the tree in
    // pre-order, made by its first step and kept until the tree changes, so
    // that a step finds its place at once; the answers are those of a search
    // of the tree: a changed tree is listed again, and a walk from an item no
    // longer in the tree ends.
    void RuleIterate(long& hRule, long& hSection, bool autoMacro) const;
    Answer ToolPriority(Handle rule, long tool, long& priority) const;
    Answer SectionData(Handle section, long& id, long& priority) const;
    Answer DefaultMacro(Handle item, long& macroId) const;
    bool AutoMacroData(Handle item, long& type, long& value) const;

    // Where a new rule, free macro or tool priority goes for an item: a
    // section other than 1: its first child; a child of a section: behind it.
    struct Place {
        ProfileNode* parent;
        std::size_t index;
    };
    std::optional<Place> GetInsertPlace(Handle item) const;
    // Inserts the object (modified mark set); its handle.
    Handle InsertObject(const Place& place, std::unique_ptr<CTreeObject> object);
    Handle InsertAt(Handle item, std::unique_ptr<CTreeObject> object);
    Handle AddOption(int id, IProfileDocument* document);
    // A new rule at the item's insert place; given a section, it becomes the
    // first child, so rules added one after another stand in reverse order.
    Handle AddRule(Handle item, std::string selectText, std::string resultText);
    // A section of the id at its place with one empty rule as its first child;
    // the rule's handle, 0 when the profile has the section already.
    Handle AddSectionWithRule(int id);
    // Removes an item with its children; root sections stay. Sets the mark.
    bool Remove(Handle h);
    // After a section's base priority changed: its new place.
    void MoveSection(Handle section);

    // A new profile: options 1 and 2 and one empty rule in the workpiece
    // section; the rule's handle.
    Handle NewProfile(IProfileDocument* document);
    void ClearProfile();

    bool IsModified() const { return m_tree.IsModified(); }
    void SetModified(bool on) { m_tree.SetModified(on); }

private:
    // An item of the listing: its handle, its section node and its index
    // there (kSection for the section itself), and the listing index of the
    // nearest tool priority above it in its section (kNone: there is none).
    struct Listed {
        Handle handle;
        const CTreeObject* object;
        ProfileNode* node;
        std::size_t child;
        std::size_t toolPrioAbove;
    };
    static constexpr std::size_t kSection = static_cast<std::size_t>(-1);
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Listing {
        bool current = false;
        std::uint64_t revision = 0;
        std::vector<Listed> items;
        std::unordered_map<const CTreeObject*, std::size_t> index;
    };

    Handle add(const CTreeObject* object);
    // The listing of the tree as it is, made anew when the tree changed.
    const Listing& listing() const;
    // The listing when it still holds, else null (nothing is made).
    const Listing* currentListing() const;
    // The listing entry of the item a handle names; null when the handle
    // names nothing in the tree.
    const Listed* listed(const Listing& listing, Handle h) const;

    ProfileTree m_tree;
    HandleTable<CTreeObject> m_handles;
    std::unordered_map<const CTreeObject*, Handle> m_byObject;
    mutable Listing m_listing;
};

} // namespace mox::postproc

/*
 * Gives the profile tree's objects numeric handles and answers the editor's questions and edits in
 * terms of them. m_handles leads from a handle to its object and m_byObject back; Resync brings
 * both into line with the tree after objects have gone or been replaced. Queries that walk the
 * profile use a cached pre-order listing, which is rebuilt when a handle was added or the tree's
 * revision has moved on. Edits change the tree first and then the handles. Handle 0 stands for no
 * item.
 */
#include "postproc/ProfileEditModel.h"

#include "postproc/AutoMacro.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <cstdlib>
#include <unordered_set>

namespace mox::postproc {

EditMenuState EditMenuStateFor(const CTreeObject* object)
{
    // No object and section 1 both get the default state. Other sections lack the first flag, and
    // section 2 the last one as well; an option has only the last flag, and the remaining objects
    // have all four.
    if (!object)
        return {};
    if (auto* section = dynamic_cast<const CSection*>(object)) {
        if (section->Id() == 1)
            return {};
        return {false, true, true, section->Id() != 2};
    }
    if (dynamic_cast<const COption*>(object))
        return {false, false, false, true};
    return {true, true, true, true};
}

std::optional<ClipboardKind> ChoosePasteKind(std::optional<ClipboardKind> last, const std::array<bool, 3>& available)
{
    using K = ClipboardKind;
    // The kind used last is tried first; this order holds for ToolPrio and for no last kind. With
    // AutoMacro last and only Rule and ToolPrio available, the result is Rule. The available array
    // is indexed by the enum's values, not by this order.
    std::array<K, 3> order{K::ToolPrio, K::Rule, K::AutoMacro};
    if (last == K::Rule)
        order = {K::Rule, K::AutoMacro, K::ToolPrio};
    else if (last == K::AutoMacro)
        order = {K::AutoMacro, K::Rule, K::ToolPrio};
    for (K k : order)
        if (available[static_cast<std::size_t>(k)])
            return k;
    return std::nullopt;
}

std::string StatusFromLogText(const std::string& message)
{
    // Drops the first line only: "a\nb\nc" gives "b\nc", and a text that ends at its first line
    // break gives an empty status.
    const auto lf = message.find('\n');
    return lf == std::string::npos ? message : message.substr(lf + 1);
}

CProfileEditModel::CProfileEditModel() { Resync(); }

// Call this only for an object without a handle: emplace keeps an existing entry, so a second
// handle would be known to m_handles but not to HandleOf.
CProfileEditModel::Handle CProfileEditModel::add(const CTreeObject* object)
{
    // The listing holds copies of the handles, which the tree's revision says nothing about.
    m_listing.current = false;
    const Handle h = m_handles.add(const_cast<CTreeObject*>(object));
    m_byObject.emplace(object, h);
    return h;
}

// Drops the handles of objects that left the tree and gives new ones to objects without any. With
// fresh set, only the two root sections keep theirs: the map goes by address, and a new object may
// lie where a deleted one was and would otherwise inherit its handle.
void CProfileEditModel::Resync(bool fresh)
{
    m_listing.current = false;
    std::unordered_set<const CTreeObject*> present;
    for (const ProfileNode& node : m_tree.TopLevel()) {
        present.insert(node.section.get());
        for (const auto& child : node.children)
            present.insert(child.get());
    }
    const CTreeObject* roots[] = {m_tree.OptionsRoot().section.get(), m_tree.WorkpieceRoot().section.get()};
    for (auto it = m_byObject.begin(); it != m_byObject.end();) {
        const bool root = it->first == roots[0] || it->first == roots[1];
        // Objects in the map may be deleted by now, so their addresses are compared but not
        // followed.
        if (!present.count(it->first) || (fresh && !root)) {
            m_handles.remove(it->second);
            it = m_byObject.erase(it);
        } else {
            ++it;
        }
    }
    for (const ProfileNode& node : m_tree.TopLevel()) {
        if (!m_byObject.count(node.section.get()))
            add(node.section.get());
        for (const auto& child : node.children)
            if (!m_byObject.count(child.get()))
                add(child.get());
    }
}

CProfileEditModel::Handle CProfileEditModel::HandleOf(const CTreeObject* object) const
{
    auto it = m_byObject.find(object);
    return it == m_byObject.end() ? 0 : it->second;
}

const CProfileEditModel::Listing* CProfileEditModel::currentListing() const
{
    // Both conditions count: the flag covers changed handles, the revision a changed tree. The
    // listing holds node pointers and child indices that must not be used after such a change.
    return m_listing.current && m_listing.revision == m_tree.Revision() ? &m_listing : nullptr;
}

const CProfileEditModel::Listing& CProfileEditModel::listing() const
{
    if (const Listing* current = currentListing())
        return *current;
    Listing& l = m_listing;
    // Cleared first, so that an exception during the rebuild does not leave a half-filled listing
    // marked as current.
    l.current = false;
    l.items.clear();
    l.index.clear();
    std::size_t count = 0;
    for (const ProfileNode& node : m_tree.TopLevel())
        count += 1 + node.children.size();
    l.items.reserve(count);
    l.index.reserve(count);
    for (const ProfileNode& node : m_tree.TopLevel()) {
        auto* place = const_cast<ProfileNode*>(&node);
        l.index.emplace(node.section.get(), l.items.size());
        l.items.push_back({SectionHandle(node), node.section.get(), place, kSection, kNone});
        // Links every child to the nearest tool priority above it in its own section. For a
        // section at item 0 with children priority, rule, priority, rule, the links are none, 1, 1
        // and 3, so from the last rule the chain runs 3, 1, end. The link is stored before
        // toolPrio moves on, so a priority does not point to itself.
        std::size_t toolPrio = kNone;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const CTreeObject* child = node.children[i].get();
            l.index.emplace(child, l.items.size());
            l.items.push_back({HandleOf(child), child, place, i, toolPrio});
            if (dynamic_cast<const CToolPrio*>(child))
                toolPrio = l.items.size() - 1;
        }
    }
    l.revision = m_tree.Revision();
    l.current = true;
    return l;
}

const CProfileEditModel::Listed* CProfileEditModel::listed(const Listing& listing, Handle h) const
{
    const auto it = listing.index.find(Object(h));
    return it == listing.index.end() ? nullptr : &listing.items[it->second];
}

// The node that holds the item, or the section's own node when the item is a section. Uses the
// listing only if it is current and otherwise searches the tree, so a single question between
// edits does not cost a rebuild.
ProfileNode* CProfileEditModel::NodeOf(Handle h) const
{
    if (const Listing* current = currentListing()) {
        const Listed* item = listed(*current, h);
        return item ? item->node : nullptr;
    }
    const CTreeObject* object = Object(h);
    if (!object)
        return nullptr;
    for (const ProfileNode& node : m_tree.TopLevel()) {
        if (node.section.get() == object)
            return const_cast<ProfileNode*>(&node);
        for (const auto& child : node.children)
            if (child.get() == object)
                return const_cast<ProfileNode*>(&node);
    }
    return nullptr;
}

// Empty both for a section and for an item outside the tree; callers that must tell them apart ask
// NodeOf too.
std::optional<std::size_t> CProfileEditModel::ChildIndex(Handle h) const
{
    if (const Listing* current = currentListing()) {
        const Listed* item = listed(*current, h);
        if (!item || item->child == kSection)
            return std::nullopt;
        return item->child;
    }
    const CTreeObject* object = Object(h);
    const ProfileNode* node = NodeOf(h);
    if (!node || node->section.get() == object)
        return std::nullopt;
    for (std::size_t i = 0; i < node->children.size(); ++i)
        if (node->children[i].get() == object)
            return i;
    return std::nullopt;
}

CProfileEditModel::Handle CProfileEditModel::Parent(Handle h) const
{
    if (!ChildIndex(h))
        return 0;
    return SectionHandle(*NodeOf(h));
}

std::vector<CProfileEditModel::Handle> CProfileEditModel::PreOrder() const
{
    std::vector<Handle> items;
    for (const ProfileNode& node : m_tree.TopLevel()) {
        items.push_back(SectionHandle(node));
        for (const auto& child : node.children)
            items.push_back(HandleOf(child.get()));
    }
    return items;
}

// Prefers the next sibling, then the previous one, then the section: with children A, B, C, B
// leads to C and C to B. Sections go to the next or previous section, and a sole section gives 0.
// The item must still be in the tree, as a removed one gives 0 too.
CProfileEditModel::Handle CProfileEditModel::Neighbour(Handle h) const
{
    const ProfileNode* node = NodeOf(h);
    if (!node)
        return 0;
    if (const std::optional<std::size_t> index = ChildIndex(h)) {
        if (*index + 1 < node->children.size())
            return HandleOf(node->children[*index + 1].get());
        if (*index > 0)
            return HandleOf(node->children[*index - 1].get());
        return SectionHandle(*node);
    }
    const auto& sections = m_tree.TopLevel();
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        if (&*it != node)
            continue;
        if (std::next(it) != sections.end())
            return SectionHandle(*std::next(it));
        return it == sections.begin() ? 0 : SectionHandle(*std::prev(it));
    }
    return 0;
}

// Steps to the next enabled rule, or free macro, in an enabled section. Both arguments are state
// the caller hands back unchanged: hRule is the last item found, hSection its section. Starting
// with hRule 0 begins at the workpiece section, and hRule 0 on return ends the walk. With rules R1
// and R2 (disabled) in the enabled workpiece section, R3 in a disabled section and R4 in an
// enabled one, the calls give R1, R4 and 0.
void CProfileEditModel::RuleIterate(long& hRule, long& hSection, bool autoMacro) const
{
    if (hRule == 0)
        hRule = hSection = static_cast<long>(SectionHandle(m_tree.WorkpieceRoot()));
    auto* current = dynamic_cast<const CSection*>(Object(static_cast<Handle>(hSection)));
    // The walk resumes inside a section, whose heading is not passed again, so its state is taken
    // from hSection.
    bool on = hSection != 0 && current && current->IsEnabled();

    // The place of the item in the listing: found at once for an item of the
    // tree, else by a search of the handles (an item without a handle yet
    // counts as 0). An item that is not in the tree (any more) ends the walk.
    const Listing& l = listing();
    const std::vector<Listed>& items = l.items;
    std::size_t at = 0;
    if (const Listed* item = listed(l, static_cast<Handle>(hRule)); item && item->handle == static_cast<Handle>(hRule))
        at = static_cast<std::size_t>(item - items.data());
    else
        while (at < items.size() && items[at].handle != static_cast<Handle>(hRule))
            ++at;
    // Starts behind the item given. After a failed search at is already the item count, so the
    // loop does not run and hRule becomes 0.
    for (++at; at < items.size(); ++at) {
        hRule = static_cast<long>(items[at].handle);
        const CTreeObject* object = Object(items[at].handle);
        if (auto* section = dynamic_cast<const CSection*>(object)) {
            hSection = hRule;
            on = section->IsEnabled();
            continue;
        }
        if (!on)
            continue;
        if (!autoMacro) {
            if (auto* rule = dynamic_cast<const CRule*>(object); rule && rule->IsEnabled())
                return;
        } else if (auto* macro = dynamic_cast<const CAutoMacro*>(object); macro && macro->IsEnabled()) {
            return;
        }
    }
    hRule = 0;
}

Answer CProfileEditModel::ToolPriority(Handle rule, long tool, long& priority) const
{
    // The tool priorities above the rule in its section, nearest first.
    const Listing& l = listing();
    const Listed* item = listed(l, rule);
    if (!item || item->child == kSection)
        return Answer::False;
    // A disabled section still answers Ok but leaves priority as the caller passed it.
    if (!item->node->section->IsEnabled())
        return Answer::Ok;
    priority = 0;
    // The first enabled entry for the tool wins: with priority 10 and below it 20 for the same
    // tool above the rule, the result is 20. If none matches, priority stays 0.
    for (std::size_t i = item->toolPrioAbove; i != kNone; i = l.items[i].toolPrioAbove) {
        // The links lead only to items found to be CToolPrio when the listing was built, which
        // this cast relies on.
        auto* prio = static_cast<const CToolPrio*>(l.items[i].object);
        if (prio->IsEnabled() && prio->Tool() == tool) {
            priority = prio->Priority();
            break;
        }
    }
    return Answer::Ok;
}

Answer CProfileEditModel::SectionData(Handle h, long& id, long& priority) const
{
    auto* section = dynamic_cast<const CSection*>(Object(h));
    if (!section)
        return Answer::False;
    id = section->Id();
    priority = section->BasePriority();
    return Answer::Ok;
}

Answer CProfileEditModel::DefaultMacro(Handle h, long& macroId) const
{
    // Set before the checks, so a failing call also leaves 0 behind.
    macroId = 0;
    const CTreeObject* object = Object(h);
    if (dynamic_cast<const CAutoMacro*>(object)) {
        macroId = 101;
        return Answer::Ok;
    }
    if (!dynamic_cast<const CRule*>(object) || !ChildIndex(h))
        return Answer::Fail;
    const int id = NodeOf(h)->section->Id();
    // A section id outside the table takes row 0.
    macroId = CSection::kTable[CSection::IsValidId(id) ? id : 0].defaultMacro;
    return Answer::Ok;
}

bool CProfileEditModel::AutoMacroData(Handle h, long& type, long& value) const
{
    auto* macro = dynamic_cast<const CAutoMacro*>(Object(h));
    if (!macro)
        return false;
    type = macro->GetKind();
    // strtol reads the leading number only: "12x" gives 12, and a text without one gives 0.
    value = std::strtol(macro->Value().c_str(), nullptr, 10);
    return true;
}

// The place right below a child, or the first place in a section. Section 1 takes no insertions
// this way. The place holds a node pointer and an index, so it has to be used before the tree
// changes again.
std::optional<CProfileEditModel::Place> CProfileEditModel::GetInsertPlace(Handle item) const
{
    const CTreeObject* object = Object(item);
    ProfileNode* node = NodeOf(item);
    if (!object || !node || node->section->Id() == 1)
        return std::nullopt;
    if (node->section.get() == object)
        return Place{node, 0};
    // ChildIndex has a value here: the item is in the tree and is not the section itself.
    return Place{node, *ChildIndex(item) + 1};
}

CProfileEditModel::Handle CProfileEditModel::InsertObject(const Place& place, std::unique_ptr<CTreeObject> object)
{
    if (!object || !place.parent)
        return 0;
    // The tree owns the object from here on, so the handle is made from the reference it returns.
    const CTreeObject& inserted = m_tree.InsertObject(*place.parent, place.index, std::move(object));
    return add(&inserted);
}

CProfileEditModel::Handle CProfileEditModel::InsertAt(Handle item, std::unique_ptr<CTreeObject> object)
{
    const std::optional<Place> place = GetInsertPlace(item);
    // Without a place the object is destroyed and 0 returned.
    return place ? InsertObject(*place, std::move(object)) : 0;
}

CProfileEditModel::Handle CProfileEditModel::AddOption(int id, IProfileDocument* document)
{
    // Must be asked before AddOption, after which an existing option looks like a new one; add()
    // may run only for the new one.
    const bool had = m_tree.FindOption(id) != nullptr;
    const COption* option = m_tree.AddOption(id, document);
    if (!option)
        return 0;
    return had ? HandleOf(option) : add(option);
}

CProfileEditModel::Handle CProfileEditModel::AddRule(Handle item, std::string selectText, std::string resultText)
{
    return InsertAt(item, std::make_unique<CRule>(std::move(selectText), std::move(resultText)));
}

// Refuses an id that is invalid or already has a section, so a section id is not added twice here.
// The handle returned is that of the new empty rule, not of the section.
CProfileEditModel::Handle CProfileEditModel::AddSectionWithRule(int id)
{
    if (!CSection::IsValidId(id) || m_tree.FindSection(id))
        return 0;
    ProfileNode& node = m_tree.InsertSection(std::make_unique<CSection>(id));
    add(node.section.get());
    return InsertObject(Place{&node, 0}, std::make_unique<CRule>());
}

bool CProfileEditModel::Remove(Handle h)
{
    ProfileNode* node = NodeOf(h);
    if (!node)
        return false;
    if (const std::optional<std::size_t> index = ChildIndex(h)) {
        m_tree.TakeChild(*node, *index);
    } else if (!m_tree.RemoveSection(*node)) {
        return false;
    }
    // A removal changes what is stored, so it must not be dropped unasked.
    m_tree.SetModified(true);
    // Removing a section takes its children along, and this drops all their handles at once.
    Resync();
    return true;
}

void CProfileEditModel::MoveSection(Handle section)
{
    ProfileNode* node = NodeOf(section);
    // Children and unknown items are ignored. Handles belong to objects, not places, so moving
    // needs no new ones.
    if (node && !ChildIndex(section))
        m_tree.MoveSection(*node);
}

CProfileEditModel::Handle CProfileEditModel::NewProfile(IProfileDocument* document)
{
    m_tree.NewProfile(document);
    // Handles of the previous profile, except those of the two roots, become invalid here; the
    // return value is the first child of the workpiece section, or 0 if it has none.
    Resync(true);
    const auto& children = m_tree.WorkpieceRoot().children;
    return children.empty() ? 0 : HandleOf(children.front().get());
}

void CProfileEditModel::ClearProfile()
{
    m_tree.ClearProfile();
    Resync(true);
}

} // namespace mox::postproc

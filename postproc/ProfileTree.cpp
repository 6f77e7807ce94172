/*
 * Keeps a profile as a list of section nodes, each owning its children, with the options and
 * workpiece sections as fixed roots. The two root pointers point into that list, so the code
 * clears and moves nodes in place instead of rebuilding them. FindInsertPosition decides where a
 * section stands, and both placing and moving go through it. Structural edits take a new revision
 * number; only the Insert functions, and what is built on them, also set the modified mark.
 */
#include "postproc/ProfileTree.h"

#include "postproc/Rule.h"

#include <atomic>

namespace mox::postproc {

// The counter is shared by all trees of the process and atomic, so two trees never get the same
// number, even when changed from different threads.
void ProfileTree::Changed()
{
    static std::atomic<std::uint64_t> revisions{0};
    m_revision = ++revisions;
}

// The root nodes survive with their children emptied, so m_options and m_workpiece stay valid; on
// the first call, from the constructor, both are null and the nodes are created below. The
// modified mark is left as it was.
void ProfileTree::ClearProfile()
{
    Changed();
    m_path.clear();
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (&*it == m_options || &*it == m_workpiece) {
            it->children.clear();
            ++it;
        } else {
            // erase hands back the following node, so the loop must not advance by itself here.
            it = m_sections.erase(it);
        }
    }
    if (!m_options) {
        m_sections.push_front(ProfileNode{std::make_unique<CSection>(1), {}});
        m_options = &m_sections.front();
    }
    if (!m_workpiece) {
        auto at = m_sections.begin();
        while (at != m_sections.end() && &*at != m_options)
            ++at;
        m_workpiece = &*m_sections.insert(std::next(at), ProfileNode{std::make_unique<CSection>(2), {}});
    }
}

void ProfileTree::NewProfile(IProfileDocument* document)
{
    // ClearProfile has to come first: it supplies the roots the next lines insert into. Since
    // those go through InsertObject, a new profile ends up marked as modified.
    ClearProfile();
    AddOption(1, document);
    AddOption(2, document);
    InsertObject(WorkpieceRoot(), 0, std::make_unique<CRule>());
}

ProfileNode* ProfileTree::FindSection(int id)
{
    for (auto& node : m_sections)
        if (node.section->Id() == id)
            return &node;
    return nullptr;
}

COption* ProfileTree::FindOption(int id)
{
    return const_cast<COption*>(static_cast<const ProfileTree*>(this)->FindOption(id));
}

const COption* ProfileTree::FindOption(int id) const
{
    for (const auto& child : m_options->children)
        if (auto* option = dynamic_cast<const COption*>(child.get()); option && option->Id() == id)
            return option;
    return nullptr;
}

ProfileTree::Sections::iterator ProfileTree::FindInsertPosition(const CSection& section, const ProfileNode* except)
{
    // Returns the node the section goes behind; end() stands for "in front of all".
    auto behind = m_sections.end();
    // There is no break, so the last match wins: with priorities 30, 20, 20, 10, a new 20 goes
    // behind the second 20. The roots always match, which keeps a first prioritised section behind
    // them.
    if (section.HasBasePriority()) {
        for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
            if (&*it == except)
                continue;
            const CSection& s = *it->section;
            if (s.IsRoot() || (s.HasBasePriority() && s.BasePriority() >= section.BasePriority()))
                behind = it;
        }
    } else if (section.Id() == 2) {
        for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
            if (it->section->Id() == 1 && &*it != except)
                behind = it;
    }
    return behind;
}

ProfileNode& ProfileTree::PlaceSection(std::unique_ptr<CSection> section)
{
    const auto behind = FindInsertPosition(*section);
    // end() has no successor, so "in front of all" is turned into begin() before std::next is
    // used.
    const auto at = behind == m_sections.end() ? m_sections.begin() : std::next(behind);
    Changed();
    return *m_sections.insert(at, ProfileNode{std::move(section), {}});
}

void ProfileTree::AppendChild(ProfileNode& parent, std::unique_ptr<CTreeObject> object)
{
    Changed();
    parent.children.push_back(std::move(object));
}

ProfileNode& ProfileTree::InsertSection(std::unique_ptr<CSection> section)
{
    m_modified = true;
    return PlaceSection(std::move(section));
}

// An index past the end appends. The returned reference stays good while siblings come and go,
// because the vector holds pointers and not the objects themselves.
CTreeObject& ProfileTree::InsertObject(ProfileNode& parent, std::size_t index, std::unique_ptr<CTreeObject> object)
{
    m_modified = true;
    Changed();
    if (index > parent.children.size())
        index = parent.children.size();
    return **parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
}

// Ownership passes to the caller, and dropping the result destroys the object. Later siblings move
// up by one index. An index out of range gives null and leaves the revision alone.
std::unique_ptr<CTreeObject> ProfileTree::TakeChild(ProfileNode& parent, std::size_t index)
{
    if (index >= parent.children.size())
        return nullptr;
    Changed();
    auto at = parent.children.begin() + static_cast<std::ptrdiff_t>(index);
    std::unique_ptr<CTreeObject> taken = std::move(*at);
    parent.children.erase(at);
    return taken;
}

bool ProfileTree::RemoveSection(const ProfileNode& node)
{
    if (IsRoot(node))
        return false;
    // The node is found by address, so a node of another tree gives false. After true the caller's
    // reference is dangling.
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
        if (&*it == &node) {
            Changed();
            m_sections.erase(it);
            return true;
        }
    return false;
}

void ProfileTree::MoveSection(ProfileNode& node)
{
    auto self = m_sections.begin();
    while (self != m_sections.end() && &*self != &node)
        ++self;
    if (self == m_sections.end())
        return;
    // The node itself is left out of the search, otherwise it could be told to stand behind
    // itself. If B in A(30), B(20), C(10) drops to 5, it goes behind C; if it is unchanged, the
    // place behind A is B's own and nothing happens.
    const auto behind = FindInsertPosition(*node.section, &node);
    const auto at = behind == m_sections.end() ? m_sections.begin() : std::next(behind);
    if (at != self) {
        Changed();
        // splice relinks the node without copying it, so pointers to it, the editor's included,
        // remain valid.
        m_sections.splice(at, m_sections, self);
    }
}

COption* ProfileTree::AddOption(int id, IProfileDocument* document)
{
    if (!COption::IsValidId(id))
        return nullptr;
    // An option already present is returned as it is, and neither the modified mark nor the
    // revision changes.
    if (COption* existing = FindOption(id))
        return existing;
    // Options stand in ascending id: behind the last option of a smaller id.
    std::size_t index = 0;
    auto& children = m_options->children;
    // With options 1, 2 and 5 present, adding 3 gives index 2, between 2 and 5.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (auto* o = dynamic_cast<const COption*>(children[i].get()); o && o->Id() < id)
            index = i + 1;
    return static_cast<COption*>(&InsertObject(*m_options, index, std::make_unique<COption>(id, document)));
}

} // namespace mox::postproc

#pragma once
// The profile as the file operations see it: top-level sections in tree order,
// each with its children in order, the two root sections (options and
// workpiece), the profile path and the modified mark. The editor control maps
// its tree items onto these nodes.

#include "postproc/Option.h"
#include "postproc/Section.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace mox::postproc {

class IProfileDocument;

struct ProfileNode {
    std::unique_ptr<CSection> section;
    std::vector<std::unique_ptr<CTreeObject>> children;
};

class ProfileTree {
public:
    using Sections = std::list<ProfileNode>;

    // Moving keeps the root pointers valid: the nodes of a list do not move.
    ProfileTree() { ClearProfile(); }

    // Empties the path, removes every child and every further section and
    // makes sure the two root sections stand first.
    void ClearProfile();
    // ClearProfile, options 1 and 2, one empty rule in the workpiece section.
    void NewProfile(IProfileDocument* document);

    const Sections& TopLevel() const { return m_sections; }
    ProfileNode& OptionsRoot() { return *m_options; }
    ProfileNode& WorkpieceRoot() { return *m_workpiece; }
    const ProfileNode& OptionsRoot() const { return *m_options; }
    const ProfileNode& WorkpieceRoot() const { return *m_workpiece; }
    bool IsRoot(const ProfileNode& node) const { return &node == m_options || &node == m_workpiece; }

    ProfileNode* FindSection(int id);
    COption* FindOption(int id);
    const COption* FindOption(int id) const;

    // The place a section belongs at the top level: it goes behind the
    // returned node (null: in front of all). Sections with a base priority
    // stand in descending order behind the roots, behind others of equal priority.
    Sections::iterator FindInsertPosition(const CSection& section, const ProfileNode* except = nullptr);

    // Edits: each sets the modified mark.
    COption* AddOption(int id, IProfileDocument* document);
    ProfileNode& InsertSection(std::unique_ptr<CSection> section);
    CTreeObject& InsertObject(ProfileNode& parent, std::size_t index, std::unique_ptr<CTreeObject> object);

    // Removing (the objects are destroyed) and moving a section to the place its
    // base priority gives. None of them touches the modified mark.
    std::unique_ptr<CTreeObject> TakeChild(ProfileNode& parent, std::size_t index);
    // Root sections are never removed; false for them.
    bool RemoveSection(const ProfileNode& node);
    void MoveSection(ProfileNode& node);

    // Loading: the same places without the modified mark.
    ProfileNode& PlaceSection(std::unique_ptr<CSection> section);
    void AppendChild(ProfileNode& parent, std::unique_ptr<CTreeObject> object);

    // A number that changes whenever a section or child is added, removed or
    // moved by the members here (nothing else changes a node's children),
    // unique over every tree of the process: whoever keeps a listing of the
    // tree knows by it whether the listing still holds.
    std::uint64_t Revision() const { return m_revision; }

    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }
    bool IsModified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }

private:
    void Changed();

    Sections m_sections;
    ProfileNode* m_options = nullptr;
    ProfileNode* m_workpiece = nullptr;
    std::string m_path;
    bool m_modified = false;
    std::uint64_t m_revision = 0;
};

} // namespace mox::postproc

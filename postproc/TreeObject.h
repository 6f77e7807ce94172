#pragma once
// Base of the profile objects: sections, rules, options, tool priorities and
// free macros. The profile tree owns them; each reports the item type (its
// type icon) and stores its fields in the profile archive.

#include <cstdint>
#include <memory>
#include <string_view>

namespace mox::postproc {

class CTreeObject;
class ProfileArchive;

// Run-time class record: the name and schema written into the archive and the
// factory the archive reader creates objects by.
struct ProfileClass {
    const char* name;
    std::uint16_t schema;
    std::unique_ptr<CTreeObject> (*create)();
    bool isSection;
};

// Class record of a class name as stored in an archive, or null.
const ProfileClass* FindProfileClass(std::string_view name);

class CTreeObject {
public:
    CTreeObject() = default;
    explicit CTreeObject(std::int32_t type) : m_type(type) {}
    virtual ~CTreeObject() = default;
    CTreeObject(const CTreeObject&) = delete;
    CTreeObject& operator=(const CTreeObject&) = delete;

    static const ProfileClass kClass;
    virtual const ProfileClass& GetRuntimeClass() const { return kClass; }
    // Writes or reads the fields in archive order; derived classes put the
    // type field first.
    virtual void Serialize(ProfileArchive& ar);
    virtual std::int32_t GetType() const { return m_type; }

protected:
    std::int32_t m_type = -1;
};

} // namespace mox::postproc

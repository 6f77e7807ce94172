/*
 * Gives a section its identity and default base priority from a table whose row index is the
 * section id. Ids outside 1 to 7 fall back to row 0 in the constructors, and captions are mapped
 * back to ids by searching the same table.
 */
#include "postproc/Section.h"

#include "postproc/ProfileArchive.h"

namespace mox::postproc {

// The row order is the id, so rows must not be sorted: caption 106 belongs to id 7.
const SectionInfo CSection::kTable[kSectionCount] = {
    {111, 0, 0}, // "Oh Ohhh ...": no section
    {103, -1, 0}, // "Optionen"
    {104, -1, 100}, // "Werkstück"
    {105, 6000, 102}, // "Vertikal Bohren"
    {107, 9000, 109}, // "Sägeschnitte"
    {108, 8000, 105}, // "Konturen / Konturbearbeitungen"
    {109, 1000, 139}, // "Freidefinierte Makros"
    {106, 7000, 103}, // "Horizontalbohren"
};

const ProfileClass CSection::kClass{"CSection", 1, [] { return std::unique_ptr<CTreeObject>(new CSection); }, true};

// CSection(3) starts with priority 6000, CSection(9) becomes id 0 with priority 0.
CSection::CSection(int id)
    : CTreeObject(IsValidId(id) ? id : 0), m_basePriority(kTable[IsValidId(id) ? id : 0].basePriority)
{}

CSection::CSection(int id, std::int32_t basePriority)
    : CTreeObject(IsValidId(id) ? id : 0), m_basePriority(basePriority)
{}

void CSection::Serialize(ProfileArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteDword(static_cast<std::uint32_t>(m_basePriority));
    else
        m_basePriority = static_cast<std::int32_t>(ar.ReadDword());
}

void CSection::ToggleEnabled()
{
    if (m_type != 1)
        m_flags ^= 1u;
}

// The id is tested before indexing because Serialize takes over the stored type unchecked.
bool CSection::HasBasePriority() const { return IsValidId(m_type) && kTable[m_type].basePriority >= 0; }

int CSection::IdFromCaption(int captionId)
{
    for (int id = kSectionCount - 1; id >= 1; --id)
        if (kTable[id].captionId == captionId)
            return id;
    return 0;
}

} // namespace mox::postproc

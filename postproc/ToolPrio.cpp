/*
 * Converts a tool priority to and from the profile archive and the clipboard block. Both hold
 * flags, tool and priority as three 32-bit values in that order; the archive alone adds the base
 * class's type in front.
 */
#include "postproc/ToolPrio.h"

#include "postproc/ClipboardBlock.h"
#include "postproc/ProfileArchive.h"

namespace mox::postproc {

const ProfileClass CToolPrio::kClass{"CToolPrio", 1, [] { return std::unique_ptr<CTreeObject>(new CToolPrio); }, false};

void CToolPrio::Serialize(ProfileArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDword(m_flags);
        ar.WriteDword(static_cast<std::uint32_t>(m_tool));
        // A negative priority passes through the unsigned form unchanged: -1 travels as 4294967295
        // and is cast back on reading.
        ar.WriteDword(static_cast<std::uint32_t>(m_priority));
    } else {
        m_flags = ar.ReadDword();
        m_tool = static_cast<std::int32_t>(ar.ReadDword());
        m_priority = static_cast<std::int32_t>(ar.ReadDword());
    }
}

std::vector<std::uint8_t> CToolPrio::CopyToBlock() const
{
    ClipboardBlockWriter w;
    w.Dword(m_flags);
    w.Dword(static_cast<std::uint32_t>(m_tool));
    w.Dword(static_cast<std::uint32_t>(m_priority));
    return w.Take();
}

std::unique_ptr<CToolPrio> CToolPrio::FromBlock(std::span<const std::uint8_t> block)
{
    ClipboardBlockReader r(block);
    const auto flags = r.Dword();
    const auto tool = r.Dword();
    const auto priority = r.Dword();
    // The reads are sequential and of equal size, so a priority that was read implies that flags
    // and tool were read too.
    if (!priority)
        return nullptr;
    auto p = std::make_unique<CToolPrio>(static_cast<std::int32_t>(*tool), static_cast<std::int32_t>(*priority));
    p->m_flags = *flags;
    return p;
}

} // namespace mox::postproc

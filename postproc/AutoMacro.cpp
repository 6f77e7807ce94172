/*
 * Stores a free macro in a profile archive and in a clipboard block, and decodes its kind and tool
 * number. Both forms hold flags, value, result text and error position in that order, so writer
 * and reader must change together.
 */
#include "postproc/AutoMacro.h"

#include "postproc/ClipboardBlock.h"
#include "postproc/ProfileArchive.h"

#include <cstdlib>

namespace mox::postproc {

const ProfileClass CAutoMacro::kClass{"CAutoMacro", 1, [] { return std::unique_ptr<CTreeObject>(new CAutoMacro); },
                                      false};

void CAutoMacro::Serialize(ProfileArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDword(m_flags);
        ar.WriteString(m_value);
        ar.WriteString(m_resultText);
        ar.WriteWord(static_cast<std::uint16_t>(m_errorPos));
    } else {
        m_flags = ar.ReadDword();
        m_value = ar.ReadString();
        m_resultText = ar.ReadString();
        // The position travels as an unsigned word; the cast restores the sign, so -1 is stored as
        // 0xFFFF and comes back as -1.
        m_errorPos = static_cast<std::int16_t>(ar.ReadWord());
    }
}

int CAutoMacro::GetKind() const
{
    // The mask drops the disabled bit: flags 9 still give kind 8. Several kind bits at once, such
    // as 12, give -1.
    switch (m_flags & kKindMask) {
    case 8:
        return 0;
    case 4:
        return 1;
    case 2:
        return 2;
    default:
        return -1;
    }
}

std::int32_t CAutoMacro::Tool() const { return static_cast<std::int32_t>(std::strtol(m_value.c_str(), nullptr, 10)); }

std::vector<std::uint8_t> CAutoMacro::CopyToBlock() const
{
    ClipboardBlockWriter w;
    w.Dword(m_flags);
    w.Text(m_value);
    w.Text(m_resultText);
    w.Word(static_cast<std::uint16_t>(m_errorPos));
    return w.Take();
}

std::unique_ptr<CAutoMacro> CAutoMacro::FromBlock(std::span<const std::uint8_t> block)
{
    ClipboardBlockReader r(block);
    // Each read runs only if the one before succeeded, so a missing last word stands for any
    // failure and yields null.
    const auto flags = r.Dword();
    auto value = flags ? r.Text() : std::nullopt;
    auto result = value ? r.Text() : std::nullopt;
    const auto pos = result ? r.Word() : std::nullopt;
    if (!pos)
        return nullptr;
    auto m = std::make_unique<CAutoMacro>(std::move(*value), std::move(*result));
    m->m_flags = *flags;
    m->m_errorPos = static_cast<std::int16_t>(*pos);
    return m;
}

} // namespace mox::postproc

/*
 * Converts a rule to and from two byte forms, the profile archive and the clipboard block, and
 * maintains the mark for errors in the selection text. Both forms carry the same five fields in
 * the same order, but the archive puts the base class's type in front, while a block leaves the
 * type out.
 */
#include "postproc/Rule.h"

#include "postproc/ClipboardBlock.h"
#include "postproc/ProfileArchive.h"

namespace mox::postproc {

const ProfileClass CRule::kClass{"CRule", 1, [] { return std::unique_ptr<CTreeObject>(new CRule); }, false};

void CRule::Serialize(ProfileArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDword(m_flags);
        ar.WriteString(m_selectText);
        // The position is signed and passes through an unsigned word: -1 is written as 65535 and
        // the cast on reading turns it back into -1.
        ar.WriteWord(static_cast<std::uint16_t>(m_selectErrorPos));
        ar.WriteString(m_resultText);
        ar.WriteWord(static_cast<std::uint16_t>(m_resultErrorPos));
    } else {
        m_flags = ar.ReadDword();
        m_selectText = ar.ReadString();
        m_selectErrorPos = static_cast<std::int16_t>(ar.ReadWord());
        m_resultText = ar.ReadString();
        m_resultErrorPos = static_cast<std::int16_t>(ar.ReadWord());
    }
}

bool CRule::SetSelectError(int level, std::int16_t position)
{
    std::uint32_t mark = 0;
    if (level == 2)
        mark = kSelectWarning;
    else if (level == 3 || level == 4)
        mark = kSelectError;
    // Both marks are cleared first so that a warning and an error never stand together. Flags 0x21
    // with level 2 become 0x11: the error goes, the disabled bit stays.
    const std::uint32_t flags = (m_flags & ~kSelectMarks) | mark;
    const bool changed = flags != m_flags || position != m_selectErrorPos;
    m_flags = flags;
    m_selectErrorPos = position;
    return changed;
}

std::vector<std::uint8_t> CRule::CopyToBlock() const
{
    ClipboardBlockWriter w;
    w.Dword(m_flags);
    w.Text(m_selectText);
    w.Word(static_cast<std::uint16_t>(m_selectErrorPos));
    w.Text(m_resultText);
    w.Word(static_cast<std::uint16_t>(m_resultErrorPos));
    return w.Take();
}

std::unique_ptr<CRule> CRule::FromBlock(std::span<const std::uint8_t> block)
{
    ClipboardBlockReader r(block);
    const auto flags = r.Dword();
    // Each read depends on the one before, so a failure anywhere leaves resultPos empty and the
    // single check below covers all five values.
    auto select = flags ? r.Text() : std::nullopt;
    const auto selectPos = select ? r.Word() : std::nullopt;
    auto result = selectPos ? r.Text() : std::nullopt;
    const auto resultPos = result ? r.Word() : std::nullopt;
    if (!resultPos)
        return nullptr;
    auto rule = std::make_unique<CRule>(std::move(*select), std::move(*result));
    rule->m_flags = *flags;
    rule->m_selectErrorPos = static_cast<std::int16_t>(*selectPos);
    rule->m_resultErrorPos = static_cast<std::int16_t>(*resultPos);
    return rule;
}

} // namespace mox::postproc

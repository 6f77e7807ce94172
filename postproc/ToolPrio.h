#pragma once
// A tool priority: the priority that machinings with one tool are sorted by.

#include "postproc/TreeObject.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mox::postproc {

class CToolPrio : public CTreeObject {
public:
    CToolPrio() = default;
    CToolPrio(std::int32_t tool, std::int32_t priority) : m_tool(tool), m_priority(priority) {}

    static const ProfileClass kClass;
    const ProfileClass& GetRuntimeClass() const override { return kClass; }
    void Serialize(ProfileArchive& ar) override;

    std::uint32_t Flags() const { return m_flags; }
    void SetFlags(std::uint32_t f) { m_flags = f; }
    bool IsEnabled() const { return (m_flags & 1) == 0; }
    void ToggleEnabled() { m_flags ^= 1u; }
    std::int32_t Tool() const { return m_tool; }
    void SetTool(std::int32_t t) { m_tool = t; }
    std::int32_t Priority() const { return m_priority; }
    void SetPriority(std::int32_t p) { m_priority = p; }

    // Clipboard block "QUORIN_MOXIF60_TOOLPRIO": DWORD flags, tool, priority.
    std::vector<std::uint8_t> CopyToBlock() const;
    // Null for a block shorter than 12 bytes.
    static std::unique_ptr<CToolPrio> FromBlock(std::span<const std::uint8_t> block);

private:
    std::uint32_t m_flags = 0;
    std::int32_t m_tool = 0;
    std::int32_t m_priority = 0;
};

} // namespace mox::postproc

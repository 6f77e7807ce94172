#pragma once
// A section of the profile: one expert kind with its base priority. Sections 1
// (options) and 2 (workpiece) are the two root sections.

#include "postproc/TreeObject.h"

namespace mox::postproc {

struct SectionInfo {
    int captionId;
    std::int32_t basePriority;
    int defaultMacro;
};

class CSection : public CTreeObject {
public:
    static constexpr int kSectionCount = 8; // row 0 stands for an invalid id
    static const SectionInfo kTable[kSectionCount];

    CSection() : CTreeObject(0) {}
    explicit CSection(int id);
    CSection(int id, std::int32_t basePriority);

    static const ProfileClass kClass;
    const ProfileClass& GetRuntimeClass() const override { return kClass; }
    void Serialize(ProfileArchive& ar) override;

    int Id() const { return m_type; }
    std::int32_t BasePriority() const { return m_basePriority; }
    void SetBasePriority(std::int32_t p) { m_basePriority = p; }
    std::uint32_t Flags() const { return m_flags; }
    bool IsEnabled() const { return (m_flags & 1) == 0; }
    // Section 1 cannot be disabled.
    void ToggleEnabled();

    bool IsRoot() const { return m_type == 1 || m_type == 2; }
    // Ids 3 to 7: a valid id whose table base priority is not negative.
    bool HasBasePriority() const;

    static bool IsValidId(int id) { return id >= 1 && id < kSectionCount; }
    static int CaptionId(int id) { return kTable[IsValidId(id) ? id : 0].captionId; }
    static int IdFromCaption(int captionId);

private:
    std::int32_t m_basePriority = 0;
    std::uint32_t m_flags = 0; // not stored: sections are enabled after loading
};

} // namespace mox::postproc

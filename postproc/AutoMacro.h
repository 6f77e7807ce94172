#pragma once
// A free macro: a macro call placed by priority (kind 8), behind (kind 4) or in
// front of (kind 2) the machinings that use the tool in its value.

#include "postproc/TreeObject.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mox::postproc {

class CAutoMacro : public CTreeObject {
public:
    static constexpr std::uint32_t kDisabled = 0x01;
    static constexpr std::uint32_t kKindMask = 0x0E;

    CAutoMacro() = default;
    CAutoMacro(std::string value, std::string resultText)
        : m_value(std::move(value)), m_resultText(std::move(resultText))
    {}

    static const ProfileClass kClass;
    const ProfileClass& GetRuntimeClass() const override { return kClass; }
    void Serialize(ProfileArchive& ar) override;

    std::uint32_t Flags() const { return m_flags; }
    void SetFlags(std::uint32_t f) { m_flags = f; }
    bool IsEnabled() const { return (m_flags & kDisabled) == 0; }
    void ToggleEnabled() { m_flags ^= kDisabled; }
    // 0 for kind 8, 1 for 4, 2 for 2, -1 for anything else.
    int GetKind() const;
    // Kind 8, 4 or 2 into bits 1-3.
    void SetKind(std::uint32_t kind) { m_flags = (m_flags & ~kKindMask) | (kind & kKindMask); }
    const std::string& Value() const { return m_value; }
    void SetValue(std::string v) { m_value = std::move(v); }
    // The tool number: leading digits of the value, 0 when none.
    std::int32_t Tool() const;
    const std::string& ResultText() const { return m_resultText; }
    void SetResultText(std::string t) { m_resultText = std::move(t); }
    std::int16_t ErrorPos() const { return m_errorPos; }
    void SetErrorPos(std::int16_t p) { m_errorPos = p; }

    // Clipboard block "QUORIN_MOXIF60_AUTOMACRO": DWORD flags; value + 0;
    // result text + 0; WORD position. Throws text::EncodingError like CRule.
    std::vector<std::uint8_t> CopyToBlock() const;
    static std::unique_ptr<CAutoMacro> FromBlock(std::span<const std::uint8_t> block);

private:
    std::uint32_t m_flags = 8;
    std::string m_value;
    std::string m_resultText;
    std::int16_t m_errorPos = -1;
};

} // namespace mox::postproc

#pragma once
// A conversion rule: the selection criterion and the result text (macro call
// template), each with the position of its first error and a mark in the flags.

#include "postproc/TreeObject.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mox::postproc {

class CRule : public CTreeObject {
public:
    static constexpr std::uint32_t kDisabled = 0x01;
    static constexpr std::uint32_t kSelectWarning = 0x10;
    static constexpr std::uint32_t kSelectError = 0x20;
    static constexpr std::uint32_t kSelectMarks = 0x30;
    static constexpr std::uint32_t kResultWarning = 0x40;
    static constexpr std::uint32_t kResultError = 0x80;

    CRule() = default;
    CRule(std::string selectText, std::string resultText)
        : m_selectText(std::move(selectText)), m_resultText(std::move(resultText))
    {}

    static const ProfileClass kClass;
    const ProfileClass& GetRuntimeClass() const override { return kClass; }
    void Serialize(ProfileArchive& ar) override;

    std::uint32_t Flags() const { return m_flags; }
    void SetFlags(std::uint32_t f) { m_flags = f; }
    bool IsEnabled() const { return (m_flags & kDisabled) == 0; }
    void ToggleEnabled() { m_flags ^= kDisabled; }
    const std::string& SelectText() const { return m_selectText; }
    void SetSelectText(std::string t) { m_selectText = std::move(t); }
    const std::string& ResultText() const { return m_resultText; }
    void SetResultText(std::string t) { m_resultText = std::move(t); }
    std::int16_t SelectErrorPos() const { return m_selectErrorPos; }
    std::int16_t ResultErrorPos() const { return m_resultErrorPos; }
    void SetResultError(std::uint32_t mark, std::int16_t pos)
    {
        m_flags = (m_flags & ~(kResultWarning | kResultError)) | (mark & (kResultWarning | kResultError));
        m_resultErrorPos = pos;
    }

    // The selection text for a conversion or preview: empty while disabled.
    std::string GetSelectText() const { return IsEnabled() ? m_selectText : std::string(); }
    // Level 2 marks a warning, 3 and 4 an error, others clear; returns whether
    // the mark or the position changed.
    bool SetSelectError(int level, std::int16_t position);

    // Clipboard block "QUORIN_MOXIF60_RULE": DWORD flags; selection text + 0;
    // WORD position; result text + 0; WORD position. Throws text::EncodingError for a
    // text without a Windows-1252 form.
    std::vector<std::uint8_t> CopyToBlock() const;
    // Null for a short or malformed block.
    static std::unique_ptr<CRule> FromBlock(std::span<const std::uint8_t> block);

private:
    std::uint32_t m_flags = 0;
    std::string m_selectText;
    std::int16_t m_selectErrorPos = -1;
    std::string m_resultText;
    std::int16_t m_resultErrorPos = -1;
};

} // namespace mox::postproc

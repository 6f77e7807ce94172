#pragma once
// An option of the profile: an id of the option table and its value as text.

#include "postproc/TreeObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mox::postproc {

class IProfileDocument;

// The value an option hands out, shaped like the automation VARIANT that
// carries it across the module boundary.
struct OptionVariant {
    enum class Type { Empty, I2, I4, R8, Bool, Str };
    Type type = Type::Empty;
    std::int32_t i = 0; // I2, I4, Bool (1 or 0)
    double d = 0.0; // R8
    std::string s; // Str

    static OptionVariant I2(std::int16_t v)
    {
        OptionVariant r;
        r.type = Type::I2;
        r.i = v;
        return r;
    }
    void Clear() { *this = OptionVariant(); }
};

struct OptionInfo {
    int captionId;
    OptionVariant::Type type;
    const char* defaultText; // null: no default
};

class COption : public CTreeObject {
public:
    static constexpr int kOptionCount = 11; // row 0 stands for an invalid id
    static const OptionInfo kTable[kOptionCount];

    COption() : CTreeObject(0) {}
    // The value is the option's current default as text; options 4 and 5 take
    // the document's precision when one is attached.
    COption(int id, IProfileDocument* document);

    static const ProfileClass kClass;
    const ProfileClass& GetRuntimeClass() const override { return kClass; }
    // Loading option 2 turns the old machine codes "10" and "60" into
    // "MAT=QUORIN" and "MAT=DORVAN".
    void Serialize(ProfileArchive& ar) override;
    std::int32_t GetType() const override { return 7 + m_type; }

    int Id() const { return m_type; }
    const std::string& Value() const { return m_value; }
    void SetValue(std::string v) { m_value = std::move(v); }

    static bool IsValidId(int id) { return id >= 1 && id < kOptionCount; }
    static int CaptionId(int id) { return kTable[IsValidId(id) ? id : 0].captionId; }
    static int IdFromCaption(int captionId);
    // The caption string id of its id.
    int GetCaptionId() const { return CaptionId(m_type); }

    // The value of an option (or of the table default when option is null) in
    // the form the table gives its id; options 7 and 8 hand out a part chosen
    // by the incoming type. False, with the variant cleared, when no value can
    // be given.
    static bool ToVariant(const COption* option, int id, IProfileDocument* document, OptionVariant& v);

    // Value of one key of an MPR header option string; its length, or -1 when
    // the key is missing.
    static int GetHeaderValue(std::string_view optionText, std::string_view key, std::string& value);

private:
    std::string m_value;
};

// The item "key=value" of an MPR header option string: the key at the start of
// the text or behind a "|", followed by "=". The value runs to the next "|".
std::optional<std::string_view> FindHeaderItem(std::string_view text, std::string_view key);

} // namespace mox::postproc

#pragma once
// Items of the add-on's variant list: how some variant values are turned
// into parameters instead of being set as they stand. Each item claims the
// values of its tags and, once all values are read, applies what it claimed:
//   "1:R(X,Y)"  CDirToAngleItem: the angle of the direction (X, Y) into R
//   "3:T"       CVariantSkipItem: the value of T is dropped
//   "2:T", "4:T", "5:T"  CVariantModeItem: a mode number turned into its keyword(s)
// Tags hold at most 3 characters; a longer one never matches.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mox::postproc {

class CMacroTemplate;

class CVariantItem {
public:
    virtual ~CVariantItem() = default;
    // True when the item takes the value of this tag.
    virtual bool Claim(std::string_view tag, std::string_view value) = 0;
    virtual void Apply(CMacroTemplate& t, const std::optional<std::string>& aliasList) = 0;

    // The items of a list such as "1:W(X,Y)" or "3:A,5:B".
    static std::vector<std::unique_ptr<CVariantItem>> BuildList(std::string_view itemList);
    static constexpr std::size_t kMaxTag = 3;

protected:
    static bool TagMatches(std::string_view itemTag, std::string_view given);
};

class CDirToAngleItem : public CVariantItem {
public:
    CDirToAngleItem(std::string result, std::string x, std::string y)
        : m_result(std::move(result)), m_xTag(std::move(x)), m_yTag(std::move(y))
    {}
    bool Claim(std::string_view tag, std::string_view value) override;
    void Apply(CMacroTemplate& t, const std::optional<std::string>& aliasList) override;

private:
    std::string m_result, m_xTag, m_yTag;
    std::optional<std::string> m_x, m_y;
};

class CVariantSkipItem : public CVariantItem {
public:
    explicit CVariantSkipItem(std::string tag) : m_tag(std::move(tag)) {}
    bool Claim(std::string_view tag, std::string_view) override { return TagMatches(m_tag, tag); }
    void Apply(CMacroTemplate&, const std::optional<std::string>&) override {}

private:
    std::string m_tag;
};

class CVariantModeItem : public CVariantItem {
public:
    CVariantModeItem(int code, std::string tag) : m_code(code), m_tag(std::move(tag)) {}
    bool Claim(std::string_view tag, std::string_view value) override;
    void Apply(CMacroTemplate& t, const std::optional<std::string>& aliasList) override;

private:
    int m_code;
    std::string m_tag;
    std::optional<std::string> m_text;
};

} // namespace mox::postproc

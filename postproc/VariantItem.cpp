/*
 * Turns a variant list into items that intercept some variant values and later set parameters
 * derived from them in a macro template. BuildList parses the list; tags and values are then
 * offered to Claim, and Apply runs once all values are read, because a direction needs both of its
 * coordinates. An item that lacks its values, or whose text does not evaluate, sets nothing.
 */
#include "postproc/VariantItem.h"

#include "postproc/MacroTemplate.h"
#include "postproc/MoxIf60Ids.h"

#include <cmath>

namespace mox::postproc {

// The given tag counts up to its first comma, so "A,7" matches the item tag "A". An empty item tag
// is refused, as it would otherwise match an empty given tag.
bool CVariantItem::TagMatches(std::string_view itemTag, std::string_view given)
{
    if (itemTag.empty() || itemTag.size() > kMaxTag)
        return false;
    given = given.substr(0, std::min(given.size(), given.find(',')));
    return given == itemTag;
}

// Malformed items and unknown codes are skipped without an error: "9:X,3:A" yields one skip item.
std::vector<std::unique_ptr<CVariantItem>> CVariantItem::BuildList(std::string_view list)
{
    std::vector<std::unique_ptr<CVariantItem>> items;
    bool first = true;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        if (item.size() >= 2 && item[0] >= '0' && item[0] <= '9' && item[1] == ':') {
            const char code = item[0];
            if (code == '1') {
                // "1:R(X,Y)" runs over a comma of its own and ends the list.
                if (first) {
                    const std::string_view body = list.substr(2);
                    // For "1:W(X,Y)" the body is "W(X,Y)" with open 1, sep 3 and close 5, which
                    // gives the result W and the tags X and Y.
                    const std::size_t open = body.find('(');
                    const std::size_t sep = body.find(',', open == std::string_view::npos ? 0 : open);
                    const std::size_t close = body.find(')', sep == std::string_view::npos ? 0 : sep);
                    if (open != std::string_view::npos && sep != std::string_view::npos
                        && close != std::string_view::npos)
                        items.push_back(std::make_unique<CDirToAngleItem>(
                            std::string(body.substr(0, open)), std::string(body.substr(open + 1, sep - open - 1)),
                            std::string(body.substr(sep + 1, close - sep - 1))));
                    break;
                }
            } else if (code == '3')
                items.push_back(std::make_unique<CVariantSkipItem>(std::string(item.substr(2))));
            else if (code == '2' || code == '4' || code == '5')
                items.push_back(std::make_unique<CVariantModeItem>(code - '0', std::string(item.substr(2))));
        }
        // Cleared after a skipped item too, so a direction further back is passed over:
        // "3:A,1:W(X,Y)" gives just the skip item.
        first = false;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return items;
}

bool CDirToAngleItem::Claim(std::string_view tag, std::string_view value)
{
    if (TagMatches(m_xTag, tag)) {
        m_x = std::string(value);
        return true;
    }
    if (TagMatches(m_yTag, tag)) {
        m_y = std::string(value);
        return true;
    }
    return false;
}

void CDirToAngleItem::Apply(CMacroTemplate& t, const std::optional<std::string>& aliasList)
{
    if (!m_x || !m_y)
        return;
    const auto x = t.EvaluateClaimed(*m_x);
    const auto y = t.EvaluateClaimed(*m_y);
    if (!x || !y)
        return;
    const bool constant = x->constant && y->constant;
    // With X near zero the direction is vertical: Y = 5 gives 90, Y = -5 gives 270, and Y near
    // zero as well gives 0. Constant pairs bypass this and go to DirectionAngleText.
    if (!constant && std::fabs(x->value) < 1e-6) {
        t.SetParamLong(m_result, aliasList, std::fabs(y->value) < 1e-6 ? 0 : y->value > 0 ? 90 : 270);
        return;
    }
    t.SetParamText(m_result, aliasList, DirectionAngleText(x->value, y->value, constant, *m_x, *m_y));
}

bool CVariantModeItem::Claim(std::string_view tag, std::string_view value)
{
    if (TagMatches(m_tag, tag)) {
        m_text = std::string(value);
        return true;
    }
    // Code 4 sets MN and MV itself in Apply, so values given for these tags are taken here and
    // dropped.
    return m_code == 4 && (TagMatches("MN", tag) || TagMatches("MV", tag));
}

void CVariantModeItem::Apply(CMacroTemplate& t, const std::optional<std::string>& aliasList)
{
    if (!m_text)
        return;
    const auto value = t.EvaluateClaimed(*m_text);
    if (!value)
        return;
    // The range check keeps the cast to int defined. Values beyond it, and NaN, become -1, which
    // each mode reports as undefined; 2.7 becomes 2.
    const int n = std::fabs(value->value) < 1e9 ? static_cast<int>(std::trunc(value->value)) : -1;
    auto undefined = [&] { t.LogAt(2, IDS_VARIANT_MODE_UNDEFINED, 0, 1, {m_tag, *m_text}); };
    switch (m_code) {
    case 2: {
        static const char* const kSide[] = {"NOWRK", "WRKL", "WRKR"};
        if (n >= 0 && n <= 2)
            t.SetParamText(m_tag, aliasList, kSide[n]);
        else
            undefined();
        break;
    }
    case 4:
        if (n >= 0 && n <= 3) {
            // Bit 0 selects the MV keyword and bit 1 the MN keyword: 1 gives MV=GGL and MN=GL, 2
            // the reverse.
            t.SetParamText("MV", aliasList, (n & 1) ? "GGL" : "GL");
            t.SetParamText("MN", aliasList, (n & 2) ? "GGL" : "GL");
        } else
            undefined();
        break;
    case 5:
        // Mode 3 has no keyword of its own: it is logged and set as MOD2.
        if (n == 3) {
            t.LogAt(2, IDS_VARIANT_MODE3, 0, 1, {m_tag, *m_text});
            t.SetParamText(m_tag, aliasList, "MOD2");
        } else if (n >= 0 && n <= 2)
            t.SetParamText(m_tag, aliasList, "MOD" + std::to_string(n));
        else
            undefined();
        break;
    default:
        break;
    }
}

} // namespace mox::postproc

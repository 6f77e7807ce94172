/*
 * Turns the result text of a rule into a macro template: a few settings and flags plus a list of
 * parameters, each with the sources of its value. Parse runs an outer scanner over the text and
 * passes each token to ParseToken, which scans every value again with an inner one. Contour data
 * and variants are then laid over the parsed parameters as add-ons, which RemoveVariantParams
 * takes off again. Parameters, sources and texts are named by handles that must be withdrawn when
 * their object goes. Parse clears the previous rule, but texts and formula variables stay until
 * Reset.
 */
#include "postproc/MacroTemplate.h"

#include "cad/Token.h"
#include "modkit/MsgLogProxy.h"
#include "platform/threads/RunRecord.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/MsgLogText.h"
#include "postproc/NarrowText.h"
#include "postproc/VariantItem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <strings.h>

namespace mox::postproc {
namespace {

// KeywordIndex answers with the position in this table, and ParseToken compares it with constants
// and ranges such as kAt to kByOrder or kTool to kMode. The order here and those constants have to
// change together.
const CToken::Keyword kRuleKeywords[] = {
    {"Prio", CToken::kNoField},    {"@", CToken::kNoField},       {"Single", CToken::kNoField},
    {"DblLine", CToken::kNoField}, {"NoMacro", CToken::kNoField}, {"ByOrder", CToken::kNoField},
    {"COffset", CToken::kNoField}, {"Attach", CToken::kNoField},  {"Macro", CToken::kNoField},
    {"Ctr", CToken::kTextField},   {"P", CToken::kTextField},     {"Tool", CToken::kNoField},
    {"Diam", CToken::kNoField},    {"Corr", CToken::kNoField},    {"Depth", CToken::kNoField},
    {"Mode", CToken::kNoField},
};

// The values follow the order of kSourceKeywords. Layer, Block and BlkLayer must also stay next to
// each other, because ParseToken computes the source kind from their distance to kLayer.
enum SourceKeyword { kGrp, kXlv, kLayer, kBlock, kBlkLayer, kEed, kMox4LayerCorr, kPlain };
const CToken::Keyword kSourceKeywords[] = {
    {"Grp#", CToken::kNoField},          {"Xlv#", CToken::kNoField},       {"Layer", CToken::kTextField},
    {"Block", CToken::kTextField},       {"BlkLayer", CToken::kTextField}, {"Eed#", CToken::kTextField},
    {"Mox4LayerCorr", CToken::kNoField}, {"", CToken::kTextField},
};

// Folds the letters A to Z and nothing else, so the result does not depend on the locale and other
// bytes must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Without a comma, find gives npos, the largest size, and the minimum then keeps the whole text.
std::string_view cutAtComma(std::string_view s) { return s.substr(0, std::min(s.size(), s.find(','))); }

// Item `index` of a comma-separated list (empty when missing).
std::string_view listItem(std::string_view list, int index)
{
    // Each round drops one item with its comma. For "T,D,,X" index 1 gives "D", index 3 gives "X",
    // and both the blank index 2 and the absent index 4 give an empty view, so a caller cannot
    // tell these two apart.
    for (int i = 0; i < index; ++i) {
        const std::size_t comma = list.find(',');
        if (comma == std::string_view::npos)
            return {};
        list.remove_prefix(comma + 1);
    }
    return cutAtComma(list);
}

// A negative length counts as zero. Text made of blanks alone becomes empty, which both number
// parsers below refuse.
std::string trimmed(const char* s, int length)
{
    std::string t(s, static_cast<std::size_t>(std::max(length, 0)));
    const std::size_t b = t.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const std::size_t e = t.find_last_not_of(" \t");
    return t.substr(b, e - b + 1);
}

// A whole number in 32 bits, the text consumed completely.
std::optional<std::int32_t> parseLong(const std::string& t)
{
    // strtoll would read an empty text as 0 without any error, and it would pass the tests below.
    if (t.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not reset it on success, so a value left from an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < std::numeric_limits<std::int32_t>::min()
        || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<double> parseDouble(const std::string& t)
{
    // Refusing these letters keeps out exponents, hexadecimal numbers, "inf" and "nan", which
    // strtod would accept: "1.5" passes, "1e3" does not.
    if (t.empty() || t.find_first_of("eEnNxXpP") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The size is tested before the cast because
// converting a double that does not fit the integer is undefined.
std::optional<std::int32_t> integerPart(const std::string& t)
{
    const auto d = parseDouble(t);
    if (!d || std::fabs(*d) >= 2147483648.0)
        return std::nullopt;
    return static_cast<std::int32_t>(std::trunc(*d));
}

// The message of a scanner error code and its level.
void scannerMessage(int code, std::uint32_t& id, int& level)
{
    // Scanner codes and message ids run in step: code 1 gives IDS_TEMPLATE_NO_TEXT and code 2 the
    // id after it. A code added in between needs its message at the same place. An empty text is
    // reported at a milder level than a real syntax error.
    if (code >= CToken::kEmptyText && code <= CToken::kQuoteNotAllowed) {
        id = static_cast<std::uint32_t>(IDS_TEMPLATE_NO_TEXT + code - 1);
        level = code == CToken::kEmptyText ? 1 : 2;
    } else {
        id = IDS_TEMPLATE_UNKNOWN_ERROR;
        level = 3;
    }
}

} // namespace

CMacroTemplate::CMacroTemplate() = default;
CMacroTemplate::~CMacroTemplate() { Reset(); }

// The log is asked once, here, whether dumps are wanted; a later change of its setting is noticed
// at the next call. Without a log m_dump stays false.
void CMacroTemplate::SetMsgLog(com::IDispatch* log)
{
    m_log = log;
    std::int32_t on = 0;
    m_dump = log && com::succeeded(msglog::MsgLogProxy(log).GetLogging(std::string("1000"), &on)) && on != 0;
}

// Drops what belongs to one rule. Handles to its parameters and sources must not be used
// afterwards, while text handles and the parser's variables remain. A macro number of -1 stands
// until a "Macro" token sets one.
void CMacroTemplate::Clear()
{
    m_rule = 0;
    m_macro = -1;
    m_attach = 0;
    m_marks = 0;
    m_priority = 0;
    m_cOffset = 0.0;
    m_params.clear();
    m_paramHandles.clear();
    m_sourceHandles.clear();
}

void CMacroTemplate::Reset()
{
    Clear();
    m_parser.DeleteAllVariables();
    // The index points into the entries of m_texts, so it is emptied before they are freed.
    m_textIndex.clear();
    m_texts.clear();
    m_textHandles.clear();
    m_dump = false;
}

void CMacroTemplate::LogAt(int level, std::uint32_t id, int nChar, std::int32_t lSource,
                           const std::vector<MessageArg>& args) const
{
    CMsgLogText::LogIdAt(m_log, level, id, 1, nChar, m_rule, lSource, args);
}

// Equal texts share one entry and therefore one handle. The entries are held by pointer, so their
// addresses stay the same when m_texts grows, which both the index and the handle table rely on.
Handle32 CMacroTemplate::AddText(const std::string& text)
{
    if (const auto found = m_textIndex.find(text); found != m_textIndex.end())
        return found->second->handle;
    auto entry = std::make_unique<TextEntry>();
    entry->text = text;
    m_texts.push_back(std::move(entry));
    TextEntry& e = *m_texts.back();
    try {
        m_textIndex.emplace(e.text, &e);
        e.handle = m_textHandles.add(&e);
    } catch (...) {
        // Undone in this order because e.text is gone once the entry is popped; an index entry
        // left behind would point to freed memory.
        m_textIndex.erase(e.text);
        m_texts.pop_back();
        throw;
    }
    return e.handle;
}

// An unknown handle gives nullopt, which keeps it distinct from a stored text that is empty.
std::optional<std::string> CMacroTemplate::Text(Handle32 h) const
{
    if (const TextEntry* e = m_textHandles.get(h))
        return e->text;
    return std::nullopt;
}

// A new parameter starts with one empty source as a placeholder, so sources.front() exists for
// AddSource to fill. The returned pointer survives later appends, since the vector holds pointers
// and not the parameters themselves.
CTemplateParam* CMacroTemplate::AppendParam(CTemplateParamTag tag)
{
    // Owned first, then numbered: a shortage on the way leaves no number
    // that names a freed parameter or source.
    auto p = std::make_unique<CTemplateParam>();
    p->tag = std::move(tag);
    p->place = static_cast<std::uint32_t>(m_params.size());
    p->sources.push_back(std::make_unique<CParamSource>());
    m_params.push_back(std::move(p));
    CTemplateParam& param = *m_params.back();
    param.sources.front()->handle = m_sourceHandles.add(param.sources.front().get());
    param.handle = m_paramHandles.add(&param);
    return &param;
}

void CMacroTemplate::AddSource(CTemplateParam& p, short kind, com::Variant value)
{
    CParamSource& own = *p.sources.front();
    // The first value takes over the placeholder made by AppendParam, and later ones are appended:
    // three values give three sources, not four.
    if (own.kind == kSourceEmpty) {
        own.kind = kind;
        own.value = std::move(value);
        return;
    }
    auto s = std::make_unique<CParamSource>();
    s->kind = kind;
    s->value = std::move(value);
    s->place = static_cast<std::uint32_t>(p.sources.size());
    // Owned first, then numbered: a shortage in either leaves no number that
    // names a freed source.
    p.sources.push_back(std::move(s));
    p.sources.back()->handle = m_sourceHandles.add(p.sources.back().get());
}

void CMacroTemplate::DeleteParam(std::size_t index)
{
    // The handles are withdrawn while the objects still exist, as their numbers are read from
    // them.
    CTemplateParam& p = *m_params[index];
    for (const auto& s : p.sources)
        m_sourceHandles.remove(s->handle);
    m_paramHandles.remove(p.handle);
    m_params.erase(m_params.begin() + static_cast<std::ptrdiff_t>(index));
    // NextParam relies on `place` being the index in m_params. Deleting index 1 of four moves the
    // last two from places 2 and 3 to 1 and 2.
    for (std::size_t i = index; i < m_params.size(); ++i)
        m_params[i]->place = static_cast<std::uint32_t>(i);
}

// A null text fails, but an empty one succeeds with no parameters. On false the members keep what
// was read before the error, so the caller has to look at the result before using the template.
bool CMacroTemplate::Parse(const std::string* resultText, std::int32_t ruleHandle)
{
    Clear();
    m_rule = ruleHandle;
    if (!resultText) {
        CMsgLogText::LogIdSource(m_log, 1, IDS_TEMPLATE_NO_TEXT, m_rule, 1);
        return false;
    }
    try {
        const CNarrowText text(*resultText);
        const char* base = text.CStr();
        const char* p = base;
        CToken outer;
        outer.SetKeywords(kRuleKeywords, static_cast<int>(std::size(kRuleKeywords)));
        for (;;) {
            // The "Opt:" test compares at p itself, so blanks in front of the prefix have to go
            // first.
            while (CToken::IsBlank(*p))
                ++p;
            bool optional = false;
            if (strncasecmp(p, "Opt:", 4) == 0) {
                optional = true;
                p += 4;
            }
            // The scanner is started again for every token because "Opt:" is cut off by hand in
            // front of it; the prefix counts for this one token.
            outer.Init(p, true);
            if (!outer.Next()) {
                const int code = outer.ErrorCode();
                // Nothing left to scan is the normal end of the text, not an error.
                if (code == CToken::kEmptyText)
                    return true;
                std::uint32_t id = 0;
                int level = 0;
                scannerMessage(code, id, level);
                // The offset is counted from `base`, so the message points into the whole text
                // even though the scanner was started further on.
                LogAt(level, id, outer.ErrorOffset(base), 1, {text.Utf8From(0)});
                return false;
            }
            if (!ParseToken(outer, text, optional))
                return false;
            if (!outer.MoveNext())
                return true;
            p = outer.TokenStart();
        }
    } catch (const std::bad_alloc&) {
        // The template holds only part of the rule: the run must not take it
        // for the whole one.
        sys::NoteShortOfMemory();
        return false;
    }
}

// The token the outer stream has read: a flag, a template field or a parameter with its sources.
bool CMacroTemplate::ParseToken(CToken& outer, const CNarrowText& text, bool optional)
{
    const char* base = text.CStr();
    const int tokenOffset = static_cast<int>(outer.TokenStart() - base);
    const int keyword = outer.KeywordIndex();
    // The whole text, for a message: the original itself, not a copy per token.
    const std::string& whole = text.Utf8Text();

    // A token without a value has to be one of the flags, each kept as one bit in m_marks. A
    // repeated flag is reported and parsing goes on, whereas a repeated setting further down stops
    // it.
    if (!outer.Value()) {
        if (keyword >= kAt && keyword <= kByOrder) {
            if (HasMark(keyword))
                LogAt(2, IDS_TEMPLATE_TOKEN_TWICE, tokenOffset, 1, {whole});
            else
                m_marks |= 1u << keyword;
            return true;
        }
        LogAt(2, IDS_TEMPLATE_ASSIGNMENT_MISSING, tokenOffset, 1, {whole});
        return false;
    }

    // Value() points behind an opening quote; stepping back over it lets the inner scanner see
    // that the value is quoted. It is a lambda because NextValue moves the value on each round.
    // The comparison with `base` prevents a read in front of the text.
    auto rawStart = [&]() {
        const char* v = outer.Value();
        return (v > base && CToken::IsQuote(v[-1])) ? v - 1 : v;
    };
    const int valuesOffset = static_cast<int>(rawStart() - base);
    if (keyword >= kAt && keyword <= kByOrder) {
        LogAt(2, IDS_TEMPLATE_FLAG_ASSIGNMENT, valuesOffset, 1, {whole});
        return false;
    }

    // Stays null for settings such as "Prio" or "COffset", which sends their values to the
    // constants branch at the end of the loop. An "Opt:" prefix is recorded for parameters alone.
    CTemplateParam* param = nullptr;
    if (keyword == kCtr || keyword == kP) {
        CTemplateParamTag tag;
        tag.text = text.Utf8(static_cast<int>(outer.Field() - base), outer.FieldLength());
        if (keyword == kCtr)
            tag.flags |= CTemplateParamTag::kContour;
        if (optional)
            tag.flags |= CTemplateParamTag::kOptional;
        param = AppendParam(std::move(tag));
    } else if (keyword >= kTool && keyword <= kMode) {
        CTemplateParamTag tag;
        tag.flags = CTemplateParamTag::kFixed | (optional ? CTemplateParamTag::kOptional : 0);
        // Counts from 0 for "Tool" and 1 for "Diam" up to 4 for "Mode". The number selects the
        // item in the alias list and the name in kFixedNames.
        tag.fixedKind = keyword - kTool;
        param = AppendParam(std::move(tag));
    }

    CToken inner;
    inner.SetKeywords(kSourceKeywords, static_cast<int>(std::size(kSourceKeywords)));
    do {
        const char* raw = rawStart();
        const bool quoted = raw != outer.Value();
        const int rawOffset = static_cast<int>(raw - base);
        // The copy makes the inner scan end with this value instead of running into the next. A
        // quoted value of length 5 is copied as 7 characters, both quotes included.
        const std::string value(raw, static_cast<std::size_t>(outer.ValueLength() + (quoted ? 2 : 0)));
        inner.Init(value.c_str(), true);
        if (!inner.Next()) {
            std::uint32_t id = 0;
            int level = 0;
            scannerMessage(inner.ErrorCode(), id, level);
            LogAt(level, id, rawOffset + inner.ErrorOffset(value.c_str()), 1, {text.Utf8From(rawOffset)});
            return false;
        }
        const int source = inner.KeywordIndex();
        const char* v = value.c_str();
        const char* field = inner.Field();
        const int fieldLength = inner.FieldLength();
        // Inner positions count from the start of the copy, so rawOffset is added to find the same
        // place in the original text, from which the UTF-8 form is taken.
        const int fieldOffset = field ? rawOffset + static_cast<int>(field - v) : rawOffset;
        const int tokenStart = static_cast<int>(inner.TokenStart() - v);
        short kind = kSourceEmpty;
        com::Variant data;
        bool fits = true;
        switch (source) {
        case kGrp:
        case kXlv: {
            // The digits behind the three letters of the keyword.
            const char* d = v + tokenStart + 3;
            int n = 0;
            while (CToken::IsDigit(d[n]))
                ++n;
            // With no digits the string is empty and parseLong refuses it, so a bare keyword does
            // not become number 0.
            const auto number = parseLong(std::string(d, static_cast<std::size_t>(n)));
            fits = number.has_value();
            // Both keywords share one kind and the sign tells them apart: number 12 is stored as
            // 12 for "Grp" and as -12 for "Xlv".
            kind = kSourceGroup;
            if (fits)
                data = com::Variant(static_cast<int>(source == kXlv ? -*number : *number));
            break;
        }
        case kLayer:
        case kBlock:
        case kBlkLayer: {
            // The kinds lie in pairs, index first and name second, in the order of the keywords.
            // For "Block" the distance is 1, so an index gets kSourceLayerIdx + 2 and a quoted
            // name kSourceLayerIdx + 3. The kind constants have to keep that layout.
            const short byIndex = static_cast<short>(kSourceLayerIdx + 2 * (source - kLayer));
            if (inner.IsFieldQuoted()) {
                kind = static_cast<short>(byIndex + 1);
                data = com::Variant(AddText(text.Utf8(fieldOffset, fieldLength)));
            } else if (CToken::NumericKind(field, fieldLength) != 0) {
                // A decimal index is accepted and cut, so 7.9 selects 7. Unquoted text that is no
                // number is refused below.
                const auto number = integerPart(trimmed(field, fieldLength));
                fits = number.has_value();
                kind = byIndex;
                if (fits)
                    data = com::Variant(static_cast<int>(*number));
            } else
                fits = false;
            break;
        }
        case kEed: {
            // Keeps everything behind the three letters up to the end of the field as one text.
            // With rawOffset 20, tokenStart 0 and a field of length 4 at offset 25, it starts at
            // 23 and takes 6 characters.
            const int from = rawOffset + tokenStart + 3;
            kind = kSourceEed;
            data = com::Variant(AddText(text.Utf8(from, fieldOffset + fieldLength - from)));
            break;
        }
        case kMox4LayerCorr:
            kind = kSourceMox4LayerCorr;
            break;
        default: {
            // Quotes decide before the content does: digits in quotes are stored as text, not as a
            // number.
            if (inner.IsFieldQuoted()) {
                kind = kSourceText;
                data = com::Variant(AddText(text.Utf8(fieldOffset, fieldLength)));
                break;
            }
            const std::string t = trimmed(field, fieldLength);
            const int numeric = CToken::NumericKind(field, fieldLength);
            kind = kSourceFix;
            // Whole numbers are stored as VT_I4 and decimals as VT_R8, and the check for settings
            // below depends on that difference. A whole number beyond 32 bits is refused instead
            // of becoming a double.
            if (numeric == 1) {
                const auto n = parseLong(t);
                fits = n.has_value();
                if (fits)
                    data = com::Variant(static_cast<int>(*n));
            } else if (numeric == 2) {
                const auto d = parseDouble(t);
                fits = d.has_value();
                if (fits)
                    data = com::Variant(*d);
            } else
                fits = false;
            break;
        }
        }
        if (!fits) {
            LogAt(2, IDS_TEMPLATE_BAD_SOURCE, rawOffset, 1, {whole});
            return false;
        }
        if (param) {
            AddSource(*param, kind, std::move(data));
            // In a do-while loop `continue` goes to the condition, so NextValue still moves on to
            // the next source.
            continue;
        }
        // Without a parameter only constants fit: whole numbers, and for
        // "COffset" decimals too.
        const bool integer = kind == kSourceFix && data.vt() == com::VT_I4;
        const bool number = kind == kSourceFix && (integer || data.vt() == com::VT_R8);
        if (!(keyword == kCOffset ? number : integer)) {
            LogAt(2, IDS_TEMPLATE_BAD_SOURCE, rawOffset, 1, {whole});
            return false;
        }
        // The mark is set with the first value, so this catches a second value of the same token
        // as well as a second token with the same keyword.
        if (HasMark(keyword)) {
            LogAt(2, IDS_TEMPLATE_TOKEN_TWICE, rawOffset, 1, {whole});
            return false;
        }
        m_marks |= 1u << keyword;
        std::int32_t l = 0;
        double d = 0;
        data.toLong(l);
        data.toDouble(d);
        switch (keyword) {
        case kPrio:
            m_priority = l;
            break;
        case kAttach:
            m_attach = l;
            break;
        case kMacro:
            m_macro = l;
            break;
        case kCOffset:
            m_cOffset = d;
            break;
        default:
            break;
        }
    } while (outer.NextValue());
    return true;
}

int CMacroTemplate::ParamCount(bool contour) const
{
    return static_cast<int>(
        std::count_if(m_params.begin(), m_params.end(), [&](const auto& p) { return p->IsContour() == contour; }));
}

// Walks the parameters of one sort by handle: 0 starts the walk and an answer of 0 ends it. With
// contour, plain and contour parameters in that order, the contour walk gives the first, then the
// third, then 0. A handle whose parameter no longer stands at its place also ends it.
Handle32 CMacroTemplate::NextParam(Handle32 after, bool contour) const
{
    std::size_t i = 0;
    if (after != 0) {
        const CTemplateParam* p = m_paramHandles.get(after);
        if (!p || p->place >= m_params.size() || m_params[p->place].get() != p)
            return 0;
        i = p->place + 1;
    }
    for (; i < m_params.size(); ++i)
        if (m_params[i]->IsContour() == contour)
            return m_params[i]->handle;
    return 0;
}

// The first match in template order wins. A fixed parameter matches when its alias is the
// beginning of the tag, so alias "T" fits tag "t1"; other parameters need the whole tag. Without
// an alias list the fixed ones are passed over.
Handle32 CMacroTemplate::FindParam(const std::optional<std::string>& aliasList, std::string_view tag) const
{
    tag = cutAtComma(tag);
    for (const auto& p : m_params) {
        if (p->IsFixed()) {
            if (!aliasList)
                continue;
            const std::string_view item = listItem(*aliasList, p->tag.fixedKind);
            if (!item.empty() && item.size() <= tag.size() && equalsNoCase(item, tag.substr(0, item.size())))
                return p->handle;
        } else if (equalsNoCase(p->tag.text, tag))
            return p->handle;
    }
    return 0;
}

// For a fixed parameter the alias comes first, and the built-in name steps in when the list or its
// item is missing.
std::string CMacroTemplate::ReportedTag(const CTemplateParam& p, const std::optional<std::string>& aliasList) const
{
    if (!p.IsFixed())
        return p.tag.text;
    if (aliasList) {
        const std::string_view item = listItem(*aliasList, p.tag.fixedKind);
        if (!item.empty())
            return std::string(item);
    }
    return kFixedNames[p.tag.fixedKind];
}

Handle32 CMacroTemplate::NextSource(const CTemplateParam& p, Handle32 after) const
{
    if (p.sources.empty())
        return 0;
    // An add-on is the last source and hides the ones from the rule: with two parsed sources and
    // an add-on, the walk gives the third and then ends. SourceCount follows the same rule and
    // must be kept in step with it.
    if (p.HoldsAddOn())
        return after == 0 ? p.sources.back()->handle : 0;
    if (after == 0)
        return p.sources.front()->handle;
    const CParamSource* s = m_sourceHandles.get(after);
    if (!s || s->place + 1 >= p.sources.size() || p.sources[s->place].get() != s)
        return 0;
    return p.sources[s->place + 1]->handle;
}

int CMacroTemplate::SourceCount(const CTemplateParam& p) const
{
    if (p.sources.empty())
        return 0;
    return p.HoldsAddOn() ? 1 : static_cast<int>(p.sources.size());
}

// Lays a value over the parameter the tag finds, or over a new one if none fits. Each parameter
// holds at most one add-on, so a second call replaces the first value and the parsed sources stay
// underneath.
void CMacroTemplate::SetAddOn(std::string_view tag, const std::optional<std::string>& aliasList, short kind,
                              com::Variant value)
{
    CTemplateParam* p = m_paramHandles.get(FindParam(aliasList, tag));
    try {
        if (!p) {
            CTemplateParamTag t;
            t.text = std::string(cutAtComma(tag));
            p = AppendParam(std::move(t));
        }
        if (p->HoldsAddOn()) {
            p->sources.back()->kind = kind;
            p->sources.back()->value = std::move(value);
            return;
        }
        AddSource(*p, kind, std::move(value));
        // Set after AddSource has succeeded; if memory ran out before, the flag would declare the
        // last parsed source to be an add-on.
        p->tag.flags |= CTemplateParamTag::kAddOn;
    } catch (const std::bad_alloc&) {
        sys::NoteShortOfMemory();
        CMsgLogText::LogId(m_log, 4, IDS_OUT_OF_MEMORY);
    }
}

void CMacroTemplate::SetParamText(std::string_view tag, const std::optional<std::string>& aliasList,
                                  const std::string& value)
{
    // The variant carries the handle of the stored text, unlike the two number setters, which put
    // the number itself in it.
    SetAddOn(tag, aliasList, kSourceText, com::Variant(AddText(value)));
}

void CMacroTemplate::SetParamDouble(std::string_view tag, const std::optional<std::string>& aliasList, double value)
{
    SetAddOn(tag, aliasList, kSourceFix, com::Variant(value));
}

void CMacroTemplate::SetParamLong(std::string_view tag, const std::optional<std::string>& aliasList, std::int32_t value)
{
    SetAddOn(tag, aliasList, kSourceFix, com::Variant(static_cast<int>(value)));
}

void CMacroTemplate::RemoveVariantParams()
{
    // Runs from the end because DeleteParam shifts the parameters behind the deleted one; going
    // forward would skip the next.
    for (std::size_t i = m_params.size(); i-- > 0;) {
        CTemplateParam& p = *m_params[i];
        if (!p.HoldsAddOn())
            continue;
        p.tag.flags &= static_cast<std::uint16_t>(~CTemplateParamTag::kAddOn);
        // A single source means that SetAddOn created the parameter, so it goes as a whole.
        // Otherwise the add-on alone is removed and the sources from the rule show again.
        if (p.sources.size() == 1) {
            DeleteParam(i);
            continue;
        }
        m_sourceHandles.remove(p.sources.back()->handle);
        p.sources.pop_back();
    }
}

void CMacroTemplate::ApplyContourData(const std::optional<std::string>& aliasList, double x, double y, double z,
                                      std::int32_t flags, std::int32_t longValue)
{
    SetParamDouble("F", aliasList, x);
    SetParamDouble("A", aliasList, y);
    // The flags hold two things. With 5, bit 4 is set, so "E" and "Z" are written, and the low two
    // bits give 1, so "R" becomes "WRKL". Low bits of 0 or 3 both give "NOWRK".
    if (flags & 4) {
        SetParamLong("E", aliasList, 1);
        SetParamDouble("Z", aliasList, z);
    }
    const int side = flags & 3;
    SetParamText("R", aliasList, side == 1 ? "WRKL" : side == 2 ? "WRKR" : "NOWRK");
    // Two numbers are packed into the low two bytes: 0x0203 gives 3 for "T" and 2 for "O".
    SetParamLong("T", aliasList, longValue & 0xFF);
    SetParamLong("O", aliasList, (longValue >> 8) & 0xFF);
    SetParamLong("S", aliasList, 1);
    if (m_dump)
        Dump("CMacroTemplate incl.XOLV-DorvanCont:", 35);
}

void CMacroTemplate::AddVariableFromValue(const std::string& definition)
{
    if (definition.empty())
        return;
    // The evaluator stops at the first character that is not ASCII, so byte
    // and character positions agree wherever it reports one.
    int pos = -1;
    int termError = 0;
    const int result = m_parser.AddVariable(definition, &pos, &termError);
    switch (result) {
    case CFormulaParser::kTermError: {
        LogAt(2, CFormulaParser::MessageId(termError), pos, 0, {static_cast<long>(termError), definition});
        break;
    }
    case CFormulaParser::kRejected:
        LogAt(3, IDS_VARIABLE_FORMAT, pos, 2, {definition});
        break;
    case CFormulaParser::kDuplicate: {
        // The name is what stands before the first "="; it is trimmed so that the message shows it
        // without blanks.
        std::string name = definition.substr(0, definition.find('='));
        name = trimmed(name.c_str(), static_cast<int>(name.size()));
        LogAt(2, IDS_VARIABLE_DUPLICATE, pos, 2, {name, definition});
        break;
    }
    default:
        break;
    }
}

// A formula that fails to evaluate gives nullopt. One that is not constant is reported too, but
// its value is still returned with isConst false, which leaves the decision to the caller.
std::optional<CMacroTemplate::Claimed> CMacroTemplate::EvaluateClaimed(const std::string& text)
{
    double value = 0;
    int pos = 0;
    bool isConst = false;
    const int error = m_parser.Evaluate(text, &value, &pos, &isConst);
    if (error != 0) {
        LogAt(2, CFormulaParser::MessageId(error), pos, 0, {static_cast<long>(error), text});
        return std::nullopt;
    }
    if (!isConst)
        LogAt(2, IDS_VARIABLE_NOT_CONSTANT, 0, 0, {text});
    return Claimed{value, isConst};
}

void CMacroTemplate::ApplyVariants(const std::string& variantText, const std::optional<std::string>& aliasList,
                                   const std::string& varTags, const std::string& itemList)
{
    if (m_dump)
        Dump("CMacroTemplate excl.XOLV-Variants:", 33);
    std::vector<std::unique_ptr<CVariantItem>> items = CVariantItem::BuildList(itemList);

    // Values after the first character, each up to the next "#", with the tags in step.
    std::string_view values(variantText);
    std::string_view tags(varTags);
    // The first character is skipped and "#" separates the rest. With "#10#20" and tags "A,B", the
    // first round takes "10" for "A" and sets pos to 4, and the second takes "20" for "B". The
    // tags end the loop, so surplus values are ignored.
    std::size_t pos = values.empty() ? 0 : 1;
    for (;;) {
        const std::size_t hash = values.find('#', pos);
        const std::string_view value =
            pos <= values.size() ? values.substr(pos, (hash == std::string_view::npos ? values.size() : hash) - pos)
                                 : std::string_view();
        const std::string_view tag = cutAtComma(tags);
        // An empty tag skips its value, yet both lists still move on together.
        if (!tag.empty()) {
            std::string_view v = value;
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
                v.remove_prefix(1);
            bool claimed = false;
            // The first item that claims the tag keeps it, as the short-circuit stops asking the
            // others. An unclaimed value becomes a text add-on.
            for (auto& item : items)
                claimed = claimed || item->Claim(tag, v);
            if (!claimed)
                SetParamText(tag, aliasList, std::string(v));
        }
        const std::size_t comma = tags.find(',');
        if (comma == std::string_view::npos)
            break;
        tags.remove_prefix(comma + 1);
        // Once the values run out, pos lies behind the end, so the remaining tags get empty
        // values; the range test above keeps substr from throwing.
        pos = hash == std::string_view::npos ? values.size() + 1 : hash + 1;
    }
    // Applied after the loop, when every tag has been handed out and each item has all the values
    // it claimed.
    for (auto& item : items)
        item->Apply(*this, aliasList);
    items.clear();
    if (m_dump)
        Dump("CMacroTemplate incl.XOLV-Variants:", 33);
}

// Builds one line per parameter, for example "[XOLV-Par:F]=[FIX:2.500000]" for an add-on on a
// plain parameter. Fixed parameters show their number instead of a name.
std::string CMacroTemplate::DumpLine(const CTemplateParam& p) const
{
    const char* prefix = p.HoldsAddOn() ? "XOLV-" : "";
    char buf[64];
    std::string line;
    if (p.IsFixed()) {
        std::snprintf(buf, sizeof buf, "[%sAli:%03d]=", prefix, p.tag.fixedKind);
        line = buf;
    } else
        line = std::string("[") + prefix + (p.IsContour() ? "Ctr:" : "Par:") + p.tag.text + "]=";
    // Lists all sources, including those an add-on hides from NextSource, so the dump shows what
    // RemoveVariantParams would bring back.
    for (const auto& s : p.sources) {
        switch (s->kind) {
        case kSourceEmpty:
            line += "[EMPTY";
            break;
        case kSourceFix:
            line += "[FIX:";
            break;
        case kSourceGroup:
            line += "[GRP:";
            break;
        case kSourceText:
            line += "[USTRING:";
            break;
        case kSourceEed:
            line += "[EED:";
            break;
        case kSourceMox4LayerCorr:
            line += "[PV_MOX4LAYERWRK:";
            break;
        case kSourceLayerIdx:
            line += "[LAYERIDX:";
            break;
        case kSourceLayerTag:
            line += "[LAYERTAG:";
            break;
        case kSourceBlockIdx:
            line += "[BLOCKIDX:";
            break;
        case kSourceBlockTag:
            line += "[BLOCKTAG:";
            break;
        case kSourceBlkLayIdx:
            line += "[BLKLAYIDX:";
            break;
        case kSourceBlkLayTag:
            line += "[BLKLAYTAG:";
            break;
        default:
            line += "[?:";
            break;
        }
        const com::Variant& v = s->value;
        std::int32_t l = 0;
        double d = 0;
        switch (v.vt()) {
        case com::VT_I2:
        case com::VT_I4:
            v.toLong(l);
            std::snprintf(buf, sizeof buf, "%d", static_cast<int>(l));
            line += buf;
            break;
        case com::VT_R8:
            v.toDouble(d);
            std::snprintf(buf, sizeof buf, "%f", d);
            line += buf;
            break;
        case com::VT_BOOL: {
            bool b = false;
            v.toBool(b);
            line += b ? "TRUE" : "FALSE";
            break;
        }
        default:
            break;
        }
        line += "]";
    }
    return line;
}

// The overload for a finished line writes it to the log and does nothing when there is none.
void CMacroTemplate::DumpLine(const std::string& line) const
{
    if (m_log)
        msglog::MsgLogProxy(m_log).AddT(msglog::kLevelTrace, line);
}

void CMacroTemplate::Dump(const char* title, int dashes) const
{
    DumpLine(std::string(title));
    DumpLine(std::string(static_cast<std::size_t>(dashes), '-'));
    // The inner call builds the text of the parameter and the outer one writes it.
    for (const auto& p : m_params)
        DumpLine(DumpLine(*p));
}

// Gives degrees from 0 up to but not including 360. atan2 answers between -180 and 180, so (0, -1)
// comes out as -90 and becomes 270. A tiny negative angle plus 360 can round to exactly 360, which
// the last line turns into 0.
double DirectionAngle(double x, double y)
{
    double a = std::atan2(y, x) * 57.29577951308;
    if (a < 0)
        a += 360.0;
    return a >= 360.0 ? a - 360.0 : a;
}

// Gives the angle as a printed number when the direction is constant, otherwise as a formula over
// the two texts. In the formula case x and y serve to choose the quadrant, so the text holds for
// directions in that quadrant.
std::string DirectionAngleText(double x, double y, bool constant, const std::string& xText, const std::string& yText)
{
    char buf[64];
    if (constant) {
        // Rounded to the printed decimals first, so that no text reads 360.
        double a = std::round(DirectionAngle(x, y) * 1e6) / 1e6;
        // An angle such as 359.9999999 rounds to 360 and is printed as 0.000000.
        if (a >= 360.0)
            a -= 360.0;
        std::snprintf(buf, sizeof buf, "%f", a);
        return buf;
    }
    // With x near zero the quotient in the formula would divide by zero, so the vertical
    // directions get fixed texts and a direction of no length gets "0".
    if (std::fabs(x) < 1e-6)
        return std::fabs(y) < 1e-6 ? "0" : y > 0 ? "90" : "270";
    // ARCTAN of y/x lies in (-90, 90); the quadrant decides what is added.
    const std::string arctan = "ARCTAN((" + yText + ")/(" + xText + "))";
    // For (1, -1) the arctangent is -45 and 360 is added, giving 315. For (-1, 1) it is also -45,
    // but 180 is added, giving 135; (-1, -1) gives 45 and so 225.
    if (x > 0)
        return y >= 0 ? arctan : "360+" + arctan;
    return "180+" + arctan;
}

} // namespace mox::postproc

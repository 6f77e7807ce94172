/*
 * Decides whether a drawing entity meets a criterion written as keyword tokens. A table built at
 * compile time gives the keywords their indexes; Next reads one token and Record turns it into
 * bits of set_. The tests ask those bits, except that insert names and extended data are read from
 * the tokens again, because the bits do not hold their text. The criterion must first be read to
 * its end, by Check or by Next until it returns false. matching_ carries a failure from one test
 * to the following ones.
 */
#include "cad/Selector.h"

#include "cad/AppName.h"
#include "cad/AttributeValue.h"
#include "cad/Block.h"
#include "cad/EntityAttributes.h"
#include "cad/EntityIds.h"
#include "cad/Layer.h"
#include "cad/NumberText.h"
#include "cad/TokenMatcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

// The entity kinds a criterion names, in the order of their keywords
// (CSelector::kCircle to kSolid): the kind, its keyword as profiles write it
// and the field the keyword takes.
struct KindKeyword {
    EntityKind::Id kind;
    CToken::Keyword keyword;
};
constexpr KindKeyword kKindKeywords[] = {
    {EntityKind::kCircle, {"Circle", CToken::kNoField}},         {EntityKind::kArc, {"Arc", CToken::kNoField}},
    {EntityKind::kEllipse, {"Ellipse", CToken::kNoField}},       {EntityKind::kLine, {"Line", CToken::kNoField}},
    {EntityKind::kPolyline, {"Polyline", CToken::kNoField}},     {EntityKind::kSpline, {"Spline", CToken::kNoField}},
    {EntityKind::kInsert, {"Insert", CToken::kTextField}},       {EntityKind::kText, {"Text", CToken::kTextField}},
    {EntityKind::kDimension, {"Dimension", CToken::kTextField}}, {EntityKind::kSolid, {"Solid", CToken::kTextField}},
};
constexpr int kKindKeywordCount = int(std::size(kKindKeywords));

// The keywords after the kinds', from CSelector::kBlock on.
constexpr CToken::Keyword kOtherKeywords[] = {
    {"Block", CToken::kTextField},       {"Layer", CToken::kTextField},      {"EED#", CToken::kTextField},
    {"Red", CToken::kOptionalField},     {"Yellow", CToken::kOptionalField}, {"Green", CToken::kOptionalField},
    {"Cyan", CToken::kOptionalField},    {"Blue", CToken::kOptionalField},   {"Magenta", CToken::kOptionalField},
    {"AutoCol", CToken::kOptionalField}, {"Grey#", CToken::kOptionalField},  {"Palette#", CToken::kOptionalField},
};

// Record and TestType use a keyword's index as a row of the kind table and as a bit of set_, so
// the numbering must agree with the enumeration.
static_assert(kKindKeywordCount == CSelector::kBlock, "the kinds' keywords come first, kCircle to kSolid");
static_assert(kKindKeywordCount + int(std::size(kOtherKeywords)) == CSelector::kKeywordCount);

// The tokenizer's table: the kinds' keywords, then the others.
constexpr std::array<CToken::Keyword, CSelector::kKeywordCount> kKeywords = [] {
    std::array<CToken::Keyword, CSelector::kKeywordCount> all{};
    int k = 0;
    for (const KindKeyword& row : kKindKeywords)
        all[k++] = row.keyword;
    for (const CToken::Keyword& keyword : kOtherKeywords)
        all[k++] = keyword;
    return all;
}();

// For every kind, the index of the keyword that names it (-1: none does).
constexpr std::array<int, EntityKind::kCount> kKeywordOfKind = [] {
    std::array<int, EntityKind::kCount> of{};
    of.fill(-1);
    for (int k = 0; k < kKindKeywordCount; ++k) {
        // A throw reached during constant evaluation stops the build, so a kind entered twice is
        // caught by the compiler.
        if (of[kKindKeywords[k].kind] >= 0)
            throw "a kind has two rows";
        of[kKindKeywords[k].kind] = k;
    }
    return of;
}();

// A kind added to EntityKind without a row in kKindKeywords would never be
// selected by type.
static_assert(std::ranges::none_of(kKeywordOfKind, [](int keyword) { return keyword < 0; }),
              "every entity kind needs its row in kKindKeywords");
// TestInsertAndEed recognises the insert token by this index; moving its row would make it filter
// another kind.
static_assert(kKindKeywords[CSelector::kInsert].kind == EntityKind::kInsert);

// Turns a grey level into a colour number. A level not listed gets 8, the same as level 50: 30
// gives 8.
int GreyIndex(long level)
{
    switch (level) {
    case 0:
        return 250;
    case 20:
        return 251;
    case 40:
        return 252;
    case 50:
        return 8;
    case 60:
        return 253;
    case 75:
        return 9;
    case 80:
        return 254;
    case 100:
        return 255;
    default:
        return 8;
    }
}

// A wildcard name filter with a leading "!" for negation; true when it holds.
bool FilterHolds(const char* name, const std::string& filter)
{
    const char* pattern = filter.c_str();
    const bool negated = *pattern == '!';
    if (negated)
        ++pattern;
    CTokenMatcher matcher;
    matcher.SetSeparator('_');
    // The comparison with negated inverts the result: for "!A", the name B does not match A, so
    // the filter holds. A null name is matched as an empty one.
    return matcher.IsMatch(name ? name : "", pattern) != negated;
}

// An extended-data value read as a 32-bit integer.
long AsInteger(const CAttributeValue& v)
{
    switch (v.GetType()) {
    case CAttributeValue::kLong:
        return v.Long();
    case CAttributeValue::kDouble:
        // The fraction is cut off towards zero: 2.9 reads as 2.
        return long(std::int32_t(v.Double()));
    case CAttributeValue::kText:
        return std::int32_t(TextToLong(v.String()));
    default:
        return 0;
    }
}

} // namespace

CSelector::CSelector(const char* criterion)
{
    token_.SetKeywords(kKeywords.data(), kKeywordCount);
    Init(criterion);
}

// Clears the recorded conditions but reads no token yet. Testing entities before Next or Check has
// run would find no conditions, and so nothing to reject them.
void CSelector::Init(const char* criterion)
{
    token_.Init(criterion, true);
    set_.reset();
    matching_ = true;
    started_ = false;
}

// The recorded bits stay. Record only ever sets bits, so reading the same criterion again leaves
// the set as it was.
void CSelector::Restart()
{
    token_.Restart();
    started_ = false;
}

const char* CSelector::KeywordName(int index)
{
    return index >= 0 && index < kKeywordCount ? kKeywords[size_t(index)].name : nullptr;
}

long CSelector::KeywordNumber() const
{
    const int k = token_.KeywordIndex();
    const char* name = KeywordName(k);
    const char* start = token_.TokenStart();
    if (!name || !start)
        return 0;
    // The part before "#" is fixed text: in "Grey#" it is 4 characters long, so the number of
    // "Grey40" is read from "40".
    const size_t fixed = std::strcspn(name, "#");
    return TextToLong(start + fixed);
}

std::string CSelector::FieldValue() const
{
    if (!token_.Field())
        return {};
    return std::string(token_.Field(), size_t(token_.FieldLength()));
}

bool CSelector::HasColourFlag(int index, int origin) const
{
    if (index < 0 || index > 255 || origin < 0 || origin > 2)
        return false;
    // Three neighbouring bits per colour, one for each origin: colour 7 with origin 2 is bit 23
    // after kColourBase.
    return set_.test(kColourBase + size_t(index) * 3 + size_t(origin));
}

bool CSelector::Next()
{
    // The first call must not advance, or the first token would be skipped.
    if (started_ && !token_.MoveNext())
        return false;
    started_ = true;
    if (!token_.Next())
        return false;
    Record();
    return true;
}

bool CSelector::Check()
{
    Restart();
    // The loop has no body because Next records as it goes: besides finding errors, this fills the
    // set that the tests use.
    while (Next()) {}
    return !HasError();
}

// Bits of one sort are alternatives, so Red and Blue together accept either colour, while the
// different sorts must hold jointly. A token that is no known keyword records nothing.
void CSelector::Record()
{
    const int k = token_.KeywordIndex();
    if (k < 0 || k >= kKeywordCount)
        return;
    if (k < kKindKeywordCount) {
        set_.set(size_t(k));
        set_.set(kTypePresent);
        return;
    }
    if (k <= kEed) {
        set_.set(size_t(k));
        // Remembered separately because TestBlock needs it when there is no block whose selection
        // state it could ask.
        if (k == kBlock && token_.Field() && token_.FieldLength() > 0 && token_.Field()[0] == '!') {
            set_.set(kNegatedBlock);
        }
        return;
    }
    // Set before the number is checked, so that a lone Palette300 still counts as a colour
    // condition, one that no colour meets.
    set_.set(kColourPresent);
    int index;
    if (k == kGrey) {
        index = GreyIndex(KeywordNumber());
    } else if (k == kPalette) {
        // A number beyond the colour table names no colour: the token selects nothing.
        const long n = KeywordNumber();
        if (n < 0 || n > 255)
            return;
        index = int(n);
    } else {
        // The named colours follow one another in the table from Red on: Red gives 1, Yellow 2 and
        // AutoCol 7.
        index = k - kRed + 1;
    }
    bool origins[3] = {true, true, true};
    const std::string field = FieldValue();
    if (!field.empty()) {
        static const char* const kOrigins[3] = {"ByEntity", "ByBlock", "ByLayer"};
        for (int o = 0; o < 3; ++o) {
            // Compares just the length of the origin's name, ignoring case. With no field, or with
            // one that names no origin, the three origins stay accepted.
            if (strncasecmp(field.c_str(), kOrigins[o], std::strlen(kOrigins[o])) == 0) {
                origins[0] = origins[1] = origins[2] = false;
                origins[o] = true;
                break;
            }
        }
    }
    for (int o = 0; o < 3; ++o) {
        if (origins[o])
            set_.set(kColourBase + size_t(index) * 3 + size_t(o));
    }
}

bool CSelector::TestBlock(const CBlock* block)
{
    // An earlier failure is passed on, and a criterion without a block condition leaves the result
    // unchanged. The layer, colour and type tests begin the same way.
    if (!matching_ || !Has(kBlock))
        return matching_;
    // Without a block, the condition holds only if a block name in the criterion begins with "!".
    matching_ = block ? block->State().IsSelected() : HasNegatedBlock();
    return matching_;
}

bool CSelector::TestLayer(const CEntityAttributes& entity)
{
    if (!matching_ || !Has(kLayer))
        return matching_;
    // An entity without a layer fails a layer condition.
    matching_ = entity.Layer() && entity.Layer()->State().IsSelected();
    return matching_;
}

bool CSelector::TestColour(const CEntityAttributes& entity)
{
    if (!matching_ || !HasColour())
        return matching_;
    int how = 0;
    const int index = entity.ResolveColour(&how);
    // The colour and where it came from must fit together: a red taken from the layer does not
    // meet a Red limited to ByEntity.
    matching_ = HasColourFlag(index, how);
    return matching_;
}

bool CSelector::TestInsertAndEed(CEntityAttributes& entity)
{
    if (!matching_)
        return false;
    const bool isInsert = entity.Kind() == EntityKind::kInsert;
    // Reading the tokens again is needed only for extended data, or for an insert when inserts are
    // named; otherwise the entity passes at once.
    if (!Has(kEed) && !(Has(kInsert) && isInsert))
        return true;
    // The token stream is read again; the recorded set stays as it is.
    CToken tokens;
    tokens.SetKeywords(kKeywords.data(), kKeywordCount);
    tokens.Init(token_.Text(), true);
    bool first = true;
    while ((first || tokens.MoveNext()) && tokens.Next()) {
        first = false;
        const int k = tokens.KeywordIndex();
        if (k == kInsert && isInsert) {
            CAttributeValue name;
            const char* blockName = entity.GetValue(2, name) ? name.String() : nullptr;
            // Unlike the kinds and colours, these tokens must all hold: two Insert tokens both
            // have to accept the block name.
            if (!FilterHolds(blockName, std::string(tokens.Field(), size_t(tokens.FieldLength())))) {
                return matching_ = false;
            }
        } else if (k == kEed) {
            const std::string appName(tokens.Field(), size_t(tokens.FieldLength()));
            const CAppName* app = CAppName::Lookup(appName.c_str(), 0);
            if (!app)
                return matching_ = false;
            CAttributeValue value;
            // The value goes in holding the application's handle and is read after GetValue as the
            // group's content.
            value.SetLong(std::int32_t(app->Handle()));
            // Skips the three letters of EED: "EED1070" gives 1070. The range is checked before
            // narrowing to int, so a huge number cannot wrap round to another group.
            const long code = TextToLong(tokens.TokenStart() + 3);
            if (code < INT32_MIN || code > INT32_MAX || !entity.GetValue(int(code), value)) {
                return matching_ = false;
            }
            // Without a value the token asks only for the group to be there.
            if (tokens.Value()) {
                const std::string wanted(tokens.Value(), size_t(tokens.ValueLength()));
                // Both sides are brought to 32-bit integers, so a text "12" in the data equals a
                // wanted 12.
                if (AsInteger(value) != std::int32_t(TextToLong(wanted.c_str())))
                    return matching_ = false;
            }
            // Called for each extended-data token as it holds, so it can have run for an entity
            // that a later token or the type test rejects.
            OnEedMatch(app->Handle(), entity);
        }
    }
    return matching_;
}

bool CSelector::TestType(const CEntityAttributes& entity)
{
    if (!matching_ || !HasType())
        return matching_;
    const int kind = entity.Kind();
    // The kind is range-checked before it indexes the table, then its keyword's bit is looked up;
    // naming several kinds accepts any of them.
    matching_ = kind >= 0 && kind < EntityKind::kCount && Has(kKeywordOfKind[size_t(kind)]);
    return matching_;
}

bool CSelector::Matches(CEntityAttributes& entity, const CBlock* block)
{
    BeginEntity();
    // Stops at the first failing test. The type comes last, after the extended-data matches have
    // been reported.
    return TestBlock(block) && TestLayer(entity) && TestColour(entity) && TestInsertAndEed(entity) && TestType(entity);
}

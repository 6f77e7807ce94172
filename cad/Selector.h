#pragma once
// A selection criterion: comma-separated keywords naming entity types, block
// and layer name filters, colours and extended-data values, for example
// "Line, Layer.CUT*" or "EED#1070.APP=5". The criterion is parsed with the
// tokenizer; the per-entity tests decide whether an entity is selected.

#include "cad/Token.h"

#include <bitset>
#include <cstdint>
#include <string>

class CBlock;
class CEntityAttributes;

class CSelector {
public:
    // Keyword indices. The entity kinds' keywords come first (their table
    // in Selector.cpp gives each its EntityKind), then the other keywords.
    enum Keyword {
        kCircle,
        kArc,
        kEllipse,
        kLine,
        kPolyline,
        kSpline,
        kInsert,
        kText,
        kDimension,
        kSolid,
        kBlock,
        kLayer,
        kEed,
        kRed,
        kYellow,
        kGreen,
        kCyan,
        kBlue,
        kMagenta,
        kAutoCol,
        kGrey,
        kPalette,
        kKeywordCount
    };
    // Colour origins, as CEntityAttributes::ResolveColour reports them.
    enum Origin { kOwn = 0, kByBlock = 1, kByLayer = 2 };

    explicit CSelector(const char* criterion = nullptr);
    virtual ~CSelector() = default;

    void Init(const char* criterion);
    // Reads and records the next token; false at the end or on an error.
    bool Next();
    // Reads every token; true when the criterion has no error.
    bool Check();
    // Starts the token stream again (the recorded criterion stays).
    void Restart();
    const CToken& Error() const { return token_; }
    bool HasError() const { return token_.HasError(); }

    static const char* KeywordName(int index);
    int KeywordIndex() const { return token_.KeywordIndex(); }
    // The digits after the keyword's fixed part ("EED#1070" gives 1070).
    long KeywordNumber() const;
    // The current token's field (copied, so it ends where the field ends).
    std::string FieldValue() const;
    const CToken& Token() const { return token_; }

    bool Has(int flag) const { return set_.test(size_t(flag)); }
    bool HasType() const { return set_.test(kTypePresent); }
    bool HasNegatedBlock() const { return set_.test(kNegatedBlock); }
    bool HasColour() const { return set_.test(kColourPresent); }
    bool HasColourFlag(int index, int origin) const;

    // The tests of one entity (block: the block the entity is in, or null).
    void BeginEntity() { matching_ = true; }
    bool IsMatching() const { return matching_; }
    bool TestBlock(const CBlock* block);
    bool TestLayer(const CEntityAttributes& entity);
    bool TestColour(const CEntityAttributes& entity);
    bool TestInsertAndEed(CEntityAttributes& entity);
    bool TestType(const CEntityAttributes& entity);
    // Every test in order.
    bool Matches(CEntityAttributes& entity, const CBlock* block);

    // Called for every extended-data token that an entity satisfies.
    virtual void OnEedMatch(std::uint32_t /*appHandle*/, CEntityAttributes& /*entity*/) {}

private:
    // Bits of set_: one per keyword before the colours, three colour origins
    // per colour index, then the flags.
    static constexpr size_t kColourBase = kRed;
    static constexpr size_t kTypePresent = kColourBase + 256 * 3;
    static constexpr size_t kNegatedBlock = kTypePresent + 1;
    static constexpr size_t kColourPresent = kTypePresent + 2;

    void Record();

    bool matching_ = true;
    bool started_ = false;
    CToken token_;
    std::bitset<kColourPresent + 1> set_;
};

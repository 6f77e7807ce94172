#pragma once
// CMacroTemplate: the macro call that a rule's result text asks for. A result
// text is a comma-separated list of tokens (read by CToken): flags ("@",
// "Single", "DblLine", "NoMacro", "ByOrder"), numbers ("Prio", "COffset",
// "Attach", "Macro") and parameters ("P.tag", "Ctr.tag", "Tool", "Diam",
// "Corr", "Depth", "Mode", each optionally after "Opt:") whose values, joined
// by "+", are value sources: constants, texts, group codes ("Grp#", "Xlv#"),
// parts of layer and block names, extended-data references.
//
// Per entity, values that the add-on stored in the entity's extended data
// (contour data and variants) overlay the parsed sources until they are
// removed again. The template owns the formula evaluator and the texts of
// text sources (equal texts share one entry).
//
// Everything that leaves the template is addressed by 32-bit numbers from its
// handle tables: parameters (until the next Clear), sources (while their
// parameter lives), texts (until Reset); a stale number names nothing.
// Messages go to the message log with the rule handle as their source.

#include "cad/EntityIds.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"
#include "platform/handles/HandleTable.h"
#include "postproc/FormulaParser.h"
#include "postproc/ProfileMessages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CToken;

namespace mox::postproc {

class CNarrowText;

// Kinds of value sources. The parts of layer and block names are asked for
// by their value ids.
enum SourceKind : short {
    kSourceEmpty = 0,
    kSourceFix = 1,
    kSourceGroup = 2,
    kSourceText = 3,
    kSourceEed = 4,
    kSourceMox4LayerCorr = 5,
    kSourceLayerIdx = RuleValue::kLayerIdx,
    kSourceLayerTag = RuleValue::kLayerTag,
    kSourceBlockIdx = RuleValue::kBlockIdx,
    kSourceBlockTag = RuleValue::kBlockTag,
    kSourceBlkLayIdx = RuleValue::kBlkLayIdx,
    kSourceBlkLayTag = RuleValue::kBlkLayTag,
};

struct CParamSource {
    short kind = kSourceEmpty;
    com::Variant value;
    Handle32 handle = 0;
    // Its place among its parameter's sources, so that the next one is found
    // without a walk: a rule may name hundreds of thousands.
    std::uint32_t place = 0;
};

// A parameter's tag: a text, or a fixed kind (0 Tool, 1 Diam, 2 Corr, 3 Depth, 4 Mode).
struct CTemplateParamTag {
    enum Flags : std::uint16_t { kFixed = 1, kContour = 2, kAddOn = 16, kOptional = 32 };
    std::uint16_t flags = 0;
    std::string text;
    int fixedKind = -1;
};

class CTemplateParam {
public:
    CTemplateParamTag tag;
    // sources[0] is the parameter's own source; further ones follow in order.
    std::vector<std::unique_ptr<CParamSource>> sources;
    Handle32 handle = 0;
    // Its place among the template's parameters (the next one is found without a walk).
    std::uint32_t place = 0;

    bool IsFixed() const { return tag.flags & CTemplateParamTag::kFixed; }
    bool IsContour() const { return tag.flags & CTemplateParamTag::kContour; }
    bool HoldsAddOn() const { return tag.flags & CTemplateParamTag::kAddOn; }
    bool IsOptional() const { return tag.flags & CTemplateParamTag::kOptional; }
};

class CMacroTemplate {
public:
    // Rule keywords in table order; the index is the bit of the marks.
    enum RuleKeyword {
        kPrio = 0,
        kAt,
        kSingle,
        kDblLine,
        kNoMacro,
        kByOrder,
        kCOffset,
        kAttach,
        kMacro,
        kCtr,
        kP,
        kTool,
        kDiam,
        kCorr,
        kDepth,
        kMode,
    };
    static constexpr const char* kFixedNames[5] = {"Tool", "Diam", "Corr", "Depth", "Mode"};

    CMacroTemplate();
    ~CMacroTemplate();
    CMacroTemplate(const CMacroTemplate&) = delete;
    CMacroTemplate& operator=(const CMacroTemplate&) = delete;

    // The log (kept without a reference; null logs nothing); reads whether
    // dumps (log item "1000") are enabled.
    void SetMsgLog(com::IDispatch* log);
    com::IDispatch* MsgLog() const { return m_log; }

    // Clears the template and reads a result text (null: no text). True when
    // the whole text was read; what was read before an error stays.
    bool Parse(const std::string* resultText, std::int32_t ruleHandle);
    void Clear();
    // Clear, the evaluator's variables and the texts dropped, dumps off.
    void Reset();

    std::int32_t RuleHandle() const { return m_rule; }
    std::int32_t MacroNumber() const { return m_macro; }
    std::int32_t Priority() const { return m_priority; }
    std::int32_t Attach() const { return m_attach; }
    double COffset() const { return m_cOffset; }
    std::uint32_t Marks() const { return m_marks; }
    bool HasMark(int keyword) const { return (m_marks >> keyword) & 1u; }

    // Parameters: macro parameters (contour false) or contour parameters.
    int ParamCount(bool contour) const;
    // The handle of the next parameter of that kind after `after` (0: the first); 0 at the end.
    Handle32 NextParam(Handle32 after, bool contour) const;
    const CTemplateParam* Param(Handle32 h) const { return m_paramHandles.get(h); }
    // A parameter by tag, through the alias list (items 0 to 4 name the fixed kinds).
    Handle32 FindParam(const std::optional<std::string>& aliasList, std::string_view tag) const;
    // The tag under which a parameter is reported.
    std::string ReportedTag(const CTemplateParam& p, const std::optional<std::string>& aliasList) const;

    // Sources in iteration order: an add-on value hides the parsed sources.
    Handle32 NextSource(const CTemplateParam& p, Handle32 after) const;
    int SourceCount(const CTemplateParam& p) const;
    const CParamSource* Source(Handle32 h) const { return m_sourceHandles.get(h); }

    // The text of a text handle (a copy), none for a stale or made-up handle.
    std::optional<std::string> Text(Handle32 h) const;

    // Add-on values: into the parameter found by tag, or a new macro parameter.
    void SetParamText(std::string_view tag, const std::optional<std::string>& aliasList, const std::string& value);
    void SetParamDouble(std::string_view tag, const std::optional<std::string>& aliasList, double value);
    void SetParamLong(std::string_view tag, const std::optional<std::string>& aliasList, std::int32_t value);
    void ApplyContourData(const std::optional<std::string>& aliasList, double x, double y, double z, std::int32_t flags,
                          std::int32_t longValue);
    void ApplyVariants(const std::string& variantText, const std::optional<std::string>& aliasList,
                       const std::string& varTags, const std::string& itemList);
    void RemoveVariantParams();
    // A variable definition read from the drawing.
    void AddVariableFromValue(const std::string& definition);

    CFormulaParser& Parser() { return m_parser; }
    const CFormulaParser& Parser() const { return m_parser; }

    // One dump line of a parameter.
    std::string DumpLine(const CTemplateParam& p) const;

    // Evaluates a claimed text for the add-on; logs an error (none returned)
    // or a value that is not constant (the value is used).
    struct Claimed {
        double value;
        bool constant;
    };
    std::optional<Claimed> EvaluateClaimed(const std::string& text);
    void LogAt(int level, std::uint32_t id, int nChar, std::int32_t lSource, const std::vector<MessageArg>& args) const;

private:
    struct TextEntry {
        std::string text;
        Handle32 handle = 0;
    };

    Handle32 AddText(const std::string& text);
    CTemplateParam* AppendParam(CTemplateParamTag tag);
    void AddSource(CTemplateParam& p, short kind, com::Variant value);
    void DeleteParam(std::size_t index);
    void SetAddOn(std::string_view tag, const std::optional<std::string>& aliasList, short kind, com::Variant value);
    bool ParseToken(CToken& outer, const CNarrowText& text, bool optional);
    void Dump(const char* title, int dashes) const;
    void DumpLine(const std::string& line) const;

    std::vector<std::unique_ptr<CTemplateParam>> m_params;
    HandleTable<CTemplateParam> m_paramHandles;
    HandleTable<CParamSource> m_sourceHandles;
    std::vector<std::unique_ptr<TextEntry>> m_texts;
    // The entries by their text: equal texts share one entry.
    std::unordered_map<std::string_view, TextEntry*> m_textIndex;
    HandleTable<TextEntry> m_textHandles;
    CFormulaParser m_parser;
    com::IDispatch* m_log = nullptr;
    bool m_dump = false;
    std::int32_t m_rule = 0;
    std::uint32_t m_marks = 0;
    std::int32_t m_attach = 0;
    std::int32_t m_macro = -1;
    std::int32_t m_priority = 0;
    double m_cOffset = 0.0;
};

// The direction (x, y) as an angle in degrees in [0, 360), counter-clockwise from +X.
double DirectionAngle(double x, double y);
// The angle of a direction as the add-on writes it into a parameter: a number
// when both components are constants, else a formula over their texts.
std::string DirectionAngleText(double x, double y, bool constant, const std::string& xText, const std::string& yText);

} // namespace mox::postproc

/*
 * Turns an old INI profile into a stored context and a tree of sections, rules and options. Setup
 * reads the file and keeps the switches, the version and the order numbers SET1 to SET5, so it has
 * to succeed first. WriteContext saves the folders, while GenerateProfile picks one of two fixed
 * rule tables by the EED switch, sends the rows through addRule and then sets three options. Layer
 * names are looked up in the INI data while a rule is built, not during Setup.
 */
#include "postproc/IniImport.h"

#include "base/Precision.h"
#include "postproc/ContextSettings.h"
#include "postproc/MoxIf60Ids.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

namespace mox::postproc {
namespace {

constexpr int kWorkpiece = 2, kVertical = 3, kSaw = 4, kContour = 5, kHorizontal = 7;
constexpr const char* kEedDepth = "EED1040.DORVAN_POST";
constexpr const char* kSawExtra = "Opt:P.NB=Layer.\"W\", Opt:TOOL=Layer.\"T\"";
constexpr const char* kMacroExtra = "Opt:TOOL=Layer.\"T\", Macro=119";
constexpr const char* kK1 = "Opt:p.ZA=\"_BSZ-\"+Layer.1, Opt:TOOL=Layer.\"T\", p.MDA=\"SEN\",p.MDE=\"SEN_AB\"";
constexpr const char* kK2 = "Opt:p.ZA=Layer.1, Opt:TOOL=Layer.\"T\", p.MDA=\"SEN\",p.MDE=\"SEN_AB\"";

// Reads a number with a decimal point whatever the locale. from_chars takes neither leading blanks
// nor a plus sign, so both are skipped first. Text after the number is ignored and text without
// one gives 0: " +0.5mm" yields 0.5, while "0,5" stops at the comma and yields 0.
double parseDouble(const std::string& text)
{
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '+'))
        s.remove_prefix(1);
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// True when value is an abbreviation of word, not the other way round: "quo" matches "QUORIN", but
// "QUORIN 2" is too long. word has to be in upper case, as value alone is converted. An empty
// value matches any word, so setOptions tests for it beforehand.
bool prefixNoCase(const std::string& value, std::string_view word)
{
    if (value.size() > word.size())
        return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(value[i])) != word[i])
            return false;
    return true;
}

} // namespace

// One generated rule: the selection from a base text and layer keys (or an
// EED value), the result from mode, priority, single, depth, correction and
// an extra text.
struct CIniImport::Rule {
    // The rule tables fill these fields by position, so a reordered or inserted field would shift
    // the values of the rows.
    const char* base = nullptr; // base selection, layer rule set
    const char* layerKeys = nullptr; // "B=Z_,BU=ZU"; null: the EED value is used
    // Read when layerKeys is null, and must be set then.
    const char* eedValue = nullptr;
    // A leading '~' makes the depth optional: "~Layer.1" is written as "Opt:DEPTH=Layer.1".
    const char* depth = nullptr;
    const char* correction = nullptr;
    bool single = false;
    int prioritySet = 0; // SETk of the priority, 0 none
    const char* mode = nullptr;
    std::string extra;
};

bool CIniImport::Setup(const std::string& iniPath)
{
    if (!m_ini.Read(iniPath))
        return false;
    const std::optional<std::string> eeds = m_ini.Get("GLOBAL", "INI_EEDS");
    const std::optional<std::string> version = m_ini.Get("GLOBAL", "INI_CXVERSION", 80);
    if (!eeds || !version)
        return false;
    m_eed = CMox4IniFile::IsYes(*eeds);
    m_cxVersion = *version;
    m_z3d = CMox4IniFile::IsYes(m_ini.GetOr("GLOBAL", "INI_Z3D", ""));
    // Index 0 is a filler so that SETk stands at m_set[k]. A file without order numbers gets 5 for
    // SET3, 3 for SET4 and 4 for SET5.
    const std::int32_t defaults[6] = {0, 1, 2, 5, 3, 4};
    for (int k = 1; k <= 5; ++k)
        m_set[k] = static_cast<std::int32_t>(m_ini.GetInt("ORDER", "INI_SET" + std::to_string(k), defaults[k]));
    return true;
}

bool CIniImport::WriteContext(const std::string& contextName, bool makeDefault, int* errorId) const
{
    auto fail = [errorId](int id) {
        if (errorId)
            *errorId = id;
        return false;
    };
    // An empty name would write into the context list itself and over the default context's name.
    if (!CContextSettings::IsValidName(contextName))
        return fail(IDS_CTX_BADNAME);
    CContextSettings settings;
    settings.ReadIniPaths(m_ini);
    if (!settings.Save(contextName, true))
        return fail(IDS_CTX_SAVEFAILED);
    // Comes after the save, so that the default name is not moved to a context whose save failed.
    if (makeDefault && !CContextSettings::WriteDefaultName(contextName))
        return fail(IDS_CTX_SAVEFAILED);
    return true;
}

// A lower order number gives a higher priority, 10000 - 1000 * set. The vertical section holds the
// rules of SET1 and SET2 and takes the smaller of the two numbers. With the default numbers the
// sections get 9000 (vertical), 7000 (saw), 6000 (contour) and 5000 (horizontal).
std::int32_t CIniImport::basePriority(int sectionId) const
{
    // The order numbers come from the file: keep the arithmetic inside 32 bits.
    auto of = [](std::int64_t set) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(10000 - 1000 * set, INT32_MIN, INT32_MAX));
    };
    switch (sectionId) {
    case kVertical:
        return of(std::min(m_set[1], m_set[2]));
    case kHorizontal:
        return of(m_set[3]);
    case kSaw:
        return of(m_set[4]);
    case kContour:
        return of(m_set[5]);
    default:
        return 0;
    }
}

// Priority of a vertical rule relative to its section, whose base comes from the smaller of SET1
// and SET2. With SET1 = 1 and SET2 = 2 the base is 9000, so set 1 gives 0 and set 2 gives 8000 -
// 9000 = -1000. The 64-bit arithmetic cannot overflow before the clamp.
std::int32_t CIniImport::priority(int set) const
{
    const std::int64_t p = std::int64_t(10000) - std::int64_t(1000) * m_set[set] - basePriority(kVertical);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX));
}

// Creates the section on first use, so rows for it need no preparation; later rows find the same
// node.
ProfileNode& CIniImport::section(ProfileTree& tree, int id) const
{
    if (id == kWorkpiece)
        return tree.WorkpieceRoot();
    if (ProfileNode* node = tree.FindSection(id))
        return *node;
    return tree.InsertSection(std::make_unique<CSection>(id, basePriority(id)));
}

// Builds the selection and the result text of one rule and puts them into its section. With
// default layer names, drill "Circle", SET1 = 1, SET2 = 2 and Z3D off, the first vertical row
// becomes "Circle,Layer.Z_*,Layer.ZU*" and "Mode='LSU',Single,DEPTH=Layer.1".
void CIniImport::addRule(ProfileTree& tree, int sectionId, const Rule& r) const
{
    std::string select;
    if (r.layerKeys) {
        select = r.base ? r.base : "";
        std::string_view keys = r.layerKeys;
        while (!keys.empty()) {
            const std::size_t comma = keys.find(',');
            const std::string_view item = keys.substr(0, comma);
            keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
            const std::size_t eq = item.find('=');
            const std::string key(item.substr(0, eq));
            const std::string fallback(eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1));
            // An item "BU=ZU" asks for LAYER INI_BU and falls back to ZU; the trailing '*' is
            // added to names from the file as well.
            select += ",Layer." + m_ini.GetOr("LAYER", "INI_" + key, fallback, 259) + "*";
        }
    } else {
        select = std::string("EED1070.DORVAN_POST=") + r.eedValue;
    }

    std::string result;
    // Puts commas between parts, so a rule with nothing but an extra text has no leading comma.
    auto part = [&result](const std::string& p) {
        if (!result.empty())
            result += ',';
        result += p;
    };
    if (r.mode)
        part(std::string("Mode='") + r.mode + "'");
    // 0 means that the rule has no set or stands level with its section's base; in both cases Prio
    // is left out.
    if (const std::int32_t prio = r.prioritySet ? priority(r.prioritySet) : 0; prio != 0)
        part("Prio=" + std::to_string(prio));
    if (r.single)
        part("Single");
    // The Z3D switch overrides the depth of the row and also gives one to rows that have none.
    if (m_z3d)
        part("DEPTH=Grp39");
    else if (r.depth && r.depth[0] == '~')
        part(std::string("Opt:DEPTH=") + (r.depth + 1));
    else if (r.depth)
        part(std::string("DEPTH=") + r.depth);
    if (r.correction)
        part(std::string("CORR=") + r.correction);
    if (!r.extra.empty())
        part(r.extra);
    // The first child: rules of one section stand in reverse order of generation.
    tree.InsertObject(section(tree, sectionId), 0, std::make_unique<CRule>(select, result));
}

// The texts d, k1 and k2 have to be complete before the table is built, as the rows take copies of
// them.
void CIniImport::generateLayerRules(ProfileTree& tree) const
{
    const char* drill = CMox4IniFile::IsYes(m_ini.GetOr("GLOBAL", "INI_VBOR", "")) ? "Line" : "Circle";
    std::string d = "DBLLINE,P.ZA=Layer.1";
    if (const std::optional<std::string> ana = m_ini.Get("DEFAULT", "INI_ANA103")) {
        char buffer[64];
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, parseDouble(*ana), std::chars_format::fixed, 1);
        // One decimal is kept: "12.34" gives "P.ANA=12.3". A value too long for the buffer leaves
        // P.ANA out.
        if (ec == std::errc())
            d += ",P.ANA=" + std::string(buffer, end);
    }
    std::string k1 = kK1, k2 = kK2;
    for (std::string* k : {&k1, &k2}) {
        // Without these keys the fallback YES leaves both texts unchanged; two NO entries append
        // ",@,NoMacro".
        if (!CMox4IniFile::IsYes(m_ini.GetOr("GLOBAL", "INI_ABSCONT", "YES")))
            *k += ",@";
        if (!CMox4IniFile::IsYes(m_ini.GetOr("GLOBAL", "INI_ADDCONT", "YES")))
            *k += ",NoMacro";
    }
    const char* L1 = "Layer.1";
    const char* D1 = "~Layer.1";
    const char* corr = "Mox4LayerCorr";
    const char* lpl = "Line,Polyline";
    const char* lapl = "Line,Arc,Polyline";
    struct Row {
        int section;
        Rule rule;
    };
    const Row rows[] = {
        {kWorkpiece, {lpl, "W=S_", nullptr, nullptr, nullptr, false, 0, nullptr, "P.DI=Layer.1"}},
        {kVertical, {drill, "B=Z_,BU=ZU", nullptr, L1, nullptr, true, 1, "LSU", ""}},
        {kVertical, {drill, "BE=ZE,BX=ZX", nullptr, L1, nullptr, true, 1, "SS", ""}},
        {kVertical, {drill, "BF=ZF", nullptr, L1, nullptr, true, 1, "LS", ""}},
        {kVertical, {drill, "BM=ZM,BN=ZN,BP=ZP", nullptr, L1, nullptr, true, 1, "0", ""}},
        {kVertical, {drill, "BA=ZA", nullptr, nullptr, nullptr, true, 1, "SSS", ""}},
        {kVertical, {drill, "BB=ZB,BC=ZC,BD=ZD", nullptr, nullptr, nullptr, true, 1, "LSL", ""}},
        {kVertical, {drill, "BV=ZV", nullptr, nullptr, nullptr, true, 1, "LSLU", ""}},
        {kVertical, {drill, "L=LO,LU=LU", nullptr, L1, nullptr, false, 2, "LSU", ""}},
        {kVertical, {drill, "LE=LE", nullptr, L1, nullptr, false, 2, "SS", ""}},
        {kVertical, {drill, "LF=LF", nullptr, L1, nullptr, false, 2, "LS", ""}},
        {kVertical, {drill, "LM=LM,LN=LN,LP=LP", nullptr, L1, nullptr, false, 2, "0", ""}},
        {kVertical, {drill, "LA=LA", nullptr, nullptr, nullptr, false, 2, "SSS", ""}},
        {kVertical, {drill, "LB=LB,LC=LC,LD=LD", nullptr, nullptr, nullptr, false, 2, "LSL", ""}},
        {kVertical, {drill, "LV=LV", nullptr, nullptr, nullptr, false, 2, "LSLU", ""}},
        {kHorizontal, {lpl, "H=HO,HC=HC", nullptr, nullptr, nullptr, false, 0, "4", d}},
        {kHorizontal, {lpl, "HR=HR", nullptr, nullptr, nullptr, false, 0, "0", d}},
        {kHorizontal, {lpl, "HL=HL", nullptr, nullptr, nullptr, false, 0, "1", d}},
        {kHorizontal, {lpl, "HH=HH", nullptr, nullptr, nullptr, false, 0, "2", d}},
        {kHorizontal, {lpl, "HV=HV", nullptr, nullptr, nullptr, false, 0, "3", d}},
        {kHorizontal,
         {"Insert.HORIZ", "H=HO,HC=HC", nullptr, "GRP42", nullptr, false, 0, "4", d + ",COFFSET=-90,DIAM=GRP41"}},
        {kSaw, {lpl, "N=NZ,NC=NC", nullptr, D1, corr, false, 0, "0", kSawExtra}},
        {kSaw, {lpl, "NX=NX", nullptr, D1, corr, false, 0, "1", kSawExtra}},
        {kSaw, {lpl, "NY=NY", nullptr, D1, corr, false, 0, "3", kSawExtra}},
        {kContour, {lapl, "FP=FP", nullptr, D1, corr, false, 0, nullptr, kMacroExtra}},
        {kContour, {lapl, "FK=FK", nullptr, nullptr, corr, false, 0, nullptr, k1}},
        {kContour, {lapl, "F=FZ", nullptr, nullptr, corr, false, 0, nullptr, k2}},
    };
    for (const Row& row : rows)
        addRule(tree, row.section, row.rule);
}

void CIniImport::generateEedRules(ProfileTree& tree) const
{
    // Goes past addRule, so the Z3D switch does not give this rule a depth. Row "10" is inserted
    // later and ends up ahead of it.
    tree.InsertObject(tree.WorkpieceRoot(), 0, std::make_unique<CRule>("Layer.VARINC,Insert.VARINC", ""));
    // The null layerKeys make addRule select by value: "36" becomes "EED1070.DORVAN_POST=36".
    auto eed = [](const char* value, const char* depth, bool single, int set, const char* mode,
                  std::string extra = {}) {
        return Rule{nullptr, nullptr, value, depth, nullptr, single, set, mode, std::move(extra)};
    };
    const char* E = kEedDepth;
    struct Row {
        int section;
        Rule rule;
    };
    // Values 30 to 37 repeat the depth and mode of 20 to 27, but without Single and with SET2.
    const Row rows[] = {
        {kWorkpiece, eed("10", nullptr, false, 0, nullptr, "P.DI=EED1040.DORVAN_POST")},
        {kVertical, eed("20", E, true, 1, "LS")},
        {kVertical, eed("21", E, true, 1, "SS")},
        {kVertical, eed("26", E, true, 1, "LSU")},
        {kVertical, eed("22", nullptr, true, 1, "LSL")},
        {kVertical, eed("23", nullptr, true, 1, "LSL")},
        {kVertical, eed("24", nullptr, true, 1, "LSL")},
        {kVertical, eed("25", nullptr, true, 1, "SSS")},
        {kVertical, eed("27", nullptr, true, 1, "LSLU")},
        {kVertical, eed("30", E, false, 2, "LS")},
        {kVertical, eed("31", E, false, 2, "SS")},
        {kVertical, eed("36", E, false, 2, "LSU")},
        {kVertical, eed("32", nullptr, false, 2, "LSL")},
        {kVertical, eed("33", nullptr, false, 2, "LSL")},
        {kVertical, eed("34", nullptr, false, 2, "LSL")},
        {kVertical, eed("35", nullptr, false, 2, "SSS")},
        {kVertical, eed("37", nullptr, false, 2, "LSLU")},
        {kHorizontal, eed("40", E, false, 0, "4")},
        {kHorizontal, eed("41", E, false, 0, "4")},
        {kSaw, eed("50", E, false, 0, nullptr)},
        {kSaw, eed("51", E, false, 0, nullptr)},
        {kContour, eed("62", E, false, 0, nullptr, "Macro=119")},
        {kContour, eed("60", nullptr, false, 0, nullptr, "P.ZA='@0',P.MDA='SEN',P.MDE='SEN_AB'")},
        {kContour,
         eed("61", nullptr, false, 0, nullptr, "P.ZA='@0',Ctr.ZA=EED1040.DORVAN_POST,Ctr.ZE=EED1040.DORVAN_POST")},
    };
    for (const Row& row : rows)
        addRule(tree, row.section, row.rule);
}

// The finer of the two keys wins. Without INI_EPSI and INI_DIGI, n is 3 and the text is "0." +
// "00" + "1".
std::string CIniImport::JoinEpsilon() const
{
    std::int32_t d1 = 0;
    if (const std::optional<std::string> epsi = m_ini.Get("GLOBAL", "INI_EPSI"))
        d1 = CPrecision::decimalsFor(std::fabs(parseDouble(*epsi)));
    long d2 = m_ini.GetInt("GLOBAL", "INI_DIGI", 3);
    if (d2 == 0)
        d2 = 3;
    // A join epsilon finer than 10^-15 is no drawing's; the bound also keeps a
    // huge INI_DIGI from building a huge text.
    const long n = std::clamp<long>(std::max<long>(d1, d2), 0, 15);
    if (n == 0)
        return "1";
    return "0." + std::string(static_cast<std::size_t>(n - 1), '0') + "1";
}

void CIniImport::setOptions(ProfileTree& tree) const
{
    COption* zero = tree.AddOption(1, nullptr);
    // Values outside 1 to 4 leave option 1 without a value from here.
    switch (m_ini.GetInt("GLOBAL", "INI_WNP", 1)) {
    case 1:
        zero->SetValue("3");
        break;
    case 2:
        zero->SetValue("2");
        break;
    case 3:
        zero->SetValue("0");
        break;
    case 4:
        zero->SetValue("1");
        break;
    default:
        break;
    }
    COption* header = tree.AddOption(2, nullptr);
    const std::string machine = m_ini.GetOr("GLOBAL", "INI_MACHINE", "", 80);
    // MachineOptions::Parse understands this text. An abbreviation such as "KEL" gives QUORIN, any
    // other non-empty name DORVAN.
    if (!machine.empty())
        header->SetValue(prefixNoCase(machine, "QUORIN") || prefixNoCase(machine, "KELMHOLT") ? "|MAT=QUORIN"
                                                                                              : "|MAT=DORVAN");
    tree.AddOption(6, nullptr)->SetValue(JoinEpsilon());
}

// Adds to what the tree holds; CIniImportDlg::onOk clears it first. The switches are read here, so
// changes through SetEedFlag and SetZ3dFlag have to come before.
void CIniImport::GenerateProfile(ProfileTree& tree) const
{
    if (m_eed)
        generateEedRules(tree);
    else
        generateLayerRules(tree);
    setOptions(tree);
}

} // namespace mox::postproc

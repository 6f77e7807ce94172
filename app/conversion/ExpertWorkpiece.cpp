/*
 * Build widens the expert's box by the selected entities and fills the workpiece macro from the
 * template; SettleWorkpieceBox then makes this box and the connection's box agree. The Write
 * methods append to one MPR file: header, variables, then workpiece and comment. The sizes come
 * from the template where it has values and from the box where it has none, so the box must be
 * settled before WriteWorkpieceAndComment runs. The option string is split into pairs by the
 * header writer and by CheckHeaderNumbers, which reports the values that the writer would pass on
 * as plain text.
 */
#include "app/conversion/ExpertWorkpiece.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "platform/text/UserNumber.h"

#include <cmath>
#include <cstring>
#include <strings.h>

using namespace mox;
using namespace mox::conversion;
using com::Variant;

namespace {
const char* const kAlias = ",,,,";
// WriteWorkpieceAndComment reads the macro's entries 0 to 2 by position, so this order has to
// match its kTags.
const char* const kFields = "LA,BR,DI";

// The header items a user types as numbers, with the name the log gives them.
struct NumericHeaderItem {
    const char* key;
    const char* name;
};
constexpr NumericHeaderItem kNumericHeaderItems[] = {{"FW", "FW (Freifahren)"}};

// Null for a key outside the table. The comparison is exact, so "fw" is an ordinary text item.
const NumericHeaderItem* NumericItem(const std::string& key)
{
    for (const NumericHeaderItem& item : kNumericHeaderItems)
        if (key == item.key)
            return &item;
    return nullptr;
}
} // namespace

CExpertWorkpiece::CExpertWorkpiece(CDocConnection& connection) : CExpert(IDS_EXPERT_WORKPIECE, connection) { Reset(); }

void CExpertWorkpiece::Reset()
{
    CExpert::Reset();
    box_.Reset();
    if (workpiece_.Count())
        workpiece_.Clear();
}

// The names count in any case of letters. An insert whose block or layer value is absent or not a
// text is an ordinary entity.
bool CExpertWorkpiece::IsVarInc() const
{
    if (connection_.EntityType() != EntityKind::kInsert)
        return false;
    Variant block, layer;
    if (!connection_.SelectedValue(block, 2) || !connection_.SelectedValue(layer, 8))
        return false;
    const std::string* b = block.deref().text();
    const std::string* l = layer.deref().text();
    return b && l && strcasecmp(b->c_str(), "VARINC") == 0 && strcasecmp(l->c_str(), "VARINC") == 0;
}

// Feeds the evaluator only under a rule with a macro number. Build skips the same inserts, so they
// never widen the box.
void CExpertWorkpiece::Collect(CNodeList&, std::int32_t macro, std::int32_t, std::int32_t, std::int32_t)
{
    if (macro != 0 && IsVarInc() && RuleQuery())
        QueryEntitiesProxy(RuleQuery()).ParserXOLVVariablesAdd();
}

// True in every case: variant data that does not fit is logged and the rule goes on. Only variant
// kind 3 reaches the server's template, with the same alias and field lists that Build uses.
bool CExpertWorkpiece::PrepareVariants(std::int32_t& marks, std::int32_t variants, std::int32_t)
{
    WarnUnsupportedMarks(marks, 0x4);
    if (IsVarInc())
        return true;
    if (variants == -1)
        Log(3, IDS_CONT_DATA_IGNORED);
    else if (variants == 3) {
        if (RuleQuery())
            QueryEntitiesProxy(RuleQuery())
                .TemplateXOLVVariants(std::string(kAlias), std::string(kFields), std::string());
    } else if (variants != 0)
        ReportBadVariants(100, variants);
    return true;
}

void CExpertWorkpiece::Build(CNodeList&, std::int32_t, std::int32_t, std::int32_t)
{
    if (IsVarInc())
        return;
    // An entity without a box leaves the extents as they are but still goes through the template.
    CBoundingBox entity;
    if (connection_.SelectedBox(entity))
        box_.ExtendByBox(entity);
    workpiece_.AddFromTemplate(connection_, kAlias, kFields, nameId_);
}

void CExpertWorkpiece::SettleWorkpieceBox()
{
    if (box_.IsValidXY())
        connection_.Box().CopyExtents(box_);
    else
        box_.CopyExtents(connection_.Box());
}

// In "|MAT=DORVAN|DW=1" the bar at 0 is skipped, '=' is found at 4 and the next bar at 11, which
// gives (MAT, DORVAN); the scan goes on at 11 and the end of the text closes (DW, 1).
std::vector<std::pair<std::string, std::string>> CExpertWorkpiece::SplitPairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '|') {
            ++pos;
            continue;
        }
        // Only the first '=' divides a pair, so a value may hold further ones. A rest without any
        // '=' ends the scan and is dropped.
        const std::size_t eq = text.find('=', pos);
        if (eq == std::string::npos)
            break;
        std::size_t end = text.find('|', eq + 1);
        if (end == std::string::npos)
            end = text.size();
        pairs.emplace_back(text.substr(pos, eq - pos), text.substr(eq + 1, end - eq - 1));
        pos = end;
    }
    return pairs;
}

std::string CExpertWorkpiece::RewriteMachineType(const std::string& text)
{
    for (const auto& [key, value] : SplitPairs(text)) {
        if (key == "MAT" && value == "DORVAN") {
            std::string out = text;
            // The bar belongs to the search text, so an O2 item that opens the string without one
            // keeps its name.
            const std::size_t at = out.find("|O2=");
            if (at != std::string::npos)
                out.replace(at, 4, "|HS=");
            return out;
        }
    }
    return text;
}

void CExpertWorkpiece::WriteMprHeader(CMprFile& mpr, bool& inch)
{
    mpr.WriteRaw("[H", true);
    mpr.WriteRaw("VERSION=\"4.0 ALPHA\"", true);
    Variant option;
    // Without option text the header ends here and inch keeps the caller's value.
    if (!connection_.GetOption(2, option) || !option.deref().text())
        return;
    for (const auto& [key, value] : SplitPairs(RewriteMachineType(*option.deref().text()))) {
        // INCH is also written as an item like the others; if it occurs twice, the last one
        // decides.
        if (key == "INCH")
            inch = value == "1";
        if (NumericItem(key)) {
            if (const mox::text::UserNumber n = mox::text::ParseUserNumber(value); n.value) {
                mpr.WriteText(key, n.text, false, true);
                continue;
            }
        }
        mpr.WriteText(key, value, false, true);
    }
}

bool CExpertWorkpiece::CheckHeaderNumbers() const
{
    Variant option;
    if (!connection_.GetOption(2, option) || !option.deref().text())
        return true;
    bool numbers = true;
    // The loop goes on after a bad item, so one run logs them all. Reading the string before
    // RewriteMachineType makes no difference here, as that changes only the O2 key.
    for (const auto& [key, value] : SplitPairs(*option.deref().text())) {
        const NumericHeaderItem* item = NumericItem(key);
        if (!item)
            continue;
        const mox::text::UserNumber n = mox::text::ParseUserNumber(value);
        if (!n.value) {
            connection_.Log().Log(3, IDS_HEADER_BAD_NUMBER, {std::string(item->name), value, n.reason});
            numbers = false;
        }
    }
    return numbers;
}

void CExpertWorkpiece::WriteVariableSection(CMprFile& mpr)
{
    if (!RuleQuery())
        return;
    // The handle is the server's cursor: 0 asks for the first variable, and 0 coming back means
    // that there are no more.
    std::int32_t handle = 0;
    bool first = true;
    do {
        std::string name, term;
        double value = 0;
        QueryEntitiesProxy(RuleQuery()).ParserVariableIterate(&handle, &name, &term, &value);
        if (handle == 0)
            break;
        // The section head waits for the first variable, so a program without variables gets no
        // empty section.
        if (first)
            mpr.WriteRaw("[001", true);
        first = false;
        mpr.WriteText(name, term, false, true);
        mpr.WriteText("KM", "", false, true);
    } while (handle != 0);
}

void CExpertWorkpiece::WriteWorkpieceAndComment(CMprFile& mpr)
{
    // A direction without valid extents counts as length 0 and is caught by the zero-size check
    // below.
    double lengths[3] = {
        box_.IsValidX() ? box_.Max().x - box_.Min().x : 0.0,
        box_.IsValidY() ? box_.Max().y - box_.Min().y : 0.0,
        box_.IsValidZ() ? box_.Max().z - box_.Min().z : 0.0,
    };
    static const char* const kTags[3] = {"LA", "BR", "DI"};
    if (workpiece_.Count() == 0) {
        mpr.WriteMacroHead(100);
        // The returned value replaces the length, so that the log entries below name what
        // WriteDouble gave back.
        for (int i = 0; i < 3; ++i)
            lengths[i] = mpr.WriteDouble(kTags[i], lengths[i], true, false, true);
    } else {
        // A template value wins over the box. The box length is stored only in entries without a
        // value, before the macro is written as a whole.
        for (std::uint16_t i = 0; i < 3; ++i) {
            if (workpiece_.HasValue(i))
                lengths[i] = workpiece_.Double(i, connection_);
            else
                workpiece_.SetDouble(i, lengths[i], 0, connection_);
        }
        workpiece_.Write(mpr, connection_);
    }
    // Without a workpiece element the box of what the other rules machine
    // stands in for the workpiece, its zero point included: a script or an
    // operator must be able to tell such a program from one of a drawn part.
    if (pass2Count_ == 0)
        Log(2, IDS_WORKPIECE_NO_RULE, {lengths[0], lengths[1], lengths[2]});
    const CPrecision& p = connection_.JoinPrecision();
    if (p.isZero(lengths[0]) || p.isZero(lengths[1]) || p.isZero(lengths[2]))
        workpiece_.Log(connection_, 2, IDS_WORKPIECE_ZERO_SIZE, {lengths[0], lengths[1], lengths[2]});

    Variant option;
    if (!connection_.GetOption(3, option) || !option.deref().text() || option.deref().text()->empty())
        return;
    const std::string text = *option.deref().text();
    mpr.WriteMacroHead(101);
    mpr.BeginValue("KM", false);
    std::size_t run = 0;
    // Plain text is written in runs: run is the first character not yet written. For "A>Date<B"
    // the match at 1 writes "A" and the date, i and run become 7, and the last flush writes "B".
    auto flush = [&](std::size_t to) { mpr.WriteChars(text, run, to, false); };
    std::size_t i = 0;
    while (i < text.size()) {
        auto at = [&](const char* placeholder) { return text.compare(i, std::strlen(placeholder), placeholder) == 0; };
        std::string substitute;
        std::size_t skip = 0;
        bool newLine = false;
        if (at(">Time<")) {
            substitute = connection_.FormatTime("%X");
            skip = 6;
        } else if (at(">Date<")) {
            substitute = connection_.FormatTime("%x");
            skip = 6;
        } else if (at(">Dxf<")) {
            std::string names;
            // Asks for the file names by number from 0 until the call fails or reports none, and
            // joins them with commas.
            for (long n = 0;; ++n) {
                std::string name;
                std::int32_t ok = 0;
                if (!connection_.CadDoc()
                    || com::failed(CadDoc60Proxy(connection_.CadDoc()).GetDocumentNrFile(n, &name, &ok)) || !ok)
                    break;
                names += (n ? "," : "") + name;
            }
            substitute = names;
            skip = 5;
        } else if (at(">Profile<")) {
            connection_.GetProfileTitle(substitute);
            skip = 9;
        } else if (at("\\n")) {
            newLine = true;
            skip = 2;
        }
        if (!skip) {
            ++i;
            continue;
        }
        flush(i);
        if (newLine) {
            mpr.EndValue(false, true);
            mpr.BeginValue("KM", false);
        } else {
            mpr.WriteChars(substitute, 0, substitute.size(), false);
        }
        i += skip;
        run = i;
    }
    // Writes what follows the last placeholder, or the whole text when there was none.
    flush(text.size());
    mpr.EndValue(false, true);
}

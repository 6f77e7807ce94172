/*
 * Carries a macro from the rule's template to the lines of the MPR file. Fill loads the entries
 * and then lets ReadTool derive the tool and raise the priority; AttachPending compares against
 * that raised priority, so it belongs after Fill. Attached macros hang as sub items on their
 * parent, and Write puts out the parent's parameters before theirs. The compare methods give the
 * order for sorted lists: the head first, then the entries that the sort context names.
 */
#include "app/conversion/Macro.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "platform/threads/RunRecord.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <strings.h>

using namespace mox;
using namespace mox::conversion;

// Returns 0 for equal: two sub items are the same when they point to the same macro, whatever its
// contents.
std::int32_t CMacroSubItem::match(CSimpleNode* other, std::int32_t)
{
    auto* item = dynamic_cast<CMacroSubItem*>(other);
    return item && item->attached_ == attached_ ? 0 : 1;
}

void CMacroSubItem::Write(CMprFile& mpr, CDocConnection& connection)
{
    if (attached_)
        attached_->Write(mpr, connection);
}

CMacro::~CMacro() { subItems_.deleteAll(); }

std::unique_ptr<CMacro> CMacro::Create(CDocConnection& c, std::int32_t number, std::int32_t priority,
                                       const std::string& aliasList, const std::string& fieldList, std::uint32_t nameId)
{
    return Make<CMacro>(c, number, aliasList, fieldList, nameId, number, priority);
}

bool CMacro::Fill(CDocConnection& c, const std::string& aliasList, const std::string& fieldList, std::uint32_t nameId)
{
    if (!FillFromTemplate(c, aliasList, fieldList, nameId))
        return false;
    ReadTool(c);
    return true;
}

void CMacro::ReportNoMemory(CDocConnection& c, std::int32_t number)
{
    mox::sys::NoteShortOfMemory();
    c.Log().LogSource(3, IDS_NO_MEMORY_MACRO, c.Rule(), 0, {number});
}

// Runs once per filled macro: the tool's priority is added to the present one, so a second call
// would add it again.
void CMacro::ReadTool(CDocConnection& c)
{
    std::uint16_t index = 0;
    if (!ToolValue(index, number_)) {
        // 0xFFFF stands for no tool entry; WriteParameters compares its index with it.
        toolEntry_ = 0xFFFF;
        tool_ = 0;
        return;
    }
    toolEntry_ = index;
    const CParaValue* v = Value(index);
    double d = 0;
    if (!v)
        tool_ = 0;
    else if (v->Type() == CParaValue::kLong)
        tool_ = std::int16_t(v->integer);
    else if (v->Type() == CParaValue::kDouble)
        tool_ = std::int16_t(std::trunc(v->real));
    else if ((d = Double(index, c)), true)
        tool_ = std::int16_t(std::trunc(d));
    priority_ += c.ToolPriority(AbsTool());
}

// Sub items are not copied; they stay with the other macro unless TakeSubItems moves them.
void CMacro::CopyFrom(const CMacro& other)
{
    CParaBlock::operator=(other);
    toolEntry_ = other.toolEntry_;
    tool_ = other.tool_;
    number_ = other.number_;
    priority_ = other.priority_;
}

namespace {
// The number as "%0<width>d" writes it: the sign, then the digits with zeros
// before them up to the width, the sign included.
void AppendPadded(std::string& out, std::int32_t value, int width)
{
    char digits[16];
    // Widened first, because the smallest 32-bit value has no positive counterpart in 32 bits.
    // With width 3, -5 has length 2 and becomes "-05"; a number longer than the width is written
    // in full.
    const std::int64_t wide = value;
    char* end = std::to_chars(digits, digits + sizeof digits, wide < 0 ? -wide : wide).ptr;
    const int length = int(end - digits) + (value < 0 ? 1 : 0);
    if (value < 0)
        out += '-';
    if (length < width)
        out.append(std::size_t(width - length), '0');
    out.append(digits, end);
}
} // namespace

void CMacro::Dump(CDocConnection& c, const std::string&) const
{
    // "[PRIO%06d T%03d ID%03d]": one line per macro of a traced run.
    std::string line;
    line.reserve(32 + 32 * std::size_t(Count()));
    line += "[PRIO";
    AppendPadded(line, priority_, 6);
    line += " T";
    AppendPadded(line, tool_, 3);
    line += " ID";
    AppendPadded(line, number_, 3);
    line += ']';
    AppendDump(c, line);
    c.Log().LogText(-1, line);
}

CMacroSubItem* CMacro::CreateSubItem(CMacro* macro, std::int32_t) { return new (std::nothrow) CMacroSubItem(macro); }

bool CMacro::Mergeable(const CMacro&, CDocConnection&) const { return false; }

void CMacro::Release(CDocConnection&) {}

void CMacro::Log(CDocConnection& c, short level, std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args) const
{
    c.Log().LogSource(level, id, c.Rule(), 0, args);
}

void CMacro::NotifySubItems(CMprFile& mpr, CDocConnection& c)
{
    for (CSimpleNode* n = subItems_.getFirst(); n; n = n->getNext())
        if (auto* item = dynamic_cast<CMacroSubItem*>(n))
            item->Write(mpr, c);
}

// Takes ownership: an item that the list refuses is deleted here. Null is accepted, which
// AttachPending relies on when no memory was left for the item.
void CMacro::AddSubItem(CMacroSubItem* item)
{
    if (item && !subItems_.add(item, true, true))
        delete item;
}

void CMacro::TakeSubItems(CMacro& other) { other.subItems_.moveAllTo(subItems_, true, false); }

void CMacro::AttachPending(CDocConnection& c, CNodeList& pending, std::int32_t data)
{
    for (CListNode* n = pending.getHead(); n; n = n->getNext()) {
        auto* p = dynamic_cast<CMacroNcNew*>(n);
        // A macro that names a priority to attach to joins only parents of exactly that priority.
        // The attached mark is not tested, so one pending macro can join several parents.
        if (!p || p->Number() != kMacroNcNew || p->single || (p->attachGiven && p->attach != priority_))
            continue;
        if (c.RelationToEntity(p->point) == 0)
            continue;
        CMacroSubItem* item = CreateSubItem(p, data);
        if (!item)
            ReportNoMemory(c, kMacroNcNew);
        p->attached = true;
        AddSubItem(item);
    }
}

void CMacro::Write(CMprFile& mpr, CDocConnection& c)
{
    WriteParameters(mpr, c);
    // Attached macros follow their parent in the file.
    NotifySubItems(mpr, c);
}

void CMacro::WriteParameters(CMprFile& mpr, CDocConnection& c)
{
    mpr.WriteMacroHead(number_);
    for (std::uint16_t i = 0; i < Count(); ++i) {
        if (!IsWritable(i))
            continue;
        // The tag counts in any case of letters. In the other branch the tool entry is flagged
        // when the tool number is negative.
        if (strcasecmp(Tag(i).c_str(), "RK") == 0)
            WriteRk(i, mpr, c);
        else
            WriteEntry(i, c, mpr, i == toolEntry_ && tool_ < 0, true);
    }
}

void CMacro::WriteRk(std::uint16_t index, CMprFile& mpr, CDocConnection& c) const
{
    std::string text;
    if (ValueText(Value(index), c, text, false))
        WriteRkText(Tag(index), std::move(text), mpr, c);
}

// Macros 107 and 108 take the trimmed text as it is, 127 takes LI or RE, the others a side name; a
// number is translated to the name. Text that fits none of these writes no entry at all.
void CMacro::WriteRkText(const std::string& tag, std::string text, CMprFile& mpr, CDocConnection& c) const
{
    const auto first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    auto named = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (text == n)
                return true;
        return false;
    };
    // The expression's value, rounded by adding 0.1; none for a syntax error.
    auto value = [&](long& v) {
        if (!c.RuleQuery())
            return false;
        std::int32_t errPos = 0, err = 0, isConst = 0;
        double d = 0;
        QueryEntitiesProxy(c.RuleQuery()).ParserCheck(text, &errPos, &err, &d, &isConst);
        if (err != 0)
            return false;
        // An expression that depends on variables is logged, yet its present value still chooses
        // the side.
        if (!isConst)
            Log(c, 2, IDS_VARIANT_EXPRESSION, {text});
        // Adding 0.1 absorbs small errors just below a whole number: 1.95 gives 2, while 1.85
        // still gives 1.
        v = long(std::trunc(d + 0.1));
        return true;
    };
    // May point into text, which therefore must not change before the write at the end.
    const char* written = nullptr;
    long v = 0;
    if (number_ == 107 || number_ == 108)
        written = text.c_str();
    else if (number_ == 127) {
        if (named({"LI", "RE"}))
            written = text.c_str();
        else if (value(v))
            written = v == 1 ? "LI" : v == 2 ? "RE" : nullptr;
    } else {
        // The side names count in any case of letters and are written as the machine knows them.
        for (const char* n : {"WRKL", "WRKR", "NOWRK"})
            if (strcasecmp(text.c_str(), n) == 0)
                written = n;
        if (!written && value(v))
            written = v == 0 ? "NOWRK" : v == 1 ? "WRKL" : v == 2 ? "WRKR" : nullptr;
    }
    if (written)
        mpr.WriteText(tag, written, false, true);
}

int CMacro::CompareEntry(std::uint16_t index, const CMacro& n, const CPrecision* precision) const
{
    const CParaValue* a = Value(index);
    const CParaValue* b = n.Value(index);
    if (a == b)
        return 0;
    // An entry that is present sorts before a missing one; two missing ones are equal by the
    // pointer test above.
    if (!a || !b)
        return a ? -1 : 1;
    return CParaValue::Compare(*a, *b, precision);
}

// The first difference decides, so the order of ctx.indexes is the order of importance. Without a
// connection the values are compared with no precision given.
int CMacro::CompareCriteria(const CMacro& n, const CMacroSortContext& ctx) const
{
    if (int r = CompareHead(n, ctx))
        return r;
    const CPrecision* p = ctx.connection ? &ctx.connection->JoinPrecision() : nullptr;
    for (std::uint16_t index : ctx.indexes)
        if (int r = CompareEntry(index, n, p))
            return r;
    return 0;
}

std::int32_t CMacro::compare(CListCompareContext* context)
{
    return CompareWith(context, [](const CMacro& a, const CMacro& b, const CMacroSortContext& ctx) {
        return a.CompareCriteria(b, ctx);
    });
}

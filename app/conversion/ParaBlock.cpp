#include "app/conversion/ParaBlock.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MprFile.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/conversion/ValueUtils.h"
#include "app/res/Mox5Ids.h"
#include "platform/threads/Mechanisms.h"
#include "platform/threads/RunRecord.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

using namespace mox;
using namespace mox::conversion;
using com::Variant;

namespace {

bool SameTag(const std::string& a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.data(), b.size()) == 0;
}

// The entry's tag, when it has one, is the tag.
bool IsTag(const CParaBlock::Entry& e, std::string_view tag)
{
    return (e.flags & CParaBlock::kNamed) && SameTag(e.Tag(), tag);
}

// The tags, each kept once for the whole process under its number (from 1).
// They stand in chunks that never move and are never freed, so that an
// entry's tag is read without a lock on any thread: a number is handed out
// only after its text is in place. Beside its text each tag keeps the number
// of the first tag that is the same apart from case, which compares tags
// without regard to case by number.
class TagTable {
public:
    // The tag's number; 0 when the table is full.
    std::uint32_t Keep(const std::string& tag)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = numbers_.find(tag); it != numbers_.end())
            return it->second;
        const std::uint32_t n = count_;
        if (n / kChunk >= kChunks)
            return 0;
        Tag* chunk = chunks_[n / kChunk].load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new Tag[kChunk];
            chunks_[n / kChunk].store(chunk, std::memory_order_release);
        }
        // Everything that may run short of memory first, so that a shortage
        // leaves the table as it was (no fold that names an unused number).
        std::string text = tag;
        std::string folded = tag;
        for (char& ch : folded)
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        const auto [fold, newFold] = folds_.try_emplace(std::move(folded), n);
        try {
            numbers_.emplace(tag, n);
        } catch (...) {
            if (newFold)
                folds_.erase(fold);
            throw;
        }
        chunk[n % kChunk].text = std::move(text);
        chunk[n % kChunk].fold = fold->second;
        ++count_;
        return n;
    }
    const std::string& Text(std::uint32_t n) const { return At(n).text; }
    std::uint32_t Fold(std::uint32_t n) const { return At(n).fold; }

private:
    struct Tag {
        std::string text;
        std::uint32_t fold = 0;
    };
    const Tag& At(std::uint32_t n) const { return chunks_[n / kChunk].load(std::memory_order_acquire)[n % kChunk]; }
    static constexpr std::size_t kChunk = 256, kChunks = 4096;
    std::mutex mutex_;
    std::unordered_map<std::string, std::uint32_t> numbers_, folds_;
    std::uint32_t count_ = 1; // 0 names no tag
    std::atomic<Tag*> chunks_[kChunks] = {};
};

// Never destroyed, so that no block outlives it.
TagTable& Tags()
{
    static auto* tags = new TagTable;
    return *tags;
}

bool IsTag(const CParaBlock::Entry& e, CParaBlock::TagKey key)
{
    return (e.flags & CParaBlock::kNamed) && e.tag && Tags().Fold(e.tag) == key.fold;
}

std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> fields;
    if (list.empty())
        return fields;
    std::string field;
    for (std::uint32_t i = 0; GetListField(i, list, field); ++i)
        fields.push_back(field);
    return fields;
}

std::uint16_t MarkOfValueId(long id, std::size_t element)
{
    switch (id) {
    case 10:
    case 11:
        return CParaValue::kMarkX;
    case 20:
    case 21:
        return CParaValue::kMarkY;
    case 30:
    case 31:
        return CParaValue::kMarkZ;
    case RuleValue::kStartPoint:
    case RuleValue::kMidPoint:
    case RuleValue::kEndPoint:
    case RuleValue::kVertexPoint:
    case RuleValue::kStartEnd: {
        static const std::uint16_t marks[3] = {CParaValue::kMarkX, CParaValue::kMarkY, CParaValue::kMarkZ};
        return marks[element % 3];
    }
    default:
        return 0;
    }
}

// A variant value as record: a number, a boolean, an array element at the
// index, or (for the drawing's texts) a text.
CParaValue FromVariantElement(const Variant& in, std::size_t index, std::uint16_t mark, bool allowText)
{
    const Variant& v = in.deref();
    if (const std::vector<double>* d = v.doubles())
        return index < d->size() ? CParaValue::Double((*d)[index], mark) : CParaValue();
    if (const std::vector<std::int32_t>* l = v.longs())
        return index < l->size() ? CParaValue::Long((*l)[index], mark) : CParaValue();
    if (allowText && v.text())
        return CParaValue::Text(*v.text());
    CParaValue p;
    if (!p.FromVariant(v, mark))
        return CParaValue();
    return p;
}

// One value source of a template parameter.
bool ReadSource(CDocConnection& c, short kind, const Variant& info, CParaValue& out)
{
    auto entityValue = [&](short id, Variant arg, std::uint16_t mark) {
        if (!c.SelectedValue(arg, id))
            return false;
        out = FromVariantElement(arg, 0, mark, false);
        return !out.IsEmpty();
    };
    auto templateText = [&](std::string& text) {
        std::int32_t handle = 0;
        if (info.toLong(handle) != com::S_OK || !c.RuleQuery())
            return false;
        return com::succeeded(QueryEntitiesProxy(c.RuleQuery()).TemplateString(handle, &text));
    };
    switch (kind) {
    case 1:
        return out.FromVariant(info, 0) && !out.IsEmpty();
    case 2: {
        std::int32_t id = 0;
        if (info.toLong(id) != com::S_OK)
            return false;
        return entityValue(short(id), Variant(), MarkOfValueId(id, 0));
    }
    case 3: {
        std::int32_t handle = 0;
        if (info.toLong(handle) != com::S_OK)
            return false;
        out = CParaValue::StringHandle(handle);
        return true;
    }
    case 4: {
        std::string text;
        return templateText(text) && entityValue(RuleValue::kEedValue, Variant(text), 0);
    }
    case 5: {
        Variant layer;
        if (!c.SelectedValue(layer, 8) || !layer.deref().text())
            return false;
        const std::string& name = *layer.deref().text();
        const char last = name.empty() ? 0 : name.back();
        out = CParaValue::Long(last == 'L' || last == 'l' ? 1 : last == 'R' || last == 'r' ? 2 : 0);
        return true;
    }
    case RuleValue::kLayerIdx:
    case RuleValue::kBlockIdx:
    case RuleValue::kBlkLayIdx:
        return entityValue(kind, info, 0);
    case RuleValue::kLayerTag:
    case RuleValue::kBlockTag:
    case RuleValue::kBlkLayTag: {
        std::string text;
        return templateText(text) && entityValue(kind, Variant(text), 0);
    }
    default:
        return false;
    }
}

} // namespace

// --- Values ---------------------------------------------------------------------

const CParaValue* InternFromSources(std::int32_t handle, CDocConnection& c)
{
    com::IDispatch* rq = c.RuleQuery();
    if (!rq)
        return nullptr;
    std::int32_t amount = 0;
    QueryEntitiesProxy(rq).TemplateParamSrcAmount(handle, &amount);
    std::int32_t source = 0;
    auto next = [&](CParaValue& v) {
        short kind = 0;
        Variant info;
        QueryEntitiesProxy(rq).TemplateParamSrcIter(handle, &source, &kind, &info);
        return source != 0 && ReadSource(c, kind, info, v);
    };
    // Most parameters have one source: its value goes to the pool as it is.
    if (amount < 2) {
        CParaValue v;
        return next(v) ? c.Pool().Intern(std::move(v)) : nullptr;
    }
    std::vector<CParaValue> values(static_cast<std::size_t>(amount));
    for (CParaValue& v : values)
        if (!next(v))
            return nullptr;
    return c.Pool().Intern(CParaValue::List(std::move(values)));
}

namespace {

// The plain form, or the dump form "[#<record> <value>]": the record's
// number names the value, so that two logs of the same run read the same
// (a list element is "#<record>.<position>"). Every piece is appended to out
// in place: a dump line is made for every hole of a run.
bool ValueTextAs(const CParaValue& value, CDocConnection& c, std::string& out, bool dump, std::string& name)
{
    auto open = [&](const char* kind) {
        if (dump) {
            out += '[';
            out += name;
            out += ' ';
            out += kind;
        }
    };
    auto close = [&] {
        if (dump)
            out += ']';
    };
    switch (value.Type()) {
    case CParaValue::kLong: {
        open("");
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value.integer).ptr);
        close();
        return true;
    }
    case CParaValue::kDouble:
        open("");
        CMprFile::AppendPlainDouble(out, value.real);
        close();
        return true;
    case CParaValue::kBool:
        open("B");
        out += std::to_string(int(value.boolean));
        close();
        return true;
    case CParaValue::kString: {
        std::string text;
        if (c.RuleQuery())
            QueryEntitiesProxy(c.RuleQuery()).TemplateString(value.integer, &text);
        if (dump) {
            char handle[16];
            std::snprintf(handle, sizeof handle, "%08x", unsigned(value.integer));
            open("HANDLE:");
            out += handle;
            out += "='";
            out += text;
            out += '\'';
            close();
        } else {
            out += text;
        }
        return true;
    }
    case CParaValue::kText:
        if (dump) {
            open("TEXT='");
            out += value.text;
            out += '\'';
            close();
        } else {
            out += value.text;
        }
        return true;
    case CParaValue::kList:
        for (std::size_t i = 0; i < value.elements.size(); ++i) {
            const std::size_t named = name.size();
            if (dump) {
                name += '.';
                name += std::to_string(i + 1);
            }
            const bool ok = ValueTextAs(value.elements[i], c, out, dump, name);
            name.resize(named);
            if (!ok)
                return false;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

bool ValueText(const CParaValue* value, CDocConnection& c, std::string& out, bool dump)
{
    if (!value) {
        if (!dump)
            return false;
        out += "NULL";
        return true;
    }
    // The plain form is written for every text of an MPR file: no name to build.
    std::string name;
    if (dump) {
        char digits[16];
        name += '#';
        name.append(digits, std::to_chars(digits, digits + sizeof digits, value->record).ptr);
    }
    return ValueTextAs(*value, c, out, dump, name);
}

namespace {

void WriteElement(const CParaValue& value, CDocConnection& c, CMprFile& mpr, const std::string& tag, bool absolute,
                  bool newline)
{
    switch (value.Type()) {
    case CParaValue::kDouble:
        mpr.WriteDouble(tag, value.real, true, absolute, newline);
        break;
    case CParaValue::kLong:
        mpr.WriteLong(tag, value.integer, absolute, newline);
        break;
    case CParaValue::kBool:
        mpr.WriteLong(tag, value.boolean ? 1 : 0, absolute, newline);
        break;
    case CParaValue::kString:
    case CParaValue::kText: {
        std::string text;
        ValueText(&value, c, text, false);
        mpr.WriteText(tag, text, absolute, newline);
        break;
    }
    default:
        break;
    }
}

} // namespace

void WriteValue(const CParaValue& value, CDocConnection& c, CMprFile& mpr, const std::string& tag, bool absolute,
                bool newline)
{
    if (value.Type() != CParaValue::kList) {
        WriteElement(value, c, mpr, tag, absolute, newline);
        return;
    }
    mpr.BeginValue(tag, absolute);
    for (const CParaValue& e : value.elements)
        WriteElement(e, c, mpr, std::string(), false, false);
    mpr.EndValue(absolute, true);
}

void CDocConnection::DumpPool() const
{
    if (!log_.Logging("0001"))
        return;
    log_.LogText(-1, "MOX5 CParaNode:");
    log_.LogText(-1, "---------------");
    bool stop = false;
    auto* self = const_cast<CDocConnection*>(this);
    pool_.ForEach([&](const CParaNode& node) {
        if (stop)
            return;
        std::string text;
        if (!ValueText(&node.value, *self, text, true)) {
            stop = true;
            return;
        }
        log_.LogText(-1, "[#" + std::to_string(node.value.record) + "] " + text);
    });
}

// --- The block --------------------------------------------------------------------

const std::string& CParaBlock::Entry::Tag() const
{
    static const std::string none;
    return tag ? Tags().Text(tag) : none;
}

namespace {

static_assert(sizeof(CParaBlock::Entry) == 16, "a run holds hundreds of thousands of entries");

thread_local CParaBlock::Arena* currentArena = nullptr;

// Slabs of 4096 entries (64 KiB): few enough for a large run, small enough for a small one.
constexpr std::size_t kSlabEntries = 4096;

} // namespace

CParaBlock::Arena::Arena() : outer_(currentArena) { currentArena = this; }

CParaBlock::Arena::~Arena() { currentArena = outer_; }

CParaBlock::Arena::Slab CParaBlock::Arena::NewSlab(std::size_t count)
{
    return Slab(static_cast<Entry*>(::operator new(count * sizeof(Entry), std::nothrow)));
}

CParaBlock::Entry* CParaBlock::Arena::Take(std::size_t count)
{
    try {
        if (count > kSlabEntries) {
            // A block larger than a slab gets a slab of its own, placed before
            // the slab being filled.
            Slab own = NewSlab(count);
            Entry* taken = own.get();
            if (taken)
                slabs_.insert(slabs_.end() - (slabs_.empty() ? 0 : 1), std::move(own));
            return taken;
        }
        if (size_ - used_ < count) {
            Slab slab = NewSlab(kSlabEntries);
            if (!slab)
                return nullptr;
            slabs_.push_back(std::move(slab));
            used_ = 0;
            size_ = kSlabEntries;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Entry* taken = slabs_.back().get() + used_;
    used_ += count;
    return taken;
}

CParaBlock::CParaBlock(const CParaBlock& other)
{
    if (!Assign(other.count_, other.Entries()))
        throw std::bad_alloc();
}

CParaBlock& CParaBlock::operator=(const CParaBlock& other)
{
    if (this != &other && !Assign(other.count_, other.Entries()))
        throw std::bad_alloc();
    return *this;
}

void CParaBlock::Release()
{
    if (ownsEntries_)
        delete[] entries_;
    entries_ = nullptr;
    count_ = 0;
    ownsEntries_ = false;
}

bool CParaBlock::Assign(std::uint16_t count, std::span<const Entry> keep)
{
    Entry* entries = nullptr;
    bool owns = false;
    if (count > 0) {
        if (currentArena) {
            entries = currentArena->Take(count);
            if (entries)
                std::uninitialized_fill_n(entries, count, Entry{});
        } else {
            entries = new (std::nothrow) Entry[count];
            owns = true;
        }
        if (!entries)
            return false;
        std::copy_n(keep.begin(), std::min<std::size_t>(count, keep.size()), entries);
    }
    Release();
    entries_ = entries;
    count_ = count;
    ownsEntries_ = owns;
    return true;
}

bool CParaBlock::Resize(std::uint16_t count, bool keep)
{
    return Assign(count, keep ? Entries() : std::span<const Entry>());
}

std::uint16_t CParaBlock::Find(const std::string& tag, bool onlyEmpty)
{
    for (std::size_t i = 0; i < count_; ++i) {
        const Entry& e = entries_[i];
        if (IsTag(e, tag) && (!onlyEmpty || !e.value))
            return std::uint16_t(i);
    }
    for (std::size_t i = 0; i < count_; ++i) {
        Entry& e = entries_[i];
        if (!(e.flags & kNamed)) {
            e.tag = Tags().Keep(tag);
            if (!e.tag)
                return Count();
            e.flags = kNamed;
            e.value = nullptr;
            return std::uint16_t(i);
        }
    }
    return Count();
}

// The entries of a block found by tag without a walk over the block: a fill
// looks up the tag of every parameter of a rule, and a rule may name tens of
// thousands. It answers as Find does while the block changes only through it
// and by values put into the entries it answers. Tags that are the same apart
// from case share a number in the table, which is the key here.
class CParaBlock::TagIndex {
public:
    explicit TagIndex(CParaBlock& block) : block_(block)
    {
        // A block of a few entries is walked faster than indexed: most
        // macros' blocks, each filled once.
        if (block.Count() <= kWalked) {
            whole_ = false;
            return;
        }
        const std::span<Entry> entries = block.Entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (!(e.flags & kNamed))
                continue;
            if (!e.tag) {
                whole_ = false; // named without a tag: only Find's walk compares it as Find does
                return;
            }
            byFold_[Tags().Fold(e.tag)].at.push_back(std::uint16_t(i));
        }
    }

    std::uint16_t Find(const std::string& tag, bool onlyEmpty)
    {
        const std::uint32_t number = whole_ ? Tags().Keep(tag) : 0;
        if (!number)
            return block_.Find(tag, onlyEmpty);
        const std::span<Entry> entries = block_.Entries();
        Named& named = byFold_[Tags().Fold(number)];
        if (!named.at.empty() && !onlyEmpty)
            return named.at.front();
        // Entries get values and never lose them while the index stands: the
        // first without one only moves on.
        while (named.empty < named.at.size() && entries[named.at[named.empty]].value)
            ++named.empty;
        if (named.empty < named.at.size())
            return named.at[named.empty];
        while (free_ < entries.size() && (entries[free_].flags & kNamed))
            ++free_;
        if (free_ == entries.size())
            return block_.Count();
        Entry& e = entries[free_];
        e.tag = number;
        e.flags = kNamed;
        e.value = nullptr;
        const auto at = std::upper_bound(named.at.begin(), named.at.end(), std::uint16_t(free_));
        named.empty = std::min(named.empty, std::size_t(at - named.at.begin()));
        named.at.insert(at, std::uint16_t(free_));
        return std::uint16_t(free_);
    }

private:
    // The entries named by one tag, in order, and the position among them
    // before which every entry has a value. Most tags name one entry, and a
    // fill makes an index for every block: one allocation for the table, none
    // for a tag.
    struct Named {
        boost::container::small_vector<std::uint16_t, 2> at;
        std::size_t empty = 0;
    };
    static constexpr std::size_t kWalked = 16;
    CParaBlock& block_;
    boost::unordered_flat_map<std::uint32_t, Named> byFold_;
    std::size_t free_ = 0; // every entry before it is named
    bool whole_ = true;
};

CParaBlock::TagKey CParaBlock::Key(std::string_view tag)
{
    const std::uint32_t n = Tags().Keep(std::string(tag));
    return {n ? Tags().Fold(n) : 0};
}

namespace {

// The first entry of the block named by the tag (a text or a key).
template <class Tag>
bool FirstOf(std::span<const CParaBlock::Entry> entries, const Tag& tag, std::uint16_t& out)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (IsTag(entries[i], tag)) {
            out = std::uint16_t(i);
            return true;
        }
    return false;
}

} // namespace

bool CParaBlock::IndexOf(const std::string& tag, std::uint16_t& out) const { return FirstOf(Entries(), tag, out); }

bool CParaBlock::IndexOf(TagKey tag, std::uint16_t& out) const { return FirstOf(Entries(), tag, out); }

const CParaValue* CParaBlock::ValueOf(const std::string& tag) const
{
    std::uint16_t i = 0;
    return IndexOf(tag, i) ? entries_[i].value : nullptr;
}

const CParaValue* CParaBlock::ValueOf(TagKey tag) const
{
    std::uint16_t i = 0;
    return IndexOf(tag, i) ? entries_[i].value : nullptr;
}

bool CParaBlock::Identical(const CParaBlock& other) const
{
    if (Count() != other.Count())
        return false;
    // Blocks of one template name the same entries in the same order: their
    // values compare place by place.
    if (std::equal(entries_, entries_ + count_, other.entries_, [](const Entry& a, const Entry& b) {
            return (a.flags & kNamed) == (b.flags & kNamed) && a.tag == b.tag;
        }))
        return std::equal(entries_, entries_ + count_, other.entries_, [](const Entry& a, const Entry& b) {
            return !(a.flags & kNamed) || a.value == b.value;
        });
    // Otherwise each entry's value is the other's for its tag. A template may
    // name a tag twice (in any case): the second entry of a tag then compares
    // with the other's second entry of that tag.
    for (std::size_t i = 0; i < count_; ++i) {
        const Entry& e = entries_[i];
        if (!(e.flags & kNamed))
            continue;
        std::size_t before = 0;
        for (std::size_t j = 0; j < i; ++j)
            before += IsTag(entries_[j], e.Tag()) ? 1 : 0;
        const CParaValue* theirs = nullptr;
        for (std::size_t j = 0; j < other.count_; ++j)
            if (IsTag(other.entries_[j], e.Tag()) && before-- == 0) {
                theirs = other.entries_[j].value;
                break;
            }
        if (theirs != e.value)
            return false;
    }
    return true;
}

bool CParaBlock::ToolValue(std::uint16_t& index, std::int32_t macroNumber) const
{
    static const TagKey tno = Key("TNO"), t = Key("T_"), wz = Key("WZ"), ag = Key("AG");
    auto last = [&](std::initializer_list<TagKey> tags) {
        for (std::size_t i = count_; i-- > 0;)
            for (TagKey k : tags)
                if (IsTag(entries_[i], k)) {
                    index = std::uint16_t(i);
                    return true;
                }
        return false;
    };
    switch (macroNumber) {
    case 102:
        return last({tno});
    case 103:
        return last({t});
    case 107:
        return last({ag});
    default:
        return last({tno, t, wz, ag});
    }
}

double CParaBlock::Double(std::uint16_t index, CDocConnection& c) const
{
    const CParaValue* v = Value(index);
    if (!v)
        return 0.0;
    double d = 0.0;
    if (v->AsDouble(d))
        return d;
    std::string text;
    if (!ValueText(v, c, text, false) || !c.RuleQuery())
        return 0.0;
    std::int32_t errPos = 0, err = 0, isConst = 0;
    QueryEntitiesProxy(c.RuleQuery()).ParserCheck(text, &errPos, &err, &d, &isConst);
    return err == 0 ? d : 0.0;
}

bool CParaBlock::SetDouble(std::uint16_t index, double value, std::uint16_t mark, CDocConnection& c)
{
    if (!IsValid(index) || !(entries_[index].flags & kNamed) || entries_[index].value)
        return false;
    entries_[index].value = c.Pool().InternDouble(value, mark);
    return entries_[index].value != nullptr;
}

bool CParaBlock::SetLong(std::uint16_t index, std::int32_t value, CDocConnection& c)
{
    if (!IsValid(index) || !(entries_[index].flags & kNamed) || entries_[index].value)
        return false;
    entries_[index].value = c.Pool().InternLong(value);
    return entries_[index].value != nullptr;
}

bool CParaBlock::SetFromSelected(const std::string& fieldList, CDocConnection& c, short valueId)
{
    Variant v;
    if (!c.SelectedValue(v, valueId) || v.deref().isEmpty())
        return false;
    std::size_t n = 1;
    if (const std::vector<double>* d = v.deref().doubles())
        n = d->size();
    else if (const std::vector<std::int32_t>* l = v.deref().longs())
        n = l->size();
    bool any = false;
    std::string tag;
    for (std::uint32_t i = 0; GetListField(i, fieldList, tag); ++i) {
        if (tag.empty())
            continue;
        const std::uint16_t index = Find(tag);
        if (!IsValid(index))
            break;
        if (entries_[index].value || i >= n)
            continue;
        // Texts of the drawing (an insert's block name) are pooled too, so that
        // a macro can carry them into the file.
        const CParaValue* p = c.Pool().Intern(FromVariantElement(v, i, MarkOfValueId(valueId, i), true));
        if (p) {
            entries_[index].value = p;
            any = true;
        }
    }
    return any;
}

bool CParaBlock::EntryFor(const std::string& tag, bool onlyEmpty, CDocConnection& c, std::uint16_t& index,
                          TagIndex* tagIndex)
{
    index = tagIndex ? tagIndex->Find(tag, onlyEmpty) : Find(tag, onlyEmpty);
    if (IsValid(index))
        return true;
    char detail[200];
    std::snprintf(detail, sizeof detail, "Filling Parameterblock: can't find '%s'", tag.c_str());
    c.Log().Log(4, IDS_INTERNAL_ERROR, {detail});
    return false;
}

void CParaBlock::FillAt(std::uint16_t index, const std::string& tag, CDocConnection& c, std::int32_t handle)
{
    const CParaValue* v = InternFromSources(handle, c);
    if (!v) {
        std::int32_t optional = 0;
        if (c.RuleQuery())
            QueryEntitiesProxy(c.RuleQuery()).TemplateParamIsOptional(handle, &optional);
        if (!optional)
            c.Log().LogSourceEntity(2, IDS_SOURCE_UNREADABLE, c.Rule(), 1, c.SelectedHandle(), {tag});
        entries_[index].flags |= kFailed;
        return;
    }
    entries_[index].value = v;
}

bool CParaBlock::FillOne(const std::string& tag, CDocConnection& c, std::int32_t handle, bool onlyEmpty)
{
    std::uint16_t index = 0;
    if (!EntryFor(tag, onlyEmpty, c, index))
        return false;
    FillAt(index, tag, c, handle);
    return true;
}

bool CParaBlock::FillOne(const std::string& tag, CDocConnection& c, std::int32_t handle, bool onlyEmpty,
                         TagIndex& tagIndex)
{
    std::uint16_t index = 0;
    if (!EntryFor(tag, onlyEmpty, c, index, &tagIndex))
        return false;
    FillAt(index, tag, c, handle);
    return true;
}

// --- Layouts of templates ---------------------------------------------------------

const CFillLayouts::Layout* CFillLayouts::Find(const std::string& aliasList, const std::string& fieldList,
                                              std::span<const std::int32_t> handles, std::int32_t firstContour) const
{
    for (const Layout& l : layouts_)
        if (l.firstContour == firstContour && std::ranges::equal(l.handles, handles) && l.fieldList == fieldList
            && l.aliasList == aliasList)
            return &l;
    return nullptr;
}

CFillLayouts& CFillLayouts::Of(CDocConnection& c)
{
    std::unique_ptr<CRunMemo>& kept = c.FillLayouts();
    if (!kept)
        kept = std::make_unique<CFillLayouts>();
    return static_cast<CFillLayouts&>(*kept);
}

void CFillLayouts::Keep(Layout layout)
{
    for (Layout& l : layouts_)
        if (l.fieldList == layout.fieldList && l.aliasList == layout.aliasList) {
            l = std::move(layout);
            return;
        }
    layouts_.push_back(std::move(layout));
}

bool CParaBlock::FillFromTemplate(CDocConnection& c, const std::string& aliasList, const std::string& fieldList,
                                  std::uint32_t nameId)
{
    // The template's parameters first: whether a layout is known for them
    // decides how the block is filled. Reading a value changes no parameter,
    // so that the fill sees the same template as when it asked for each
    // parameter on its way.
    CFillLayouts& layouts = CFillLayouts::Of(c);
    std::vector<std::int32_t>& handles = layouts.handles;
    std::vector<std::string>& tags = layouts.tags;
    handles.clear();
    const std::optional<std::string> alias(aliasList);
    std::size_t n = 0;
    for (std::int32_t handle = 0;; ++n) {
        if (tags.size() <= n)
            tags.emplace_back();
        if (!c.TemplateMacroParamIter(tags[n], handle, alias))
            break;
        handles.push_back(handle);
    }
    const std::span<const std::string> named(tags.data(), n);
    if (!mox::sys::MechanismOn(mox::sys::Mechanism::TemplateFillLayouts))
        return FillFresh(c, fieldList, nameId, alias, handles, named, nullptr);
    std::int32_t firstContour = 0;
    std::string contourTag;
    c.TemplateContoureParamIter(contourTag, firstContour);
    if (const CFillLayouts::Layout* l = layouts.Find(aliasList, fieldList, handles, firstContour)) {
        if (!Assign(std::uint16_t(l->named.size()), l->named)) {
            ReportNoMemory(nameId, c);
            return false;
        }
        for (std::size_t i = 0; i < n; ++i)
            FillAt(l->at[i], tags[i], c, handles[i]);
        return true;
    }
    CFillLayouts::Layout layout{aliasList, fieldList, handles, firstContour, {}, {}};
    if (!FillFresh(c, fieldList, nameId, alias, handles, named, &layout.at))
        return false;
    // A parameter whose tag another one has too fills the first of their
    // entries still without value, which depends on the values read: no
    // layout holds for such a template. The fill named every tag, so that
    // each has its number.
    std::unordered_set<std::uint32_t> folds;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t number = Tags().Keep(tags[i]);
        if (!number || !folds.insert(Tags().Fold(number)).second)
            return true;
    }
    layout.named.assign(entries_, entries_ + count_);
    for (Entry& e : layout.named) {
        e.value = nullptr;
        e.flags &= std::uint16_t(~kFailed);
    }
    layouts.Keep(std::move(layout));
    return true;
}

bool CParaBlock::FillFresh(CDocConnection& c, const std::string& fieldList, std::uint32_t nameId,
                           const std::optional<std::string>& alias, std::span<const std::int32_t> handles,
                           std::span<const std::string> tags, std::vector<std::uint16_t>* at)
{
    com::IDispatch* rq = c.RuleQuery();
    const std::size_t n = handles.size();
    const std::vector<std::string> fields = SplitList(fieldList);
    std::size_t m = 0;
    for (const std::string& f : fields) {
        std::int32_t param = 0;
        if (rq)
            QueryEntitiesProxy(rq).TemplateParamGet(alias, f, &param);
        if (param == 0)
            ++m;
    }
    if (!Holds(n + m, c))
        return false;
    if (!Resize(std::uint16_t(n + m), false)) {
        ReportNoMemory(nameId, c);
        return false;
    }
    if (Count() == 0)
        return true;
    TagIndex tagIndex(*this);
    for (const std::string& f : fields)
        if (!f.empty())
            tagIndex.Find(f, false);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t index = 0;
        if (!EntryFor(tags[i], true, c, index, &tagIndex))
            return false;
        FillAt(index, tags[i], c, handles[i]);
        if (at)
            at->push_back(index);
    }
    return true;
}

bool CParaBlock::FillContour(CDocConnection& c, std::uint32_t nameId)
{
    std::int32_t n = 0;
    if (c.RuleQuery())
        QueryEntitiesProxy(c.RuleQuery()).TemplateContoureParamAmount(&n);
    if (!Holds(std::size_t(std::max(n, 0)), c))
        return false;
    if (!Resize(std::uint16_t(std::max(n, 0)), false)) {
        ReportNoMemory(nameId, c);
        return false;
    }
    std::string tag;
    std::int32_t handle = 0;
    TagIndex tagIndex(*this);
    while (c.TemplateContoureParamIter(tag, handle))
        if (!FillOne(tag, c, handle, true, tagIndex))
            return false;
    return true;
}

bool CParaBlock::AddFromTemplate(CDocConnection& c, const std::string& aliasList, const std::string& fieldList,
                                 std::uint32_t nameId)
{
    if (Count() == 0)
        return FillFromTemplate(c, aliasList, fieldList, nameId);
    // The tags the block does not name yet, each counted once (whatever its
    // case). A few are looked for in a row, more in a table.
    struct FoldSet {
        boost::container::small_vector<std::uint32_t, 16> few;
        boost::unordered_flat_set<std::uint32_t> many;
        bool insert(std::uint32_t fold)
        {
            if (many.empty()) {
                if (std::find(few.begin(), few.end(), fold) != few.end())
                    return false;
                if (few.size() < few.static_capacity) {
                    few.push_back(fold);
                    return true;
                }
                many.insert(few.begin(), few.end());
            }
            return many.insert(fold).second;
        }
    } seen;
    for (const Entry& e : Entries())
        if ((e.flags & kNamed) && e.tag)
            seen.insert(Tags().Fold(e.tag));
    std::size_t missing = 0;
    std::string tag;
    std::int32_t handle = 0;
    const std::optional<std::string> alias(aliasList);
    while (c.TemplateMacroParamIter(tag, handle, alias)) {
        const std::uint32_t number = Tags().Keep(tag);
        if (!number) {
            std::uint16_t i = 0;
            missing += IndexOf(tag, i) ? 0 : 1;
        } else if (seen.insert(Tags().Fold(number))) {
            ++missing;
        }
    }
    if (missing) {
        if (!Holds(Count() + missing, c))
            return false;
        if (!Resize(std::uint16_t(Count() + missing), true)) {
            ReportNoMemory(nameId, c);
            return false;
        }
    }
    handle = 0;
    TagIndex tagIndex(*this);
    while (c.TemplateMacroParamIter(tag, handle, alias))
        if (!FillOne(tag, c, handle, false, tagIndex))
            return false;
    return true;
}

bool CParaBlock::AddTags(const std::string& fieldList, std::uint32_t nameId, CDocConnection& c)
{
    const std::vector<std::string> fields = SplitList(fieldList);
    std::size_t extra = 0;
    for (const std::string& f : fields) {
        std::uint16_t i = 0;
        if (!f.empty() && !IndexOf(f, i))
            ++extra;
    }
    if (extra && !Holds(Count() + extra, c))
        return false;
    if (extra && !Resize(std::uint16_t(Count() + extra), true)) {
        ReportNoMemory(nameId, c);
        return false;
    }
    for (const std::string& f : fields)
        if (!f.empty())
            Find(f);
    return true;
}

void CParaBlock::Clear()
{
    for (Entry& e : Entries())
        e.value = nullptr;
}

void CParaBlock::ReportNoMemory(std::uint32_t nameId, CDocConnection& c) const
{
    mox::sys::NoteShortOfMemory();
    c.Log().Log(3, IDS_NO_MEMORY_BLOCK, {c.Log().Text(nameId)});
}

bool CParaBlock::Holds(std::size_t count, CDocConnection& c)
{
    if (count <= kMostEntries)
        return true;
    c.Log().LogSource(3, IDS_RULE_TOO_MANY_PARAMS, c.Rule(), 1, {c.RuleText(), count, kMostEntries});
    return false;
}

void CParaBlock::Dump(CDocConnection& c, const std::string& header) const
{
    std::string line;
    line.reserve(header.size() + 32 * std::size_t(count_));
    line += header;
    AppendDump(c, line);
    c.Log().LogText(-1, line);
}

void CParaBlock::AppendDump(CDocConnection& c, std::string& line) const
{
    for (const Entry& e : Entries()) {
        if (!e.value)
            break;
        line += ' ';
        line += e.Tag();
        ValueText(e.value, c, line, true);
    }
}

void CParaBlock::WriteEntry(std::uint16_t index, CDocConnection& c, CMprFile& mpr, bool absolute, bool newline) const
{
    if (IsWritable(index))
        WriteValue(*entries_[index].value, c, mpr, entries_[index].Tag(), absolute, newline);
}

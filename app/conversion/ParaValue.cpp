/*
 * Builds, compares and shares parameter values, so that equal values end up as one record at a
 * fixed address. Intern looks a value up first in a hash of exact numbers, then in a sorted index
 * that compares within the tolerance, and makes a record only when both miss. The list owns the
 * records; index and hash hold plain pointers to them and must be emptied or rebuilt along with
 * it. Transform rewrites records in place and must restore the order before the next search. Clear
 * ends the life of every pointer Intern gave out.
 */
#include "app/conversion/ParaValue.h"

#include "base/Precision.h"
#include "platform/threads/Mechanisms.h"
#include "platform/threads/RunRecord.h"

#include <cmath>
#include <cstring>
#include <new>

using mox::com::Variant;
using mox::com::VarType;

namespace {

// The comparison context of the pool: the precision that makes near-equal doubles one.
struct CParaCompareContext : CListCompareContext {
    const CPrecision* precision = nullptr;
};

int Sign(bool less, bool greater) { return less ? -1 : greater ? 1 : 0; }

} // namespace

CParaValue CParaValue::Bool(bool v)
{
    CParaValue p;
    p.kind = kBool;
    p.boolean = v;
    return p;
}

CParaValue CParaValue::Long(std::int32_t v, std::uint16_t mark)
{
    CParaValue p;
    // Masking keeps stray bits of mark from changing the type: mark 0x100 gives kind 0x104, while
    // 0x102 would give the same.
    p.kind = kLong | (mark & kMarkMask);
    p.integer = v;
    return p;
}

CParaValue CParaValue::Double(double v, std::uint16_t mark)
{
    CParaValue p;
    p.kind = kDouble | (mark & kMarkMask);
    p.real = v;
    return p;
}

CParaValue CParaValue::StringHandle(std::int32_t handle)
{
    CParaValue p;
    p.kind = kString;
    p.integer = handle;
    return p;
}

CParaValue CParaValue::Text(std::string v)
{
    CParaValue p;
    p.kind = kText;
    p.text = std::move(v);
    return p;
}

CParaValue CParaValue::List(std::vector<CParaValue> elements)
{
    CParaValue p;
    p.kind = kList;
    p.elements = std::move(elements);
    return p;
}

// A type that is not handled leaves the value as it was.
bool CParaValue::FromVariant(const Variant& in, std::uint16_t mark)
{
    const Variant& v = in.deref();
    switch (v.vt()) {
    case mox::com::VT_EMPTY:
        *this = CParaValue();
        return true;
    case mox::com::VT_I2:
    case mox::com::VT_I4: {
        std::int32_t l = 0;
        if (v.toLong(l) != mox::com::S_OK)
            return false;
        *this = Long(l, mark);
        return true;
    }
    case mox::com::VT_R8: {
        double d = 0;
        v.toDouble(d);
        *this = Double(d, mark);
        return true;
    }
    case mox::com::VT_BOOL: {
        bool b = false;
        v.toBool(b);
        *this = Bool(b);
        return true;
    }
    default:
        return false;
    }
}

bool CParaValue::AsDouble(double& out) const
{
    if (Type() == kDouble) {
        out = real;
        return true;
    }
    if (Type() == kLong) {
        out = integer;
        return true;
    }
    return false;
}

int CParaValue::Compare(const CParaValue& a, const CParaValue& b, const CPrecision* precision)
{
    if (&a == &b)
        return 0;
    // Marks are part of the kind, so an X-marked double (0x102) never equals an unmarked one
    // (0x2), nor the integer 5 the double 5.0, whatever the tolerance.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.Type()) {
    case kDouble:
        if (precision)
            return precision->compare(a.real, b.real);
        return Sign(a.real<b.real, a.real> b.real);
    case kLong:
    case kString:
        return Sign(a.integer<b.integer, a.integer> b.integer);
    case kBool:
        return Sign(a.boolean<b.boolean, a.boolean> b.boolean);
    case kText:
        return Sign(a.text<b.text, a.text> b.text);
    case kList: {
        const std::size_t n = std::min(a.elements.size(), b.elements.size());
        // The first differing element decides; otherwise the shorter list comes first, {1, 2}
        // before {1, 2, 3}.
        for (std::size_t i = 0; i < n; ++i)
            if (int c = Compare(a.elements[i], b.elements[i], precision))
                return c;
        return Sign(a.elements.size() < b.elements.size(), a.elements.size() > b.elements.size());
    }
    default:
        return 0;
    }
}

std::int32_t CParaNode::compare(CListCompareContext* context)
{
    // The cast is unchecked: a sort of this list has to be given a CParaCompareContext, as
    // Transform does.
    auto* c = static_cast<CParaCompareContext*>(context);
    return CParaValue::Compare(value, static_cast<CParaNode*>(c->node)->value, c->precision);
}

std::size_t CParaPool::ExactHash::operator()(const ExactKey& k) const
{
    // The kind lands above the 32 bits that an integer uses (kind 0x4 sets bit 49). The shifts
    // then bring high bits down, since doubles such as 1.0 and 2.0 differ only there.
    std::uint64_t h = k.bits ^ (std::uint64_t(k.kind) << 47);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return std::size_t(h);
}

bool CParaPool::ExactKeyOf(const CParaValue& v, ExactKey& key)
{
    key.kind = v.kind;
    if (v.Type() == CParaValue::kLong) {
        // Going through 32 unsigned bits avoids sign extension: -1 becomes 0xFFFFFFFF.
        key.bits = std::uint64_t(std::uint32_t(v.integer));
    } else if (v.Type() == CParaValue::kDouble && std::isfinite(v.real)) {
        // Bits are stricter than Compare: 0.0 and -0.0 have different keys, so the one not noted
        // is left to the search.
        std::memcpy(&key.bits, &v.real, sizeof key.bits);
    } else {
        return false;
    }
    return true;
}

const CParaValue* CParaPool::FindExact(const CParaValue& v) const
{
    ExactKey key;
    if (exactOff_ || exact_.empty() || !ExactKeyOf(v, key))
        return nullptr;
    auto it = exact_.find(key);
    return it != exact_.end() ? &it->second->value : nullptr;
}

void CParaPool::NoteExact(CParaNode* node)
{
    ExactKey key;
    if (exactOff_ || !ExactKeyOf(node->value, key))
        return;
    try {
        exact_.try_emplace(key, node);
    } catch (const std::bad_alloc&) {
        DropExact();
        exactOff_ = true; // the search alone answers; it answers the same
    }
}

void CParaPool::DropExact()
{
    exact_.clear();
    // clear alone keeps the table's memory; rehashing the empty table gives it back.
    exact_.rehash(0);
}

const CParaValue* CParaPool::Intern(CParaValue value)
{
    if (value.IsEmpty())
        return nullptr;
    // Once off, the hash stays off until Clear, even if the mechanism is switched on again.
    if (!mox::sys::MechanismOn(mox::sys::Mechanism::PoolExactValues))
        exactOff_ = true;
    if (!exactOff_ && precision_) {
        const double t = precision_->getTolerance();
        if (made_ == 0)
            exactTolerance_ = t;
        // Written as a negation so that a tolerance that is not a number also ends the exact
        // lookup.
        if (!(t > 0.0) || t != exactTolerance_) {
            DropExact();
            exactOff_ = true;
        }
    }
    if (const CParaValue* hit = FindExact(value))
        return hit;
    // The index finds the place in the pool order; an equal record (within
    // the tolerance) lies there or just before it.
    auto at = index_.lower_bound(value);
    if (at != index_.end() && CParaValue::Compare((*at)->value, value, precision_) == 0)
        return &(*at)->value;
    if (at != index_.begin() && CParaValue::Compare((*std::prev(at))->value, value, precision_) == 0)
        return &(*std::prev(at))->value;
    // Without memory for a new record the value is missing wherever it was
    // asked for: the shortage is noted, so that no program is made of it.
    CParaNode* node = new (std::nothrow) CParaNode(std::move(value));
    if (!node) {
        mox::sys::NoteShortOfMemory();
        return nullptr;
    }
    // The index goes first because it may throw: at that point the list does not know the node, so
    // deleting it here is enough.
    try {
        index_.insert(at, node);
    } catch (const std::bad_alloc&) {
        delete node;
        mox::sys::NoteShortOfMemory();
        return nullptr;
    }
    // The insertion leaves at valid and still on the successor, which gives the list the same
    // place as the index.
    if (at != index_.end())
        list_.insertAt(*at, node, 0);
    else
        list_.add(node, 1);
    // Numbered only once it is stored, so a failed attempt uses up no number.
    node->value.record = ++made_;
    NoteExact(node);
    return &node->value;
}

void CParaPool::Clear()
{
    // Emptied before the list deletes the nodes its pointers lead to.
    index_.clear();
    list_.deleteAll();
    made_ = 0;
    DropExact();
    exactOff_ = false;
}

void CParaPool::Reindex()
{
    index_.clear();
    // Needs a sorted list: each record then belongs at the end, which makes the hint right and
    // keeps equal records in list order.
    for (CListNode* n = list_.getHead(); n; n = n->getNext())
        index_.insert(index_.end(), static_cast<CParaNode*>(n));
}

bool CParaPool::Contains(const CParaValue* v) const
{
    // Compares addresses only and never reads through v, so a pointer from before a Clear may be
    // asked about.
    for (CListNode* n = list_.getHead(); n; n = n->getNext())
        if (&static_cast<CParaNode*>(n)->value == v)
            return true;
    return false;
}

namespace {

void TransformValue(CParaValue& v, const std::function<double(double)>& zeroX,
                    const std::function<double(double)>& zeroY)
{
    if (v.Type() == CParaValue::kList) {
        for (CParaValue& e : v.elements)
            TransformValue(e, zeroX, zeroY);
        return;
    }
    double d = 0;
    if (!v.AsDouble(d))
        return;
    // The factory returns a value with record 0, so the number is carried over the assignment.
    const std::uint32_t record = v.record;
    // A marked integer becomes a double, kind 0x104 turning into 0x102, which also moves it in the
    // pool order. With both marks set X wins; without either the value stays.
    if (v.Mark() & CParaValue::kMarkX)
        v = CParaValue::Double(zeroX(d), v.Mark());
    else if (v.Mark() & CParaValue::kMarkY)
        v = CParaValue::Double(zeroY(d), v.Mark());
    v.record = record;
}

} // namespace

void CParaPool::Transform(const std::function<double(double)>& zeroX, const std::function<double(double)>& zeroY)
{
    // The index is out of order from here until Reindex, so nothing may be interned in between.
    for (CListNode* n = list_.getHead(); n; n = n->getNext())
        TransformValue(static_cast<CParaNode*>(n)->value, zeroX, zeroY);
    // Records stay where blocks point to them; only their order is mended.
    // Two records that now compare equal stay two (nothing may be deleted).
    CParaCompareContext context;
    context.precision = precision_;
    context.unique = false;
    list_.sort(context);
    Reindex();
    // Moved records may now lie within the tolerance of each other.
    DropExact();
    // Stays off until Clear; otherwise the next new record would start filling the hash again.
    exactOff_ = true;
}

void CParaPool::ForEach(const std::function<void(const CParaNode&)>& f) const
{
    for (CListNode* n = list_.getHead(); n; n = n->getNext())
        f(*static_cast<const CParaNode*>(n));
}

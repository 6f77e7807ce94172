#include "app/conversion/MacroDrilling.h"

#include "app/conversion/DocConnection.h"
#include "base/Precision.h"
#include "platform/system/LargePages.h"

#include <algorithm>
#include <cmath>

int CMacroDrilling::DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection&, bool keyed) const
{
    if (Number() != other.Number() || Priority() != other.Priority())
        return 0;
    // Pooled values: the same record means equal within the join precision.
    auto component = [&](std::uint16_t index, double& out) {
        // A kept key is the record's own number: the same record gives 0 here too.
        if (keyed) {
            const std::uint16_t ka = keyKind_[index], kb = other.keyKind_[index];
            if (ka == kNullKey || kb == kNullKey)
                return false;
            if (ka != 0 && kb != 0) {
                out = other.key_[index] - key_[index];
                return true;
            }
        }
        const CParaValue* a = Value(index);
        const CParaValue* b = other.Value(index);
        if (a && a == b) {
            out = 0.0;
            return true;
        }
        double va = 0.0, vb = 0.0;
        if (!a || !b || !a->AsDouble(va) || !b->AsDouble(vb))
            return false;
        out = vb - va;
        return true;
    };
    if (!component(0, d.x) || !component(1, d.y))
        return 0;
    return 1;
}

void CMacroDrilling::NoteKeys()
{
    for (std::uint16_t i = 0; i < 2; ++i) {
        const CParaValue* v = Value(i);
        const bool plain = v && v->Type() == CParaValue::kDouble && std::isfinite(v->real);
        keyKind_[i] = !v ? kNullKey : plain ? v->kind : 0;
        key_[i] = plain ? v->real : 0.0;
    }
}

bool CMacroDrilling::KeyDouble(std::uint16_t index, bool keyed, double& out) const
{
    if (keyed && index < 2 && keyKind_[index] != 0 && keyKind_[index] != kNullKey) {
        out = key_[index];
        return true;
    }
    const CParaValue* v = Value(index);
    return v && v->AsDouble(out);
}

int CMacroDrilling::CompareKeyed(const CMacroDrilling& n, const CMacroSortContext& ctx) const
{
    if (int r = CompareHead(n, ctx))
        return r;
    const CPrecision* p = ctx.connection ? &ctx.connection->JoinPrecision() : nullptr;
    // A record equals itself only while the tolerance is above zero; the
    // keys cannot tell one record from an equal other, so they stand back then.
    const bool keysAnswer = !p || p->getTolerance() > 0.0;
    for (std::uint16_t index : ctx.indexes) {
        const std::uint16_t ka = index < 2 && keysAnswer ? keyKind_[index] : 0;
        const std::uint16_t kb = index < 2 && keysAnswer ? n.keyKind_[index] : 0;
        int r = 0;
        if (ka == 0 || kb == 0) {
            r = CompareEntry(index, n, p);
        } else if (ka == kNullKey || kb == kNullKey) {
            // As the records: none on both sides is the same; a value sorts before none.
            r = ka == kb ? 0 : ka != kNullKey ? -1 : 1;
        } else if (ka != kb) {
            r = ka < kb ? -1 : 1;
        } else {
            const double a = key_[index], b = n.key_[index];
            r = p ? p->compare(a, b) : (a < b ? -1 : a > b ? 1 : 0);
        }
        if (r)
            return r;
    }
    return 0;
}

std::int32_t CMacroDrilling::compare(CListCompareContext* context)
{
    if (!static_cast<CMacroSortContext*>(context)->keyed)
        return CMacro::compare(context);
    return CompareWith(context, [](const CMacro& a, const CMacro& b, const CMacroSortContext& ctx) {
        return static_cast<const CMacroDrilling&>(a).CompareKeyed(static_cast<const CMacroDrilling&>(b), ctx);
    });
}

bool CMacroDrilling::SortRoom::Reserve(std::size_t n)
{
    if (n <= capacity_)
        return true;
    Release();
    const std::size_t bytes = n * (sizeof(KeyedItem) + sizeof(CListNode*));
    void* p = mox::sys::MapLargePages(bytes);
    if (!p)
        return false;
    items = static_cast<KeyedItem*>(p);
    kept = reinterpret_cast<CListNode**>(items + n);
    capacity_ = n;
    return true;
}

void CMacroDrilling::SortRoom::Release()
{
    if (items)
        mox::sys::UnmapLargePages(items, capacity_ * (sizeof(KeyedItem) + sizeof(CListNode*)));
    items = nullptr;
    kept = nullptr;
    capacity_ = 0;
}

bool CMacroDrilling::SortByKeys(CNodeList& list, CMacroSortContext& ctx, SortRoom& room)
{
    const std::size_t keys = ctx.indexes.size();
    if (!ctx.keyed || keys > 2 || list.getCount() < 2)
        return false;
    for (std::uint16_t index : ctx.indexes)
        if (index >= 2)
            return false;
    const CPrecision* p = ctx.connection ? &ctx.connection->JoinPrecision() : nullptr;
    if (p && !(p->getTolerance() > 0.0))
        return false;
    // The head in one number that orders as CompareHead: number ascending,
    // priority descending, the tool's size ascending.
    auto headOf = [&ctx](const CMacroDrilling& m) {
        std::uint64_t h = 0;
        if (ctx.criteria & CMacroSortContext::kNumber)
            h |= std::uint64_t(std::uint16_t(m.Number() + 32768)) << 48;
        if (ctx.criteria & CMacroSortContext::kPriority)
            h |= std::uint64_t(~(std::uint32_t(m.Priority()) ^ 0x80000000u)) << 16;
        if (ctx.criteria & CMacroSortContext::kTool)
            h |= std::uint64_t(std::uint16_t(m.AbsTool()));
        return h;
    };
    if (!room.Reserve(list.getCount()))
        return false;
    KeyedItem* const first = room.items;
    KeyedItem* last = first;
    std::uint32_t arrival = 0;
    for (CListNode* n = list.getHead(); n; n = n->getNext()) {
        auto* m = static_cast<CMacroDrilling*>(n);
        KeyedItem item{m, headOf(*m), arrival++, {0, 0}, {0.0, 0.0}};
        for (std::size_t k = 0; k < keys; ++k) {
            const std::uint16_t index = ctx.indexes[k];
            item.kind[k] = m->keyKind_[index];
            if (item.kind[k] == 0)
                return false; // a record the keys cannot answer for
            if (item.kind[k] != kNullKey)
                item.key[k] = m->key_[index];
        }
        *last++ = item;
    }
    // The keys' own order; a missing value (the largest kind) sorts last.
    // Ties keep their arrival, as the list's sort does.
    std::sort(first, last, [keys](const KeyedItem& a, const KeyedItem& b) {
        if (a.head != b.head)
            return a.head < b.head;
        for (std::size_t k = 0; k < keys; ++k) {
            if (a.kind[k] != b.kind[k])
                return a.kind[k] < b.kind[k];
            if (a.key[k] != b.key[k])
                return a.key[k] < b.key[k];
        }
        return a.arrival < b.arrival;
    });
    // Strict only when no two different keys that the compare would meet lie
    // within the tolerance: within a head, the first keys; within equal first
    // keys, the second. Neighbours in this order are the nearest such pairs.
    auto equalKeys = [keys](const KeyedItem& a, const KeyedItem& b) {
        if (a.head != b.head)
            return false;
        for (std::size_t k = 0; k < keys; ++k)
            if (a.kind[k] != b.kind[k] || a.key[k] != b.key[k])
                return false;
        return true;
    };
    if (p) {
        for (const KeyedItem* i = first + 1; i < last; ++i) {
            const KeyedItem& a = i[-1];
            const KeyedItem& b = *i;
            if (a.head != b.head)
                continue;
            for (std::size_t k = 0; k < keys; ++k) {
                if (a.kind[k] != b.kind[k])
                    break;
                if (a.key[k] != b.key[k]) {
                    if (a.kind[k] != kNullKey && p->isEqual(a.key[k], b.key[k]))
                        return false;
                    break;
                }
            }
        }
    }
    // The list in the new order. Within a run of equal keys a hole is
    // refused when the context wants unique holes and one kept before it is
    // identical to it (any kept one without that criterion). The cursor ends
    // where the list's sort leaves it: at the hole that arrived last, or at
    // the kept hole that refused it (the last identical one of its run).
    const bool identical = (ctx.criteria & CMacroSortContext::kIdentical) != 0;
    CListNode** const kept = room.kept;
    std::uint32_t keptCount = 0;
    std::vector<std::pair<std::uint32_t, CMacroDrilling*>> refused;
    CListNode* cursor = nullptr;
    const std::uint32_t lastArrival = arrival - 1;
    std::size_t keptInRun = 0; // the kept holes of the run are the last ones kept
    for (const KeyedItem* i = first; i < last; ++i) {
        const KeyedItem& item = *i;
        if (i == first || !equalKeys(i[-1], item))
            keptInRun = 0;
        CListNode* twin = nullptr;
        if (ctx.unique && keptInRun > 0) {
            if (!identical) {
                twin = kept[keptCount - 1];
            } else {
                for (std::size_t k = keptCount; k-- > keptCount - keptInRun && !twin;)
                    if (static_cast<CMacroDrilling*>(kept[k])->Identical(*item.macro))
                        twin = kept[k];
            }
        }
        if (twin) {
            refused.emplace_back(item.arrival, item.macro);
            if (item.arrival == lastArrival)
                cursor = twin;
            continue;
        }
        kept[keptCount++] = item.macro;
        ++keptInRun;
        if (item.arrival == lastArrival)
            cursor = item.macro;
    }
    list.relink(kept, keptCount, cursor);
    std::sort(refused.begin(), refused.end());
    for (const auto& r : refused) {
        r.second->resetLinks();
        delete r.second;
    }
    return true;
}

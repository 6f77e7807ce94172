#pragma once
// Parameter values of machining macros and the pool that shares them: every
// value lives once per run, so that two parameter blocks are identical
// exactly when their entries point to the same records. Doubles that differ
// by less than the join tolerance are one record.

#include "base/ListNode.h"
#include "base/NodeList.h"
#include "platform/automation/Dispatch.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class CPrecision;

struct CParaValue {
    enum : std::uint16_t {
        kBool = 0x1,
        kDouble = 0x2,
        kLong = 0x4,
        kString = 0x8, // handle of a text of the rule query's current template
        kText = 0x10, // a text of the drawing (an insert's block name)
        kList = 0x20,
        kTypeMask = 0xFF,
        kMarkX = 0x100,
        kMarkY = 0x200,
        kMarkZ = 0x400,
        kMarkMask = 0x700,
    };

    std::uint16_t kind = 0;
    bool boolean = false;
    std::int32_t integer = 0; // integer or string handle
    double real = 0.0;
    std::string text;
    std::vector<CParaValue> elements;
    // The pooled record's number within its run (1, 2, ... in the order the
    // records were made), 0 outside the pool. It names the record in the
    // log's dumps; comparisons ignore it.
    std::uint32_t record = 0;

    std::uint16_t Type() const { return kind & kTypeMask; }
    std::uint16_t Mark() const { return kind & kMarkMask; }
    bool IsEmpty() const { return kind == 0; }

    static CParaValue Bool(bool v);
    static CParaValue Long(std::int32_t v, std::uint16_t mark = 0);
    static CParaValue Double(double v, std::uint16_t mark = 0);
    static CParaValue StringHandle(std::int32_t handle);
    static CParaValue Text(std::string v);
    static CParaValue List(std::vector<CParaValue> elements);

    // Empty gives a cleared value; 16/32-bit integer an integer, double a
    // double (both with the mark), boolean a boolean; any other type fails.
    bool FromVariant(const mox::com::Variant& v, std::uint16_t mark);
    // Integer or double as double; false for other kinds.
    bool AsDouble(double& out) const;

    // Pool order: -1, 0, 1. Kinds (marks included) first, then the values;
    // doubles within the precision's tolerance are equal when one is given.
    static int Compare(const CParaValue& a, const CParaValue& b, const CPrecision* precision);
};

// A pooled record.
class CParaNode : public CListNode {
public:
    explicit CParaNode(CParaValue v) : value(std::move(v)) {}
    std::int32_t compare(CListCompareContext* context) override;
    CParaValue value;
};

// The per-run pool of parameter values, kept sorted and free of duplicates.
class CParaPool {
public:
    explicit CParaPool(const CPrecision* precision) : precision_(precision) {}
    ~CParaPool() { Clear(); }
    CParaPool(const CParaPool&) = delete;
    CParaPool& operator=(const CParaPool&) = delete;

    // The shared record equal to the value; a new one when none is pooled yet.
    // Null for an empty value, which holds nothing and is never written.
    const CParaValue* Intern(CParaValue value);
    const CParaValue* InternLong(std::int32_t v, std::uint16_t mark = 0) { return Intern(CParaValue::Long(v, mark)); }
    const CParaValue* InternDouble(double v, std::uint16_t mark = 0) { return Intern(CParaValue::Double(v, mark)); }

    void Clear();
    std::uint32_t Count() const { return list_.getCount(); }
    bool Contains(const CParaValue* v) const;

    // Replaces every X- and Y-marked integer or double (list elements too) by
    // the transformed double, once per record, then sorts the pool again: a
    // transform that mirrors an axis reverses the order of its values.
    void Transform(const std::function<double(double)>& zeroX, const std::function<double(double)>& zeroY);

    // Records in pool order.
    void ForEach(const std::function<void(const CParaNode&)>& f) const;

private:
    // Pool order of the records, for finding a value without walking the list.
    // A value is looked up as it is: a record is made only for a new one.
    struct Less {
        using is_transparent = void;
        const CPrecision* precision;
        bool operator()(const CParaNode* a, const CParaNode* b) const
        {
            return CParaValue::Compare(a->value, b->value, precision) < 0;
        }
        bool operator()(const CParaNode* a, const CParaValue& b) const
        {
            return CParaValue::Compare(a->value, b, precision) < 0;
        }
        bool operator()(const CParaValue& a, const CParaNode* b) const
        {
            return CParaValue::Compare(a, b->value, precision) < 0;
        }
    };
    void Reindex();

    // A plain number's exact value (its kind and bits), the key of the
    // records by their exact value.
    struct ExactKey {
        std::uint64_t bits = 0;
        std::uint16_t kind = 0;
        bool operator==(const ExactKey& o) const { return bits == o.bits && kind == o.kind; }
    };
    struct ExactHash {
        std::size_t operator()(const ExactKey& k) const;
    };
    static bool ExactKeyOf(const CParaValue& v, ExactKey& key);
    // The record of exactly this value, before the search; null when none or off.
    const CParaValue* FindExact(const CParaValue& v) const;
    void NoteExact(CParaNode* node);
    void DropExact();

    const CPrecision* precision_;
    std::uint32_t made_ = 0; // records made since the last Clear
    CNodeList list_;
    std::multiset<CParaNode*, Less> index_{Less{precision_}};
    // Most values a run interns repeat a record exactly (a hole's depth, a
    // tool's number): those are answered by the record of the exact value
    // without the search. This holds while the tolerance stays what it was
    // at the run's first record, since the records were made apart by it;
    // after a Transform records may lie within the tolerance of each other
    // and only the search answers. Not with the mechanism pool-exact-values off.
    boost::unordered_flat_map<ExactKey, CParaNode*, ExactHash> exact_;
    bool exactOff_ = false;
    double exactTolerance_ = 0;
};

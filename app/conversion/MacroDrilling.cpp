#include "app/conversion/MacroDrilling.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/MprFile.h"
#include "base/Precision.h"
#include "platform/threads/Mechanisms.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

int CMacroDrilling::DeltaTo(CPoint2D& d, const CMacroDrilling& other, CDocConnection&, bool keyed) const
{
    if (Number() != other.Number() || Priority() != other.Priority())
        return 0;
    // Pooled values: the same record means equal within the join precision.
    auto component = [&](std::uint16_t index, double& out) {
        // A kept key is the record's own number: the same record gives 0 here too.
        if (keyed && PlainKey(index) && other.PlainKey(index)) {
            out = other.key_[index] - key_[index];
            return true;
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

namespace {
// The last answer of a pure function of a few doubles and the precision, on
// this thread: a grouping asks for the written step and place of the same
// head again for every hole it adds to a row. Its key is every value the
// answer depends on, compared bit for bit.
struct WrittenMemo {
    std::array<std::uint64_t, 7> key{};
    CPoint2D answer;
    bool valid = false;

    template <class Work>
    CPoint2D Answer(const std::array<std::uint64_t, 7>& k, Work work)
    {
        if (!mox::sys::MechanismOn(mox::sys::Mechanism::RowWrittenMemo))
            return work();
        if (!valid || k != key) {
            answer = work();
            key = k;
            valid = true;
        }
        return answer;
    }
};

std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

thread_local WrittenMemo stepMemo, offsetMemo;
} // namespace

CPoint2D CMacroDrilling::WrittenStep(const CPoint2D& s, CDocConnection&, const CPrecision& written) const
{
    // As the vertical row writes them: AB the length, WI the direction in degrees.
    const std::array<std::uint64_t, 7> key{Bits(s.x), Bits(s.y), written.getDecimals(), Bits(written.getScale()),
                                           Bits(written.getTolerance()), 0, 0};
    return stepMemo.Answer(key, [&]() -> CPoint2D {
        double ab = 0.0, wi = 0.0;
        if (!CMprFile::NumberValue(s.Length(), written, ab)
            || !CMprFile::NumberValue(s.Angle() * 57.29577951308, written, wi))
            return s;
        const double radians = wi * (M_PI / 180.0);
        return {ab * std::cos(radians), ab * std::sin(radians)};
    });
}

CPoint2D CMacroDrilling::WrittenOffset(bool keyed, const CPrecision& written) const
{
    double v[2] = {0.0, 0.0};
    bool have[2];
    for (std::uint16_t i = 0; i < 2; ++i)
        have[i] = KeyDouble(i, keyed, v[i]);
    const std::array<std::uint64_t, 7> key{Bits(v[0]), Bits(v[1]), std::uint64_t(have[0]) | std::uint64_t(have[1]) << 1,
                                           written.getDecimals(), Bits(written.getScale()),
                                           Bits(written.getTolerance()), 1};
    return offsetMemo.Answer(key, [&] {
        CPoint2D r;
        for (std::uint16_t i = 0; i < 2; ++i) {
            double back = 0.0;
            if (have[i] && CMprFile::NumberValue(v[i], written, back))
                (i == 0 ? r.x : r.y) = back - v[i];
        }
        return r;
    });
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
    if (keyed && index < 2 && PlainKey(index)) {
        out = key_[index];
        return true;
    }
    const CParaValue* v = Value(index);
    return v && v->AsDouble(out);
}

// Inline in the list compare, the only caller: a sort runs it millions of times.
[[gnu::always_inline]] inline int CMacroDrilling::CompareKeyed(const CMacroDrilling& n,
                                                               const CMacroSortContext& ctx) const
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

/*
 * Checks how Variant stores, converts, copies and releases its values. A conversion returns an
 * HRESULT and writes its result through a reference argument, so the tests look at both, and some
 * reuse one variable to show that a refused conversion leaves it alone. For references, arrays and
 * interfaces the type code says too little, so target addresses, elements and reference counts are
 * compared as well.
 */
#include "platform/automation/Variant.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Object.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mox::com;

namespace {

struct LongCase {
    Variant in;
    HRESULT hr;
    std::int32_t value;
};

TEST(Variant, ConvertsToLong)
{
    // The failure codes tell two cases apart: 3e9 and the text "1e300" are numbers beyond the
    // 32-bit maximum 2147483647 and overflow, while "12abc" and "1,5" are not numbers as a whole
    // and mismatch. -2.6 gives -3, so rounding goes to the nearest integer, not towards zero. An
    // array is refused even with a single element.
    const LongCase cases[] = {
        {Variant(), S_OK, 0},
        {Variant(short(-7)), S_OK, -7},
        {Variant(123456), S_OK, 123456},
        {Variant(2.5), S_OK, 2}, // half-way rounds to even
        {Variant(3.5), S_OK, 4},
        {Variant(-2.6), S_OK, -3},
        {Variant(true), S_OK, -1}, // automation true
        {Variant(false), S_OK, 0},
        {Variant(" 42 "), S_OK, 42},
        {Variant("4.5"), S_OK, 4},
        {Variant(""), S_OK, 0},
        {Variant("true"), S_OK, -1},
        {Variant("12abc"), DISP_E_TYPEMISMATCH, 99},
        {Variant("1,5"), DISP_E_TYPEMISMATCH, 99},
        {Variant(3e9), DISP_E_OVERFLOW, 99},
        {Variant("1e300"), DISP_E_OVERFLOW, 99},
        {Variant(std::vector<double>{1.0}), DISP_E_TYPEMISMATCH, 99},
        {Variant(std::vector<std::int32_t>{1}), DISP_E_TYPEMISMATCH, 99},
    };
    for (const auto& c : cases) {
        // Preset anew for each row: a row that expects 99 shows that the failed call wrote
        // nothing.
        std::int32_t v = 99;
        EXPECT_EQ(c.in.toLong(v), c.hr) << c.in;
        EXPECT_EQ(v, c.value) << c.in;
    }
}

TEST(Variant, ConvertsToShortWithRangeCheck)
{
    short s = 0;
    EXPECT_EQ(Variant(32767).toShort(s), S_OK);
    EXPECT_EQ(s, 32767);
    EXPECT_EQ(Variant(32768).toShort(s), DISP_E_OVERFLOW);
    // The lower limit is tried from a double here and from a 32-bit integer below. s still holds
    // 32767 from the first conversion, so a refusal that wrote to it would show.
    EXPECT_EQ(Variant(-32769.0).toShort(s), DISP_E_OVERFLOW);
    EXPECT_EQ(s, 32767);
    EXPECT_EQ(Variant(-32769).toShort(s), DISP_E_OVERFLOW);
    EXPECT_EQ(s, 32767);
    EXPECT_EQ(Variant(-32768).toShort(s), S_OK);
    EXPECT_EQ(s, -32768);
    EXPECT_EQ(Variant(short(-5)).toShort(s), S_OK);
    EXPECT_EQ(s, -5);
    EXPECT_EQ(Variant(-7.5).toShort(s), S_OK); // half-way rounds to even
    EXPECT_EQ(s, -8);
}

TEST(Variant, ConvertsToDoubleBoolAndText)
{
    double d = 0;
    EXPECT_EQ(Variant("-1.25").toDouble(d), S_OK);
    EXPECT_EQ(d, -1.25);
    EXPECT_EQ(Variant(7).toDouble(d), S_OK);
    EXPECT_EQ(d, 7.0);
    // The standard library's own parsers accept "nan" as a number, so this text needs a refusal of
    // its own.
    EXPECT_EQ(Variant("nan").toDouble(d), DISP_E_TYPEMISMATCH);

    bool b = false;
    // 0.5 must count as true; going through an integer first would round it to the even neighbour
    // 0 and give false.
    EXPECT_EQ(Variant(0.5).toBool(b), S_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(Variant("False").toBool(b), S_OK);
    EXPECT_FALSE(b);
    EXPECT_EQ(Variant("yes").toBool(b), DISP_E_TYPEMISMATCH);

    // VT_BOOL keeps its 16-bit value: automation's true is -1, a value built
    // as 1 converts to 1, and both are true.
    std::int32_t n = 0;
    EXPECT_EQ(Variant(true).toLong(n), S_OK);
    EXPECT_EQ(n, -1);
    Variant one = Variant::boolValue(1);
    EXPECT_EQ(one.vt(), VT_BOOL);
    EXPECT_EQ(one.toLong(n), S_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(one.toBool(b), S_OK);
    EXPECT_TRUE(b);

    std::string t;
    EXPECT_EQ(Variant(0.1).toText(t), S_OK);
    EXPECT_EQ(t, "0.1"); // shortest round-trip form, always with "."
    EXPECT_EQ(Variant(short(-3)).toText(t), S_OK);
    EXPECT_EQ(t, "-3");
    EXPECT_EQ(Variant(true).toText(t), S_OK);
    EXPECT_EQ(t, "True");
    EXPECT_EQ(Variant().toText(t), S_OK);
    EXPECT_EQ(t, "");
    EXPECT_EQ(Variant("Größe").toText(t), S_OK);
    EXPECT_EQ(t, "Größe");
    EXPECT_EQ(Variant(std::vector<double>{1.0}).toText(t), DISP_E_TYPEMISMATCH);
}

TEST(Variant, LongOutsideThirtyTwoBitsIsRefused)
{
    EXPECT_EQ(Variant(long(-5)).vt(), VT_I4);
    // The sum is formed in long, which must be wider than 32 bits here: it is 2147483648, one past
    // the VT_I4 range. A constructor has no HRESULT to return, so the refusal is an exception.
    EXPECT_THROW(Variant(long(std::numeric_limits<std::int32_t>::max()) + 1), std::out_of_range);
}

TEST(Variant, ByReferenceReadsAndConvertsTheTarget)
{
    std::int32_t l = 17;
    Variant r = Variant::byRef(&l);
    EXPECT_EQ(r.vt(), VT_BYREF | VT_I4);
    double d = 0;
    EXPECT_EQ(r.toDouble(d), S_OK);
    EXPECT_EQ(d, 17.0);

    Variant target("8");
    Variant vr = Variant::byRef(&target);
    EXPECT_EQ(vr.vt(), VT_BYREF | VT_VARIANT);
    std::int32_t n = 0;
    // Two steps: the reference leads to target, then its text "8" is converted to 8.
    EXPECT_EQ(vr.toLong(n), S_OK);
    EXPECT_EQ(n, 8);
    // Compares addresses, so a deref that returned a copy would fail.
    EXPECT_EQ(&vr.deref(), &target);

    // The cast picks the 32-bit integer overload; a bare nullptr would fit several pointer types.
    EXPECT_EQ(Variant::byRef(static_cast<std::int32_t*>(nullptr)).toLong(n), DISP_E_TYPEMISMATCH);
}

TEST(Variant, ArraysKeepTheirElements)
{
    Variant a(std::vector<double>{1.5, -2.0});
    EXPECT_EQ(a.vt(), VT_ARRAY | VT_R8);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_TRUE(a.doubles());
    EXPECT_EQ(*a.doubles(), (std::vector<double>{1.5, -2.0}));
    EXPECT_EQ(a.longs(), nullptr);
    Variant l(std::vector<std::int32_t>{3, 4});
    EXPECT_EQ(l.vt(), VT_ARRAY | VT_I4);
    Variant copy = l;
    EXPECT_EQ(copy, l);
    // Taking the doubles out leaves the Variant empty, whatever it held.
    std::vector<double> taken = a.takeDoubles();
    EXPECT_EQ(taken, (std::vector<double>{1.5, -2.0}));
    EXPECT_TRUE(a.isEmpty());
    // l holds 32-bit integers, so there are no doubles to hand over, yet its elements are dropped.
    EXPECT_TRUE(l.takeDoubles().empty());
    EXPECT_TRUE(l.isEmpty());
}

// An object that reports its reference count, to see Variant's AddRef/Release.
class Counted : public Object<Counted, IUnknown> {
public:
    // Release returns the count left after its decrement, so the extra AddRef cancels out and the
    // result is the count before the call.
    ULONG refs()
    {
        AddRef();
        return Release();
    }
};

TEST(Variant, HoldsOneReferenceOfAnInterface)
{
    ComPtr<Counted> obj = Counted::create();
    EXPECT_EQ(obj->refs(), 1u);
    {
        // The count goes from 1 to 2 with v and to 3 with copy. Clearing copy brings it to 2, and
        // assigning 5 to v to 1, before the scope ends.
        Variant v(obj->identity());
        EXPECT_EQ(v.vt(), VT_UNKNOWN);
        EXPECT_EQ(obj->refs(), 2u);
        Variant copy = v;
        EXPECT_EQ(obj->refs(), 3u);
        copy.clear();
        EXPECT_EQ(obj->refs(), 2u);
        v = Variant(5);
        EXPECT_EQ(obj->refs(), 1u);
    }
    EXPECT_EQ(Variant(static_cast<IUnknown*>(nullptr)).vt(), VT_EMPTY);
    // Neither a number nor an IDispatch.
    Variant u(obj->identity());
    std::int32_t n = 0;
    EXPECT_EQ(u.toLong(n), DISP_E_TYPEMISMATCH);
    ComPtr<IDispatch> d;
    EXPECT_EQ(u.toDispatch(d), DISP_E_TYPEMISMATCH);
}

// Copies, moves and assignments between every kind of value: numbers and
// references are copied as bytes, texts, arrays and interfaces as themselves;
// each keeps its value and an interface's count stays balanced.
TEST(Variant, CopiesMovesAndAssignsEveryKind)
{
    ComPtr<Counted> obj = Counted::create();
    short s = 7;
    Variant target(2.5);
    // The entries must all differ, since the i == j check below relies on it, and the reference to
    // target must stay at index 11, which is read by number at the end.
    const std::vector<Variant> kinds = {
        Variant(),
        Variant(short(-3)),
        Variant(123456),
        Variant(0.125),
        Variant::boolValue(1),
        Variant(std::string(40, 'x')), // longer than a short-string buffer
        Variant("kurz"),
        Variant(obj->identity()),
        Variant(std::vector<double>{1.0, 2.0, 3.0}),
        Variant(std::vector<std::int32_t>{4, 5}),
        Variant::byRef(&s),
        Variant::byRef(&target),
    };
    // One reference belongs to obj and one to the Variant in kinds.
    ASSERT_EQ(obj->refs(), 2u);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        const Variant& a = kinds[i];
        Variant copy(a);
        EXPECT_EQ(copy, a);
        EXPECT_EQ(copy.vt(), a.vt());
        Variant moved(std::move(copy));
        EXPECT_EQ(moved, a);
        for (std::size_t j = 0; j < kinds.size(); ++j) {
            SCOPED_TRACE(j);
            Variant x(kinds[j]);
            x = a;
            EXPECT_EQ(x, a);
            // x must no longer equal its starting value unless both indices name the same entry.
            EXPECT_EQ(x == kinds[j], i == j);
            Variant y(kinds[j]);
            Variant from(a);
            y = std::move(from);
            EXPECT_EQ(y, a);
        }
        Variant self(a);
        const Variant& alias = self;
        // Still a self-assignment: releasing the old value before copying would destroy the
        // source.
        self = alias;
        EXPECT_EQ(self, a);
    }
    EXPECT_EQ(obj->refs(), 2u);
    // A moved-from text keeps its type, as a moved-from standard value does.
    Variant text(std::string("abc"));
    Variant taken(std::move(text));
    EXPECT_EQ(text.vt(), VT_BSTR);
    EXPECT_EQ(*taken.text(), "abc");
    // The reference forms still reach their targets after a copy.
    Variant ref = kinds[11];
    double d = 0;
    EXPECT_EQ(ref.toDouble(d), S_OK);
    EXPECT_EQ(d, 2.5);
}

} // namespace

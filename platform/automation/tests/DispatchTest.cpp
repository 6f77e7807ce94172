#include "platform/automation/Dispatch.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/Object.h"
#include "platform/automation/OutParam.h"
#include "platform/automation/Proxy.h"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

using namespace mox::com;

namespace {

// An interface with a member for every kind of parameter the dispatcher converts.
struct ISample {
    static constexpr Guid iid{"{70C75168-4CD9-4F15-9D22-35076AE51177}"};
    enum : DispId {
        Mix = 1,
        Outs = 2,
        Value = 3,
        Ref = 4,
        Objects = 5,
        Nullable = 6,
        Throws = 7,
        Level = 8,
        Handle = 9,
        Sum = 10,
        Count = 11,
        Flag = 12,
        Small = 13
    };
    template <class T>
    static constexpr auto
        table = dispatchTable<T>(method<&T::Mix>(Mix, "Mix"), method<&T::Outs>(Outs, "Outs"),
                                 propGet<&T::GetValue>(Value, "Value"), propPut<&T::PutValue>(Value, "Value"),
                                 method<&T::Ref>(Ref, "Ref"), method<&T::Objects>(Objects, "Objects"),
                                 method<&T::Nullable>(Nullable, "Nullable"), method<&T::Throws>(Throws, "Throws"),
                                 propGet<&T::GetLevel>(Level, "Level"), method<&T::Handle>(Handle, "Handle"),
                                 methodRet<&T::Sum>(Sum, "Sum"), propGet<&T::GetCount>(Count, "Count"),
                                 propGet<&T::GetFlag>(Flag, "Flag"), propGet<&T::GetSmall>(Small, "Small"));
};

class Sample : public Object<Sample, Dispatch<Sample, ISample>> {
public:
    // What the last call received.
    short s = 0;
    long l = 0;
    double d = 0;
    bool b = false;
    std::string text;
    std::optional<std::string> maybe{"unset"};
    IDispatch* disp = nullptr;
    IUnknown* unk = nullptr;
    Variant var;

    HRESULT Mix(short s_, long l_, double d_, bool b_, const std::string& t_, const Variant& v_)
    {
        s = s_, l = l_, d = d_, b = b_, text = t_, var = v_;
        return S_OK;
    }
    // Doubles the long, appends to the text, negates the double, flips the bool.
    void Outs(long* pl, double* pd, std::string* pt, bool* pb, short* ps)
    {
        if (pl)
            *pl *= 2;
        if (pd)
            *pd = -*pd;
        if (pt)
            *pt += "!";
        if (pb)
            *pb = !*pb;
        if (ps)
            *ps = 7;
    }
    HRESULT GetValue(long index, double* value) { return answer(value, index * 1.5); }
    HRESULT PutValue(long index, double value)
    {
        l = index, d = value;
        return S_OK;
    }
    HRESULT Ref(Variant* v)
    {
        var = *v;
        *v = Variant(std::vector<std::int32_t>{1, 2, 3});
        return S_FALSE;
    }
    HRESULT Objects(IDispatch* d_, IUnknown* u_)
    {
        disp = d_, unk = u_;
        return S_OK;
    }
    HRESULT Nullable(std::optional<std::string> t)
    {
        maybe = t;
        return S_OK;
    }
    HRESULT Throws(long what)
    {
        if (what == 1)
            throw std::bad_alloc();
        if (what == 2)
            throw std::runtime_error("boom");
        return S_OK;
    }
    HRESULT GetLevel(long* out)
    {
        *out = 1L << 40; // does not fit the 32-bit automation long
        return S_OK;
    }
    // Hands back the next handle.
    HRESULT Handle(std::uint32_t h, std::uint32_t* next)
    {
        *next = h + 1;
        return S_OK;
    }
    HRESULT GetCount(long*) { return S_OK; } // leaves the value alone
    // A flag for a positive number; a negative one fails after setting it.
    HRESULT GetFlag(short which, bool* out)
    {
        *out = which != 0;
        return which < 0 ? E_INVALIDARG : S_OK;
    }
    HRESULT GetSmall(short* out)
    {
        *out = -7;
        return S_OK;
    }

    // Calls that came through Invoke, not through an entry point.
    int invokes = 0;
    HRESULT Invoke(DispId id, std::uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        ++invokes;
        return Dispatch::Invoke(id, flags, args, result);
    }
    HRESULT Sum(const Variant& values, double* total)
    {
        const auto* v = values.doubles();
        if (!v)
            return E_INVALIDARG;
        *total = 0;
        for (double d : *v)
            *total += d;
        return S_OK;
    }
};

class DispatchTest : public ::testing::Test {
protected:
    ComPtr<Sample> obj = Sample::create();
    ComPtr<IDispatch> disp = obj.query<IDispatch>();
};

TEST_F(DispatchTest, ConvertsInParameters)
{
    ASSERT_TRUE(disp);
    EXPECT_EQ(invoke(disp, ISample::Mix, short(3), 40000, "2.5", 1, std::string("Text"), Variant(1.5)), S_OK);
    EXPECT_EQ(obj->s, 3);
    EXPECT_EQ(obj->l, 40000);
    EXPECT_EQ(obj->d, 2.5); // text converted
    EXPECT_TRUE(obj->b); // number converted
    EXPECT_EQ(obj->text, "Text");
    EXPECT_EQ(obj->var, Variant(1.5));
}

TEST_F(DispatchTest, RefusesWrongCountsAndTypesWithoutCallingTheMember)
{
    struct Case {
        std::vector<Variant> args;
        HRESULT hr;
    };
    Variant dispArg(disp);
    const Case cases[] = {
        {{}, DISP_E_BADPARAMCOUNT},
        {{short(1), 2, 3.0, true, "x"}, DISP_E_BADPARAMCOUNT},
        {{short(1), 2, 3.0, true, "x", Variant(), Variant()}, DISP_E_BADPARAMCOUNT},
        {{"abc", 2, 3.0, true, "x", Variant()}, DISP_E_TYPEMISMATCH},
        {{40000, 2, 3.0, true, "x", Variant()}, DISP_E_OVERFLOW}, // short out of range
        {{short(1), std::vector<double>{1}, 3.0, true, "x", Variant()}, DISP_E_TYPEMISMATCH},
        {{short(1), 2, dispArg, true, "x", Variant()}, DISP_E_TYPEMISMATCH},
        {{short(1), 2, 3.0, true, std::vector<std::int32_t>{1}, Variant()}, DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        obj->l = -99;
        std::vector<Variant> args = c.args;
        EXPECT_EQ(disp->Invoke(ISample::Mix, DISPATCH_METHOD, args, nullptr), c.hr) << args.size();
        EXPECT_EQ(obj->l, -99);
    }
}

TEST_F(DispatchTest, WritesOutParametersBack)
{
    long l = 21;
    double d = 1.5;
    std::string t = "ja";
    bool b = false;
    short s = 0;
    EXPECT_EQ(invoke(disp, ISample::Outs, &l, &d, &t, &b, &s), S_OK);
    EXPECT_EQ(l, 42);
    EXPECT_EQ(d, -1.5);
    EXPECT_EQ(t, "ja!");
    EXPECT_TRUE(b);
    EXPECT_EQ(s, 7);
}

TEST_F(DispatchTest, OutParametersThroughVariantReferences)
{
    // In/out values arrive converted; results come back in the parameter's own type.
    Variant vl("5"), vd(2), vt(3), vb, vs;
    std::vector<Variant> args{Variant::byRef(&vl), Variant::byRef(&vd), Variant::byRef(&vt), Variant::byRef(&vb),
                              Variant::byRef(&vs)};
    EXPECT_EQ(disp->Invoke(ISample::Outs, DISPATCH_METHOD, args, nullptr), S_OK);
    EXPECT_EQ(vl, Variant(10));
    EXPECT_EQ(vd, Variant(-2.0));
    EXPECT_EQ(vt, Variant("3!"));
    EXPECT_EQ(vb, Variant(true));
    EXPECT_EQ(vs, Variant(short(7)));
}

TEST_F(DispatchTest, OutParameterNeedsAMatchingReference)
{
    std::int32_t l = 1;
    double d = 0;
    std::string t;
    bool b = false;
    short s = 0;
    // A plain value, or a reference of another type, where a long* is expected.
    for (Variant wrong : {Variant(1), Variant::byRef(&d)}) {
        std::vector<Variant> args{wrong, Variant::byRef(&d), Variant::byRef(&t), Variant::byRef(&b),
                                  Variant::byRef(&s)};
        EXPECT_EQ(disp->Invoke(ISample::Outs, DISPATCH_METHOD, args, nullptr), DISP_E_TYPEMISMATCH);
    }
    // A null reference reaches the member as a null pointer; the others are still written.
    std::vector<Variant> args{Variant::byRef(static_cast<std::int32_t*>(nullptr)), Variant::byRef(&d),
                              Variant::byRef(&t), Variant::byRef(&b), Variant::byRef(&s)};
    EXPECT_EQ(disp->Invoke(ISample::Outs, DISPATCH_METHOD, args, nullptr), S_OK);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(l, 1);
}

TEST_F(DispatchTest, PropertyGetAndPutWithParameters)
{
    double v = 0;
    EXPECT_EQ(getProperty(disp, ISample::Value, v, 4), S_OK);
    EXPECT_EQ(v, 6.0);
    Variant r;
    EXPECT_EQ(getProperty(disp, ISample::Value, r, 1), S_OK);
    EXPECT_EQ(r, Variant(1.5));
    // A member that leaves its retval alone answers an empty value, not what the caller's Variant held.
    std::vector<Variant> none;
    r = Variant("stale");
    EXPECT_EQ(disp->Invoke(ISample::Count, DISPATCH_PROPERTYGET, none, &r), S_OK);
    EXPECT_EQ(r, Variant(0));
    EXPECT_EQ(putProperty(disp, ISample::Value, 9, 0.25), S_OK);
    EXPECT_EQ(obj->l, 9);
    EXPECT_EQ(obj->d, 0.25);
    // The kinds are apart: Value is no method, Mix is no property.
    EXPECT_EQ(invoke(disp, ISample::Value, 1), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(getProperty(disp, ISample::Mix, r), DISP_E_MEMBERNOTFOUND);
    // "Call or get" finds the property.
    std::vector<Variant> args{Variant(2)};
    EXPECT_EQ(disp->Invoke(ISample::Value, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &r), S_OK);
    EXPECT_EQ(r, Variant(3.0));
    EXPECT_EQ(invoke(disp, 99), DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchTest, RetvalThatDoesNotFitIsAnOverflow)
{
    long v = 0;
    EXPECT_EQ(getProperty(disp, ISample::Level, v), DISP_E_OVERFLOW);
}

TEST_F(DispatchTest, MethodWithResult)
{
    double total = 0;
    EXPECT_EQ(invokeResult(disp, ISample::Sum, total, Variant(std::vector<double>{1.5, 2.0})), S_OK);
    EXPECT_EQ(total, 3.5);
    std::string text;
    EXPECT_EQ(invokeResult(disp, ISample::Sum, text, Variant(std::vector<double>{0.25})), S_OK);
    EXPECT_EQ(text, "0.25");
    EXPECT_EQ(invokeResult(disp, ISample::Sum, total, 1.0), E_INVALIDARG);
    EXPECT_EQ(invokeResult(disp, ISample::Sum, total), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(getProperty(disp, ISample::Sum, total, Variant()), DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchTest, HandlesTravelAsTheirBitPattern)
{
    std::uint32_t next = 0;
    EXPECT_EQ(invoke(disp, ISample::Handle, 0xFFFFFFFEu, &next), S_OK);
    EXPECT_EQ(next, 0xFFFFFFFFu);
    EXPECT_EQ(Variant(0x80000000u), Variant(std::numeric_limits<std::int32_t>::min()));
}

TEST_F(DispatchTest, VariantPointerIsInOut)
{
    Variant v("in");
    EXPECT_EQ(invoke(disp, ISample::Ref, &v), S_FALSE); // the member's own result comes through
    EXPECT_EQ(obj->var, Variant("in"));
    EXPECT_EQ(v, Variant(std::vector<std::int32_t>{1, 2, 3}));
    // A plain Variant is an input only.
    EXPECT_EQ(invoke(disp, ISample::Ref, Variant(4)), S_FALSE);
    EXPECT_EQ(obj->var, Variant(4));
}

TEST_F(DispatchTest, InterfaceParameters)
{
    ComPtr<Sample> other = Sample::create();
    EXPECT_EQ(invoke(disp, ISample::Objects, other.query<IDispatch>(), other->identity()), S_OK);
    EXPECT_EQ(obj->disp, other.query<IDispatch>().get());
    EXPECT_EQ(obj->unk, other->identity());
    // An IUnknown is queried for IDispatch; empty gives null.
    EXPECT_EQ(invoke(disp, ISample::Objects, Variant(other->identity()), Variant()), S_OK);
    EXPECT_EQ(obj->disp, other.query<IDispatch>().get());
    EXPECT_EQ(obj->unk, nullptr);
    EXPECT_EQ(invoke(disp, ISample::Objects, 5, Variant()), DISP_E_TYPEMISMATCH);
}

TEST_F(DispatchTest, EmptyIsTheNullText)
{
    EXPECT_EQ(invoke(disp, ISample::Nullable, Variant()), S_OK);
    EXPECT_FALSE(obj->maybe);
    EXPECT_EQ(invoke(disp, ISample::Nullable, ""), S_OK);
    EXPECT_EQ(obj->maybe, std::optional<std::string>(""));
}

TEST_F(DispatchTest, ExceptionsBecomeResults)
{
    EXPECT_EQ(invoke(disp, ISample::Throws, 1), E_OUTOFMEMORY);
    EXPECT_EQ(invoke(disp, ISample::Throws, 2), DISP_E_EXCEPTION);
    EXPECT_EQ(invoke(disp, ISample::Throws, 0), S_OK);
}

TEST_F(DispatchTest, NamesResolveWithoutCase)
{
    DispId id = 0;
    EXPECT_EQ(disp->GetIDsOfNames("vALUE", &id), S_OK);
    EXPECT_EQ(id, ISample::Value);
    EXPECT_EQ(disp->GetIDsOfNames("Missing", &id), DISP_E_UNKNOWNNAME);
    long l = 2;
    double d = 0;
    std::string t;
    bool b = false;
    short s = 0;
    EXPECT_EQ(invokeByName(disp, "outs", &l, &d, &t, &b, &s), S_OK);
    EXPECT_EQ(l, 4);
}

TEST_F(DispatchTest, QueriesAnswerTheInterfaceIdAndIDispatch)
{
    void* p = nullptr;
    EXPECT_EQ(obj->QueryInterface(ISample::iid, &p), S_OK);
    EXPECT_EQ(static_cast<IDispatch*>(p), disp.get());
    static_cast<IDispatch*>(p)->Release();
    EXPECT_EQ(obj->QueryInterface(IUnknown::iid, &p), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(p), obj->identity());
    static_cast<IUnknown*>(p)->Release();
    EXPECT_EQ(obj->QueryInterface(Guid{"{F2621490-A669-4422-9441-70B624B55946}"}, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(obj->QueryInterface(ISample::iid, nullptr), E_POINTER);
    EXPECT_EQ(invoke(static_cast<IDispatch*>(nullptr), 1), E_POINTER);
}

// A second interface with the same DISPIDs, on the same object.
struct ISecond {
    static constexpr Guid iid{"{0C4E5F61-3B2A-4D8C-9E7F-1A2B3C4D5E6F}"};
    enum : DispId { Mix = 1 };
    template <class T>
    static constexpr auto table = dispatchTable<T>(method<&T::Twice>(Mix, "Twice"));
};

class TwoFaced : public Object<TwoFaced, Dispatch<TwoFaced, ISample>, Dispatch<TwoFaced, ISecond>> {
public:
    long last = 0;
    HRESULT Mix(short, long l, double, bool, const std::string&, const Variant&) { return last = l, S_OK; }
    void Outs(long*, double*, std::string*, bool*, short*) {}
    HRESULT GetValue(long, double*) { return S_OK; }
    HRESULT PutValue(long, double) { return S_OK; }
    HRESULT Ref(Variant*) { return S_OK; }
    HRESULT Objects(IDispatch*, IUnknown*) { return S_OK; }
    HRESULT Nullable(std::optional<std::string>) { return S_OK; }
    HRESULT Throws(long) { return S_OK; }
    HRESULT GetLevel(long*) { return S_OK; }
    HRESULT Handle(std::uint32_t, std::uint32_t*) { return S_OK; }
    HRESULT Sum(const Variant&, double*) { return S_OK; }
    HRESULT GetCount(long*) { return S_OK; }
    HRESULT GetFlag(short, bool*) { return S_OK; }
    HRESULT GetSmall(short*) { return S_OK; }
    HRESULT Twice(long l) { return last = 2 * l, S_OK; }
};

TEST(OutParam, AnswerNeedsAPlaceOptionalOutsMayBeLeftOut)
{
    // Called directly (not through Invoke, which always gives a retval a
    // place), a member answers a null result pointer with E_POINTER.
    auto sample = Sample::create();
    EXPECT_EQ(sample->GetValue(2, nullptr), E_POINTER);
    double value = 0;
    EXPECT_EQ(sample->GetValue(2, &value), S_OK);
    EXPECT_EQ(value, 3.0);

    std::string text = "old";
    setOut(&text, std::string("new"));
    EXPECT_EQ(text, "new");
    setOut(static_cast<std::string*>(nullptr), std::string("unwanted")); // passed over
}

TEST(DispatchInterfaces, EachInterfaceOfAnObjectDispatchesItsOwnTable)
{
    ComPtr<TwoFaced> obj = TwoFaced::create();
    ComPtr<IDispatch> first, second, plain;
    ASSERT_EQ(obj->QueryInterface(ISample::iid, first.putVoid()), S_OK);
    ASSERT_EQ(obj->QueryInterface(ISecond::iid, second.putVoid()), S_OK);
    ASSERT_EQ(obj->QueryInterface(IDispatch::iid, plain.putVoid()), S_OK);
    EXPECT_EQ(plain, first); // plain IDispatch is the first interface
    EXPECT_NE(first, second);
    EXPECT_EQ(invoke(second, ISecond::Mix, 21), S_OK);
    EXPECT_EQ(obj->last, 42);
    EXPECT_EQ(invoke(first, ISample::Mix, short(0), 5, 0.0, false, "", Variant()), S_OK);
    EXPECT_EQ(obj->last, 5);
}

// A table whose ids stand in no order, negative ones among them, one id
// named twice for the same kind and one id both a method and a property.
struct IShuffled {
    static constexpr Guid iid{"{5B1D7C2E-8F40-4A6B-B3D1-0E9C2F7A4B18}"};
    template <class T>
    static constexpr auto table = dispatchTable<T>(method<&T::A>(40, "A"), propGet<&T::GetB>(7, "B"),
                                                   method<&T::C>(-4, "C"), method<&T::D>(7, "D"),
                                                   method<&T::E>(40, "E"), propPut<&T::PutF>(7, "F"),
                                                   method<&T::G>(1000, "G"), method<&T::H>(-600, "H"));
};

class Shuffled : public Object<Shuffled, Dispatch<Shuffled, IShuffled>> {
public:
    char last = 0;
    void A() { last = 'A'; }
    void GetB(long* v) { last = 'B', *v = 2; }
    void C() { last = 'C'; }
    void D() { last = 'D'; }
    void E() { last = 'E'; }
    void PutF(long) { last = 'F'; }
    void G() { last = 'G'; }
    void H() { last = 'H'; }
};

TEST(DispatchTable, FindsEveryMemberByIdAndKindWhateverTheTableOrder)
{
    auto obj = Shuffled::create();
    IDispatch* disp = obj.get();
    struct Case {
        DispId id;
        std::uint16_t flags;
        std::size_t args;
        char member; // 0: no such member
    } cases[] = {
        {40, DISPATCH_METHOD, 0, 'A'}, // the first of two methods of one id
        {-4, DISPATCH_METHOD, 0, 'C'},
        {1000, DISPATCH_METHOD, 0, 'G'},
        {-600, DISPATCH_METHOD, 0, 'H'},
        {7, DISPATCH_METHOD, 0, 'D'},
        {7, DISPATCH_PROPERTYGET, 0, 'B'},
        {7, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0, 'D'}, // a method wins over a get
        {7, DISPATCH_PROPERTYPUT, 1, 'F'},
        {40, DISPATCH_PROPERTYGET, 0, 0},
        {8, DISPATCH_METHOD, 0, 0},
        {-5, DISPATCH_METHOD, 0, 0},
        {2000, DISPATCH_METHOD, 0, 0},
    };
    for (const Case& c : cases) {
        obj->last = 0;
        std::vector<Variant> args(c.args, Variant(1));
        Variant result;
        const HRESULT h = disp->Invoke(c.id, c.flags, std::span<Variant>(args), &result);
        EXPECT_EQ(h, c.member ? S_OK : DISP_E_MEMBERNOTFOUND) << c.id << " " << c.flags;
        EXPECT_EQ(obj->last, c.member) << c.id << " " << c.flags;
    }
}

// A typed proxy of ISample: the members as Sample declares them, each one
// line; the DISPID and the kind come from the table.
class SampleProxy : public Proxy<SampleProxy, ISample> {
public:
    using Proxy::Proxy;
    HRESULT Mix(short s, long l, double d, bool b, const std::string& t, const Variant& v) const
    {
        return call<&SampleProxy::Mix>(s, l, d, b, t, v);
    }
    HRESULT Outs(LongRef pl, double* pd, std::string* pt, bool* pb, short* ps) const
    {
        return call<&SampleProxy::Outs>(pl, pd, pt, pb, ps);
    }
    HRESULT GetValue(long index, double* value) const { return call<&SampleProxy::GetValue>(index, value); }
    HRESULT PutValue(long index, double value) const { return call<&SampleProxy::PutValue>(index, value); }
    HRESULT Ref(Variant* v) const { return call<&SampleProxy::Ref>(v); }
    HRESULT Objects(IDispatch* d, IUnknown* u) const { return call<&SampleProxy::Objects>(d, u); }
    HRESULT Nullable(const std::optional<std::string>& t) const { return call<&SampleProxy::Nullable>(t); }
    HRESULT Throws(long what) const { return call<&SampleProxy::Throws>(what); }
    HRESULT GetLevel(std::int32_t* out) const { return call<&SampleProxy::GetLevel>(out); }
    HRESULT Handle(std::uint32_t h, std::uint32_t* next) const { return call<&SampleProxy::Handle>(h, next); }
    HRESULT Sum(const Variant& values, double* total) const { return call<&SampleProxy::Sum>(values, total); }
    HRESULT GetCount(std::int32_t* count) const { return call<&SampleProxy::GetCount>(count); }
    HRESULT GetFlag(short which, bool* out) const { return call<&SampleProxy::GetFlag>(which, out); }
    HRESULT GetSmall(short* out) const { return call<&SampleProxy::GetSmall>(out); }
};

// Proxies that went astray of the server: a member whose parameter travels as
// another type, one of another kind, one with a parameter too many.
class ProxyWithAShort : public SampleProxy {
public:
    using SampleProxy::SampleProxy;
    HRESULT Throws(short what) const { return SampleProxy::Throws(what); }
};
class ProxyWithAText : public SampleProxy {
public:
    using SampleProxy::SampleProxy;
    HRESULT Nullable(const std::string& t) const { return SampleProxy::Nullable(t); }
};
class ProxyWithAnExtra : public SampleProxy {
public:
    using SampleProxy::SampleProxy;
    HRESULT PutValue(long index, double value, long) const { return SampleProxy::PutValue(index, value); }
};

static_assert(proxyMatches<ISample, Sample, SampleProxy>);
static_assert(!proxyMatches<ISample, Sample, ProxyWithAShort>);
static_assert(!proxyMatches<ISample, Sample, ProxyWithAText>);
static_assert(!proxyMatches<ISample, Sample, ProxyWithAnExtra>);
// A long, a 32-bit int and a handle are one automation long; so are their pointers.
static_assert(std::is_same_v<detail::TravelOf<const long&>, detail::TravelOf<std::uint32_t>>);
static_assert(std::is_same_v<detail::TravelOf<long*>, std::int32_t*>);
static_assert(!std::is_same_v<detail::TravelOf<short>, detail::TravelOf<int>>);

TEST_F(DispatchTest, ProxyCallsReachTheMembersWithTheirValues)
{
    const SampleProxy proxy(disp);
    EXPECT_EQ(proxy.Mix(3, 40000, 2.5, true, "Text", Variant(1.5)), S_OK);
    EXPECT_EQ(obj->s, 3);
    EXPECT_EQ(obj->l, 40000);
    EXPECT_EQ(obj->d, 2.5);
    EXPECT_TRUE(obj->b);
    EXPECT_EQ(obj->text, "Text");
    EXPECT_EQ(obj->var, Variant(1.5));

    long l = 21; // a caller's long travels as the automation long
    double d = 1.25;
    std::string t = "a";
    bool b = false;
    short s = 0;
    EXPECT_EQ(proxy.Outs(&l, &d, &t, &b, &s), S_OK);
    EXPECT_EQ(l, 42);
    EXPECT_EQ(d, -1.25);
    EXPECT_EQ(t, "a!");
    EXPECT_TRUE(b);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(proxy.Outs(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK); // optional outs left out

    // A null text and an empty one stay apart.
    EXPECT_EQ(proxy.Nullable(std::nullopt), S_OK);
    EXPECT_EQ(obj->maybe, std::nullopt);
    EXPECT_EQ(proxy.Nullable(std::string()), S_OK);
    EXPECT_EQ(obj->maybe, std::optional<std::string>(""));

    EXPECT_EQ(proxy.Objects(disp.get(), nullptr), S_OK);
    EXPECT_EQ(obj->disp, disp.get());
    EXPECT_EQ(obj->unk, nullptr);
    EXPECT_EQ(proxy.Throws(2), DISP_E_EXCEPTION);
}

TEST_F(DispatchTest, ProxyReadsPropertiesAndResultsIntoTheLastPointer)
{
    const SampleProxy proxy(disp);
    double value = 0;
    EXPECT_EQ(proxy.GetValue(4, &value), S_OK); // a get with a parameter
    EXPECT_EQ(value, 6.0);
    EXPECT_EQ(proxy.PutValue(3, 0.5), S_OK);
    EXPECT_EQ(obj->l, 3);
    EXPECT_EQ(obj->d, 0.5);

    double total = 0;
    EXPECT_EQ(proxy.Sum(Variant(std::vector<double>{1.5, 2.0}), &total), S_OK); // a method with a result
    EXPECT_EQ(total, 3.5);
    EXPECT_EQ(proxy.Sum(Variant(1.0), &total), E_INVALIDARG);

    std::uint32_t next = 0;
    EXPECT_EQ(proxy.Handle(0xFFFFFFFEu, &next), S_OK);
    EXPECT_EQ(next, 0xFFFFFFFFu);

    std::int32_t level = 5;
    EXPECT_EQ(proxy.GetLevel(&level), DISP_E_OVERFLOW);
    EXPECT_EQ(level, 5); // nothing written on failure

    Variant v(2.0);
    EXPECT_EQ(proxy.Ref(&v), S_FALSE);
    EXPECT_EQ(obj->var, Variant(2.0));
    EXPECT_EQ(v, Variant(std::vector<std::int32_t>{1, 2, 3}));
}

// Whether a typed proxy calls an object of this process through the entry
// points of its table (the mechanism proxy-direct-calls), or invokes it.
const bool kProxyCallsDirect = mox::sys::MechanismOn(mox::sys::Mechanism::ProxyDirectCalls);

// An object's IDispatch as an object in another process would be: calls
// reach it through Invoke alone.
struct IForward {
    static constexpr Guid iid{"{0B3F6A52-8C1D-4E27-9A65-3D2F1C7B8E40}"};
    template <class T>
    static constexpr auto table = dispatchTable<T>(method<&T::Nothing>(1, "Nothing"));
};
class InvokeOnly : public Object<InvokeOnly, Dispatch<InvokeOnly, IForward>> {
public:
    HRESULT Nothing() { return S_OK; }
    explicit InvokeOnly(IDispatch* target) : target_(target) {}
    HRESULT Invoke(DispId id, std::uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        return target_->Invoke(id, flags, args, result);
    }
    std::span<const DirectEntry> DirectEntries(const Guid&) override { return {}; }

private:
    ComPtr<IDispatch> target_;
};

// Every line but the one with interface pointers has an entry point; a call
// through it gives what Invoke gives: the same results, the same values in
// the member and in the caller's variables, out parameters that do not fit
// and members that fail or throw included.
TEST_F(DispatchTest, ProxyCallsThroughEntryPointsGiveWhatInvokeGives)
{
    const std::span<const DirectEntry> entries = disp->DirectEntries(ISample::iid);
    ASSERT_EQ(entries.size(), 14u);
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].signature == 0, i == 5) << "line " << i; // Objects takes interface pointers
    EXPECT_TRUE(disp->DirectEntries(IDispatch::iid).empty());

    ComPtr<Sample> other = Sample::create();
    ComPtr<InvokeOnly> remote = InvokeOnly::create(other.query<IDispatch>().get());
    struct Run {
        Sample* object;
        SampleProxy proxy;
    };
    // The calls and what they leave, as text, for each way.
    auto calls = [](Run run) {
        std::vector<std::string> seen;
        auto note = [&](HRESULT h, const std::string& values) {
            const Sample& o = *run.object;
            seen.push_back(std::to_string(h) + " | " + values + " | " + std::to_string(o.s) + " "
                           + std::to_string(o.l) + " " + std::to_string(o.d) + " " + std::to_string(o.b) + " "
                           + o.text + " " + o.maybe.value_or("(null)") + " " + (o.var == Variant(1.5) ? "v" : "-"));
        };
        const SampleProxy& p = run.proxy;
        HRESULT h = p.Mix(-3, 2147483647L, 2.5, true, "Text", Variant(1.5));
        note(h, "");
        try {
            p.Mix(1, 1L << 40, 0, false, "", Variant());
            note(S_OK, "no throw");
        } catch (const std::out_of_range&) {
            note(S_OK, "out of range");
        }
        long l = 21, big = 1L << 40;
        double d = 1.25;
        std::string t = "a";
        bool b = false;
        short s = 0;
        h = p.Outs(&l, &d, &t, &b, &s);
        note(h, std::to_string(l) + " " + std::to_string(d) + " " + t + std::to_string(b) + std::to_string(s));
        h = p.Outs(&big, nullptr, nullptr, nullptr, nullptr);
        note(h, std::to_string(big));
        note(p.Outs(nullptr, nullptr, nullptr, nullptr, nullptr), "");
        note(p.Nullable(std::nullopt), "");
        note(p.Nullable(std::string()), "");
        note(p.Throws(1), "");
        note(p.Throws(2), "");
        note(p.Throws(0), "");
        double value = -1;
        h = p.GetValue(4, &value);
        note(h, std::to_string(value));
        note(p.PutValue(3, 0.5), "");
        double total = -1;
        h = p.Sum(Variant(std::vector<double>{1.5, 2.0}), &total);
        note(h, std::to_string(total));
        total = -1;
        h = p.Sum(Variant(1.0), &total);
        note(h, std::to_string(total));
        std::uint32_t next = 0;
        h = p.Handle(0xFFFFFFFEu, &next);
        note(h, std::to_string(next));
        std::int32_t level = 5, count = 9;
        h = p.GetLevel(&level);
        note(h, std::to_string(level));
        h = p.GetCount(&count);
        note(h, std::to_string(count));
        Variant v(2.0);
        h = p.Ref(&v);
        note(h, v == Variant(std::vector<std::int32_t>{1, 2, 3}) ? "list" : "other");
        bool flag = false;
        h = p.GetFlag(1, &flag);
        note(h, std::to_string(flag));
        flag = false;
        h = p.GetFlag(-1, &flag);
        note(h, std::to_string(flag));
        short small = 0;
        h = p.GetSmall(&small);
        note(h, std::to_string(small));
        return seen;
    };
    const std::vector<std::string> direct = calls({obj.get(), SampleProxy(disp)});
    const std::vector<std::string> invoked = calls({other.get(), SampleProxy(remote.query<IDispatch>())});
    EXPECT_EQ(direct, invoked);
    EXPECT_EQ(obj->invokes, kProxyCallsDirect ? 0 : int(invoked.size()) - 1);
    EXPECT_EQ(other->invokes, int(invoked.size()) - 1); // all but the call that threw before it was made
    // The results are the documented ones, not merely equal.
    EXPECT_EQ(direct[1].substr(0, 19), "0 | out of range | ");
    EXPECT_EQ(direct[2].substr(0, direct[2].find(" | ", 4)), "0 | 42 -1.250000 a!17");
    EXPECT_EQ(direct[3].substr(0, 5), "0 | 0"); // a long beyond 32 bits starts as 0
    EXPECT_EQ(direct[7].substr(0, std::to_string(E_OUTOFMEMORY).size()), std::to_string(E_OUTOFMEMORY));
    EXPECT_EQ(direct[15].substr(0, std::to_string(DISP_E_OVERFLOW).size() + 4),
              std::to_string(DISP_E_OVERFLOW) + " | 5");
    EXPECT_EQ(direct[16].substr(0, 5), "0 | 0"); // a get that sets nothing answers the empty value
    EXPECT_EQ(direct[17].substr(0, 8), "1 | list");
    EXPECT_EQ(direct[18].substr(0, 5), "0 | 1"); // a flag
    EXPECT_EQ(direct[19].substr(0, std::to_string(E_INVALIDARG).size() + 4), std::to_string(E_INVALIDARG) + " | 0");
    EXPECT_EQ(direct[20].substr(0, 6), "0 | -7"); // a short
}

// An object with the same interface id whose line takes another type than
// the proxy's: the signatures differ, so the call goes through Invoke, which
// converts the value.
struct IAstray {
    static constexpr Guid iid = ISample::iid;
    template <class T>
    static constexpr auto table = dispatchTable<T>(
        method<&T::Stub>(ISample::Mix, "Mix"), method<&T::Stub>(ISample::Outs, "Outs"),
        method<&T::Stub>(ISample::Value, "Value"), method<&T::Stub>(ISample::Value + 100, "PutValue"),
        method<&T::Stub>(ISample::Ref, "Ref"), method<&T::Stub>(ISample::Objects, "Objects"),
        method<&T::Stub>(ISample::Nullable, "Nullable"), method<&T::Throws>(ISample::Throws, "Throws"));
};
class Astray : public Object<Astray, Dispatch<Astray, IAstray>> {
public:
    double received = 0;
    int invokes = 0;
    HRESULT Stub() { return S_OK; }
    HRESULT Throws(double what)
    {
        received = what;
        return S_OK;
    }
    HRESULT Invoke(DispId id, std::uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        ++invokes;
        return Dispatch::Invoke(id, flags, args, result);
    }
};

// A proxy member that hands the line an argument of another type than the
// line's declared one: the Variant of a dispatcher call is made from the
// argument's own type, so such a call is invoked.
class ProxyPassingAnInt : public SampleProxy {
public:
    using SampleProxy::SampleProxy;
    HRESULT PutValue(int index, double value) const { return call<&SampleProxy::PutValue>(index, value); }
};

TEST_F(DispatchTest, AnArgumentOfAnotherTypeIsInvoked)
{
    EXPECT_EQ(ProxyPassingAnInt(disp).PutValue(7, 0.25), S_OK);
    EXPECT_EQ(obj->l, 7);
    EXPECT_EQ(obj->d, 0.25);
    EXPECT_EQ(obj->invokes, 1);
    EXPECT_EQ(SampleProxy(disp).PutValue(8, 0.5), S_OK);
    EXPECT_EQ(obj->l, 8);
    EXPECT_EQ(obj->invokes, kProxyCallsDirect ? 1 : 2);
}

TEST(DispatchDirect, ALineOfAnotherSignatureIsInvoked)
{
    ComPtr<Astray> astray = Astray::create();
    const SampleProxy proxy(astray.query<IDispatch>());
    ASSERT_EQ(astray->DirectEntries(ISample::iid).size(), 8u);
    EXPECT_EQ(proxy.Throws(3), S_OK);
    EXPECT_EQ(astray->received, 3.0);
    EXPECT_EQ(astray->invokes, 1);
    double value = 0; // beyond the object's lines: invoked too, and not found
    EXPECT_EQ(proxy.GetCount(nullptr), E_POINTER);
    EXPECT_EQ(proxy.Sum(Variant(1.0), &value), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(astray->invokes, 2);
}

TEST_F(DispatchTest, ProxyWithoutAnObjectOrAResultPlaceCallsNothing)
{
    obj->l = 0;
    double value = 0;
    EXPECT_EQ(SampleProxy(disp).GetValue(1, nullptr), E_POINTER);
    EXPECT_EQ(SampleProxy().PutValue(9, 1.0), E_POINTER);
    EXPECT_EQ(SampleProxy().GetValue(1, &value), E_POINTER);
    EXPECT_EQ(obj->l, 0);
    EXPECT_FALSE(SampleProxy());
    EXPECT_TRUE(SampleProxy(disp));
}

} // namespace

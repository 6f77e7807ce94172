#pragma once
// IDispatch and the one generic dispatcher behind every automation interface.
//
// An interface is written down once, as a table: one line per member with its
// DISPID, name, kind and the member function it calls. The parameter types
// come from the member function; the dispatcher converts the Variants to
// them, checks count and types, calls the member and writes out parameters
// back. See README.md of this directory for a complete example.
//
//   struct IMsgLog {                                      // IMsgLog.h
//       static constexpr com::Guid iid{"{...}"};
//       enum : com::DispId { AttachList = 1, AddT = 8, Statistics = 11, LevelTrace = 12 };
//       template <class T>
//       static constexpr auto table = com::dispatchTable<T>(
//           com::method<&T::AttachList>(AttachList, "AttachList"),
//           com::method<&T::AddT>(AddT, "AddT"),
//           com::method<&T::Statistics>(Statistics, "Statistics"),
//           com::propGet<&T::GetLevelTrace>(LevelTrace, "LevelTrace"));
//   };
//   class CMsgLog : public com::Object<CMsgLog, com::Dispatch<CMsgLog, IMsgLog>> {
//       HRESULT AddT(short nType, const std::string& bstrText);
//       HRESULT Statistics(short* lpnErrorLevel, long* lplErrors, long* lplWarnings);
//       ...
//   };
//
// Parameters are passed in their natural order (first parameter first).
//
// Parameter types a member may take:
//   in:   short, int, long, double, bool, std::string (by value or const&),
//         unsigned (a 32-bit handle: the VT_I4 bit pattern),
//         std::optional<std::string> (nullopt for VT_EMPTY: the "null BSTR"),
//         IDispatch*, IUnknown* (borrowed for the call), Variant (by value or const&)
//   out:  short*, int*, long*, unsigned*, double*, bool*, std::string*: the argument must be
//         a by-reference Variant (of that type or VT_BYREF|VT_VARIANT); a null
//         reference reaches the member as a null pointer.
//         Variant*: VT_BYREF|VT_VARIANT, or a plain Variant used as input only.
// propGet: the last parameter is a pointer that receives the property value
// (the retval); methodRet: likewise for a method that answers a value;
// propPut: the last parameter is the new value.
// A member returns HRESULT (or void for S_OK). Exceptions never leave Invoke:
// std::bad_alloc gives E_OUTOFMEMORY (noted in the process's record of
// shortages, sys::NoteShortOfMemory), any other DISP_E_EXCEPTION.

#include "platform/automation/Unknown.h"
#include "platform/automation/Variant.h"
#include "platform/threads/RunRecord.h"

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mox::com {

using DispId = std::int32_t;

// Invoke flags; a caller may combine METHOD and PROPERTYGET ("call or get").
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// One line of an interface table as a typed entry point of the object that
// implements it in-process: a typed proxy (Proxy.h) calls the member through
// it without putting its arguments into Variants first, as an in-process
// client of a dual interface calls through the vtable. The signature names
// the line's DISPID, kind and parameter types; the caller compares it with
// its own before it calls, and calls Invoke where they differ.
struct DirectEntry {
    std::uint64_t signature = 0; // 0: the line has no entry point
    const void* function = nullptr; // points to the typed function pointer
};

struct IDispatch : IUnknown {
    static constexpr Guid iid{"{3E4B34AB-30E4-47CA-BC73-F2BB740DD286}"};
    using Parent = IUnknown;

    // The DISPID of a member by name, compared without case; DISP_E_UNKNOWNNAME.
    virtual HRESULT GetIDsOfNames(std::string_view name, DispId* id) = 0;
    // Calls member `id` as `flags` says with `args` (first parameter first).
    // `result` (may be null) receives a property's value or a method's result.
    virtual HRESULT Invoke(DispId id, std::uint16_t flags, std::span<Variant> args, Variant* result) = 0;
    // The entry points of interface iid's table, line for line, when this
    // object implements that table itself; none otherwise.
    virtual std::span<const DirectEntry> DirectEntries(const Guid& iid)
    {
        (void)iid;
        return {};
    }

protected:
    ~IDispatch() = default;
};

// ---------------------------------------------------------------------------
// Parameter conversion: one specialisation per C++ parameter type.

namespace detail {

template <class P>
struct Param; // unsupported parameter types fail to compile here

// Scalars taken by value or const&.
template <class Int>
requires(std::is_integral_v<Int> && !std::is_same_v<Int, bool>) struct Param<Int> {
    Int value{};
    HRESULT load(Variant& a)
    {
        if constexpr (sizeof(Int) <= 2) {
            short s = 0;
            HRESULT h = a.toShort(s);
            value = static_cast<Int>(s);
            return h;
        } else {
            std::int32_t l = 0;
            HRESULT h = a.toLong(l);
            value = static_cast<Int>(l);
            return h;
        }
    }
    Int get() { return value; }
    HRESULT store(Variant&) { return S_OK; }
};

template <>
struct Param<double> {
    double value = 0;
    HRESULT load(Variant& a) { return a.toDouble(value); }
    double get() { return value; }
    HRESULT store(Variant&) { return S_OK; }
};

template <>
struct Param<bool> {
    bool value = false;
    HRESULT load(Variant& a) { return a.toBool(value); }
    bool get() { return value; }
    HRESULT store(Variant&) { return S_OK; }
};

template <>
struct Param<std::string> {
    std::string value;
    HRESULT load(Variant& a) { return a.toText(value); }
    const std::string& get() { return value; }
    HRESULT store(Variant&) { return S_OK; }
};

template <>
struct Param<std::optional<std::string>> {
    std::optional<std::string> value;
    HRESULT load(Variant& a)
    {
        if (a.deref().isEmpty())
            return S_OK;
        value.emplace();
        return a.toText(*value);
    }
    const std::optional<std::string>& get() { return value; }
    HRESULT store(Variant&) { return S_OK; }
};

template <>
struct Param<IDispatch*> {
    ComPtr<IDispatch> value; // keeps a queried interface alive for the call
    HRESULT load(Variant& a) { return a.toDispatch(value); }
    IDispatch* get() { return value.get(); }
    HRESULT store(Variant&) { return S_OK; }
};

template <>
struct Param<IUnknown*> {
    ComPtr<IUnknown> value;
    HRESULT load(Variant& a) { return a.toUnknown(value); }
    IUnknown* get() { return value.get(); }
    HRESULT store(Variant&) { return S_OK; }
};

template <>
struct Param<Variant> {
    Variant* arg = nullptr;
    HRESULT load(Variant& a) { return arg = &a, S_OK; }
    const Variant& get() { return *arg; }
    HRESULT store(Variant&) { return S_OK; }
};

// The automation type that stores an out parameter of C++ type T.
template <class T>
struct OutStorage;
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 2) struct OutStorage<T> {
    using type = short;
};
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) > 2) struct OutStorage<T> {
    using type = std::int32_t;
};
template <>
struct OutStorage<double> {
    using type = double;
};
template <>
struct OutStorage<bool> {
    using type = bool;
};
template <>
struct OutStorage<std::string> {
    using type = std::string;
};

// Converts an out value of C++ type T back into the automation type S.
template <class S, class T>
HRESULT narrow(const T& v, S& out)
{
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(S)) {
        out = static_cast<S>(v); // a 32-bit handle travels as its bit pattern
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (std::cmp_less(v, std::numeric_limits<S>::min()) || std::cmp_greater(v, std::numeric_limits<S>::max()))
            return DISP_E_OVERFLOW;
        out = static_cast<S>(v);
    } else {
        out = v;
    }
    return S_OK;
}

// Out parameters: T* with a temporary of T that is written back after the call.
// (`const char*` and the like are no out parameters: they fail to compile.)
template <class T>
requires(!std::is_const_v<T> && !std::is_same_v<T, char>) struct Param<T*> {
    using S = typename OutStorage<T>::type;
    T value{};
    S* typedRef = nullptr; // VT_BYREF | the type's own VT
    Variant* varRef = nullptr; // VT_BYREF | VT_VARIANT
    bool null = false; // a by-reference Variant with a null target
    HRESULT load(Variant& a)
    {
        if (auto slot = a.refSlot<S>()) {
            typedRef = *slot;
            null = typedRef == nullptr;
            if (typedRef)
                value = static_cast<T>(*typedRef);
            return S_OK;
        }
        if (auto slot = a.refSlot<Variant>()) {
            varRef = *slot;
            null = varRef == nullptr;
            // The start value of an in/out parameter; a pure out parameter
            // may arrive in a Variant holding anything, so a value that does
            // not convert starts as T{}.
            Param<T> in;
            if (varRef && in.load(*varRef) == S_OK)
                value = in.value;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    T* get() { return null ? nullptr : &value; }
    HRESULT store(Variant&)
    {
        S s{};
        if (null)
            return S_OK;
        HRESULT h = narrow(value, s);
        if (h != S_OK)
            return h;
        if (typedRef)
            *typedRef = std::move(s);
        else if (varRef)
            *varRef = Variant(std::move(s));
        return S_OK;
    }
};

template <>
struct Param<Variant*> {
    Variant* target = nullptr;
    Variant copy; // a plain Variant passed for VARIANT*: read-only input
    HRESULT load(Variant& a)
    {
        if (auto slot = a.refSlot<Variant>()) {
            target = *slot;
            return S_OK;
        }
        if (a.isByRef())
            return DISP_E_TYPEMISMATCH;
        copy = a;
        target = &copy;
        return S_OK;
    }
    Variant* get() { return target; }
    HRESULT store(Variant&) { return S_OK; }
};

// The plain parameter type behind a declared one: `const std::string&` -> std::string.
template <class P>
using ParamOf = Param<std::conditional_t<std::is_pointer_v<P>, P, std::remove_cvref_t<P>>>;

// Member function signature analysis.
template <class F>
struct Signature;
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> {
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};

enum class Kind : std::uint16_t { Method, MethodRet, Get, Put };

constexpr std::uint16_t invokeFlagOf(Kind k)
{
    return k == Kind::Get ? DISPATCH_PROPERTYGET : k == Kind::Put ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD;
}

// Calls member F of object with the values of params: its result, S_OK for a
// member without one.
template <auto F, class T, class Params, std::size_t... I>
HRESULT callWith(T& object, Params& params, std::index_sequence<I...>)
{
    using R = decltype((object.*F)(std::get<I>(params).get()...));
    if constexpr (std::is_void_v<R>) {
        (object.*F)(std::get<I>(params).get()...);
        return S_OK;
    } else {
        return (object.*F)(std::get<I>(params).get()...);
    }
}

template <class T, auto F, Kind K>
HRESULT callMember(T& object, std::span<Variant> args, Variant* result)
{
    using Sig = Signature<decltype(F)>;
    using Args = typename Sig::Args;
    constexpr bool hasRetval = K == Kind::Get || K == Kind::MethodRet;
    constexpr std::size_t count = Sig::arity - (hasRetval ? 1 : 0);
    if constexpr (hasRetval)
        static_assert(Sig::arity > 0 && std::is_pointer_v<std::tuple_element_t<Sig::arity - 1, Args>>,
                      "a property get or methodRet takes the result's pointer as its last parameter");
    if (args.size() != count)
        return DISP_E_BADPARAMCOUNT;

    return [&]<std::size_t... I>(std::index_sequence<I...>)->HRESULT
    {
        std::tuple<ParamOf<std::tuple_element_t<I, Args>>...> params;
        Variant retval; // stands in for the caller's result when it has none
        Variant retRef = Variant::byRef(result ? result : &retval);
        [[maybe_unused]] auto argFor = [&](std::size_t i) -> Variant& { return i < count ? args[i] : retRef; };
        HRESULT h = S_OK;
        if (hasRetval && result)
            result->clear(); // the retval starts empty, whatever the caller's Variant held
        // Loads every parameter in order; the first failure ends the call.
        ((h == S_OK ? (h = std::get<I>(params).load(argFor(I))) : h), ...);
        if (h != S_OK)
            return h;
        const HRESULT call = callWith<F>(object, params, std::index_sequence<I...>{});
        ((h == S_OK ? (h = std::get<I>(params).store(argFor(I))) : h), ...);
        if (!hasRetval && result)
            result->clear();
        return h != S_OK ? h : call;
    }
    (std::make_index_sequence<Sig::arity>{});
}

} // namespace detail

// ---------------------------------------------------------------------------
// Tables.

// One line of an interface table, bound to class T.
template <class T>
struct DispMember {
    DispId id;
    const char* name;
    std::uint16_t kind; // DISPATCH_METHOD, _PROPERTYGET or _PROPERTYPUT
    HRESULT (*call)(T& object, std::span<Variant> args, Variant* result);
};

// What method<>, propGet<> and propPut<> describe before dispatchTable binds it to a class.
template <auto F, detail::Kind K>
struct MemberEntry {
    DispId id;
    const char* name;
};

template <auto F>
constexpr MemberEntry<F, detail::Kind::Method> method(DispId id, const char* name)
{
    return {id, name};
}
// A method whose last parameter (a pointer) receives its result: the retval,
// read by the caller with invokeResult.
template <auto F>
constexpr MemberEntry<F, detail::Kind::MethodRet> methodRet(DispId id, const char* name)
{
    return {id, name};
}
template <auto F>
constexpr MemberEntry<F, detail::Kind::Get> propGet(DispId id, const char* name)
{
    return {id, name};
}
template <auto F>
constexpr MemberEntry<F, detail::Kind::Put> propPut(DispId id, const char* name)
{
    return {id, name};
}

// An interface table bound to class T: the lines the dispatcher walks, and the
// entries it was written from as types (Entries), so that a typed proxy finds
// a member's DISPID and kind and its signature can be compared with a server's.
template <class T, class... E>
struct InterfaceTable : std::array<DispMember<T>, sizeof...(E)> {
    using Entries = std::tuple<E...>;
};

template <class T, auto... F, detail::Kind... K>
constexpr InterfaceTable<T, MemberEntry<F, K>...> dispatchTable(MemberEntry<F, K>... entries)
{
    return {{DispMember<T>{entries.id, entries.name, detail::invokeFlagOf(K), &detail::callMember<T, F, K>}...}};
}

namespace detail {

// A member's id and kind with its place in the table.
struct MemberKey {
    DispId id;
    std::uint16_t kind;
    std::uint16_t index;
};

constexpr bool keyBefore(const MemberKey& k, DispId id, std::uint16_t kind)
{
    return k.id < id || (k.id == id && k.kind < kind);
}

// The table's members ordered by id and kind; members of the same id and kind
// keep their table order, so the first of them is found, as a walk would.
template <class T, std::size_t N>
constexpr std::array<MemberKey, N> sortedKeys(const std::array<DispMember<T>, N>& table)
{
    static_assert(N <= 0xFFFF, "an interface table holds at most 65535 members");
    std::array<MemberKey, N> keys{};
    for (std::size_t i = 0; i < N; ++i)
        keys[i] = {table[i].id, table[i].kind, static_cast<std::uint16_t>(i)};
    for (std::size_t i = 1; i < N; ++i)
        for (std::size_t j = i; j > 0 && keyBefore(keys[j], keys[j - 1].id, keys[j - 1].kind); --j) {
            const MemberKey k = keys[j];
            keys[j] = keys[j - 1];
            keys[j - 1] = k;
        }
    return keys;
}

} // namespace detail

// The members of an interface table by id and kind, ordered when compiling:
// a call finds its member by a binary search instead of walking the table.
template <const auto& Table>
inline constexpr auto memberKeys = detail::sortedKeys(Table);

// The generic dispatcher: finds member `id` of the kind `flags` asks for
// (keys: memberKeys of the table) and calls it.
template <class T, std::size_t N>
HRESULT invokeTable(const std::array<DispMember<T>, N>& table, const std::array<detail::MemberKey, N>& keys, T& object,
                    DispId id, std::uint16_t flags, std::span<Variant> args, Variant* result)
{
    const DispMember<T>* found = nullptr;
    // A method wins over a property get when the caller allows both.
    for (std::uint16_t kind : {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT}) {
        if (!(flags & kind))
            continue;
        std::size_t lo = 0;
        std::size_t hi = N;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (detail::keyBefore(keys[mid], id, kind))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < N && keys[lo].id == id && keys[lo].kind == kind) {
            found = &table[keys[lo].index];
            break;
        }
    }
    if (!found)
        return DISP_E_MEMBERNOTFOUND;
    try {
        return found->call(object, args, result);
    } catch (const std::bad_alloc&) {
        sys::NoteShortOfMemory();
        return E_OUTOFMEMORY;
    } catch (...) {
        return DISP_E_EXCEPTION;
    }
}

bool equalsNoCase(std::string_view a, std::string_view b);

template <class T, std::size_t N>
HRESULT idOfName(const std::array<DispMember<T>, N>& table, std::string_view name, DispId* id)
{
    if (!id)
        return E_POINTER;
    for (const auto& m : table)
        if (equalsNoCase(m.name, name)) {
            *id = m.id;
            return S_OK;
        }
    return DISP_E_UNKNOWNNAME;
}

template <class T, class Desc>
class Dispatch;

// ---------------------------------------------------------------------------
// Direct calls: a member called through its entry point gets what Invoke
// would give it. Values travel as their automation type (a text by
// reference); out parameters as pointers to the automation type that a
// by-reference Variant of a dispatcher call would point to, read and written
// back as Param<T*> does; the retval through the caller's result Variant,
// by the same Param as in callMember.

namespace detail {

template <class E>
struct EntryTraits;
template <auto F, Kind K>
struct EntryTraits<MemberEntry<F, K>> {
    static constexpr auto member = F;
    static constexpr Kind kind = K;
};

template <class Table>
using EntriesOf = typename std::remove_cvref_t<Table>::Entries;

// The automation type a C++ parameter travels as (Proxy.h adds its LongRef).
template <class P>
struct Travel {
    using type = P;
};
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Travel<I> {
    using type = std::conditional_t<(sizeof(I) <= 2), short, std::int32_t>;
};
template <class T>
struct Travel<T*> {
    using type = typename Travel<T>::type*;
};
template <class P>
using TravelOf = typename Travel<std::conditional_t<std::is_pointer_v<P>, P, std::remove_cvref_t<P>>>::type;

template <class F>
struct TravelArgs;
template <class... A>
struct TravelArgs<std::tuple<A...>> {
    using type = std::tuple<TravelOf<A>...>;
};

// What a value parameter that travels as X is on a direct call; void where
// it has no direct form (interface pointers: their lines are invoked).
template <class X>
struct DirectValueOf {
    using type = void;
};
template <class X>
requires(std::is_same_v<X, short> || std::is_same_v<X, std::int32_t> || std::is_same_v<X, double>
         || std::is_same_v<X, bool>) struct DirectValueOf<X> {
    using type = X;
};
template <>
struct DirectValueOf<std::string> {
    using type = const std::string&;
};
template <>
struct DirectValueOf<std::optional<std::string>> {
    using type = const std::optional<std::string>&;
};
template <>
struct DirectValueOf<Variant> {
    using type = const Variant&;
};

// What parameter P is on a direct call: a value as above; an out parameter
// as a pointer to its automation type (null for none), which is what the
// by-reference Variant of a dispatcher call holds; the retval of a property
// get or methodRet as a pointer to its automation type when that is a number
// or a flag (the caller's own place, never null), otherwise as the Variant
// that receives it.
template <class P, bool Retval, class X = TravelOf<P>>
struct DirectTypeOf {
    using type = typename DirectValueOf<X>::type;
};
template <class X>
inline constexpr bool isScalarTravel = std::is_same_v<X, short> || std::is_same_v<X, std::int32_t>
                                       || std::is_same_v<X, double> || std::is_same_v<X, bool>;
template <class P, bool Retval, class X>
requires(std::is_pointer_v<X>) struct DirectTypeOf<P, Retval, X> {
    using Pointee = std::remove_pointer_t<X>;
    using type = std::conditional_t<std::is_same_v<Pointee, IDispatch> || std::is_same_v<Pointee, IUnknown>, void,
                                    std::conditional_t<Retval && !isScalarTravel<Pointee>, Variant&, X>>;
};
template <class P, bool Retval>
using DirectType = typename DirectTypeOf<P, Retval>::type;

constexpr bool isRetval(Kind k, std::size_t i, std::size_t n)
{
    return (k == Kind::Get || k == Kind::MethodRet) && i + 1 == n;
}

template <class... D>
struct DirectFunctionOf {
    using type = HRESULT (*)(IDispatch*, D...);
};
struct NoDirectFunction {
    using type = void;
};

// The direct form of a line of kind K with declared parameters Args: whether
// it has one, and the type of its entry point.
template <Kind K, class Args, class Seq = std::make_index_sequence<std::tuple_size_v<Args>>>
struct DirectForm;
template <Kind K, class... A, std::size_t... I>
struct DirectForm<K, std::tuple<A...>, std::index_sequence<I...>> {
    static constexpr bool possible = (!std::is_void_v<DirectType<A, isRetval(K, I, sizeof...(A))>> && ...);
    using Function = typename std::conditional_t<possible,
                                                 DirectFunctionOf<DirectType<A, isRetval(K, I, sizeof...(A))>...>,
                                                 NoDirectFunction>::type;
};

// The signature of a line with travel types Tuple: a hash of their spelling.
template <DispId Id, Kind K, class Tuple>
constexpr std::uint64_t directSignature()
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char* c = __PRETTY_FUNCTION__; *c; ++c) {
        h ^= static_cast<unsigned char>(*c);
        h *= 1099511628211ull;
    }
    return h ? h : 1;
}

// The signature of a line with declared parameters Args: its travel types and
// the form of its entry point, so that a module built with another form of
// the entry points is invoked instead of called directly.
template <DispId Id, Kind K, class Args>
constexpr std::uint64_t directSignatureOf()
{
    return directSignature<Id, K, std::tuple<typename TravelArgs<Args>::type, typename DirectForm<K, Args>::Function>>();
}

// One parameter of a direct call on the server's side, by its declared type
// A, as the member gets it from the dispatcher.
template <class A, bool Retval, class D = DirectType<A, Retval>>
struct DirectParam {
    // A value.
    using V = std::remove_cvref_t<A>;
    std::conditional_t<std::is_reference_v<D>, std::remove_reference_t<D>*, D> held{};
    HRESULT load(D d)
    {
        if constexpr (std::is_reference_v<D>)
            held = &d;
        else
            held = d;
        return S_OK;
    }
    decltype(auto) get()
    {
        if constexpr (std::is_reference_v<D>)
            return static_cast<D>(*held);
        else
            return static_cast<V>(held);
    }
    HRESULT store() { return S_OK; }
};
template <class A, class D>
requires(std::is_pointer_v<D>) struct DirectParam<A, false, D> {
    // An out parameter, as Param<T*> takes it from a typed by-reference Variant.
    using T = std::remove_pointer_t<A>;
    using S = std::remove_pointer_t<D>;
    T value{};
    S* slot = nullptr;
    HRESULT load(S* s)
    {
        slot = s;
        if (s)
            value = static_cast<T>(*s);
        return S_OK;
    }
    T* get() { return slot ? &value : nullptr; }
    HRESULT store()
    {
        if (!slot)
            return S_OK;
        if constexpr (std::is_same_v<T, S> && !std::is_integral_v<T>) {
            // Nothing to narrow (a text, a number, a Variant): handed over whole.
            *slot = std::move(value);
            return S_OK;
        } else {
            S out{};
            const HRESULT h = narrow(value, out);
            if (h != S_OK)
                return h;
            *slot = std::move(out);
            return S_OK;
        }
    }
};
template <class A, class D>
requires(std::is_pointer_v<D>) struct DirectParam<A, true, D> : DirectParam<A, false, D> {
    // A retval of a number or a flag: an out parameter that starts as T{},
    // as Param<T*> starts from the empty Variant of a dispatcher call.
    HRESULT load(D s)
    {
        this->slot = s;
        return S_OK;
    }
};
template <>
struct DirectParam<Variant*, false, Variant*> {
    // A Variant out parameter: the caller's Variant itself, as Param<Variant*> takes it.
    Variant* slot = nullptr;
    HRESULT load(Variant* s) { return slot = s, S_OK; }
    Variant* get() { return slot; }
    HRESULT store() { return S_OK; }
};
template <class A>
struct DirectParam<A, true, Variant&> {
    // The retval: the caller's result Variant, by reference as callMember passes it.
    ParamOf<A> param;
    Variant ref;
    HRESULT load(Variant& result)
    {
        ref = Variant::byRef(&result);
        return param.load(ref);
    }
    A get() { return param.get(); }
    HRESULT store() { return param.store(ref); }
};

template <class T, class Desc, auto F, Kind K, class Args, class Seq = std::make_index_sequence<std::tuple_size_v<Args>>>
struct DirectThunk;
template <class T, class Desc, auto F, Kind K, class... A, std::size_t... I>
struct DirectThunk<T, Desc, F, K, std::tuple<A...>, std::index_sequence<I...>> {
    using Function = typename DirectForm<K, std::tuple<A...>>::Function;
    // What callMember does with the Variants of a dispatcher call.
    static HRESULT call(IDispatch* self, DirectType<A, isRetval(K, I, sizeof...(A))>... args)
    {
        T& object = static_cast<T&>(static_cast<Dispatch<T, Desc>&>(*self));
        try {
            std::tuple<DirectParam<A, isRetval(K, I, sizeof...(A))>...> params;
            HRESULT h = S_OK;
            ((h == S_OK ? (h = std::get<I>(params).load(
                               std::forward<DirectType<A, isRetval(K, I, sizeof...(A))>>(args)))
                        : h),
             ...);
            if (h != S_OK)
                return h;
            const HRESULT call = callWith<F>(object, params, std::index_sequence<I...>{});
            ((h == S_OK ? (h = std::get<I>(params).store()) : h), ...);
            return h != S_OK ? h : call;
        } catch (const std::bad_alloc&) {
            sys::NoteShortOfMemory();
            return E_OUTOFMEMORY;
        } catch (...) {
            return DISP_E_EXCEPTION;
        }
    }
    static constexpr Function function = &call;
};

// The entry point of line J of the table, as Invoke finds its member: the
// first line of the same DISPID and kind.
template <class T, class Desc, std::size_t J>
constexpr DirectEntry directEntryOf()
{
    using Entries = EntriesOf<decltype(Desc::template table<T>)>;
    using E = std::tuple_element_t<J, Entries>;
    constexpr auto member = EntryTraits<E>::member;
    constexpr Kind kind = EntryTraits<E>::kind;
    using Args = typename Signature<std::remove_cv_t<decltype(member)>>::Args;
    if constexpr (!DirectForm<kind, Args>::possible) {
        return {};
    } else {
        constexpr DispId id = Desc::template table<T>[J].id;
        return {directSignatureOf<id, kind, Args>(),
                &DirectThunk<T, Desc, member, kind, Args>::function};
    }
}

template <class T, class Desc, std::size_t... I>
constexpr auto directEntries(std::index_sequence<I...>)
{
    constexpr const auto& table = Desc::template table<T>;
    constexpr std::array<DirectEntry, sizeof...(I)> own{directEntryOf<T, Desc, I>()...};
    std::array<DirectEntry, sizeof...(I)> out{};
    for (std::size_t i = 0; i < sizeof...(I); ++i) {
        std::size_t first = i;
        for (std::size_t j = 0; j < i; ++j)
            if (table[j].id == table[i].id && table[j].kind == table[i].kind) {
                first = j;
                break;
            }
        out[i] = own[first];
    }
    return out;
}

template <class Desc>
concept HasIid = requires { Desc::iid; };

} // namespace detail

// The entry points of interface Desc's table bound to class T, line for line.
template <class T, class Desc>
inline constexpr auto directEntries = detail::directEntries<T, Desc>(
    std::make_index_sequence<std::tuple_size_v<detail::EntriesOf<decltype(Desc::template table<T>)>>>{});

// Implements IDispatch for class T from the table of interface Desc; use it
// as a base in Object<T, Dispatch<T, Desc>, ...>. A query for Desc::iid or
// for IDispatch answers this base.
template <class T, class Desc>
class Dispatch : public IDispatch {
public:
    static constexpr Guid iid = Desc::iid;
    using Parent = IDispatch;
    using Interface = IDispatch;

    HRESULT GetIDsOfNames(std::string_view name, DispId* id) override
    {
        return idOfName(Desc::template table<T>, name, id);
    }
    HRESULT Invoke(DispId id, std::uint16_t flags, std::span<Variant> args, Variant* result) override
    {
        return invokeTable(Desc::template table<T>, memberKeys<Desc::template table<T>>, static_cast<T&>(*this), id,
                           flags, args, result);
    }
    std::span<const DirectEntry> DirectEntries(const Guid& iid) override
    {
        if constexpr (detail::HasIid<Desc>) {
            if (iid == Desc::iid)
                return directEntries<T, Desc>;
        }
        return {};
    }

protected:
    Dispatch() = default;
    ~Dispatch() = default;
};

} // namespace mox::com

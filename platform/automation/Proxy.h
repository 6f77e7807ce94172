#pragma once
// Typed calls to an automation interface: one proxy class per interface, with
// one member per line of the interface's table, named as the server's member
// and taking the same parameters. The proxy finds the member's DISPID and
// kind in the table itself, so a call can neither name the wrong DISPID nor
// pass arguments the compiler has not checked.
//
//   class CadDoc60Proxy : public com::Proxy<CadDoc60Proxy, ICadDoc60> {
//   public:
//       using Proxy::Proxy;
//       com::HRESULT Select(const std::optional<std::string>& criterion, std::int32_t* pVal) const
//       { return call<&CadDoc60Proxy::Select>(criterion, pVal); }
//       ...                                          // every other line of the table
//   };
//
//   std::int32_t found = 0;
//   CadDoc60Proxy(doc).Select("LAYER=\"A\"", &found);
//
// Kinds: a method passes its arguments; a property get (propGet) and a method
// with a result (methodRet) read the value into the last pointer (null:
// E_POINTER, nothing called); a property put passes the new value last. The
// proxy borrows the IDispatch pointer; a null one answers E_POINTER.
//
// The server proves that its members and the proxy's travel as the same
// automation types, entry by entry:
//
//   static_assert(com::proxyMatches<ICadDoc60, CCadDoc60, CadDoc60Proxy>);
//
// "The same" is what reaches the server: a long and a 32-bit int (or a
// handle's unsigned) are one VT_I4, a short one VT_I2, a const& the value;
// a null-able text (std::optional<std::string>) differs from a text, an
// IDispatch* from an IUnknown*. An out long is a LongRef: the caller passes
// a long* or a std::int32_t*.

#include "platform/automation/DispatchDriver.h"
#include "platform/threads/Mechanisms.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mox::com {

// An out or in/out automation long of a proxy member: the caller's long or
// 32-bit int (or none), so that callers keep the integer type they hold. (A
// property's value and a method's result stay plain pointers.)
class LongRef {
public:
    LongRef(std::nullptr_t) {}
    LongRef(long* p) : long_(p) {}
    LongRef(std::int32_t* p) : int_(p) {}

    explicit operator bool() const { return long_ || int_; }
    // The start value; a value beyond 32 bits starts as 0, as a by-reference long would.
    std::int32_t get() const
    {
        if (int_)
            return *int_;
        if (long_ && detail::narrow(*long_, temp_) == S_OK)
            return temp_;
        return 0;
    }
    void set(std::int32_t v) const
    {
        if (int_)
            *int_ = v;
        else if (long_)
            *long_ = v;
    }

private:
    long* long_ = nullptr;
    std::int32_t* int_ = nullptr;
    mutable std::int32_t temp_ = 0;
};

namespace detail {

// A LongRef travels as a by-reference 32-bit long, written back after the call.
template <>
struct DriverArg<LongRef> {
    DriverArg(const DriverArg&) = delete;
    LongRef target;
    std::int32_t temp = 0;
    Variant v;
    explicit DriverArg(const LongRef& r) : target(r), temp(r.get())
    {
        v = target ? Variant::byRef(&temp) : Variant::byRef(static_cast<std::int32_t*>(nullptr));
    }
    HRESULT writeBack()
    {
        target.set(temp);
        return S_OK;
    }
};

// What a proxy's LongRef parameter is to the dispatcher when the proxy's own
// table is bound (never called).
template <>
struct Param<LongRef> : Param<std::int32_t*> {
    LongRef get() { return LongRef(Param<std::int32_t*>::get()); }
};

// Compared as template arguments, not with ==: the sanitizers' build cannot
// compare two member function pointers in a constant expression.
template <auto A, auto B>
constexpr bool sameMember()
{
    return std::is_same_v<std::integral_constant<decltype(A), A>, std::integral_constant<decltype(B), B>>;
}

// The place of member F among the table's entries (the entry count when absent).
template <auto F, class... E>
constexpr std::size_t entryIndex(std::tuple<E...>*)
{
    constexpr bool hits[] = {sameMember<F, EntryTraits<E>::member>()..., false};
    for (std::size_t i = 0; i < sizeof...(E); ++i)
        if (hits[i])
            return i;
    return sizeof...(E);
}

// A LongRef travels as a 32-bit long by reference.
template <>
struct Travel<LongRef> {
    using type = std::int32_t*;
};

template <class ServerEntry, class ClientEntry>
constexpr bool entryMatches()
{
    using S = EntryTraits<ServerEntry>;
    using C = EntryTraits<ClientEntry>;
    return S::kind == C::kind
        && std::is_same_v<typename TravelArgs<typename Signature<std::remove_cv_t<decltype(S::member)>>::Args>::type,
                          typename TravelArgs<typename Signature<std::remove_cv_t<decltype(C::member)>>::Args>::type>;
}

template <class ServerEntries, class ClientEntries>
struct EntriesMatch : std::false_type {};
template <class... S, class... C>
requires(sizeof...(S) == sizeof...(C)) struct EntriesMatch<std::tuple<S...>, std::tuple<C...>>
    : std::bool_constant<(entryMatches<S, C>() && ...)> {};

// A null-able text travels as VT_EMPTY for null, else as its text.
template <class A>
decltype(auto) proxyArg(A&& a)
{
    if constexpr (std::is_same_v<std::remove_cvref_t<A>, std::optional<std::string>>)
        return a ? Variant(*a) : Variant();
    else
        return std::forward<A>(a);
}

template <Kind K, class... A>
HRESULT proxyCall(IDispatch* disp, DispId id, A&&... args)
{
    if constexpr (K == Kind::Method) {
        return invoke(disp, id, proxyArg(std::forward<A>(args))...);
    } else if constexpr (K == Kind::Put) {
        return putProperty(disp, id, proxyArg(std::forward<A>(args))...);
    } else {
        constexpr std::size_t n = sizeof...(A) - 1;
        auto all = std::forward_as_tuple(std::forward<A>(args)...);
        auto* out = std::get<n>(all);
        if (!out)
            return E_POINTER;
        return [&]<std::size_t... I>(std::index_sequence<I...>)->HRESULT
        {
            if constexpr (K == Kind::Get)
                return getProperty(disp, id, *out, proxyArg(std::get<I>(all))...);
            else
                return invokeResult(disp, id, *out, proxyArg(std::get<I>(all))...);
        }
        (std::make_index_sequence<n>{});
    }
}

// One argument of a direct call on the caller's side, by the proxy's declared
// parameter type P: as the holder of a dispatcher call makes it (an out
// parameter through a temporary of its automation type, written back after
// the call), without the Variant.
template <class P>
inline constexpr bool isOutArg = std::is_pointer_v<std::remove_cvref_t<P>>
                                 || std::is_same_v<std::remove_cvref_t<P>, LongRef>;

template <class P, class H = std::remove_cvref_t<P>>
struct DirectArg {
    // A value.
    using D = DirectType<P, false>;
    std::conditional_t<std::is_reference_v<D>, const H*, D> held;
    template <class X>
    explicit DirectArg(X&& x)
    {
        if constexpr (std::is_reference_v<D>) {
            held = &x;
        } else if constexpr (std::is_same_v<H, long>) {
            // As the Variant of a dispatcher call is made.
            if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
                throw std::out_of_range("value does not fit a 32-bit automation long");
            held = static_cast<D>(x);
        } else {
            held = static_cast<D>(x);
        }
    }
    D pass()
    {
        if constexpr (std::is_reference_v<D>)
            return *held;
        else
            return held;
    }
    void writeBack() {}
};
template <class P>
struct DirectArg<P, LongRef> {
    LongRef target;
    std::int32_t temp = 0;
    explicit DirectArg(const LongRef& r) : target(r), temp(r.get()) {}
    std::int32_t* pass() { return target ? &temp : nullptr; }
    void writeBack() { target.set(temp); }
};
template <class P, class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct DirectArg<P, T*> {
    using S = std::remove_pointer_t<DirectType<T*, false>>;
    T* target;
    S temp{};
    explicit DirectArg(T* p) : target(p)
    {
        if (p && narrow(*p, temp) != S_OK)
            temp = 0;
    }
    S* pass() { return target ? &temp : nullptr; }
    void writeBack()
    {
        if (target)
            *target = static_cast<T>(temp);
    }
};
template <class P, class T>
requires(std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>
         || std::is_same_v<T, Variant>) struct DirectArg<P, T*> {
    T* target;
    explicit DirectArg(T* p) : target(p) {}
    T* pass() { return target; }
    void writeBack() {}
};

// Whether a proxy member with declared parameters P, called with arguments A,
// can be called directly: every argument of its declared type itself (a
// dispatcher call makes its Variant from the argument's own type); values of
// a type a Variant takes as it is, out parameters of any kind but interface
// pointers.
template <class P, class A>
constexpr bool directArgFits()
{
    using V = std::remove_cvref_t<P>;
    if constexpr (!std::is_same_v<std::remove_cvref_t<A>, V>)
        return false;
    else if constexpr (isOutArg<P>)
        return !std::is_void_v<DirectType<P, false>>;
    else if constexpr (std::is_same_v<V, short> || std::is_same_v<V, int> || std::is_same_v<V, unsigned>
                       || std::is_same_v<V, long> || std::is_same_v<V, double> || std::is_same_v<V, bool>
                       || std::is_same_v<V, std::string> || std::is_same_v<V, std::optional<std::string>>
                       || std::is_same_v<V, Variant>)
        return true;
    else
        return false;
}

template <Kind K, class Params, class... A>
struct DirectFits : std::false_type {};
template <Kind K, class... P, class... A>
requires(sizeof...(P) == sizeof...(A)) struct DirectFits<K, std::tuple<P...>, A...>
    : std::bool_constant<DirectForm<K, std::tuple<P...>>::possible && (directArgFits<P, A>() && ...)> {};

// The call through an entry point whose signature matched: what proxyCall
// does, without the Variants.
template <Kind K, class... P, class... A>
HRESULT directCall(std::tuple<P...>*, const void* function, IDispatch* disp, A&&... args)
{
    using Function = typename DirectForm<K, std::tuple<P...>>::Function;
    const Function f = *static_cast<const Function*>(function);
    if constexpr (K == Kind::Method || K == Kind::Put) {
        std::tuple<DirectArg<P>...> held(args...);
        return std::apply(
            [&](auto&... h) -> HRESULT {
                const HRESULT r = f(disp, h.pass()...);
                (h.writeBack(), ...);
                return r;
            },
            held);
    } else {
        constexpr std::size_t n = sizeof...(A) - 1;
        auto all = std::forward_as_tuple(args...);
        auto* out = std::get<n>(all);
        if (!out)
            return E_POINTER;
        return [&]<std::size_t... I>(std::index_sequence<I...>)->HRESULT
        {
            using Params = std::tuple<P...>;
            using Result = DirectType<std::tuple_element_t<n, Params>, true>;
            [[maybe_unused]] std::tuple<DirectArg<std::tuple_element_t<I, Params>>...> held(std::get<I>(all)...);
            if constexpr (std::is_pointer_v<Result>) {
                // A number or a flag arrives in its automation type and is
                // written to the caller's place as fromVariant would, only
                // when the call succeeds.
                std::remove_pointer_t<Result> r{};
                const HRESULT h = f(disp, std::get<I>(held).pass()..., &r);
                (std::get<I>(held).writeBack(), ...);
                if (!failed(h))
                    *out = static_cast<std::remove_pointer_t<decltype(out)>>(r);
                return h;
            } else {
                Variant r;
                const HRESULT h = f(disp, std::get<I>(held).pass()..., r);
                (std::get<I>(held).writeBack(), ...);
                return failed(h) ? h : fromVariant(r, *out);
            }
        }
        (std::make_index_sequence<n>{});
    }
}

} // namespace detail

// The base of a typed proxy for interface Desc; Derived lists the members.
template <class Derived, class Desc>
class Proxy {
public:
    Proxy() = default;
    explicit Proxy(IDispatch* disp) : disp_(disp) {}
    explicit Proxy(const ComPtr<IDispatch>& disp) : disp_(disp.get()) {}

    IDispatch* get() const { return disp_; }
    explicit operator bool() const { return disp_ != nullptr; }

protected:
    // Calls the table's member that proxy member F stands for.
    template <auto F, class... A>
    HRESULT call(A&&... args) const
    {
        constexpr const auto& table = Desc::template table<Derived>;
        using Entries = detail::EntriesOf<decltype(table)>;
        constexpr std::size_t i = detail::entryIndex<F>(static_cast<Entries*>(nullptr));
        static_assert(i < std::tuple_size_v<Entries>, "the proxy member is not in the interface table");
        constexpr DispId id = table[i].id;
        constexpr detail::Kind kind = detail::EntryTraits<std::tuple_element_t<i, Entries>>::kind;
        using Params = typename detail::Signature<std::remove_cv_t<decltype(F)>>::Args;
        // An object that implements the table in this process is called
        // through the line's entry point when it was made for the same
        // parameter types; otherwise, and for every other object, by Invoke.
        // With the mechanism proxy-direct-calls off every object is invoked.
        if constexpr (detail::HasIid<Desc> && detail::DirectFits<kind, Params, A...>::value) {
            if (disp_ && mox::sys::MechanismOn(mox::sys::Mechanism::ProxyDirectCalls)) {
                constexpr std::uint64_t signature =
                    detail::directSignatureOf<id, kind, Params>();
                const std::span<const DirectEntry> entries = disp_->DirectEntries(Desc::iid);
                if (i < entries.size() && entries[i].signature == signature)
                    return detail::directCall<kind>(static_cast<Params*>(nullptr), entries[i].function, disp_,
                                                    std::forward<A>(args)...);
            }
        }
        return detail::proxyCall<kind>(disp_, id, std::forward<A>(args)...);
    }

private:
    IDispatch* disp_ = nullptr;
};

// True when every entry of interface Desc takes, in Server and in the proxy
// Client, parameters that travel as the same automation types, in one kind.
template <class Desc, class Server, class Client>
inline constexpr bool proxyMatches = detail::EntriesMatch<detail::EntriesOf<decltype(Desc::template table<Server>)>,
                                                          detail::EntriesOf<decltype(Desc::template table<Client>)>>::value;

} // namespace mox::com

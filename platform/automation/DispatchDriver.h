#pragma once
// Calling automation members from C++ by DISPID.
//
//   com::invoke(log, IMsgLog::AddT, short(2), "Datei fehlt");         // a method
//   short level; long errors, warnings;
//   com::invoke(log, IMsgLog::Statistics, &level, &errors, &warnings); // out parameters
//   long n = 0;
//   com::getProperty(doc, ICadDoc60::SelectedEntities, n);             // a property's value
//   com::Variant v;
//   com::getProperty(doc, ICadDoc60::SelectedValue, ok, &v, short(10));  // get with parameters
//   com::putProperty(doc, ICadDoc60::Widening, 2.5);                  // the value comes last
//
// Arguments become Variants: numbers, bool, texts, interface pointers and
// Variants by value; pointers (short*, int*, long*, double*, bool*,
// std::string*, Variant*) by reference, their targets updated after the call.
// The result of getProperty/invokeResult may be a Variant or any type a
// Variant converts to.

#include "platform/automation/Dispatch.h"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

namespace mox::com {

namespace detail {

// One argument of a call: its Variant and, for a pointer, the write-back.
template <class A>
struct DriverArg {
    DriverArg(const DriverArg&) = delete;
    Variant v;
    explicit DriverArg(const A& a) : v(a) {}
    HRESULT writeBack() { return S_OK; }
};

template <class T>
requires(std::is_integral_v<
             T> && !std::is_same_v<T, bool> && !std::is_const_v<T> && !std::is_same_v<T, char>) struct DriverArg<T*> {
    using S = std::conditional_t<(sizeof(T) <= 2), short, std::int32_t>;
    DriverArg(const DriverArg&) = delete;
    T* target;
    S temp{};
    Variant v;
    explicit DriverArg(T* p) : target(p)
    {
        if (p) {
            if (narrow(*p, temp) != S_OK)
                temp = 0;
            v = Variant::byRef(&temp);
        } else {
            v = Variant::byRef(static_cast<S*>(nullptr));
        }
    }
    HRESULT writeBack()
    {
        if (target)
            *target = static_cast<T>(temp);
        return S_OK;
    }
};

template <class T>
requires(
    std::is_same_v<
        T, double> || std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, Variant>) struct
    DriverArg<T*> {
    Variant v;
    explicit DriverArg(T* p) : v(Variant::byRef(p)) {}
    HRESULT writeBack() { return S_OK; }
};

template <class R>
HRESULT fromVariant(const Variant& v, R& out)
{
    if constexpr (std::is_same_v<R, Variant>) {
        out = v;
        return S_OK;
    } else if constexpr (std::is_same_v<R, bool>) {
        return v.toBool(out);
    } else if constexpr (std::is_same_v<R, double>) {
        return v.toDouble(out);
    } else if constexpr (std::is_same_v<R, std::string>) {
        return v.toText(out);
    } else if constexpr (std::is_same_v<R, ComPtr<IDispatch>>) {
        return v.toDispatch(out);
    } else if constexpr (std::is_same_v<R, ComPtr<IUnknown>>) {
        return v.toUnknown(out);
    } else if constexpr (std::is_integral_v<R> && sizeof(R) <= 2) {
        short s = 0;
        HRESULT h = v.toShort(s);
        if (h == S_OK)
            out = s;
        return h;
    } else {
        static_assert(std::is_integral_v<R>, "no conversion from Variant to this type");
        std::int32_t l = 0;
        HRESULT h = v.toLong(l);
        if (h == S_OK)
            out = l;
        return h;
    }
}

inline IDispatch* rawDispatch(IDispatch* d) { return d; }
inline IDispatch* rawDispatch(const ComPtr<IDispatch>& d) { return d.get(); }

template <class... A>
HRESULT call(IDispatch* disp, DispId id, std::uint16_t flags, Variant* result, A&&... args)
{
    if (!disp)
        return E_POINTER;
    // Built in place: a by-reference Variant points into its holder.
    std::tuple<DriverArg<std::decay_t<A>>...> holders(args...);
    return std::apply(
        [&](auto&... h) -> HRESULT {
            // Moved, not copied: a write-back reads its holder's own target, never v.
            std::array<Variant, sizeof...(A)> v{std::move(h.v)...};
            HRESULT r = disp->Invoke(id, flags, std::span<Variant>(v), result);
            (h.writeBack(), ...);
            return r;
        },
        holders);
}

} // namespace detail

// Calls method `id`; the result, if any, is dropped.
template <class D, class... A>
HRESULT invoke(const D& disp, DispId id, A&&... args)
{
    return detail::call(detail::rawDispatch(disp), id, DISPATCH_METHOD, nullptr, std::forward<A>(args)...);
}

// Calls method `id` and converts its result into `out`.
template <class D, class R, class... A>
HRESULT invokeResult(const D& disp, DispId id, R& out, A&&... args)
{
    Variant r;
    HRESULT h = detail::call(detail::rawDispatch(disp), id, DISPATCH_METHOD, &r, std::forward<A>(args)...);
    return failed(h) ? h : detail::fromVariant(r, out);
}

// Reads property `id` (with its parameters, if any) into `out`.
template <class D, class R, class... A>
HRESULT getProperty(const D& disp, DispId id, R& out, A&&... args)
{
    Variant r;
    HRESULT h = detail::call(detail::rawDispatch(disp), id, DISPATCH_PROPERTYGET, &r, std::forward<A>(args)...);
    return failed(h) ? h : detail::fromVariant(r, out);
}

// Writes property `id`: its parameters, if any, then the value as the last argument.
template <class D, class... A>
HRESULT putProperty(const D& disp, DispId id, A&&... args)
{
    return detail::call(detail::rawDispatch(disp), id, DISPATCH_PROPERTYPUT, nullptr, std::forward<A>(args)...);
}

// Calls a member by name (for tools and tests; modules use the fixed DISPIDs).
template <class D, class... A>
HRESULT invokeByName(const D& disp, std::string_view name, A&&... args)
{
    IDispatch* d = detail::rawDispatch(disp);
    if (!d)
        return E_POINTER;
    DispId id = 0;
    HRESULT h = d->GetIDsOfNames(name, &id);
    return failed(h) ? h : invoke(d, id, std::forward<A>(args)...);
}

} // namespace mox::com

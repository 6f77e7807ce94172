#pragma once
// The root of every automation interface: reference counting and interface
// queries by identifier, plus ComPtr, the smart pointer that holds one
// reference.
//
// An interface is an abstract class with `static constexpr Guid iid` and
// `using Parent = <the interface it extends>`; objects answer queries for the
// interface and every parent up to IUnknown (see Object.h).

#include "platform/automation/Guid.h"
#include "platform/automation/HResult.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace mox::com {

using ULONG = std::uint32_t;

struct IUnknown {
    static constexpr Guid iid{"{5D5C4A1E-5DE9-41E4-B01A-8ACB8E27052C}"};

    // On success *object holds the interface `iid` with one reference for the caller.
    virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default; // objects end through Release, never through delete
};

template <class I>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own (the caller keeps its one).
    ComPtr(I* p) : p_(p) { addRef(); }
    ComPtr(const ComPtr& o) : p_(o.p_) { addRef(); }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, I*> ComPtr(const ComPtr<U>& o) : p_(o.get()) { addRef(); }
    ~ComPtr() { release(); }

    ComPtr& operator=(ComPtr o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }

    // Wraps a pointer whose reference the caller hands over (a result of
    // QueryInterface, CreateInstance, ...).
    static ComPtr adopt(I* p)
    {
        ComPtr c;
        c.p_ = p;
        return c;
    }

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    I& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Releases the held interface and gives the address for an out parameter.
    I** put()
    {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    // Hands the reference to the caller.
    I* detach() { return std::exchange(p_, nullptr); }
    void reset() { release(), p_ = nullptr; }

    // Queries the held object for interface Q; null when it has none.
    template <class Q>
    ComPtr<Q> query() const
    {
        ComPtr<Q> q;
        if (p_)
            p_->QueryInterface(Q::iid, q.putVoid());
        return q;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

private:
    void addRef()
    {
        if (p_)
            p_->AddRef();
    }
    void release()
    {
        if (p_)
            p_->Release();
    }
    I* p_ = nullptr;
};

// Whether interface I is, or extends, the interface `iid`.
template <class I>
constexpr bool interfaceMatches(const Guid& iid)
{
    if (iid == I::iid)
        return true;
    if constexpr (requires { typename I::Parent; })
        return interfaceMatches<typename I::Parent>(iid);
    else
        return false;
}

// The pointer to hand out for a query of `iid` on p: the subobject of the
// matching interface, so that the caller may cast the void* back to it. An
// implementation helper (Dispatch<>, ConnectionPointContainer) names the
// interface type it stands for as `Interface`.
template <class I>
void* interfaceCast(I* p, const Guid& iid)
{
    if (iid == I::iid) {
        if constexpr (requires { typename I::Interface; })
            return static_cast<typename I::Interface*>(p);
        else
            return p;
    }
    if constexpr (requires { typename I::Parent; })
        return interfaceCast<typename I::Parent>(p, iid);
    else
        return nullptr;
}

} // namespace mox::com

#pragma once
// The reference-counted base of every object the automation layer hands out.
//
//   class CMsgLog : public com::Object<CMsgLog, com::Dispatch<CMsgLog, IMsgLog>> { ... };
//   com::ComPtr<CMsgLog> log = CMsgLog::create();
//
// Object<Derived, Interfaces...> derives from each interface, answers
// QueryInterface for every interface in the list and their parents (the first
// one for IUnknown), counts references and deletes itself at the last Release.
// Every live object counts in its module's object count, so DllCanUnloadNow
// keeps the module loaded while any of its objects lives.

#include "platform/automation/Unknown.h"

#include <atomic>
#include <utility>

namespace mox::com {

// Counts of this module (this shared object or program): live objects and
// LockServer locks.
void moduleObjectCreated();
void moduleObjectDestroyed();
long moduleObjectCount();
void moduleLock();
void moduleUnlock();
long moduleLockCount();

template <class Derived, class First, class... Rest>
class Object : public First, public Rest... {
public:
    Object() { moduleObjectCreated(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A new object with one reference, held by the returned pointer.
    template <class... A>
    static ComPtr<Derived> create(A&&... args)
    {
        return ComPtr<Derived>(new Derived(std::forward<A>(args)...));
    }

    HRESULT QueryInterface(const Guid& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::iid)
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            find<First, Rest...>(iid, object);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG r = --refs_;
        if (r == 0)
            delete this;
        return r;
    }

    // The object's identity as IUnknown, without a reference of its own.
    IUnknown* identity() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

protected:
    virtual ~Object() { moduleObjectDestroyed(); }

private:
    template <class I, class... More>
    void find(const Guid& iid, void** object)
    {
        if (interfaceMatches<I>(iid))
            *object = interfaceCast<I>(static_cast<I*>(this), iid);
        else if constexpr (sizeof...(More) > 0)
            find<More...>(iid, object);
    }

    std::atomic<ULONG> refs_{0};
};

} // namespace mox::com

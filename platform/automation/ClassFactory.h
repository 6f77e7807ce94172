#pragma once
// Class factories: what DllGetClassObject hands out for one class of a module.

#include "platform/automation/Unknown.h"

namespace mox::com {

struct IClassFactory : IUnknown {
    static constexpr Guid iid{"{E20C6920-69BF-4F85-AE61-9B2F57C42DD3}"};
    using Parent = IUnknown;

    // A new object, queried for `iid`. `outer` must be null (no aggregation).
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    // Keeps the module loaded (DllCanUnloadNow) while locked.
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

} // namespace mox::com

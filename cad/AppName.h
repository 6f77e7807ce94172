#pragma once
// The process-wide registry of extended-data application names (group 1001).
// Each name is one reference-counted entry; groups that carry the name hold a
// reference, and so does the drawing whose file registered it, until it is
// reset or destroyed. Outside the library an application is named by its
// 32-bit handle from the registry's handle table, never by the entry's
// address. Names are hashed: look-ups do not grow with their number.

#include "base/SimpleNode.h"
#include "cad/HeapString.h"

#include <cstdint>

class CAppName : public CSimpleNode {
public:
    // The existing entry of that name or a new one (count 0).
    static CAppName* Register(const char* name);
    // n < 1: the entry whose name equals name; n >= 1: the entry whose name is
    // exactly the first n bytes of name.
    static CAppName* Find(const char* name, int n = 0);
    static CAppName* Lookup(const char* name, int n = 0) { return Find(name, n); }
    // The entry a handle names, null for 0 or a handle of a deleted entry.
    static CAppName* FromHandle(std::uint32_t handle);
    // Entries in the registry (for tests and diagnostics).
    static int Count();

    void AddRef() { ++references_; }
    // Drops one reference; below 1 the entry leaves the registry and is
    // deleted. The caller's pointer is cleared.
    static void Release(CAppName*& entry);

    const char* Name() const { return name_.CStr(); }
    std::uint32_t Handle() const { return handle_; }
    int References() const { return references_; }

private:
    explicit CAppName(const char* name);
    ~CAppName() override;

    int references_ = 0;
    CHeapString name_;
    std::uint32_t handle_ = 0;
};

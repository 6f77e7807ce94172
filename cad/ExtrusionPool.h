#pragma once
// The module-wide shared extrusion directions of all entities. Entities with
// the same direction (within 1e-6) hold one reference-counted entry; the
// default direction (0, 0, 1) has none and is named by the null entry. Of
// several entries within the tolerance the newest is shared. Entries are
// found through a hashed grid of their directions, so acquiring and releasing
// cost the same however many directions a drawing brings.

#include "base/SimpleNode.h"
#include "cad/Point3D.h"

class CCoordSystem;

class CExtrusionEntry : public CSimpleNode {
public:
    const CPoint3D& Direction() const { return direction_; }
    int References() const { return references_; }

private:
    friend class CExtrusionPool;
    explicit CExtrusionEntry(const CPoint3D& d) : direction_(d) {}

    CPoint3D direction_;
    int references_ = 1;
    unsigned long long serial_ = 0; // order of creation: the newest match wins
};

class CExtrusionPool {
public:
    // The shared entry for the direction, one reference more; null for the
    // default direction (or when no entry could be made).
    static CExtrusionEntry* Acquire(const CPoint3D& direction);
    // Drops one reference; the last one unlinks and deletes the entry.
    static void Release(CExtrusionEntry* entry);
    // Sets the object coordinate system of the entry, or clears it for null.
    static void SetupOcs(CCoordSystem& system, const CExtrusionEntry* entry);
    static double X(const CExtrusionEntry* entry) { return entry ? entry->Direction().x : 0.0; }
    static double Y(const CExtrusionEntry* entry) { return entry ? entry->Direction().y : 0.0; }
    static double Z(const CExtrusionEntry* entry) { return entry ? entry->Direction().z : 1.0; }
    // The default direction (0, 0, 1).
    static const CPoint3D& Default();
    // Entries in the pool (for tests and diagnostics).
    static int Count();
};

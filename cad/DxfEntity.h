#pragma once
// Prototype of a DXF entity while it is read: the DXF reader keeps one
// prototype per entity type, pours the groups of the current entity into it
// and, when the entity ends, hands it to the builder's factory of its type.
// This generic prototype takes what every entity has (layer, colour,
// thickness, extrusion, extended data) and stands for every type the reader
// does not know (kind kOther: its groups are skipped).

#include "base/SimpleList.h"
#include "cad/DxfColor.h"
#include "cad/EntityIds.h"
#include "cad/Point3D.h"

class CDxfGroupReader;
class CLayer;
class IDxfBuilder;

class CDxfEntity {
public:
    // The kinds (kLine, kOther, ...) as members, for the prototypes and their users.
    using enum EntityKind::Id;

    CDxfEntity() = default;
    CDxfEntity(const CDxfEntity&) = delete;
    CDxfEntity& operator=(const CDxfEntity&) = delete;
    virtual ~CDxfEntity();

    // Whether a following group 0 with this name continues the current entity.
    virtual bool AcceptsSubEntity(const char* name);
    virtual void Reset();
    // Flushes data still pending before the entity is delivered.
    virtual void Complete() {}
    virtual void ReadGroup(IDxfBuilder& builder, CDxfGroupReader& group);
    virtual int Kind() const { return kOther; }
    // The largest size, in drawing units, that the entity's values give
    // beyond its coordinates (which the group reader measures): a radius, an
    // arc radius that a bulge implies, a scale. The reader skips an entity
    // whose values reach beyond the bound a machine program can hold.
    virtual double Reach() const { return 0.0; }

    // Extended-data groups and block attributes. They are kept newest first
    // (appending to a singly linked chain would walk it every time); the
    // stored entity takes them over in file order and leaves the list empty.
    void AddRecord(CSimpleNode* record) { records_.link(record, false); }
    void TakeRecords(CSimpleList& target);
    bool HasRecords() const { return records_.getFirst() != nullptr; }
    // An entity without a group 8 lies on layer "0".
    void EnsureLayer(IDxfBuilder& builder);
    const CPoint3D& Extrusion() const { return extrusion_; }
    CLayer* Layer() const { return layer_; }
    const CDxfColor& Colour() const { return colour_; }
    double Thickness() const { return thickness_; }

protected:
    CSimpleList records_;
    CPoint3D extrusion_{0, 0, 1};
    CLayer* layer_ = nullptr;
    CDxfColor colour_;
    double thickness_ = 0.0;
};

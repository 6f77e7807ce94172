#pragma once
// What the DXF reader hands its results to. The reader knows no drawing: it
// turns the file's groups into plain records (a header variable, a layer,
// a block with its header, an entity prototype filled with its values) and
// gives them to this interface, which the drawing implements. The reader's
// failures stay the reader's (its result code and line); a builder reports
// only a header value it could not take.

class CAppName;
class CArcEntity;
class CBlock;
class CCircleEntity;
class CDimensionEntity;
class CEllipseEntity;
class CEntityAttributes;
class CInsertEntity;
class CLayer;
class CLineEntity;
class CPolylineEntity;
class CSolidEntity;
class CSplineEntity;
class CTextEntity;

// One header variable: its name ("$DIMTXT"), the group code of its value and
// the value line as the file holds it (numbers are read from it with
// dxf::ToReal and dxf::ToInt).
struct DxfHeaderVariable {
    const char* name;
    int code;
    const char* value;
    long length;
    int line; // of the value line
};

class IDxfBuilder {
public:
    enum class HeaderResult { kIgnored, kTaken, kBadNumber };
    // A variable the builder does not know is ignored; a known one whose value
    // is no number fails the read at the value's line.
    virtual HeaderResult SetHeaderVariable(const DxfHeaderVariable& variable) = 0;

    // A layer by name, added when missing; a null name always appends a new
    // unnamed layer (a layer table entry whose name follows).
    virtual CLayer* FindOrAddLayer(const char* name) = 0;
    virtual void SetLayerName(CLayer& layer, const char* name) = 0;
    virtual CBlock* FindBlock(const char* name) const = 0;
    virtual CBlock* FindOrAddBlock(const char* name) = 0;
    // An extended-data application the file registered (group 1001).
    virtual void HoldAppName(CAppName* app) = 0;

    // The factories: a new stored entity from the prototype, or null. A factory
    // may take data over from the prototype: the reader resets it after each entity.
    virtual CEntityAttributes* CreateText(CTextEntity& prototype) = 0;
    virtual CEntityAttributes* CreateSolid(CSolidEntity& prototype) = 0;
    virtual CEntityAttributes* CreateDimension(CDimensionEntity& prototype) = 0;
    virtual CEntityAttributes* CreateSpline(CSplineEntity& prototype) = 0;
    virtual CEntityAttributes* CreateLine(CLineEntity& prototype) = 0;
    virtual CEntityAttributes* CreatePolyline(CPolylineEntity& prototype) = 0;
    virtual CEntityAttributes* CreateInsert(CInsertEntity& prototype) = 0;
    virtual CEntityAttributes* CreateEllipse(CEllipseEntity& prototype) = 0;
    virtual CEntityAttributes* CreateCircle(CCircleEntity& prototype) = 0;
    virtual CEntityAttributes* CreateArc(CArcEntity& prototype) = 0;
    // A created entity into the block (the one whose entities the reader is
    // reading, not yet the builder's), or without a block into the drawing.
    virtual void AddEntity(CEntityAttributes* entity, CBlock* block) = 0;

protected:
    ~IDxfBuilder() = default;
};

#pragma once
// A drawing whose stored entities keep the prototype's values as read, and
// answer the main group codes of their type. The drawing module builds its
// own entity views; this one serves the reader's tests, the benchmark and
// the command-line check of a drawing.

#include "cad/BulgeVertex.h"
#include "cad/Drawing.h"
#include "cad/EntityAttributes.h"
#include "cad/SplineCurve.h"

#include <string>
#include <vector>

class CPlainEntity : public CEntityAttributes {
public:
    using CEntityAttributes::CEntityAttributes;
    bool ExtendBox(CBoundingBox& drawingBox, CBoundingBox& scratch) override;
    void SetFilePosition(long position, int line) override
    {
        position_ = position;
        line_ = line;
    }
    long FilePosition() const { return position_; }
    int FileLine() const { return line_; }

protected:
    virtual void ExtendPoints(CBoundingBox& box) const = 0;

private:
    long position_ = 0;
    int line_ = 0;
};

// CIRCLE, ARC, ELLIPSE, LINE: the base point, a second point (line end,
// ellipse major axis) and three numbers (radius or axis ratio, start and end).
class CPlainCurve : public CPlainEntity {
public:
    CPlainCurve(CDxfEntity& prototype, const CPoint3D& base, const CPoint3D& second, double r, double s, double e)
        : CPlainEntity(prototype), base(base), second(second), r(r), s(s), e(e)
    {}
    bool GetValue(int code, CAttributeValue& value) const override;

    CPoint3D base, second;
    double r, s, e;

protected:
    void ExtendPoints(CBoundingBox& box) const override;
};

class CPlainPolyline : public CPlainEntity {
public:
    using CPlainEntity::CPlainEntity;
    bool GetValue(int code, CAttributeValue& value) const override;

    std::vector<CBulgeVertex> vertices;
    bool closed = false;
    bool lightWeight = false;
    double elevation = 0.0;

protected:
    void ExtendPoints(CBoundingBox& box) const override;
};

class CPlainSpline : public CPlainEntity {
public:
    using CPlainEntity::CPlainEntity;
    bool GetValue(int code, CAttributeValue& value) const override;

    CSplineCurve curve;
    int degree = 0, controlCount = 0, knotCount = 0, fitCount = 0, controlRead = 0;
    unsigned flags = 0;

protected:
    void ExtendPoints(CBoundingBox& box) const override;
};

class CPlainInsert : public CPlainEntity {
public:
    using CPlainEntity::CPlainEntity;
    bool GetValue(int code, CAttributeValue& value) const override;

    CBlock* block = nullptr;
    CPoint3D base;
    CPoint3D scale{1, 1, 1};
    double rotation = 0.0, columnSpacing = 0.0, rowSpacing = 0.0;
    int rows = 1, columns = 1;

protected:
    void ExtendPoints(CBoundingBox& box) const override;
};

// SOLID and DIMENSION: up to four points, a number and a text.
class CPlainOther : public CPlainEntity {
public:
    using CPlainEntity::CPlainEntity;
    bool GetValue(int code, CAttributeValue& value) const override;

    CPoint3D points[4];
    double number = 0.0;
    int type = 0;
    CBlock* block = nullptr;
    std::string text;

protected:
    void ExtendPoints(CBoundingBox& box) const override;
};

class CPlainDrawing : public CDrawing {
public:
    ~CPlainDrawing() override = default;
    CEntityAttributes* CreateText(CTextEntity& prototype) override;
    CEntityAttributes* CreateSolid(CSolidEntity& prototype) override;
    CEntityAttributes* CreateDimension(CDimensionEntity& prototype) override;
    CEntityAttributes* CreateSpline(CSplineEntity& prototype) override;
    CEntityAttributes* CreateLine(CLineEntity& prototype) override;
    CEntityAttributes* CreatePolyline(CPolylineEntity& prototype) override;
    CEntityAttributes* CreateInsert(CInsertEntity& prototype) override;
    CEntityAttributes* CreateEllipse(CEllipseEntity& prototype) override;
    CEntityAttributes* CreateCircle(CCircleEntity& prototype) override;
    CEntityAttributes* CreateArc(CArcEntity& prototype) override;
};

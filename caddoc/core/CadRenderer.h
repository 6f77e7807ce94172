#pragma once
// The drawing renderer: fits the loaded drawings into a window, maps world
// points to device pixels, keeps the colour table of the DXF colour numbers,
// paints the background with the zero-point marks and offers the primitives
// that entity views and vertex contours draw with. It paints through the UI
// layer's device context; the mapping, fit and colour rules are plain
// arithmetic that tests drive without painting.

#include "base/SimpleList.h"
#include "base/SimpleNode.h"
#include "cad/CoordSystem.h"
#include "platform/ui/DeviceContext.h"

#include <cstdint>
#include <string>

class CBoundingBox;
class CCadRenderer;
class CEntityView;
class CCoordSystem;
class CSamplingContext;

// What the renderer paints and fits: the loaded documents of a drawing
// document. Each document draws itself (its placement, the marking or the
// normal pass over its entities) through the renderer.
class CRenderDocuments {
public:
    virtual ~CRenderDocuments() = default;
    virtual bool HasLoadedDocument() const = 0;
    // Extends the box by every entity not on a frozen or off layer.
    virtual void ExtendVisible(CBoundingBox& box) = 0;
    virtual void DrawDocuments(CCadRenderer& renderer) = 0;
    // Every document's selection reset as by a selection without criterion.
    virtual void ResetSelection() = 0;
};

// What the step viewer's panes draw: an entity view's preview (the entity
// view implements it).
class CPreviewEntity {
public:
    virtual ~CPreviewEntity() = default;
    virtual bool ExtendPreviewBox(CBoundingBox* box, const CCoordSystem* system, int value,
                                  CSamplingContext* context) = 0;
    virtual void DrawPreview(CCadRenderer& renderer, int value, CSamplingContext* context) = 0;
};

// An entity whose sampling the step viewer shows; matches by entity.
class CPreviewItem : public CSimpleNode {
public:
    CPreviewItem(CPreviewEntity* view, int value, CSamplingContext* context)
        : view(view), value(value), context(context)
    {}
    std::int32_t match(CSimpleNode* other, std::int32_t key) override;

    CPreviewEntity* view;
    int value;
    CSamplingContext* context;
};

class CCadRenderer : public CSimpleList {
public:
    enum : std::uint32_t {
        kDisplayNormal = 0x01,
        kDisplayOverlay = 0x02,
        kSelectionMarking = 0x10,
        kNormalDrawing = 0x20,
        kDisplayLoading = 0x40,
        kLocked = 0x200,
        kFitPending = 0x400,
    };
    enum : int { kDimmed = 256, kBackground = 257, kZeroPoint = 258, kColours = 259 };
    enum : int { kPainted = 0, kIsLocked = 512, kNoDeviceContext = 2048 };

    CCadRenderer();
    ~CCadRenderer() override;

    void ApplyCommand(int command);
    std::uint32_t Mode() const { return mode_; }

    void SetBackground(mox::ui::ColorRef colour);
    void SetZeroPointColour(mox::ui::ColorRef colour);
    mox::ui::ColorRef Background() const { return colours_[kBackground]; }
    mox::ui::ColorRef ZeroPointColour() const { return colours_[kZeroPoint]; }
    mox::ui::ColorRef Colour(int index) const;

    void SetDocumentSource(CRenderDocuments* documents) { documents_ = documents; }
    CRenderDocuments* DocumentSource() const { return documents_; }
    bool AttachPreview(CPreviewEntity* view, int value, CSamplingContext* context);

    int Draw(mox::ui::DeviceContext* dc, const mox::ui::Rect& bounds, const mox::ui::Rect& invalid);
    bool Resize(int width, int height);
    bool SetClientRect(const mox::ui::Rect& rect);
    const mox::ui::Rect& ClientRect() const { return client_; }
    // Fits the view to the extents of the documents and preview items.
    void Fit();

    void SelectColour(int index);
    int CurrentColour() const { return penIndex_; }

    mox::ui::Point WorldToDevice(const CPoint3D& p) const;
    void WorldToDeviceExact(const CPoint3D& p, double* x, double* y) const;
    // Device pixels per drawing unit for sampling arcs and curves:
    // |mean axis scale of the current system| times the horizontal scale.
    double PixelsPerUnit() const;

    void MoveTo(const CPoint3D& p);
    void LineTo(const CPoint3D& p);
    void Dot(const CPoint3D& p);
    void FillPolygon(int n, const CPoint3D* points);
    void DrawMarker(const CPoint3D& p, int width, int height);
    void DrawGrips(int n, const CPoint3D* points);
    void DrawDirection(const CPoint3D& direction, double length);
    void DrawArrow(const CPoint3D& p, double angle);
    mox::ui::Point DrawTextAt(mox::ui::Point at, int dx, int dy, const std::string& text, bool keepInside);

    // The placement in force while drawing (identity at the start of a paint).
    CCoordSystem& System() { return system_; }
    const CCoordSystem& System() const { return system_; }
    CEntityView* CurrentInsert() const { return insert_; }
    CEntityView* SetCurrentInsert(CEntityView* insert);
    mox::ui::DeviceContext* DC() const { return dc_; }

    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    mox::ui::Point OriginDevice() const { return originDevice_; }
    const CPoint3D& OriginWorld() const { return originWorld_; }
    const mox::ui::Point* ZeroPointSymbol() const { return zeroSymbol_; }

private:
    void ResetScale();
    void UpdateScales();
    void ComputeZeroSymbol();
    void PaintBackground(const mox::ui::Rect& invalid);
    void DrawCross(mox::ui::Point at, int penStyle, mox::ui::ColorRef colour, bool symbol);

    CCoordSystem system_;
    int previewValue_ = 0;
    std::uint32_t mode_ = kNormalDrawing | kFitPending;
    CEntityView* insert_ = nullptr;
    mox::ui::DeviceContext* dc_ = nullptr;
    mox::ui::Point originDevice_;
    CPoint3D originWorld_;
    mox::ui::Point zeroSymbol_[7];
    double scaleX_ = 1.0, scaleY_ = -1.0, zoom_ = 1.0;
    double effX_ = 1.0, effY_ = -1.0, signX_ = 1.0, signY_ = -1.0;
    mox::ui::ColorRef colours_[kColours];
    mox::ui::Rect client_;
    int penIndex_ = -1;
    CRenderDocuments* documents_ = nullptr;
};

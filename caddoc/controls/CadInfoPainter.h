#pragma once
// How the rows of the drawing information tree look: the drawing row with
// its file path and angle field, the layer row with its three switches, the
// block row and the entity rows with colour, layer and block cells and the
// entity's information lines. Positions are relative to the row's text
// rectangle; the metrics come from the first measuring with a device context
// and are taken again after a language change.

#include "platform/ui/DeviceContext.h"

#include <QImage>

#include <string>

class CBlock;
class CEntityView;
class CLayer;

namespace mox::caddoc {

class CCadDocument;

struct CInfoMetrics {
    bool loaded = false;
    int digitWidth = 7;
    int colourCellWidth = 42;
    int lineHeight = 15;
    std::string degrees = "° Grad";

    // From a device context's font and the module's texts.
    void Load(ui::DeviceContext& dc);
};

namespace infopaint {

constexpr int kCellIcon = 14;
// The x ranges of a layer row's three switches (relative to the text).
constexpr int kOffEnd = 13, kLockedEnd = 27, kFrozenEnd = 41;

// The angle as the row shows it: "%f" without trailing zeros and point.
std::string AngleText(double degrees);
// The angle field of a drawing row whose text area is width x height.
ui::Rect AngleField(const CInfoMetrics& m, int rowHeight, int textHeight);

void DrawDrawingRow(ui::DeviceContext& dc, const ui::Rect& text, const CInfoMetrics& m, int textHeight,
                    const std::string& path, double angle);
void DrawLayerRow(ui::DeviceContext& dc, const ui::Rect& text, const CInfoMetrics& m, const CLayer& layer);
void DrawBlockRow(ui::DeviceContext& dc, const ui::Rect& text, const CInfoMetrics& m, const CBlock& block);
void DrawEntityRow(ui::DeviceContext& dc, const ui::Rect& text, const CInfoMetrics& m, CEntityView& entity,
                   unsigned infoFlags);
// The cell icon (0-13) at a point.
void DrawCellIcon(ui::DeviceContext& dc, int icon, int x, int y);

// The tree's type icons, 17 types of 15 x 15 pixels stacked, image left, mask right.
QImage TypeIconStrip();
constexpr int kTypeIconGrid = 15;

} // namespace infopaint
} // namespace mox::caddoc

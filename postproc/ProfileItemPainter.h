#pragma once
// Draws a profile object as its tree item, into the tree's device context at
// the item's text rectangle, by the layout of ProfileItems. The marks and
// icons (disabled mark, warning and error marks, free-macro kinds, zero-point
// corners, check boxes) are drawn as small vector figures in their cells.

#include "platform/ui/Gdi.h"
#include "postproc/ProfileItems.h"

class QImage;

namespace mox::ui {
class DeviceContext;
}

namespace mox::postproc {

class CTreeObject;

class ProfileItemPainter {
public:
    // Colours of the figures, for the painter and for tests that look for them.
    static constexpr ui::ColorRef kDisabledColor = ui::rgb(200, 0, 0);
    static constexpr ui::ColorRef kWarningColor = ui::rgb(230, 170, 0);
    static constexpr ui::ColorRef kErrorColor = ui::rgb(220, 0, 0);
    static constexpr ui::ColorRef kHighlightColor = ui::rgb(0, 120, 215);
    static constexpr ui::ColorRef kIconColor = ui::rgb(64, 64, 64);
    static constexpr ui::ColorRef kFrameColor = ui::rgb(0, 0, 0);
    static constexpr ui::ColorRef kCheckColor = ui::rgb(0, 0, 0);

    static constexpr ui::ColorRef kSectionIconColor = ui::rgb(40, 80, 160);
    static constexpr ui::ColorRef kOptionIconColor = ui::rgb(40, 140, 60);
    static constexpr int kTypeIconGrid = 21;
    static constexpr int kTypeIconWidth = 20;

    // The tree's type icons as one strip: per item type (0 to 17) a row of
    // kTypeIconGrid pixels, the image in the left column and its mask (black
    // where the icon is) in the right one. Sections (types 1 to 7) show a
    // blue folder, options (8 to 17) a green dot; type 0 stays empty.
    static QImage TypeIconStrip();

    static void Draw(const CTreeObject& object, ui::DeviceContext& dc, ui::Point origin, const ItemGeometry& g);

    // The figures' places, relative to the text rectangle (for hit tests of
    // the user's eye and for tests).
    static ItemRect DisabledMark(const CTreeObject& object, const ItemGeometry& g);
    static ItemRect MacroKindCell(const ItemGeometry& g, int cell);
    static ItemRect ZeroPointCell(const ItemGeometry& g, int cell);
    static ItemRect CheckBox(const ItemGeometry& g, int line);
};

} // namespace mox::postproc

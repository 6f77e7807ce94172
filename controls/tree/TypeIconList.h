#pragma once
// The type icons of one tree control: images (with masks) of one size, a
// frame around each, and an optional monochrome shadow per icon painted in a
// colour halfway between the shadow colour and the row background. Item type
// T has an icon when 0 <= T < count().

#include "controls/tree/FrameStyle.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DeviceContext.h"

#include <vector>

namespace mox::tree {

class CTypeIconList {
public:
    CFrameStyle& frame() { return frame_; }
    const CFrameStyle& frame() const { return frame_; }

    // Icons from a strip: columns image, [mask], [shadow]; one row of
    // gridHeight pixels per icon. The strip stays the caller's. False for a
    // missing strip, a non-positive grid height or a strip too small for one
    // cell.
    bool createFromStrip(const ui::Bitmap* strip, int gridHeight, bool mask, bool shadow, ui::ColorRef shadowColour);
    // An empty masked list of images imageWidth x imageHeight; false (and no
    // list) for sizes that are not positive.
    bool createEmpty(int imageWidth, int imageHeight);
    // Replaces one icon, both bitmaps stretched to the image size. False for
    // an index without icon; true otherwise, also when picture is missing
    // (nothing is replaced then).
    bool replace(int index, const ui::Bitmap* picture, const ui::Bitmap* mask);
    void clear();

    int count() const { return int(images_.size()); }
    bool hasList() const { return hasList_; }
    bool hasIcon(int type) const { return type >= 0 && type < count(); }
    int imageWidth() const { return width_; }
    int imageHeight() const { return height_; }
    // Cell sizes with the frame, whatever the type.
    int cellWidth() const { return width_ + 2 * frame_.width(); }
    int cellHeight() const { return height_ + 2 * frame_.width(); }
    // Cell sizes for a type: 0 when the type has no icon.
    int cellWidth(int type) const { return hasIcon(type) ? cellWidth() : 0; }
    int cellHeight(int type) const { return hasIcon(type) ? cellHeight() : 0; }
    const ui::Bitmap& image(int index) const { return images_.at(std::size_t(index)); }
    const ui::Bitmap& mask(int index) const { return masks_.at(std::size_t(index)); }
    const ui::Bitmap& shadow() const { return shadow_; }
    bool masked() const { return masked_; }

    // Frame, shadow and the image with its mask at (x, y); mem is a memory
    // context the drawing may select bitmaps into.
    void draw(ui::DeviceContext& dc, int type, int x, int y, ui::DeviceContext& mem) const;

private:
    CFrameStyle frame_;
    std::vector<ui::Bitmap> images_;
    std::vector<ui::Bitmap> masks_;
    ui::Bitmap shadow_;
    ui::ColorRef shadowColour_ = 0;
    bool masked_ = false;
    bool hasList_ = false;
    int width_ = 0;
    int height_ = 0;
};

} // namespace mox::tree

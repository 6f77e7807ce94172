#include "platform/ui/SysColors.h"

#include <array>

namespace mox::ui {

namespace {
// The classic desktop scheme.
constexpr std::array<ColorRef, 31> kColors = {
    rgb(192, 192, 192), // scroll bar
    rgb(0, 128, 128), // desktop
    rgb(0, 0, 128), // active caption
    rgb(128, 128, 128), // inactive caption
    rgb(192, 192, 192), // menu
    rgb(255, 255, 255), // window
    rgb(0, 0, 0), // window frame
    rgb(0, 0, 0), // menu text
    rgb(0, 0, 0), // window text
    rgb(255, 255, 255), // caption text
    rgb(192, 192, 192), // active border
    rgb(192, 192, 192), // inactive border
    rgb(128, 128, 128), // application workspace
    rgb(0, 0, 128), // highlight
    rgb(255, 255, 255), // highlight text
    rgb(192, 192, 192), // button face
    rgb(128, 128, 128), // button shadow
    rgb(128, 128, 128), // gray text
    rgb(0, 0, 0), // button text
    rgb(192, 192, 192), // inactive caption text
    rgb(255, 255, 255), // button highlight
    rgb(0, 0, 0), // 3D dark shadow
    rgb(192, 192, 192), // 3D light
    rgb(0, 0, 0), // tooltip text
    rgb(255, 255, 225), // tooltip background
    rgb(192, 192, 192), // (unused slot 25)
    rgb(0, 0, 255), // hot-tracked item
    rgb(16, 132, 208), // gradient of the active caption
    rgb(181, 181, 181), // gradient of the inactive caption
    rgb(0, 0, 128), // menu highlight
    rgb(192, 192, 192), // menu bar
};
} // namespace

ColorRef sysColor(int index)
{
    if (index < 0 || index >= int(kColors.size()))
        return 0;
    return kColors[std::size_t(index)];
}

ColorRef translateColor(std::uint32_t oleColor)
{
    if ((oleColor & 0xFF000000u) == 0x80000000u)
        return sysColor(int(oleColor & 0xFFFFu));
    return oleColor & 0x00FFFFFFu;
}

} // namespace mox::ui

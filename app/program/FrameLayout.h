#pragma once
// The stored layout of the main window: its rectangle (and whether it was
// maximised) and the sizes of its three panes, each the default value of its
// own key under HKEY_CURRENT_USER "Software\Dorvan\Mox\Settings", with "0" or
// "1" appended for a start with "Convert=" 0 or 1, so batch starts keep their
// own layout apart from interactive ones.

#include <optional>
#include <string>

namespace mox::app {

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct LayoutSize {
    int width = 0, height = 0;
    friend bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

// Sizes of the three panes.
struct PaneSizes {
    LayoutSize view; // drawing view, upper right
    LayoutSize work; // message list and profile editor, lower right
    LayoutSize info; // drawing information, left
    friend bool operator==(const PaneSizes&, const PaneSizes&) = default;
};

class CFrameLayout {
public:
    explicit CFrameLayout(int convertMode) : convertMode_(convertMode) {}

    static constexpr const char* kMain = "\\FMAIN";
    static constexpr const char* kView = "\\FVIEW";
    static constexpr const char* kWork = "\\FWORK";
    static constexpr const char* kInfo = "\\FINFO";

    // "Software\Dorvan\Mox\Settings" + "0"/"1" for convert mode 0/1 + sub-key.
    std::string GetLayoutKeyPath(const char* subKey) const;

    // The stored window: maximised (position not taken), or the rectangle when
    // all four numbers can be read; none otherwise.
    struct Window {
        bool maximized = false;
        std::optional<LayoutRect> rect;
    };
    Window ReadWindow() const;
    // The panes: first-start defaults for a client area W x H (drawing view
    // two thirds of the height, information pane width 0), replaced number by
    // number by what is stored.
    PaneSizes ReadPanes(int clientWidth, int clientHeight) const;

    bool WriteWindow(const LayoutRect& rect, bool maximized) const;
    bool WritePanes(const PaneSizes& panes) const;

    // What closing the window stores: nothing when it was last minimised.
    // sizeType: 0 restored, 1 minimised, 2 maximised.
    bool Store(int lastSizeType, const LayoutRect& rect, bool maximized, const PaneSizes& panes) const;

private:
    std::optional<std::string> read(const char* subKey) const;
    bool write(const char* subKey, const std::string& value) const;

    int convertMode_;
};

} // namespace mox::app

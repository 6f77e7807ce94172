#pragma once
// Fonts of the UI layer. The default GUI font is a fixed face and pixel size
// without antialiasing, so that metrics and text pixels are the same on every
// machine.

#include <QFont>

namespace mox::ui {

struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

class Font {
public:
    Font(); // the default GUI font
    explicit Font(const QFont& font);
    // A font by face name and point size (96 dots per inch), as dialog
    // templates name it; the classic dialog faces map to the default face.
    static Font fromFace(const std::string& face, int pointSize, int weight = 400, bool italic = false);
    static const Font& defaultGui();

    const QFont& qfont() const { return font_; }
    TextMetrics metrics() const;
    friend bool operator==(const Font& a, const Font& b) { return a.font_ == b.font_; }

private:
    QFont font_;
};

} // namespace mox::ui

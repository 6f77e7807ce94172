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

// Sets the system's font database up: its configuration files parsed, every
// font listed. Done anyway by the first text measurement; a program calls it
// on a thread beside its start so that the measurement finds it ready. Every
// function of the database takes its lock, so a measurement meanwhile waits
// until the listing is complete. Needs the application object.
void setUpFontDatabase();

} // namespace mox::ui

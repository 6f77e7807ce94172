#pragma once
// A one-line edit window for editing in place: borderless, in the default GUI
// font, with a modified flag, the caret set by character position, and three
// hooks the owning control uses: keys before the edit sees them (Enter,
// Escape, Tab and arrows move or end the editing), a filter on typed
// characters, and the loss of the keyboard focus.

#include "platform/ui/VirtualKeys.h"

#include <QLineEdit>

#include <functional>
#include <string>

namespace mox::ui {

class EditWindow : public QLineEdit {
    Q_OBJECT
public:
    explicit EditWindow(QWidget* parent = nullptr);

    // Keys first go here; true consumes them (Tab included).
    std::function<bool(const KeyInfo& key)> onKeyDown;
    // A typed character is inserted only when this accepts it; one it
    // refuses is handed to onCharRefused, so that the user learns why.
    std::function<bool(char32_t ch)> acceptChar;
    std::function<void(char32_t ch)> onCharRefused;
    // Called once the edit has lost the keyboard focus.
    std::function<void()> onFocusLost;

    std::string textUtf8() const { return text().toStdString(); }
    void setTextUtf8(const std::string& s) { setText(QString::fromStdString(s)); }
    // Caret at a character position with nothing selected, scrolled into view.
    void setCaret(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace mox::ui

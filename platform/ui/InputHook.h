#pragma once
// Application-wide mouse and keyboard hooks: an event filter on the
// application that shows every mouse and key event to a callback before it
// reaches its widget. A callback that returns true swallows the event. The
// hook is removed when the object is destroyed.

#include "platform/ui/Gdi.h"
#include "platform/ui/VirtualKeys.h"

#include <QObject>

#include <functional>

namespace mox::ui {

enum class MouseAction { Move, LeftDown, LeftUp, LeftDoubleClick, RightDown, RightUp, Wheel };

class InputHook : public QObject {
    Q_OBJECT
public:
    InputHook();
    ~InputHook() override;

    // Screen position, the widget under the pointer (may be null).
    std::function<bool(MouseAction action, Point screen, QWidget* target)> onMouse;
    // Key down (up = false) and key up events for the focused widget.
    std::function<bool(const KeyInfo& key, bool down, QWidget* target)> onKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace mox::ui

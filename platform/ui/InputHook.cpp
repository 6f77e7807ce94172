/*
 * Watches input by filtering the application's events and passing them to two callbacks in the
 * hook's own terms. Mouse and wheel events go to onMouse, key events to onKey, and the callback's
 * answer becomes the filter's result, where true ends delivery. With no callback set, events pass
 * through.
 */
#include "platform/ui/InputHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace mox::ui {

InputHook::InputHook()
{
    // The application object must exist by now, since the filter is installed nowhere else.
    if (qApp)
        qApp->installEventFilter(this);
}

InputHook::~InputHook()
{
    // The application may be gone before the hook, and then there is no filter left to remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool InputHook::eventFilter(QObject* watched, QEvent* event)
{
    // Events reach the filter once per widget on their way up; only the
    // widget they are meant for counts.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Window objects also receive input; passing over objects that are not widgets keeps those
    // deliveries from the callbacks.
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (!onMouse)
            return false;
        auto* m = static_cast<QMouseEvent*>(event);
        MouseAction action = MouseAction::Move;
        const bool right = m->button() == Qt::RightButton;
        if (event->type() == QEvent::MouseButtonPress)
            action = right ? MouseAction::RightDown : MouseAction::LeftDown;
        else if (event->type() == QEvent::MouseButtonRelease)
            action = right ? MouseAction::RightUp : MouseAction::LeftUp;
        else if (event->type() == QEvent::MouseButtonDblClick)
            action = MouseAction::LeftDoubleClick;
        // The position comes in fractions and is cut to whole pixels: 10.7 becomes 10.
        const QPointF g = m->globalPosition();
        return onMouse(action, {int(g.x()), int(g.y())}, widget);
    }
    case QEvent::Wheel: {
        if (!onMouse)
            return false;
        const QPointF g = static_cast<QWheelEvent*>(event)->globalPosition();
        // Only the fact of a wheel turn and its place are passed on, not the distance.
        return onMouse(MouseAction::Wheel, {int(g.x()), int(g.y())}, widget);
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (!onKey)
            return false;
        return onKey(keyInfoFrom(*static_cast<QKeyEvent*>(event)), event->type() == QEvent::KeyPress, widget);
    default:
        return false;
    }
}

} // namespace mox::ui

// The class's meta-object code, generated from its header.
#include "moc_InputHook.cpp"

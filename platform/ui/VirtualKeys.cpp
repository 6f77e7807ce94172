/*
 * Translates between Qt key codes and virtual-key codes, and packs a Qt key event into a KeyInfo
 * for key handlers. Ranges with consecutive codes (digits, letters, function keys, keypad digits)
 * are mapped by arithmetic, and the rest by one table searched in both directions. keyInfoFrom
 * builds on virtualKeyFromQt and then derives the message flags from the modifiers and the event
 * type.
 */
#include "platform/ui/VirtualKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace mox::ui {

namespace {
struct KeyPair {
    int qt;
    int vk;
};
// Both directions take the first match, so order matters where two Qt keys share a virtual key:
// Tab stands before Backtab and Return before Enter, which makes them the answers for VK_TAB and
// VK_RETURN.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
};

// Keys of the navigation block: flagged as extended keys.
bool isExtended(int vk)
{
    // Codes 0x21 to 0x28 run without a gap from Page Up over End, Home and the arrows to Down, so
    // one range test covers them.
    return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE;
}
} // namespace

int virtualKeyFromQt(int qtKey, bool keypad)
{
    // Must run before the general digit test, or keypad 5 would come out as '5' instead of
    // VK_NUMPAD5. Keypad keys not listed here, such as Home with Num Lock off, go on to the table.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Enter:
            return VK_RETURN;
        default:
            break;
        }
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // same as ASCII
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    return 0;
}

int qtKeyFromVirtualKey(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    // The keypad origin is lost on the way back: VK_NUMPAD5 gives Qt::Key_5, the same as '5'.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_MULTIPLY:
        return Qt::Key_Asterisk;
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        return Qt::Key_Minus;
    case VK_DECIMAL:
        return Qt::Key_Period;
    case VK_DIVIDE:
        return Qt::Key_Slash;
    default:
        break;
    }
    for (const KeyPair& k : kKeys)
        if (k.vk == vk)
            return k.qt;
    return 0;
}

KeyInfo keyInfoFrom(const QKeyEvent& event)
{
    KeyInfo info;
    const auto mods = event.modifiers();
    info.vk = virtualKeyFromQt(event.key(), mods & Qt::KeypadModifier);
    info.repeatCount = event.count() > 0 ? event.count() : 1;
    info.shift = mods & Qt::ShiftModifier;
    info.control = mods & Qt::ControlModifier;
    info.alt = mods & Qt::AltModifier;
    // Navigation keys pressed on the keypad share their codes with the separate block, and the
    // missing flag tells them apart: Home on the keypad gives VK_HOME without KF_EXTENDED. The
    // keypad's divide key is the exception and keeps the flag.
    if (isExtended(info.vk) && !(mods & Qt::KeypadModifier && info.vk != VK_DIVIDE))
        info.flags |= KF_EXTENDED;
    if (info.alt)
        info.flags |= KF_ALTDOWN;
    if (event.isAutoRepeat())
        info.flags |= KF_REPEAT;
    if (event.type() == QEvent::KeyRelease)
        info.flags |= KF_UP;
    return info;
}

bool isKeyDown(int vk)
{
    // The state of the input being handled, not of the keyboard now: a key
    // pressed with Strg is still one when Strg went up before it was read.
    const auto mods = QGuiApplication::keyboardModifiers();
    switch (vk) {
    case VK_SHIFT:
        return mods & Qt::ShiftModifier;
    case VK_CONTROL:
        return mods & Qt::ControlModifier;
    case VK_MENU:
        return mods & Qt::AltModifier;
    // Other keys report false even while held, since only modifiers are tracked here.
    default:
        return false;
    }
}

} // namespace mox::ui

#pragma once
// Virtual-key codes as the controls' key handling is written against them,
// and their mapping from Qt key events.

#include <cstdint>

class QKeyEvent;

namespace mox::ui {

enum VirtualKey : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    // '0'..'9' and 'A'..'Z' are their ASCII codes.
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
};

// Key flags as the high word of a key message's second parameter carries them.
enum : unsigned { KF_EXTENDED = 0x0100, KF_ALTDOWN = 0x2000, KF_REPEAT = 0x4000, KF_UP = 0x8000 };

// Mouse key state flags of button messages.
enum : unsigned { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

struct KeyInfo {
    int vk = 0; // 0: a key without virtual-key code
    int repeatCount = 1;
    unsigned flags = 0; // KF_* bits
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The virtual key of a Qt key code; keypad digits and operators (keypad
// modifier) map to the VK_NUMPAD*/VK_ADD/... codes. 0 when there is none.
int virtualKeyFromQt(int qtKey, bool keypad);
// The Qt key of a virtual key (the inverse for the keys above); 0 when none.
int qtKeyFromVirtualKey(int vk);
KeyInfo keyInfoFrom(const QKeyEvent& event);
// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) was down with the
// input event being handled (as a key message's own key state tells).
bool isKeyDown(int vk);

} // namespace mox::ui

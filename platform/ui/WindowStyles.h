#pragma once
// Window and control style bits as dialog templates carry them, and the
// standard command identifiers.

#include <cstdint>

namespace mox::ui {

enum : std::uint32_t {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000, // on a window; on a control the same bit is WS_GROUP
    WS_MAXIMIZEBOX = 0x00010000, // on a window; on a control the same bit is WS_TABSTOP
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    WS_EX_CLIENTEDGE = 0x00000200,
    WS_EX_STATICEDGE = 0x00020000,

    DS_SETFONT = 0x40,
    DS_MODALFRAME = 0x80,
    DS_FIXEDSYS = 0x08,
    DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS,
    DS_CONTROL = 0x400,
    DS_CENTER = 0x800,

    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_3STATE = 0x5,
    BS_AUTO3STATE = 0x6,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    BS_OWNERDRAW = 0xB,
    BS_TYPEMASK = 0xF,

    ES_CENTER = 0x1,
    ES_RIGHT = 0x2,
    ES_MULTILINE = 0x4,
    ES_PASSWORD = 0x20,
    ES_READONLY = 0x800,
    ES_NUMBER = 0x2000,

    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_ICON = 0x3,
    SS_BLACKRECT = 0x4,
    SS_GRAYRECT = 0x5,
    SS_WHITERECT = 0x6,
    SS_BLACKFRAME = 0x7,
    SS_GRAYFRAME = 0x8,
    SS_WHITEFRAME = 0x9,
    SS_SIMPLE = 0xB,
    SS_LEFTNOWORDWRAP = 0xC,
    SS_OWNERDRAW = 0xD,
    SS_BITMAP = 0xE,
    SS_ETCHEDHORZ = 0x10,
    SS_ETCHEDVERT = 0x11,
    SS_ETCHEDFRAME = 0x12,
    SS_TYPEMASK = 0x1F,
    SS_NOPREFIX = 0x80,
    SS_SUNKEN = 0x1000,

    LBS_SORT = 0x2,
    LBS_MULTIPLESEL = 0x8,
    LBS_USETABSTOPS = 0x80,
    LBS_EXTENDEDSEL = 0x800,
    CBS_SIMPLE = 0x1,
    CBS_DROPDOWN = 0x2,
    CBS_DROPDOWNLIST = 0x3,
    CBS_TYPEMASK = 0x3,
    CBS_SORT = 0x100,
    SBS_VERT = 0x1,
    PBS_VERTICAL = 0x4,
};

// Standard command identifiers (dialog results and message-box answers).
enum {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDCLOSE = 8,
    IDHELP = 9,
    IDC_STATIC = 0xFFFF
};

// Notification code of a clicked button.
enum { BN_CLICKED = 0 };

} // namespace mox::ui

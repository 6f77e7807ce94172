#pragma once
// The UI layer: painting, windows, dialogs and menus for the controls and
// programs, over Qt 6 Widgets. Logic stays in plain classes; these are the
// thin parts that draw and take input.
//
//   Gdi.h              Rect (exclusive right/bottom), Point, ColorRef 0x00BBGGRR, drawing codes
//   SysColors.h        system colours from one fixed classic table, automation colours
//   Bitmap.h           colour and monochrome bitmaps
//   Font.h             the default GUI font (fixed face and size, no antialiasing), metrics
//   DeviceContext.h    pens, brushes (8x8 patterns), text, lines, polygons, blits with raster
//                      operations and masks, edges, focus rectangles, clipping, origins
//   Window.h           a QWidget that paints through a DeviceContext into its surface, with a
//                      non-client frame, scroll codes, virtual keys, capture and timers
//   VirtualKeys.h      virtual-key codes and key flags from Qt key events
//   EditWindow.h       the borderless one-line edit for editing in place
//   OwnerDrawListBox.h a list box whose entries the owner measures and draws
//   InputHook.h        application-wide mouse and keyboard hooks
//   Clipboard.h        clipboard formats registered by name
//   WindowText.h       window texts and control ids of live widgets, template texts onto open dialogs
//   DialogTemplate.h   DIALOG/DIALOGEX template bytes <-> description
//   DialogInit.h       dialog-init data (type 240): list and combo strings, hosted controls' properties
//   TemplateDialog.h   a QDialog built from a template: dialog units, controls by id, hosted controls
//   MenuTemplate.h     MENU/MENUEX template bytes <-> items; QMenuBar/QMenu from them
//   AcceleratorTable.h accelerator tables and key translation
//   CommonDialogs.h    message boxes, file and folder dialogs, popup menus; replaceable in tests
//   WindowStyles.h     window and control styles, IDOK and friends
//
// Test programs that paint or make widgets link mox_ui_testing (one
// QApplication under the offscreen platform).

#include "platform/ui/AcceleratorTable.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/DialogInit.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EditWindow.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/InputHook.h"
#include "platform/ui/MenuTemplate.h"
#include "platform/ui/OwnerDrawListBox.h"
#include "platform/ui/SysColors.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowText.h"

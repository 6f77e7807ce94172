/*
 * Numeric ids as macros, where a value may serve two kinds: 1000 is both a dialog and a control,
 * 1004 both a control and a menu.
 */
#pragma once
// Resource and command ids of the translation tool Glossa60.

#define IDD_TRANSLATE 1000
#define IDC_LEFT_TREE 1000
#define IDB_ROW_TYPES 1002
#define IDC_SPLITTER 1003
#define IDC_RIGHT_TREE 1004
#define IDR_TRANSLATE_MENU 1004
#define IDD_WRITE 1005
#define IDC_WRITE_LIST 1006

#define ID_WRITE_MODULE 40001
#define ID_END 40002
#define ID_WRITE_OTHER 40003
#define ID_PAIR 40004
#define ID_RELEASE 40005
#define ID_WRITE_ALL 40006
#define ID_PREVIEW 40007

#define IDS_LIBRARY_IN_USE 61514
#define IDS_COPY_IN_USE 61515
#define IDS_MAKE_COPY 61516

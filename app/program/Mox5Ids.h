#pragma once
// Resource and command ids of the main program's frame, views and dialogs,
// shared by the resource scripts and the code.

#include "app/res/Mox5Ids.h"

// Document template: menu, accelerators, icon and document string.
#define IDR_MAINFRAME 128
#define IDB_PAGE_BUTTON 149

// Dialog templates and their controls.
#define IDD_FORM_CV60 101
#define IDD_FORM_WORK 130
#define IDD_FORM_INFO 141
#define IDD_EDIT_CONTEXT 138
#define IDD_COMMAND_LINE 146
#define IDD_ABOUTBOX 147
#define IDD_LOG_VIEW 151
#define IDC_ABOUT_LIST 1025
#define IDC_ABOUT_SECRET 1027
#define IDC_CMDLINE_LIST 1038
#define IDC_LOGVIEW_LIST 1052
#define IDC_LOGVIEW_RESET 1058
#define IDC_CMDLINE_EDIT 1059
#define IDC_CMDLINE_ERROR 1060

// Controls of the views.
#define IDC_CADVIEW 101
#define IDC_CADINFO 102
#define IDC_CONVERT 103
#define IDC_PAGE 104
#define IDC_MSGLIST 105
#define IDC_EDPROFILE 106

// Menu commands.
#define ID_INFO_VIEW 32781
#define ID_PROFILE_VIEW 32782
#define ID_CAD_VIEW 32783
#define ID_PROFILE_NEW 32785
#define ID_PROFILE_OPEN 32786
#define ID_PROFILE_SAVE 32787
#define ID_PROFILE_SAVE_AS 32788
#define ID_CAD_FILES 32789
#define ID_CONVERT 32790
#define ID_PROFILE_EDIT 32791
#define ID_CONTEXT 32792
#define ID_DEFAULT_PROFILE_SELECT 32796
#define ID_DEFAULT_PROFILE_CURRENT 32797
#define ID_DEFAULT_PROFILE_NONE 32798
#define ID_MULTIPLE_DOCUMENTS 32800
#define ID_COMMAND_LINE 32801
#define ID_LOG_VIEW 32803
#define ID_TRANSLATION 32809
#define ID_GROUP_CODES 32815
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_FILE_MRU_FILE1 57616
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681
#define ID_VIEW_TOOLBAR 59392
#define ID_VIEW_STATUS_BAR 59393
#define ID_INDICATOR_CAPS 59137
#define ID_INDICATOR_NUM 59138
#define ID_INDICATOR_SCRL 59139

// Strings of the frame and the dialogs; the program's string table with the
// run's texts (61209 no access, 61216 ready, 61243/61244 the status panes,
// 61273 the file name line) is app/res/Mox5Ids.h.
#define IDS_APP_NAME 57344
#define IDS_ABOUT_PRODUCT_VERSION 61258
#define IDS_ABOUT_FILE_VERSION 61259
#define IDS_ABOUT_PRODUCT_NAME 61260
#define IDS_ABOUT_COPYRIGHT 61261
#define IDS_ABOUT_CREATED 61275
#define IDS_ABOUT_DESCRIPTION 61276
#define IDS_ABOUT_MODULE 61277
#define IDS_ABOUT_LANGUAGE_MODULE 61278
#define IDS_ABOUT_ERROR 61279
#define IDS_ABOUT_VERSION_FORMAT 61280

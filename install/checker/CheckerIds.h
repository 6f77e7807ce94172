#pragma once
// Resource ids of the installation checker DrMox: dialogs, controls, strings.

#define IDD_DRMOX_DIALOG 102
#define IDD_CHECK_PAGE 131
#define IDD_LOG_PAGE 132
#define IDR_DRMOX_ICON 128

#define IDC_DETAILS 1002
#define IDC_TAB 1011
#define IDC_USER_KIND 1012
#define IDC_COMPONENTS 1026
#define IDC_HEADER_NAME 1027
#define IDC_HEADER_MIN 1028
#define IDC_HEADER_MAX 1029
#define IDC_LOG_RESET 1038
#define IDC_HEADER_FOUND 1040
#define IDC_LOG 1041
#define IDC_STATUS 1042
#define IDC_LOG_SAVE 1043
#define IDC_MOX5_STATE 1052

#define IDS_BUILT 1
#define IDS_PRODUCT_VERSION 2
#define IDS_FILE_VERSION 3
#define IDS_PRODUCT_NAME 4
#define IDS_COPYRIGHT 5
#define IDS_FILE_DESCRIPTION 6
#define IDS_HEADER_NAME 7
#define IDS_HEADER_MIN 8
#define IDS_HEADER_MAX 9
#define IDS_HEADER_FOUND 10
#define IDS_NO_VERSION_INFO 11
#define IDS_NO_BUILD_DATE 12
#define IDS_NOT_FOUND 13
#define IDS_NO_ACCESS 14
#define IDS_PATH 21
// The installation path names no program file (a folder, or nothing).
#define IDS_NO_PROGRAM 22
#define IDS_NO_PROGRAM_DETAIL 23

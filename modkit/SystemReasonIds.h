#pragma once
// String ids of the reasons of failed file operations (modkit/res/SystemReasons.rc),
// in the string table of every module that says such a reason. Kept clear of
// the ids that the modules give their own texts.
#define IDS_REASON_NO_PERMISSION 65200
#define IDS_REASON_NOT_FOUND 65201
#define IDS_REASON_NOT_A_FOLDER 65202
#define IDS_REASON_DISK_FULL 65203
#define IDS_REASON_QUOTA 65204
#define IDS_REASON_READ_ONLY 65205
#define IDS_REASON_IS_A_FOLDER 65206

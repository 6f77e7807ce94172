/* Resource ids of the module MoxIf60: string table, dialogs and the
   dialog-init data. Shared by the resource script and the C++ code, so it is
   plain C preprocessor text. */
#ifndef MOX_POSTPROC_MOXIF60IDS_H
#define MOX_POSTPROC_MOXIF60IDS_H

/* Section captions */
#define IDS_SECTION_OPTIONS 103
#define IDS_SECTION_WORKPIECE 104
#define IDS_SECTION_VDRILL 105
#define IDS_SECTION_HDRILL 106
#define IDS_SECTION_SAW 107
#define IDS_SECTION_CONTOUR 108
#define IDS_SECTION_FREEMACROS 109
#define IDS_SECTION_NONE 111

/* Option captions */
#define IDS_OPTION_UNKNOWN 116
#define IDS_OPTION_ZERO 117
#define IDS_OPTION_MPRHEADER 118
#define IDS_OPTION_COMMENT 119
#define IDS_OPTION_ELLIPSE 120
#define IDS_OPTION_SPLINE 121
#define IDS_OPTION_EPSILON 122
#define IDS_OPTION_CONTOUROPT 168
#define IDS_OPTION_POLYOPT 169
#define IDS_OPTION_APPEND 170
#define IDS_OPTION_SCALE 176
#define IDS_OPTION_LAYERS 205
#define IDS_OPTION_NODOUBLES 242

/* Profile file */
#define IDS_CAPTION_NOTE 134
#define IDS_PROFILE_FILTER 161
#define IDS_MSG_FILEACCESS 163
#define IDS_MSG_FILEFORMAT 164
#define IDS_MSG_NOPROFILE 166
#define IDS_ASK_READONLY 255

/* Profile editor: item labels, edit menu, questions and status */
#define IDS_LABEL_SELECT 101
#define IDS_LABEL_RESULT 102
#define IDS_KIND_RULE 124
#define IDS_CMD_CUT 125
#define IDS_CMD_COPY 127
#define IDS_CMD_PASTE 128
#define IDS_CMD_DELETE 129
#define IDS_MENU_EXPERTS 130
#define IDS_MENU_OPTIONS 132
#define IDS_ASK_SAVE 133
#define IDS_STATUS_OK 165
#define IDS_LABEL_AT 207
#define IDS_KIND_MACRO 208
#define IDS_MENU_PASTEWITH 209
#define IDS_CMD_NEWRULE 210
#define IDS_CMD_NEWMACRO 211
#define IDS_LABEL_TOOL 243
#define IDS_LABEL_PRIORITY 244
#define IDS_CMD_NEWTOOLPRIO 245
#define IDS_KIND_TOOLPRIO 246
#define IDS_MSG_BADCLIPBOARD 300
#define IDS_MSG_BADVALUE 301

/* Machine options: program-end (FM) and optimisation (OP) entries */
#define IDS_FM_QUORIN_0 212
#define IDS_FM_QUORIN_1 213
#define IDS_FM_QUORIN_2 214
#define IDS_FM_QUORIN_3 215
#define IDS_FM_QUORIN_4 216
#define IDS_FM_DORVAN_0 217
#define IDS_FM_DORVAN_1 218
#define IDS_FM_DORVAN_2 219
#define IDS_OP_QUORIN_0 249
#define IDS_OP_QUORIN_1 250
#define IDS_OP_QUORIN_2 251
#define IDS_OP_DORVAN_0 252
#define IDS_OP_DORVAN_1 253
#define IDS_OP_DORVAN_2 254

/* Machine options dialog */
#define IDD_MACHINE_OPTIONS 228
#define IDC_MO_FM 260
#define IDC_MO_MAT 261
#define IDC_MO_FW 262
#define IDC_MO_OP 263
#define IDC_MO_O2 269
#define IDC_MO_O3 270
#define IDC_MO_O4 271
#define IDC_MO_O5 272
#define IDC_MO_DW 273
#define IDC_MO_NA 275
#define IDC_MO_NE 276
#define IDC_MO_GX 280
#define IDC_MO_GY 281
#define IDC_MO_GXY 282
#define IDC_MO_HP 283
#define IDC_MO_INCH 284
#define IDC_MO_UP 285

/* Resource type of the dialog-init data that fills list and combo boxes */
#define RT_DLGINIT_TYPE 240

#endif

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

/* Contexts: setting captions, choice texts, messages */
#define IDS_CTX_DXF 112
#define IDS_CTX_MEL 113
#define IDS_CTX_MPR 114
#define IDS_CTX_INI 162
#define IDS_CTX_CSD 173
#define IDS_CTX_CXL 175
#define IDS_CTX_NM8 177
#define IDS_CHOICE_TITLE 174
#define IDS_CHOICE_YES 171
#define IDS_CHOICE_NO 172
#define IDS_CHOICE_OPEN 256
#define IDS_CHOICE_ADD 257
#define IDS_CTX_NOTFOUND 157
#define IDS_CTX_NONAME 158
#define IDS_CTX_USEDEFAULT 160
#define IDS_CTX_PATHTOOLONG 1401
#define IDS_CTX_PATHNOTITLE 1402
#define IDS_CTX_BADNAME 1403
#define IDS_CTX_CANNOTASK 1404
#define IDS_CTX_LAUNCHFAILED 1405
#define IDS_CTX_SAVEFAILED 1406
#define IDS_CTX_DELETEFAILED 1407
#define IDS_CTX_DIRFAILED 1408

/* Context editor control */
#define IDS_EDCTX_HINT_SELECT 136
#define IDS_EDCTX_HINT_NEW 137
#define IDS_EDCTX_DEFAULT_ENTRY 138
#define IDS_EDCTX_ASK_SAVE 139
#define IDS_EDCTX_ASK_CREATE 140
#define IDS_EDCTX_ASK_DELETE 141
#define IDS_EDCTX_USE_DEFAULT 258
#define IDD_EDCONTEXT 159
#define IDC_EDCTX_COMBO 223
#define IDC_EDCTX_DEFAULT 224
#define IDC_EDCTX_LIST 225
#define IDC_EDCTX_HINT 226
#define IDB_CONTEXT_ICONS 209

/* Choice dialog of a context setting */
#define IDD_SETTING_CHOICE 214
#define IDC_CHOICE_YES 234
#define IDC_CHOICE_NO 235
#define IDC_CHOICE_CAPTION 236
#define IDC_CHOICE_ICON 237
#define IDC_CHOICE_ADD 238

/* Import of old INI profiles */
#define IDD_INI_IMPORT 216
#define IDC_INI_CONTEXTLABEL 242
#define IDC_INI_EEDS 248
#define IDC_INI_CXVERSION 249
#define IDC_INI_Z3D 250

/* Resource type of the dialog-init data that fills list and combo boxes */
#define RT_DLGINIT_TYPE 240

#endif

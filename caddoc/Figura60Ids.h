#pragma once
// Identifiers of the CAD drawing module Figura60: class, interface and
// library GUIDs, ProgIDs and the string ids of its texts. Shared by the
// module's C++ code and its resource scripts (only the #defines are seen by
// the resource compiler).

// String table of the module (German texts; the language library holds them,
// the module itself carries the same ones for use before the language support
// is active).
#define IDS_CTRTRACE_NOMEM 201
#define IDS_LOAD_NONAME 202
#define IDS_LOAD_FAILED 203
#define IDS_LOAD_NOENTITIES 204
#define IDS_SEL_NOTEXTFIELD 205
#define IDS_SEL_UNKNOWNTOKEN 206
#define IDS_SEL_FIELDNOTALLOWED 207
#define IDS_SEL_FIELDMISSING 208
#define IDS_SEL_VALUEEMPTY 209
#define IDS_SEL_NOTNUMERIC 210
#define IDS_SEL_SEPARATOR 211
#define IDS_SEL_QUOTEMISSING 212
#define IDS_SEL_QUOTENOTALLOWED 213
#define IDS_SEL_GENERAL 214
#define IDS_LOADING_DRAWING 215
#define IDS_OPEN_DRAWING 221
#define IDS_LOAD_START 231
#define IDS_LOAD_ERRORS 232
#define IDS_LOAD_OK 233
// Why a drawing could not be loaded: the end of message 203 (a clause after
// "da"), from the reader's result, its line and the system's error number.
#define IDS_LOAD_WHY_MISSING 260
#define IDS_LOAD_WHY_DENIED 261
#define IDS_LOAD_WHY_FOLDER 262
#define IDS_LOAD_WHY_OPEN 263
#define IDS_LOAD_WHY_NOMEMORY 264
#define IDS_LOAD_WHY_NUMBER 265
#define IDS_LOAD_WHY_TRUNCATED 266
#define IDS_LOAD_WHY_BINARY 267
#define IDS_LOAD_WHY_COUNT 268
#define IDS_LOAD_WHY_RESULT 269
#define IDS_LOAD_WHY_KERNEL 270
// A name that is there but no file (a FIFO, a device, a socket).
#define IDS_LOAD_WHY_NOT_FILE 271
#define IDS_LOAD_VALUE_BOUND 280
// The drawing's entities stood in several ENTITIES sections, joined on reading.
#define IDS_LOAD_SECTIONS_JOINED 275
#define IDS_LOAD_WHY_DEPTH 290
#define IDS_LOAD_WHY_COPIES 291
// A file that is no DXF text: a zero byte, no code line at its start, a line
// too long for one (result 10).
#define IDS_LOAD_WHY_NUL 310
#define IDS_LOAD_WHY_NO_CODE 311
#define IDS_LOAD_WHY_LONG_LINE 312
// Warnings of a read that goes on: a block on a cycle of inserts, an
// LWPOLYLINE whose vertex count differs from its vertices, a SPLINE left out
// for a weight that is not positive.
#define IDS_LOAD_BLOCK_CYCLE 292
#define IDS_LOAD_VERTEX_COUNT 293
#define IDS_LOAD_SPLINE_WEIGHT 296
// An INSERT of a block the file does not define or of an external reference
// (once per block), and an element left out for a bulge whose arc no program
// can hold.
#define IDS_LOAD_BLOCK_UNDEFINED 341
#define IDS_LOAD_BLOCK_EXTERNAL 342
#define IDS_LOAD_BULGE_BOUND 343
// An element a conversion leaves out: a curve whose plane is not the
// drawing's XY plane, a polygon or polyface mesh.
#define IDS_LEFT_OUT_NOT_PLANAR 344
#define IDS_LEFT_OUT_MESH 345
#define IDS_LEFT_OUT_TILTED_INSERT 346
// Curve sampling and the SPLINE view (caddoc/LogSink.h uses the same numbers).
#define IDS_CURVE_NOT_PLANAR 229
#define IDS_CURVE_NO_DOMAIN 230
#define IDS_VTX_INTERPOLATION 239
#define IDS_VTX_NOMEM 240
#define IDS_VTX_PRECISION 241
#define IDS_CTRTRACE_NOENTITY 250
#define IDS_BAD_HANDLE 251
#define IDS_BAD_ARGUMENT 252
// The view control, the information control and the drawing dialogs.
#define IDS_CADVIEW_NAME 1
#define IDS_CADVIEW_PROPPAGE 2
#define IDS_MD_REMOVE 217
#define IDS_MD_CLOSE 218
#define IDS_MD_ADD 219
#define IDS_MD_REPLACE 220
#define IDS_INFO_SELECTED 222
#define IDS_INFO_LAYERS 223
#define IDS_INFO_BLOCKS 224
#define IDS_INFO_OFBLOCK 225
#define IDS_INFO_OFLAYER 226
#define IDS_INFO_OFENTITY 227
#define IDS_INFO_DEGREES 228
#define IDS_OPT_EED 234
#define IDS_OPT_ATTRIBUTES 235
#define IDS_OPT_OCS 236
#define IDS_OPT_GRIPS 237
#define IDS_OPT_POINTS 238
#define IDS_STEP_NODISPLAY 253
#define IDS_GC_REREAD 254
#define IDS_BAD_ANGLE 255
// Dialogs and their controls.
#define IDD_CADINFO 109
#define IDD_CADVIEW_PROPPAGE 200
#define IDD_MANAGE_DRAWINGS 203
#define IDD_STEP_VIEWER 219
#define IDD_GROUP_CODES 220
#define IDC_INFO_TREE 201
#define IDC_INFO_SHOWSEL 217
#define IDC_INFO_DESELECT 218
#define IDC_INFO_OPTIONS 220
#define IDC_INFO_OPTLIST 221
#define IDC_MD_LIST 202
#define IDC_MD_X 206
#define IDC_MD_Y 207
#define IDC_MD_Z 208
#define IDC_MD_ANGLE 209
#define IDC_MD_ANGLEICON 210
#define IDC_MD_APPLY 212
#define IDC_MD_REMOVE 214
#define IDC_SV_OVERVIEW 224
#define IDC_SV_MESSAGE 225
#define IDC_SV_STEP 226
#define IDC_SV_NEXT 227
#define IDC_GC_LIST 222

#ifndef RC_INVOKED

#include "platform/automation/Guid.h"

namespace mox::caddoc {

inline constexpr com::Guid LIBID_FIGURA60Lib{"{34A8A775-2E8D-40B0-B329-63FA76E7629D}"};

inline constexpr com::Guid CLSID_CadDoc60{"{30F210BB-313A-47F8-A684-D27ADB368FDD}"};
inline constexpr const char* kCadDoc60ProgId = "Figura60.CadDoc60.1";
inline constexpr const char* kCadDoc60ViProgId = "Figura60.CadDoc60";

inline constexpr com::Guid CLSID_NlsSupport{"{DAC3B0A7-E9A4-4080-856F-32129D33F51E}"};
inline constexpr const char* kNlsSupportProgId = "Figura60.NlsSupport.1";
inline constexpr const char* kNlsSupportViProgId = "Figura60.NlsSupport";

inline constexpr com::Guid CLSID_CadInfo60Ctrl{"{9C7A65CD-5E24-4BE5-8D8A-FB4EC6CF41D7}"};
inline constexpr const char* kCadInfo60ProgId = "Figura60.CadInfo60Ctrl.1";
inline constexpr const char* kCadInfo60ViProgId = "Figura60.CadInfo60Ctrl";

inline constexpr com::Guid CLSID_CadView60Ctrl{"{B3E1D6A4-2C7F-4E59-9A0B-71C8F5D24E36}"};
inline constexpr const char* kCadView60ProgId = "FIGURA60.CadView60Ctrl.1";
inline constexpr const char* kCadView60ViProgId = "FIGURA60.CadView60Ctrl";
inline constexpr com::Guid CLSID_CadView60PropPage{"{5E2C8B17-94D3-4A6F-B0E2-3C71D9A84F52}"};
inline constexpr const char* kCadView60PropPageProgId = "FIGURA60.CadView60PropPage.1";
inline constexpr const char* kCadView60PropPageViProgId = "FIGURA60.CadView60PropPage";

} // namespace mox::caddoc

#endif

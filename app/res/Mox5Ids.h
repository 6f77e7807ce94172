#pragma once
// String ids of the main program Mox5 (its conversion run and its windows).
// Shared by the C++ code and the resource scripts, which see only the
// #defines.

#define IDS_RUN_STARTED 61205
#define IDS_RUN_CONTEXT_PROFILE 61207
#define IDS_RUN_NO_DXF_NAME 61208
#define IDS_RUN_NO_INTERFACE 61209
#define IDS_MPR_CANNOT_OPEN 61210
#define IDS_MPR_CREATING 61211
#define IDS_RUN_STATISTICS 61212
#define IDS_RUN_FAILED 61213
#define IDS_RUN_SUCCEEDED 61214
#define IDS_READY 61216
#define IDS_EXPERT_FREEMACROS 61219
#define IDS_EXPERT_DRILL_HORIZONTAL 61221
#define IDS_EXPERT_SAW 61224
#define IDS_EXPERT_WORKPIECE 61226
#define IDS_EXPERT_DRILL_VERTICAL 61228
#define IDS_EXPERT_CONTOURS 61231
#define IDS_NO_MEMORY_BLOCK 61233
#define IDS_MARK_RELATIVE 61234
#define IDS_MARK_SINGLE 61235
#define IDS_MARK_DBLLINE 61236
#define IDS_MARK_NOMACRO 61237
#define IDS_DBLLINE_LEFT 61239
#define IDS_POLYLINE_NO_PARALLEL 61240
#define IDS_POLYGON_CANNOT_WRITE 61241
#define IDS_POLYGON_WRITING 61242
#define IDS_STATUS_CONTEXT 61243
#define IDS_STATUS_PROFILE 61244
#define IDS_DRAWING_NOT_FOUND 61245
#define IDS_SOURCE_UNREADABLE 61246
#define IDS_PROGRESS_COUNT 61247
#define IDS_PROGRESS_EXAMINE 61248
#define IDS_PROGRESS_WRITE 61250
#define IDS_PROGRESS_MPR_MACROS 61251
#define IDS_PASS_1 61252
#define IDS_PASS_2 61253
#define IDS_NCNEW_UNATTACHED 61254
#define IDS_NO_MEMORY_MACRO 61255
#define IDS_INTERNAL_ERROR 61256
#define IDS_BAD_VARIANTS 61262
#define IDS_VARIANT_EXPRESSION 61263
#define IDS_CAPTION_NOTE 61265
#define IDS_LAUNCH_AFTER_WARNINGS 61266
#define IDS_CONT_DATA_IGNORED 61267
#define IDS_WORKPIECE_ZERO_SIZE 61268
#define IDS_POLYGON_STATISTICS 61269
#define IDS_PASS_3 61270
#define IDS_EXPERT_NOENTITY 61271
#define IDS_NOENTITY_PLACED 61272
#define IDS_FILE_NAME 61273
// Texts of the sound MPR writing and loading (61280 is the about box's
// version format).
#define IDS_MPR_CANNOT_WRITE 61285
#define IDS_MPR_CHAR_REPLACED 61281
#define IDS_MPR_TEXT_CLEANED 61282
#define IDS_MPR_BAD_NUMBER 61283
// A drawing opened in the window that does not exist.
#define IDS_DRAWING_MISSING 61287
// Polygon files: two groups of one run naming the same file.
#define IDS_POLYGON_SAME_FILE 61290
// A contour item of which no element could be written.
#define IDS_CONTOUR_ITEM_EMPTY 61291
// The command line's "Context=" without a name.
#define IDS_CONTEXT_EMPTY 61310
// An unattended start that does not convert: another instance runs, or the
// command line's context, drawing or profile was not loaded.
#define IDS_SECOND_INSTANCE 61311
#define IDS_START_NOT_LOADED 61312
// A scale of the MPR coordinates of 0 or below; an MPR folder that cannot take the file, with the reason.
#define IDS_RUN_BAD_SCALE 61313
#define IDS_MPR_CANNOT_OPEN_REASON 61314
// The MPR file's folder open to another user; the run out of memory.
#define IDS_MPR_FOLDER_FOREIGN 61320
#define IDS_MPR_FOLDER_OPEN 61321
#define IDS_RUN_NO_MEMORY 61322
// The entity a message belongs to, added to its text (a click on the message selects it).
#define IDS_ENTITY_NAMED 61330
// A log file that is the drawing, the profile or the MPR file of the run; an
// MPR folder that a group may write in; an MPR file swapped while written.
#define IDS_LOGFILE_IS_DRAWING 61340
#define IDS_LOGFILE_IS_PROFILE 61341
#define IDS_LOGFILE_IS_MPR 61342
#define IDS_MPR_FOLDER_GROUP 61343
#define IDS_MPR_SWAPPED 61344
// Another user may write: into the MPR folder by its access-control list;
// the profile file or its folder; the program's folder; and why (the parts
// of the last two).
#define IDS_MPR_FOLDER_USER 61360
#define IDS_PROFILE_OTHER_WRITER 61361
#define IDS_PROGRAM_FOLDER_OTHER_WRITER 61362
#define IDS_WRITER_OWNER 61363
#define IDS_WRITER_EVERYBODY 61364
#define IDS_WRITER_GROUP 61365
#define IDS_WRITER_USER 61366
// Another user may write into a folder above the MPR folder, or into the
// registry's folder or one above it.
#define IDS_MPR_PARENT_OTHER_WRITER 61367
#define IDS_REGISTRY_OTHER_WRITER 61368
// A link of another user's on the way to the MPR folder; a folder or link on
// the way to the log file that another user may change.
#define IDS_MPR_PATH_LINK 61371
#define IDS_LOGFILE_OTHER_WRITER 61372
// A drawing named in the command line or opened in the window that is there
// but no file (a folder, a FIFO), and what it is.
#define IDS_DRAWING_NOT_A_FILE 61373
#define IDS_DRAWING_NO_FILE 61374
#define IDS_KIND_FOLDER 61375
#define IDS_KIND_FIFO 61376
#define IDS_KIND_OTHER 61377
// Arguments of the command line the program passes over: an option it does
// not know, an argument behind the drawing's name.
#define IDS_OPTION_UNKNOWN 61346
#define IDS_ARGUMENT_PASSED 61347
// A failed run that leaves a former MPR file in place; a program with
// neither a workpiece size nor a macro, which is not written.
#define IDS_MPR_KEPT 61348
#define IDS_MPR_EMPTY 61349
// A conversion asked in the window without a profile, or without a drawing.
#define IDS_RUN_NO_PROFILE 61350
#define IDS_RUN_NO_DRAWING 61353
// The display of a start with a window cannot be reached.
#define IDS_NO_DISPLAY_REACHED 61351
// A circle or arc on a drilling rule that its insert stretches to an oval.
#define IDS_DRILL_NOT_ROUND 61397
#define IDS_NO_DISPLAY 61352
// No module of the program is registered in the registry folder in force.
#define IDS_NO_MODULES 61354
// A rule that names more parameters than a machining's parameter block holds.
#define IDS_RULE_TOO_MANY_PARAMS 61370
// A second start whose running instance does not take its request.
#define IDS_INSTANCE_NOT_ANSWERING 61380
// A start with a window whose platform (QT_QPA_PLATFORM) cannot start, and why.
#define IDS_PLATFORM_CANNOT_START 61381
#define IDS_PLATFORM_NO_DISPLAY 61382
#define IDS_PLATFORM_DISPLAY_UNREACHED 61383
#define IDS_PLATFORM_NO_COMPOSITOR 61384
#define IDS_PLATFORM_NO_MODULE 61385
// A platform of another kind that aborts when it starts here (no graphics
// device, no frame buffer).
#define IDS_PLATFORM_ABORTS 61410
// The single-instance lock cannot be taken, and why.
#define IDS_LOCK_CANNOT_BE_TAKEN 61411
#define IDS_LOCK_NO_PLACE 61412
#define IDS_LOCK_LINK 61413
#define IDS_LOCK_NOT_FOLDER 61414
#define IDS_LOCK_NOT_FILE 61415
#define IDS_LOCK_OTHER_OWNER 61416
#define IDS_LOCK_OPEN_TO_OTHERS 61417
// The ends of a run short of memory after its MPR file was complete, and of a
// run that stalls.
#define IDS_RUN_NO_MEMORY_WRITTEN 61386
#define IDS_RUN_STALLED 61387
#define IDS_RUN_STALLED_WRITTEN 61388
// No workpiece rule found an element: the workpiece is the box of the other
// rules' elements.
#define IDS_WORKPIECE_NO_RULE 61390
// A numeric item of the MPR header options that holds no number.
#define IDS_HEADER_BAD_NUMBER 61391
// An element that would machine where nothing is drawn: a saw line without
// length, a hole without diameter; the drawing's unit that the profile's
// scale does not turn into millimetres.
#define IDS_SAW_LINE_EMPTY 61392
#define IDS_DRILL_NO_DIAMETER 61393
#define IDS_RUN_DRAWING_UNITS 61394
// A header unit not believed for the workpiece's size it would give; a
// drawing in millimetres that the scale makes larger than that.
#define IDS_RUN_DRAWING_UNITS_DOUBTED 61395
#define IDS_RUN_DRAWING_UNITS_SCALED 61396

#pragma once
// Thin wrappers over the operating system and the C run-time library that the
// language support, the trace channels and the option parser use. None of them
// throws; failures show only in the results. On Linux the "console" is the
// terminal the process runs in: a process never allocates one of its own.

#include "base/QString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The system side of a CQSemaphore: a counting semaphore with a maximum.
struct OsSemaphore;
using OsSemaphoreHandle = OsSemaphore*;

std::uint32_t osProcessId();
// The kernel's id of the calling thread.
std::uint32_t osThreadId();

// A new unnamed semaphore with initial and maximum count 1; null on failure.
OsSemaphoreHandle osCreateSemaphore();
// Closes the semaphore; false for a null handle.
bool osCloseHandle(OsSemaphoreHandle handle);
// Waits without time-out; false at once for a null handle.
bool osWaitSemaphore(OsSemaphoreHandle handle);
// Releases by one; false when the count is at its maximum or the handle is null.
bool osReleaseSemaphore(OsSemaphoreHandle handle);

// Size from the file's status record; 0 when it cannot be read.
std::int64_t osFileSize(const char* path);
// 0 on success, else the errno value.
int osDeleteFile(const char* path);
// Renames or moves; an existing target makes it fail. 0 or the errno value.
int osRenameFile(const char* oldPath, const char* newPath);
// fopen with the run-time mode text ("a+b", ...), close-on-exec; null on failure.
std::FILE* osOpenFile(const char* path, const char* mode);
// Points the process's standard output at the file; returns stdout, or null
// (standard output unchanged) when the file cannot be opened.
std::FILE* osRedirectStdout(const char* path, const char* mode);
// Items written; 0 for a null stream.
std::size_t osWriteFile(const void* buffer, std::size_t itemSize, std::size_t itemCount, std::FILE* stream);
// Closes and clears the pointer; 0 when it was already null, else the fclose result.
int osCloseFile(std::FILE*& stream);
// 0 for a null stream, else the fflush result.
int osFlushFile(std::FILE* stream);
// Gives standard output back to where it went before osRedirectStdout and
// clears the pointer without closing it (it is stdout itself). 0, or -1 when
// standard output could not be restored.
int osRestoreStdout(std::FILE*& stream);
// True when the path exists, file or directory.
bool osFileExists(const char* path);
// Positions the stream as many bytes before its end as text is long; the fseek result.
int osSeekFromEnd(std::FILE* stream, const char* text);
// Linux has no console to allocate: a process either runs in a terminal or has
// none to get. existed is therefore always set to 1 and nothing changes; 0.
int osOpenConsole(int& existed);
// Leaves a console that existed alone, so with osOpenConsole's answer it does nothing.
void osCloseConsole(int existed);
// Creates one directory (the parent must exist); 0 or -1.
int osMakeDirectory(const char* path);
// Formats one number into a 100-byte buffer (text cut at 99 bytes) through the
// checked formatter; an empty text for a malformed format.
const CQString& osFormat(CQString& out, std::int32_t value, const char* format);
// The text as CQString; a null text gives an empty one.
const CQString& osToString(CQString& out, const char* text);

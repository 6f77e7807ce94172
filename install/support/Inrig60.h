#pragma once
// The installer support library's exports, called by an installer that loads
// Inrig60.so by file name. Each export first appends one line to the log file
// (see Inrig60Log.h).

extern "C" {

// Runs the program that the quoted command line names with the quoted
// arguments and waits for it: its exit code, or -1 when the command line has
// no complete quoted part, the program cannot be started or does not exit.
int Execute(const char* commandLine);
// 1 when the process runs as an administrator, else 0.
int IsAdmin();
// 1 when the main program runs for the installing user, else 0. Tells the
// user in a message box (on standard error without a display).
int IsMox5Running();

using InrigExecuteFn = int (*)(const char*);
using InrigIsAdminFn = int (*)();
using InrigIsMox5RunningFn = int (*)();
}

#pragma once
// Warnings for what another user could change under a conversion: the
// profile file (its rules make the machine program) with its folder, the
// program's own folder (its modules run in the process), the registry's
// folder, the folders and links on the way to the MPR folder and to the log
// file. The MPR folder itself is told by the MPR writer.

#include "platform/system/OtherWriters.h"

#include <string>

class CDocConnection;
class CRunLog;

// The reason a warning gives for another writer ("die Mitglieder der Gruppe
// 100 dürfen schreiben"); empty for none.
std::string OtherWriterReason(const CRunLog& log, const mox::sys::OtherWriter& writer);

// The folder of the running program and its modules.
std::string ProgramFolder();

// Logs (level 2) a profile file or folder, a program folder, and the
// registry's folder or a folder or link on the way to it (it names the
// modules the programs load) that another user may change.
void WarnOfOtherWriters(CDocConnection& connection, const std::string& programFolder);

// Logs (level 2) each folder on the way to the MPR folder, up to the root,
// in which another user may replace the MPR folder with all it holds, and
// each link of another user's on that way.
void WarnOfOpenFoldersAbove(const CRunLog& log, const std::string& mprFolder);

// Logs (level 2) each folder and link on the way to the log file, its own
// folder included, that another user may change: they could put a file of
// their own in its place.
void WarnOfOpenLogFolders(const CRunLog& log, const std::string& logFile);

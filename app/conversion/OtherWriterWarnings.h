#pragma once
// Warnings for what another user could change under a conversion: the
// profile file (its rules make the machine program) with its folder, the
// program's own folder (its modules run in the process), the registry's
// folder and the folders above the MPR folder. The MPR folder itself is told
// by the MPR writer.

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
// registry's folder or a folder above it up to the first closed one (it
// names the modules the programs load) that another user may write.
void WarnOfOtherWriters(CDocConnection& connection, const std::string& programFolder);

// Logs (level 2) each folder above the MPR folder, up to the first that only
// its owner (this user or root) may change, in which another user may
// replace the MPR folder with all it holds.
void WarnOfOpenFoldersAbove(const CRunLog& log, const std::string& mprFolder);

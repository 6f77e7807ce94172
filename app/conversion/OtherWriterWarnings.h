#pragma once
// Warnings for what another user could change under a conversion: the
// profile file (its rules make the machine program) with its folder, and
// the program's own folder (its modules run in the process). The MPR folder
// is told by the MPR writer.

#include "platform/system/OtherWriters.h"

#include <string>

class CDocConnection;
class CRunLog;

// The reason a warning gives for another writer ("die Mitglieder der Gruppe
// 100 dürfen schreiben"); empty for none.
std::string OtherWriterReason(const CRunLog& log, const mox::sys::OtherWriter& writer);

// The folder of the running program and its modules.
std::string ProgramFolder();

// Logs (level 2) a profile file or folder and a program folder that another
// user may write.
void WarnOfOtherWriters(CDocConnection& connection, const std::string& programFolder);

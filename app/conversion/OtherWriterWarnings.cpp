/*
 * Warns in the run log when another user may change what a conversion relies on: the profile, the
 * program folder, the registry's folder, and the folders leading to the MPR and log files. Single
 * paths are tested through FirstOpen, which stops at its first hit, while whole paths go through
 * OpenFoldersOnPath, whose hits are each logged. OtherWriterReason turns the writer found into
 * words for the message. The warnings are logged at level 2 and nothing is returned, so a caller
 * learns of no finding.
 */
#include "app/conversion/OtherWriterWarnings.h"

#include "app/conversion/DocConnection.h"
#include "app/conversion/RunLog.h"
#include "app/conversion/ServerInterfaces.h"
#include "app/res/Mox5Ids.h"
#include "platform/registry/Registry.h"
#include "platform/system/OwnModule.h"

#include <filesystem>

namespace fs = std::filesystem;
using mox::conversion::EdProfileProxy;
using mox::sys::OtherWriter;

std::string OtherWriterReason(const CRunLog& log, const OtherWriter& writer)
{
    std::optional<std::string> text;
    switch (writer.kind) {
    case OtherWriter::kOwner:
        text = log.Format(IDS_WRITER_OWNER, {writer.id});
        break;
    case OtherWriter::kEverybody:
        text = log.Format(IDS_WRITER_EVERYBODY, {});
        break;
    case OtherWriter::kGroup:
        text = log.Format(IDS_WRITER_GROUP, {writer.id});
        break;
    case OtherWriter::kUser:
        text = log.Format(IDS_WRITER_USER, {writer.id});
        break;
    case OtherWriter::kNone:
        break;
    }
    // Both kNone and a Format without a result end here as an empty text, so the warning is still
    // logged, only without its reason.
    return text.value_or(std::string());
}

namespace {
// The first of the paths that another user may write, with its writer.
bool FirstOpen(std::initializer_list<std::string> paths, std::string& which, OtherWriter& writer)
{
    // The order of the paths decides which one is named. The writer is overwritten at each path
    // tested, so which and writer count only after a true result.
    for (const std::string& path : paths) {
        if (path.empty())
            continue;
        // Installed files belong to root, which may change them anyway.
        writer = mox::sys::OtherWriterOf(path, true);
        if (writer.kind != OtherWriter::kNone) {
            which = path;
            return true;
        }
    }
    return false;
}
} // namespace

// For "/opt/x/bin/prog" this gives "/opt/x/bin"; an unknown module path stays empty, which
// FirstOpen skips.
std::string ProgramFolder()
{
    const std::string program = mox::sys::OwnModulePath();
    return program.empty() ? program : fs::path(program).parent_path().string();
}

void WarnOfOtherWriters(CDocConnection& connection, const std::string& programFolder)
{
    const CRunLog& log = connection.Log();
    std::string which;
    OtherWriter writer;
    std::string profile;
    if (mox::com::IDispatch* editor = connection.ProfileEditor())
        EdProfileProxy(editor).GetFile(&profile);
    if (!profile.empty()) {
        // A bare file name has no parent path, and FirstOpen would skip the empty text, so "." has
        // the current folder tested instead.
        const std::string folder = fs::path(profile).parent_path().string();
        if (FirstOpen({profile, folder.empty() ? std::string(".") : folder}, which, writer))
            log.Log(2, IDS_PROFILE_OTHER_WRITER, {profile, which, OtherWriterReason(log, writer)});
    }
    if (FirstOpen({programFolder}, which, writer))
        log.Log(2, IDS_PROGRAM_FOLDER_OTHER_WRITER, {which, OtherWriterReason(log, writer)});
    // The registry's folder, and each folder and link on the way to it:
    // whoever may replace one of them may name other modules for the programs.
    const std::string registry = mox::reg::registryDirectory();
    // Leaves the whole function, so a check that does not depend on the registry must stand above
    // this line.
    if (registry.empty())
        return;
    if (FirstOpen({registry}, which, writer))
        log.Log(2, IDS_REGISTRY_OTHER_WRITER, {registry, which, OtherWriterReason(log, writer)});
    for (const mox::sys::OpenFolder& open : mox::sys::OpenFoldersOnPath(registry))
        log.Log(2, IDS_REGISTRY_OTHER_WRITER, {registry, open.path, OtherWriterReason(log, open.writer)});
}

void WarnOfOpenFoldersAbove(const CRunLog& log, const std::string& mprFolder)
{
    for (const mox::sys::OpenFolder& open : mox::sys::OpenFoldersOnPath(mprFolder)) {
        // A link's message takes the writer's bare id, a folder's the worded reason.
        if (open.link)
            log.Log(2, IDS_MPR_PATH_LINK, {open.path, mprFolder, open.writer.id});
        else
            log.Log(2, IDS_MPR_PARENT_OTHER_WRITER, {open.path, mprFolder, OtherWriterReason(log, open.writer)});
    }
}

void WarnOfOpenLogFolders(const CRunLog& log, const std::string& logFile)
{
    for (const mox::sys::OpenFolder& open : mox::sys::OpenFoldersOnPath(logFile))
        log.Log(2, IDS_LOGFILE_OTHER_WRITER, {logFile, open.path, OtherWriterReason(log, open.writer)});
}

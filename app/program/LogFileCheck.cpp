#include "app/program/LogFileCheck.h"

#include "app/program/Mox5Ids.h"
#include "app/program/Mox5Resources.h"
#include "app/program/ServerIds.h"
#include "platform/automation/Creation.h"
#include "postproc/ContextProxy.h"

#include <sys/stat.h>

#include <cstdint>

namespace mox::app {
namespace {

bool sameFile(const struct stat& file, const std::string& other)
{
    struct stat st {};
    return !other.empty() && ::stat(other.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// The MPR file that the context of the command line gives the drawing, as
// the conversion asks for it; "" when there is none. The context object is
// one of its own, without the log: the run's own selects the context later
// and tells what is wrong with it.
std::string mprPathOf(const CMox5CommandLineInfo& commandLine)
{
    com::ComPtr<com::IDispatch> context;
    if (commandLine.FileName().empty() || com::failed(com::createInstance(kMoxIfContextProgId, context)))
        return {};
    const postproc::ContextProxy proxy(context);
    std::int32_t ok = 0;
    proxy.SetName(&ok, commandLine.ContextValue());
    std::string path = commandLine.FileName();
    if (!ok || com::failed(proxy.GetMprPathname(&path)))
        return {};
    return path;
}

} // namespace

std::optional<std::string> LogFileRefusal(const CMox5CommandLineInfo& commandLine)
{
    const std::optional<std::string>& log = commandLine.LogfileValue();
    struct stat file {};
    // A log file that is not there yet is none of the run's files.
    if (!log || log->empty() || ::stat(log->c_str(), &file) != 0)
        return std::nullopt;
    if (sameFile(file, commandLine.FileName()))
        return FormatText(IDS_LOGFILE_IS_DRAWING, {*log, commandLine.FileName()});
    if (commandLine.ProfileValue() && sameFile(file, *commandLine.ProfileValue()))
        return FormatText(IDS_LOGFILE_IS_PROFILE, {*log, *commandLine.ProfileValue()});
    // The log opens only a file of one name and never through a link: such a
    // file is the MPR file only under the MPR file's own name, which ends in
    // ".mpr". Any other log file needs no context to be asked.
    if (!log->ends_with(".mpr"))
        return std::nullopt;
    if (const std::string mpr = mprPathOf(commandLine); sameFile(file, mpr))
        return FormatText(IDS_LOGFILE_IS_MPR, {*log, mpr});
    return std::nullopt;
}

} // namespace mox::app

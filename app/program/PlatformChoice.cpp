#include "app/program/PlatformChoice.h"

namespace mox::app {
namespace {

std::string pluginName(const std::string& entry)
{
    // "offscreen:fontengine=freetype": options follow the name.
    return entry.substr(0, entry.find(':'));
}

bool lowerContains(std::string text, const char* part)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text.find(part) != std::string::npos;
}

bool nonEmpty(const std::optional<std::string>& value) { return value && !value->empty(); }

// The socket a Wayland client connects to: WAYLAND_DISPLAY as an absolute
// path, else that name (wayland-0 without one) in the runtime folder.
std::string compositorSocket(const PlatformSetting& setting)
{
    const std::string name = nonEmpty(setting.waylandDisplay) ? *setting.waylandDisplay : "wayland-0";
    if (name.front() == '/')
        return name;
    return nonEmpty(setting.runtimeDir) ? *setting.runtimeDir + "/" + name : std::string();
}

// Why the platform of that entry cannot start; none when it can. A platform
// of another kind (a frame buffer, EGL on a graphics device, a remote one)
// is tried: the toolkit aborts when it cannot start it.
PlatformFault faultOf(const PlatformSetting& setting, const std::string& entry, std::string& unreached)
{
    const std::string name = pluginName(entry);
    unreached.clear();
    if (name.empty() || (setting.moduleInstalled && !setting.moduleInstalled(name)))
        return PlatformFault::noModule;
    if (name == "xcb") {
        if (!nonEmpty(setting.display))
            return PlatformFault::noDisplay;
        unreached = *setting.display;
        return setting.displayAnswers && setting.displayAnswers(*setting.display) ? PlatformFault::none
                                                                                  : PlatformFault::displayUnreachable;
    }
    if (name.rfind("wayland", 0) == 0) {
        unreached = compositorSocket(setting);
        if (unreached.empty())
            unreached = nonEmpty(setting.waylandDisplay) ? *setting.waylandDisplay : "wayland-0";
        return setting.compositorAnswers && !compositorSocket(setting).empty()
                       && setting.compositorAnswers(compositorSocket(setting))
                   ? PlatformFault::none
                   : PlatformFault::noCompositor;
    }
    if (name == "offscreen" || name == "minimal")
        return PlatformFault::none;
    return setting.platformStarts && !setting.platformStarts(entry) ? PlatformFault::cannotStart : PlatformFault::none;
}

} // namespace

std::vector<std::string> platformCandidates(const PlatformSetting& setting)
{
    std::vector<std::string> names;
    if (nonEmpty(setting.qpaPlatform)) {
        const std::string& list = *setting.qpaPlatform;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(';', start), list.size());
            if (end > start)
                names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }
    if (setting.sessionType && *setting.sessionType == "wayland"
        && !(setting.currentDesktop && lowerContains(*setting.currentDesktop, "gnome")))
        names.push_back("wayland");
    names.push_back("xcb");
    return names;
}

PlatformChoice choosePlatform(const PlatformSetting& setting, bool unattended)
{
    PlatformChoice choice;
    choice.named = nonEmpty(setting.qpaPlatform);
    const std::vector<std::string> names = platformCandidates(setting);
    bool first = true;
    for (const std::string& entry : names) {
        std::string unreached;
        const PlatformFault fault = faultOf(setting, entry, unreached);
        if (first && fault != PlatformFault::none) {
            choice.fault = fault;
            choice.faulty = pluginName(entry);
            choice.unreached = unreached;
        }
        first = false;
        if (fault == PlatformFault::none) {
            choice.platform = entry;
            return choice;
        }
    }
    if (names.empty()) {
        choice.fault = PlatformFault::noModule;
        choice.faulty = *setting.qpaPlatform;
    }
    // Nothing the setting names can start. An unattended run needs no window;
    // without a named platform and without any display, a start with a window
    // learns on the offscreen platform that it has none.
    if (unattended || (!choice.named && !nonEmpty(setting.display)))
        choice.platform = "offscreen";
    return choice;
}

} // namespace mox::app

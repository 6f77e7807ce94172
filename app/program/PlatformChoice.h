#pragma once
// Which platform of the toolkit a start uses. The toolkit ends the process
// with an abort (and an English text) when the platform it is told to use
// cannot start: a display that does not answer, a Wayland compositor that is
// not there, a platform module that is not installed, a frame buffer or
// graphics device that this machine does not have. A terminal multiplexer
// or a cron job that inherits a finished desktop session's environment has
// exactly such settings. The program asks first, names the platform itself
// on the toolkit's command line, and so never leaves the choice to the abort:
// an unattended run takes the first named platform that can start, else
// none (the offscreen one, as without a display); a start with a window that
// no named platform can serve ends with the reason.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mox::app {

// What decides the choice: the environment and what can be reached.
struct PlatformSetting {
    std::optional<std::string> qpaPlatform; // QT_QPA_PLATFORM
    std::optional<std::string> display; // DISPLAY
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
    std::optional<std::string> runtimeDir; // XDG_RUNTIME_DIR
    std::optional<std::string> sessionType; // XDG_SESSION_TYPE
    std::optional<std::string> currentDesktop; // XDG_CURRENT_DESKTOP
    // Whether the X display of that name answers.
    std::function<bool(const std::string&)> displayAnswers;
    // Whether a Wayland compositor listens at that socket path.
    std::function<bool(const std::string&)> compositorAnswers;
    // Whether the toolkit has a platform module of that name ("xcb", "wayland").
    std::function<bool(const std::string&)> moduleInstalled;
    // Whether the platform of that entry, of another kind than the X display,
    // Wayland, offscreen and minimal ("eglfs", "linuxfb:fb=/dev/fb1"), starts
    // here; not asked when not given.
    std::function<bool(const std::string&)> platformStarts = {};
};

// Why a named platform cannot start, for the user's line.
enum class PlatformFault { none, noDisplay, displayUnreachable, noCompositor, noModule, cannotStart };

struct PlatformChoice {
    // The platform to name on the toolkit's command line ("xcb",
    // "offscreen", an entry of QT_QPA_PLATFORM with its options); empty when
    // the start cannot go on.
    std::string platform;
    // Why the first platform the setting names cannot start (none when it can).
    PlatformFault fault = PlatformFault::none;
    // That platform's name, and what it could not reach (the display, the
    // compositor's socket).
    std::string faulty;
    std::string unreached;
    // The setting named the platform (QT_QPA_PLATFORM), or the program chose
    // the default one (the X display of DISPLAY).
    bool named = false;
};

// The platform names a setting tries, in order: the entries of
// QT_QPA_PLATFORM ("wayland;xcb"), else the desktop session's own (a
// Wayland session, except GNOME's, tries Wayland first, as the toolkit does),
// else the X display.
std::vector<std::string> platformCandidates(const PlatformSetting& setting);

// The choice for a start: unattended (a conversion that needs no window) or
// with a window.
PlatformChoice choosePlatform(const PlatformSetting& setting, bool unattended);

} // namespace mox::app

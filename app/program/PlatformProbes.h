#pragma once
// What the platform choice (PlatformChoice.h) asks of the machine before the
// toolkit starts: whether the X display answers, whether a Wayland compositor
// listens, whether the toolkit has a platform's module, and whether a
// platform of another kind (a frame buffer, EGL on a graphics device) can
// start here at all. Each answer comes within a few seconds: a display that
// accepts a connection and never replies (a stopped X server, an X forward
// whose far end is gone) does not answer.
#include <chrono>
#include <optional>
#include <string>

namespace mox::app {

// How long the display and a platform's trial start may take to answer.
inline constexpr std::chrono::seconds kPlatformAnswerBound{3};

// Where an X display of DISPLAY ("[protocol/][host]:number[.screen]") listens:
// the local socket of that number (its abstract name, then the file in
// /tmp/.X11-unix), or TCP port 6000 + number on the host. Nothing for a form
// the probe does not know (it is then asked of the connection library alone).
struct DisplayAddress {
    bool local = true;
    std::string host; // for TCP
    int number = 0;
};
std::optional<DisplayAddress> displayAddress(const std::string& display);

// Whether the X display answers: a connection and the server's first reply
// to a connection setup within `bound`, and then a connection of the
// library the toolkit's X platform loads itself (which also checks the
// authorisation).
//
// An X server without clients starts over when its last client leaves (as
// Xvfb does unless told -noreset), and refuses the connections that arrive
// meanwhile; on a busy machine that takes long enough for the next
// connection to fail. So the connection that got the setup reply is held
// until ReleaseDisplayProbe: the library's connection, the platform's trial
// and the toolkit's own connection all find the server with a client.
bool DisplayReachable(const std::string& display, std::chrono::milliseconds bound = kPlatformAnswerBound);

// Closes the connection DisplayReachable holds, once the toolkit holds its
// own (nothing when none is held).
void ReleaseDisplayProbe();

// Whether a Wayland compositor listens at the socket.
bool CompositorAnswers(const std::string& socketPath);

// Whether the toolkit has the platform module of that name, in the folders
// it searches: QT_QPA_PLATFORM_PLUGIN_PATH, the "platforms" folders of
// QT_PLUGIN_PATH and its own plug-in folder.
bool PlatformModuleInstalled(const std::string& name);

// Whether the platform of that QT_QPA_PLATFORM entry starts: the toolkit
// ends the process with an abort when it cannot (eglfs without a graphics
// device, linuxfb without a frame buffer), so the program's own file starts
// it in a process of its own (PlatformTrial), without a window, its output
// dropped. A trial that has not ended within `bound` is ended and counts as
// no start.
bool PlatformStarts(const std::string& entry, std::chrono::milliseconds bound = kPlatformAnswerBound);

// The trial's side in the program's main: for the arguments
// "--platform-trial=<entry>" it starts the toolkit on that platform and
// returns 0 when the platform has a screen to open a window on (1 when not);
// nothing for every other command line.
std::optional<int> PlatformTrial(int argc, char** argv);

} // namespace mox::app

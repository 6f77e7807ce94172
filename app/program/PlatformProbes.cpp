#include "app/program/PlatformProbes.h"

#include "platform/system/ShellCommand.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mox::app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTrialOption = "--platform-trial=";

// Milliseconds left until the deadline, at least 0.
int LeftMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

int PollFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, LeftMs(deadline));
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

// A connection to the address that is set up before the deadline, or -1.
int ConnectBefore(int family, const sockaddr* address, socklen_t size, Clock::time_point deadline)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, address, size) == 0)
        return fd;
    // A local listener whose queue is full (a stopped server that many have
    // tried) refuses at once with EAGAIN: no answer either.
    if (errno == EINPROGRESS && PollFor(fd, POLLOUT, deadline) == 1) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

// A connection to the X server of the display: its local socket (the
// abstract name first, as the connection library tries it) or its TCP port;
// -1 when none is set up before the deadline.
int ConnectToDisplay(const DisplayAddress& address, Clock::time_point deadline)
{
    if (address.local) {
        const std::string file = "/tmp/.X11-unix/X" + std::to_string(address.number);
        for (const bool abstract : {true, false}) {
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const std::size_t offset = abstract ? 1 : 0;
            std::memcpy(addr.sun_path + offset, file.c_str(), file.size());
            const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + offset + file.size() + (abstract ? 0 : 1));
            const int fd = ConnectBefore(AF_UNIX, reinterpret_cast<sockaddr*>(&addr), size, deadline);
            if (fd >= 0)
                return fd;
        }
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + address.number);
    if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0 && Clock::now() < deadline; a = a->ai_next)
        fd = ConnectBefore(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
    ::freeaddrinfo(found);
    return fd;
}

// Whether the X server at the connection replies to a connection setup
// before the deadline. Any reply counts (a refusal for want of an
// authorisation, a forwarder that hangs up): the connection library then
// asks properly. Only silence is no answer.
bool RepliesToSetup(int fd, Clock::time_point deadline)
{
    // Byte order LSB first, protocol 11.0, no authorisation.
    static const unsigned char kSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (::send(fd, kSetup, sizeof kSetup, MSG_NOSIGNAL) != ssize_t(sizeof kSetup))
        return errno == EPIPE || errno == ECONNRESET; // it hung up: an answer
    return PollFor(fd, POLLIN, deadline) == 1;
}

// The connection library the toolkit's X platform loads itself.
bool XcbConnects(const std::string& display)
{
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool reached = false;
    if (connect && hasError && disconnect) {
        void* connection = connect(display.c_str(), nullptr);
        reached = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    ::dlclose(xcb);
    return reached;
}

// The connection of the last probe that got a setup reply; -1 when none.
// Set and closed on the main thread before and after the toolkit starts.
int g_heldDisplay = -1;

std::string OwnProgram()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

} // namespace

std::optional<DisplayAddress> displayAddress(const std::string& display)
{
    // As the connection library reads it: a protocol before the last '/', the
    // host before the last ':', then the display number and a screen.
    if (display.empty() || display.front() == '/')
        return std::nullopt;
    std::string protocol;
    std::string rest = display;
    if (const std::size_t slash = rest.rfind('/'); slash != std::string::npos) {
        protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string host = rest.substr(0, colon);
    const std::string number = rest.substr(colon + 1);
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(number.c_str(), &end, 10);
    if (end == number.c_str() || errno != 0 || n < 0 || n > 59535 || (*end && *end != '.'))
        return std::nullopt;
    if (*end == '.') {
        const char* screen = end + 1;
        std::strtol(screen, &end, 10);
        if (end == screen || *end)
            return std::nullopt;
    }
    DisplayAddress address;
    address.number = int(n);
    if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix")))
        return address;
    if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
        return std::nullopt;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.empty() || host.back() == ':')
        return std::nullopt; // a DECnet name, or no host for TCP
    address.local = false;
    address.host = host;
    return address;
}

bool DisplayReachable(const std::string& display, std::chrono::milliseconds bound)
{
    if (const std::optional<DisplayAddress> address = displayAddress(display)) {
        const Clock::time_point deadline = Clock::now() + bound;
        const int fd = ConnectToDisplay(*address, deadline);
        if (fd < 0)
            return false;
        if (!RepliesToSetup(fd, deadline)) {
            ::close(fd);
            return false;
        }
        ReleaseDisplayProbe();
        g_heldDisplay = fd;
    }
    return XcbConnects(display);
}

void ReleaseDisplayProbe()
{
    if (g_heldDisplay >= 0)
        ::close(g_heldDisplay);
    g_heldDisplay = -1;
}

bool CompositorAnswers(const std::string& socketPath)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return reached;
}

bool PlatformModuleInstalled(const std::string& name)
{
    std::vector<std::string> folders;
    auto addList = [&folders](const char* list, const char* below) {
        if (!list)
            return;
        std::string all(list);
        std::size_t start = 0;
        while (start <= all.size()) {
            const std::size_t end = std::min(all.find(':', start), all.size());
            if (end > start)
                folders.push_back(all.substr(start, end - start) + below);
            start = end + 1;
        }
    };
    addList(std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"), "");
    addList(std::getenv("QT_PLUGIN_PATH"), "/platforms");
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
    std::error_code error;
    for (const std::string& folder : folders)
        for (const std::string& file : {"libq" + name + ".so", "libq" + name + "-generic.so"})
            if (std::filesystem::is_regular_file(std::filesystem::path(folder) / file, error))
                return true;
    return false;
}

bool PlatformStarts(const std::string& entry, std::chrono::milliseconds bound)
{
    const std::string program = OwnProgram();
    if (program.empty())
        return false;
    std::string option = kTrialOption + entry;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), option.data(), nullptr};
    // Nothing of the trial's reaches the user: the program says itself why a
    // platform cannot start.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int failed = mox::sys::addCloseOfOpenFiles(actions);
    for (const int fd : {0, 1, 2})
        if (!failed)
            failed = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    if (!failed)
        failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    const Clock::time_point deadline = Clock::now() + bound;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return false;
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<int> PlatformTrial(int argc, char** argv)
{
    if (argc != 2 || std::strncmp(argv[1], kTrialOption, std::strlen(kTrialOption)) != 0)
        return std::nullopt;
    static char platformOption[] = "-platform";
    char* qtArgv[] = {argv[0], platformOption, argv[1] + std::strlen(kTrialOption), nullptr};
    int qtArgc = 3;
    QGuiApplication trial(qtArgc, qtArgv);
    // A platform without a screen (linuxfb that found no frame buffer) ends
    // the process with an abort at the first window.
    return QGuiApplication::primaryScreen() ? 0 : 1;
}

} // namespace mox::app

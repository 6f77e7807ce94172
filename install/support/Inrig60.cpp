#include "install/support/Inrig60.h"

#include "install/support/Inrig60Log.h"
#include "install/support/QuotedCommand.h"
#include "platform/system/Administrator.h"
#include "platform/system/ShellCommand.h"
#include "platform/system/SingleInstance.h"
#include "platform/ui/CommonDialogs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

#define INRIG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace mox;

// The name of the main program's single-instance lock.
constexpr const char* kInstanceName = "Mox5";

bool hasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("offscreen", 0) == 0)
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// A message box without owner that waits for OK. An installer without a
// window system (or an unattended run) gets the message on standard error and
// goes on, as nobody could press OK.
void tellUser(const std::string& text, const std::string& caption)
{
    if (!hasDisplay()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    std::unique_ptr<QApplication> ownApp;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "Inrig60";
        static char* argv[] = {name, nullptr};
        ownApp = std::make_unique<QApplication>(argc, argv);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    ui::dialogs().messageBox(nullptr, text, caption, ui::MB_OK);
}

struct LockOfUser {
    std::string path;
    uid_t owner = 0;
};

// The lock files the main program of the installing user may hold, with the
// user whose folder holds them. An installer run through sudo asks about the
// invoking user's program, not root's.
std::vector<LockOfUser> mainProgramLockPaths()
{
    if (::getuid() == 0) {
        if (const char* sudoUid = std::getenv("SUDO_UID"); sudoUid && *sudoUid) {
            char* end = nullptr;
            errno = 0;
            const unsigned long uid = std::strtoul(sudoUid, &end, 10);
            if (errno == 0 && *end == '\0' && uid != 0 && uid < 0xFFFFFFFFul) {
                std::vector<LockOfUser> locks;
                for (std::string& path : sys::instanceLockPathsOfUser(kInstanceName, uid_t(uid)))
                    locks.push_back({std::move(path), uid_t(uid)});
                // sudo -E keeps the user's runtime directory.
                if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
                    locks.push_back({sys::instanceLockPath(kInstanceName), uid_t(uid)});
                return locks;
            }
        }
    }
    return {{sys::instanceLockPath(kInstanceName), ::geteuid()}};
}

} // namespace

INRIG_EXPORT int Execute(const char* commandLine)
{
    const std::string text = commandLine ? commandLine : "";
    install::appendInrigLog("Execute szCmdLine:" + text);
    install::QuotedCommand command = install::splitQuotedCommand(text);
    if (command.completeParts == 0 || command.arguments.empty())
        return -1;
    // The program is started with its argument vector, never through a shell,
    // so no character of an argument changes what runs.
    std::vector<char*> argv;
    for (std::string& argument : command.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Nothing of the installer's but standard input, output and error reaches the program.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int spawned = mox::sys::addCloseOfOpenFiles(actions);
    if (spawned == 0)
        spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

INRIG_EXPORT int IsAdmin()
{
    install::appendInrigLog("IsAdmin");
    return sys::isAdministrator() ? 1 : 0;
}

INRIG_EXPORT int IsMox5Running()
{
    install::appendInrigLog("IsMox5Running");
    // The lock is only asked about, never taken, so a main program started
    // while the installer still runs does not take itself for a second one.
    // Only a lock in the user's private folder, held by a process, counts as
    // running; a lock that cannot be checked is told with its reason.
    bool running = false;
    std::string unknown;
    for (const LockOfUser& lock : mainProgramLockPaths()) {
        std::string error;
        const sys::InstanceState state = sys::instanceState(lock.path, lock.owner, &error);
        running = running || state == sys::InstanceState::running;
        if (state == sys::InstanceState::unknown && unknown.empty())
            unknown = error;
    }
    if (running) {
        tellUser("Fehler", "Mox5 Running");
    } else if (!unknown.empty()) {
        install::appendInrigLog("IsMox5Running: the lock cannot be checked: " + unknown);
        tellUser("Fehler: " + unknown, "Mox5 NOT Running");
    } else {
        tellUser("Ok", "Mox5 NOT Running");
    }
    return running ? 1 : 0;
}

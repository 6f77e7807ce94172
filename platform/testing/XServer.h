#pragma once
// An X server of a test's own: Xvfb picks a display number that no other
// server holds and tells it through a pipe (-displayfd), so that tests of
// several builds and developers on one machine never meet on one display,
// as two of them guessing a free number at the same time could.

#include "platform/testing/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace mox::testing {

struct XServer {
    pid_t pid = -1; // -1: it did not start
    std::string display; // ":<number>" once the server takes connections
};

// Starts `xvfb` (e.g. /usr/bin/Xvfb) with the arguments and waits until it
// takes connections; pid -1 and no display when it does not within the limit
// (a server that started is then ended).
inline XServer startXServer(const std::string& xvfb, const std::vector<std::string>& args,
                            std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    XServer server;
    int fds[2];
    if (pipe(fds) != 0)
        return server;
    // Only the server gets the writing end.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> argv = {xvfb, "-displayfd", std::to_string(fds[1])};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = startProgram(argv);
    close(fds[1]);
    std::string number;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid > 0 && number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
            break;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break; // the server ended without a display
        number.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    const std::size_t line = number.find('\n');
    if (line == std::string::npos || line == 0) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return server;
    }
    server.pid = pid;
    server.display = ":" + number.substr(0, line);
    return server;
}

} // namespace mox::testing

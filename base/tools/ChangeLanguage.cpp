// mox-change-language <pid>: sends "CHANGE_LANGUAGE" to every language window
// of a running process, which then reads the language from the registry again.
// The windows are those of the user who runs the tool (run by root: of the
// process's user).

#include "base/NlsMessageWindow.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <process id>\n", argv[0]);
        return 2;
    }
    const std::string text = argv[1];
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || pid <= 0 || pid > 0x3FFFFFFF) {
        std::fprintf(stderr, "%s: not a process id: %s\n", argv[0], text.c_str());
        return 2;
    }
    // Only the windows of the process's user count: a socket of such a name
    // that another user bound is passed over, and told.
    int passedOver = 0;
    const int sent = Quorin::vCNlsMessageWindow::sendChangeLanguage(static_cast<int>(pid), &passedOver);
    if (passedOver > 0)
        std::fprintf(stderr,
                     "%s: %d socket(s) named as a language window of process %ld belong to another user: passed over\n",
                     argv[0], passedOver, pid);
    if (sent == 0) {
        std::fprintf(stderr, "%s: process %ld has no language window of this user\n", argv[0], pid);
        return 1;
    }
    std::printf("CHANGE_LANGUAGE sent to %d language window(s) of process %ld (only windows of this user count)\n",
                sent, pid);
    return 0;
}

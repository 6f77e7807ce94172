// mox-change-language <pid>: sends "CHANGE_LANGUAGE" to every language window
// of a running process, which then reads the language from the registry again.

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
    const int sent = Quorin::vCNlsMessageWindow::sendChangeLanguage(static_cast<int>(pid));
    if (sent == 0) {
        std::fprintf(stderr, "%s: process %ld has no language window\n", argv[0], pid);
        return 1;
    }
    std::printf("CHANGE_LANGUAGE sent to %d language window(s) of process %ld\n", sent, pid);
    return 0;
}

#pragma once
// A language thread binds its socket once it runs, shortly after the start
// returned: a test that sends "CHANGE_LANGUAGE" right after activating a
// module's language support first waits for the module's window.

#include "base/NlsMessageWindow.h"

#include <chrono>
#include <cstddef>
#include <thread>

namespace nlstest {

// True once process pid has at least count language windows (within 20 s).
inline bool waitForLanguageWindows(int pid, std::size_t count = 1)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Quorin::vCNlsMessageWindow::windowsOfProcess(pid).size() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace nlstest

#pragma once
// vCNlsMessageWindow: the language thread's "hidden window". A thread that
// listens on a per-process local datagram socket in the abstract namespace,
// named like the window class "vCNls<pid>_<tid>", for the registered message
// "CHANGE_LANGUAGE". The thread touches nothing of the language manager: it
// only calls the handler it was given, which hands the request to the thread
// that owns the manager.
//
// Only datagrams from a process of the same user (or root) count: the abstract
// namespace is visible to every local user. For the same reason another user
// can bind a window's name first: the thread then tells so on standard error
// and the module runs without language changes; a sender counts only the
// sockets of the process's user (the owner the kernel keeps for each socket).

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Quorin {

class vCNlsMessageWindow {
public:
    static constexpr const char* ChangeLanguageMessage = "CHANGE_LANGUAGE";
    static constexpr const char* ClassPrefix = "vCNls";

    vCNlsMessageWindow() = default;
    ~vCNlsMessageWindow();
    vCNlsMessageWindow(const vCNlsMessageWindow&) = delete;
    vCNlsMessageWindow& operator=(const vCNlsMessageWindow&) = delete;

    // Starts the thread; it binds its socket and calls onChangeLanguage (on
    // the listening thread) for each "CHANGE_LANGUAGE" received. Returns
    // false when the thread cannot be made. The caller does not wait for the
    // thread to run: the socket is bound, or found unusable, shortly after
    // (className() tells which).
    bool start(std::function<void()> onChangeLanguage);
    // Ends the thread and closes the socket (safe to call when not started).
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // "vCNls<pid>_<tid>" of the listening thread; empty while not running or
    // when its socket could not be bound. Waits until the thread has bound it.
    std::string className() const;

    // Sends "CHANGE_LANGUAGE" to every language window of process pid (one
    // per module that runs the language support). Returns how many windows
    // received it; 0 when the process has none. passedOver (when given) gets
    // the number of sockets of such a name that belong to another user.
    static int sendChangeLanguage(int pid, int* passedOver = nullptr);
    // The class names of the language windows of process pid, read from the
    // kernel's table of local sockets: only sockets of the sender's user
    // (for root: of the process's user) count; passedOver as above.
    static std::vector<std::string> windowsOfProcess(int pid, int* passedOver = nullptr);

private:
    void run(int socketFd, int stopFd);

    std::thread m_thread;
    std::function<void()> m_handler;
    std::promise<long> m_bound; // the thread's id once its socket is bound, 0 when it cannot be
    std::shared_future<long> m_listener;
    int m_socketFd = -1; // written by the thread before m_bound is set
    int m_stopFd = -1; // eventfd that wakes the thread to end it
};

} // namespace Quorin

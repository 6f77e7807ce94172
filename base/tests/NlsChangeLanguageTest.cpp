#include "base/Nls.h"
#include "base/NlsMessageWindow.h"
#include "base/tests/NlsTestSupport.h"

#include "platform/testing/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Quorin;
using namespace nlstest;
using namespace std::chrono_literals;

namespace {

CQString text6(vCNls* nls, vCNlsText* texts)
{
    CQString out;
    return nls->readNlsText(out, texts, 6);
}

std::string selfPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Starts a program with an argument vector; its standard output (and with
// withErrors its standard error) goes to *outFd (when given). Returns the
// process id, or -1.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int* outFd,
            bool withErrors = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e != nullptr; ++e)
        envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd != nullptr) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        if (withErrors)
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (outFd != nullptr) {
        ::close(pipeFds[1]);
        *outFd = pipeFds[0];
    }
    return pid;
}

// Sends a datagram to the language window of that name.
void sendDatagram(const std::string& name, const char* message)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ::sendto(fd, message, std::strlen(message), 0, reinterpret_cast<sockaddr*>(&address), length);
    ::close(fd);
}

// A socket bound to the abstract name, or -1.
int bindName(const std::string& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// All a descriptor gives until its end.
std::string readAll(int fd)
{
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// The next line of the child that starts with "NLS ", or "" after the timeout.
std::string nextReport(int fd, std::string& pending, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("NLS ", 0) == 0)
                return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "";
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return "";
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return "";
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

// Runs only as the child process of the test below: follows language changes
// until the first one arrives and reports on its standard output.
TEST(NlsChild, FollowsLanguageChanges)
{
    if (std::getenv("MOX_NLS_CHILD") == nullptr)
        GTEST_SKIP() << "runs as the child process of NlsChangeLanguage.ChildProcessFollowsTheRegistry";
    RecordingListener listener;
    vCNls* nls = vCNls::Instance(true);
    HINSTANCE none = nullptr;
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    nls->registerListener(&listener);
    // Ready once the language window listens (its thread binds it shortly after the start).
    ASSERT_NE(vCNls::languageWindowName(), "");
    std::printf("NLS ready %s\n", text6(nls, texts).c_str());
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (listener.events.empty() && std::chrono::steady_clock::now() < deadline)
        if (vCNls::waitForLanguageRequest(100ms))
            vCNls::processLanguageRequests();
    const bool onOwner = !listener.threads.empty() && listener.threads[0] == std::this_thread::get_id();
    std::printf("NLS changed %s owner=%d\n", text6(nls, texts).c_str(), onOwner ? 1 : 0);
    std::fflush(stdout);
    nls->unregisterListener(&listener);
    vCNls::releaseInstance();
}

TEST(NlsChangeLanguage, ChildProcessFollowsTheRegistry)
{
    mox::testing::ScopedRegistry registry;
    setRegistryLanguage("DEU");
    int out = -1;
    const pid_t child =
        spawn({selfPath(), "--gtest_filter=NlsChild.FollowsLanguageChanges"}, {"MOX_NLS_CHILD=1"}, &out);
    ASSERT_GT(child, 0);
    std::string pending;
    const std::string ready = nextReport(out, pending, 20s);
    EXPECT_EQ(ready, "NLS ready Sprache: Deutsch");

    setRegistryLanguage("ENG");
    bool sent = false;
    if (!ready.empty()) {
        const pid_t tool =
            spawn({std::string(MOX_BIN_DIR) + "/mox-change-language", std::to_string(child)}, {}, nullptr);
        int status = -1;
        ASSERT_GT(tool, 0);
        ::waitpid(tool, &status, 0);
        sent = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(sent) << "the tool found no language window";
    }
    const std::string changed = sent ? nextReport(out, pending, 20s) : std::string();
    EXPECT_EQ(changed, "NLS changed Language: English owner=1");

    int status = -1;
    if (changed.empty())
        ::kill(child, SIGKILL); // our own child, stuck
    ::waitpid(child, &status, 0);
    ::close(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(NlsChangeLanguage, DispatcherRunsTheChangeOnTheOwningThread)
{
    mox::testing::ScopedRegistry registry;
    // A stand-in for a UI event loop: tasks posted from the language thread
    // are run here, on the test's thread.
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<vCNls::Task> loop;
    std::vector<std::thread::id> postingThreads;
    vCNls::setLanguageRequestDispatcher([&](vCNls::Task task) {
        std::lock_guard<std::mutex> guard(mutex);
        loop.push_back(std::move(task));
        postingThreads.push_back(std::this_thread::get_id());
        posted.notify_all();
    });

    RecordingListener listener;
    vCNls* nls = vCNls::Instance(true);
    HINSTANCE none = nullptr;
    vCNlsText* texts = nls->addResource(basePath("NlsTest"), none);
    nls->registerListener(&listener);
    setRegistryLanguage("ENG");

    // Another registered message on the same socket is not a language change.
    for (const char* message : {"CHANGE_USER_LEVEL", "CHANGE_LANGUAGEX"})
        sendDatagram(vCNls::languageWindowName(), message);
    ASSERT_EQ(vCNlsMessageWindow::sendChangeLanguage(getpid()), 1);
    {
        std::unique_lock<std::mutex> guard(mutex);
        ASSERT_TRUE(posted.wait_for(guard, 20s, [&] { return !loop.empty(); }));
    }
    std::this_thread::sleep_for(50ms); // give stray messages the chance to show up
    std::vector<vCNls::Task> tasks;
    {
        std::lock_guard<std::mutex> guard(mutex);
        tasks.swap(loop);
        EXPECT_NE(postingThreads[0], std::this_thread::get_id());
    }
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_TRUE(listener.events.empty()); // nothing happens on the language thread
    EXPECT_EQ(text6(nls, texts), "Sprache: Deutsch");
    tasks[0]();
    EXPECT_EQ(listener.events, std::vector<std::string>{"changed"});
    EXPECT_EQ(listener.threads[0], std::this_thread::get_id());
    EXPECT_EQ(text6(nls, texts), "Language: English");
    EXPECT_EQ(vCNls::processLanguageRequests(), 0); // nothing queued besides the dispatcher

    vCNls::releaseInstance();
    vCNls::setLanguageRequestDispatcher(nullptr);
}

TEST(NlsChangeLanguage, ToolRefusesBadProcessIds)
{
    for (const char* bad : {"", "abc", "-1", "0", "12x", "99999999999"}) {
        const pid_t tool = spawn({std::string(MOX_BIN_DIR) + "/mox-change-language", bad}, {}, nullptr);
        ASSERT_GT(tool, 0);
        int status = -1;
        ::waitpid(tool, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad;
    }
}

// The language sockets lie in the abstract namespace, where every local user
// can send to them: only messages of the same user (or root) count.
TEST(NlsChangeLanguage, MessagesOfAnotherUserAreIgnored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    std::atomic<int> changes{0};
    vCNlsMessageWindow window;
    ASSERT_TRUE(window.start([&] { ++changes; }));
    ASSERT_NE(window.className(), ""); // bound: the messages below reach it
    const pid_t self = ::getpid();
    const std::string name = window.className();
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        // Straight to the socket: the sender counts only its own user's windows.
        sendDatagram(name, vCNlsMessageWindow::ChangeLanguageMessage);
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's message was not sent";
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(changes.load(), 0) << "another user's message changed the language";

    ASSERT_EQ(vCNlsMessageWindow::sendChangeLanguage(self), 1);
    for (int i = 0; i < 400 && changes.load() == 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(changes.load(), 1);
    window.stop();
}

// Any local user can bind a name of the abstract namespace, the names of the
// next threads of a process included: the window whose name is taken tells
// so on standard error. The test takes the names of the next thread ids
// itself, for as long as its window's thread gets one of them.
TEST(NlsChangeLanguage, AWindowWhoseNameIsTakenTellsSo)
{
    const auto lastPid = [] {
        long last = -1;
        std::ifstream("/proc/sys/kernel/ns_last_pid") >> last;
        return last;
    };
    if (lastPid() < 0)
        GTEST_SKIP() << "the kernel does not tell the last process id";
    char errorsPath[] = "/tmp/mox_nls_errors_XXXXXX";
    const int errors = ::mkstemp(errorsPath);
    ASSERT_GE(errors, 0);
    ::unlink(errorsPath);
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::vector<int> taken;
        const long last = lastPid();
        for (long tid = last + 1; tid <= last + 200; ++tid)
            if (const int fd = bindName(std::string(vCNlsMessageWindow::ClassPrefix) + std::to_string(::getpid()) + "_"
                                        + std::to_string(tid));
                fd >= 0)
                taken.push_back(fd);
        std::fflush(stderr);
        const int savedErrors = ::dup(STDERR_FILENO);
        ::dup2(errors, STDERR_FILENO);
        std::string name;
        {
            vCNlsMessageWindow window;
            EXPECT_TRUE(window.start([] {}));
            name = window.className(); // waits for the thread's bind
        }
        ::dup2(savedErrors, STDERR_FILENO);
        ::close(savedErrors);
        for (int fd : taken)
            ::close(fd);
        if (!name.empty())
            continue; // the thread's id lay beyond the names taken
        ::lseek(errors, 0, SEEK_SET);
        const std::string told = readAll(errors);
        ::close(errors);
        const std::string prefix = "vCNls: the language window's name " + std::string(vCNlsMessageWindow::ClassPrefix)
                                   + std::to_string(::getpid()) + "_";
        EXPECT_NE(told.find(prefix), std::string::npos) << told;
        EXPECT_NE(told.find(" is taken by another socket: this module does not follow language changes"),
                  std::string::npos)
            << told;
        return;
    }
    ::close(errors);
    GTEST_SKIP() << "the process ids moved on faster than the test took their names";
}

// Another user who binds names of the windows of a process gets no message,
// and the sender counts only the windows of the process's user and tells the
// others.
TEST(NlsChangeLanguage, TheSenderCountsOnlyTheWindowsOfTheUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to bind names as another user";
    vCNlsMessageWindow window;
    ASSERT_TRUE(window.start([] {}));
    ASSERT_NE(window.className(), "");
    const pid_t self = ::getpid();
    int ready[2], hold[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    const pid_t neighbour = ::fork();
    if (neighbour == 0) {
        ::close(hold[1]);
        ::close(ready[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        for (int tid = 900000001; tid <= 900000003; ++tid)
            if (bindName(std::string(vCNlsMessageWindow::ClassPrefix) + std::to_string(self) + "_"
                         + std::to_string(tid))
                < 0)
                ::_exit(11);
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(12);
        [[maybe_unused]] const ssize_t held = ::read(hold[0], &c, 1); // until the test closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c = 0;
    const bool bound = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    std::string told;
    if (bound) {
        EXPECT_EQ(vCNlsMessageWindow::windowsOfProcess(self), std::vector<std::string>{window.className()});
        EXPECT_EQ(vCNlsMessageWindow::sendChangeLanguage(self), 1);
        int out = -1;
        const pid_t tool =
            spawn({std::string(MOX_BIN_DIR) + "/mox-change-language", std::to_string(self)}, {}, &out, true);
        if (tool > 0) {
            told = readAll(out);
            ::waitpid(tool, nullptr, 0);
        }
        ::close(out);
    }
    ::close(hold[1]);
    int status = -1;
    ::waitpid(neighbour, &status, 0);
    ASSERT_TRUE(bound) << "the neighbour could not bind the names (" << status << ")";
    EXPECT_NE(told.find("CHANGE_LANGUAGE sent to 1 language window(s) of process " + std::to_string(self)
                        + " (only windows of this user count)"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("3 socket(s) named as a language window of process " + std::to_string(self)
                        + " belong to another user: passed over"),
              std::string::npos)
        << told;
    window.stop();
}

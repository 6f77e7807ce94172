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

// Starts a program with an argument vector; its standard output goes to
// *outFd (when given). Returns the process id, or -1.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int* outFd)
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
    {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = vCNls::languageWindowName();
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        for (const char* message : {"CHANGE_USER_LEVEL", "CHANGE_LANGUAGEX"})
            ::sendto(fd, message, std::strlen(message), 0, reinterpret_cast<sockaddr*>(&address), length);
        ::close(fd);
    }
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
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        ::_exit(vCNlsMessageWindow::sendChangeLanguage(self) == 1 ? 0 : 11);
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

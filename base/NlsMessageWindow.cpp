#include "base/NlsMessageWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace Quorin {

namespace {

// Abstract socket address of a language window: a leading zero byte, then the
// class name without terminator.
socklen_t abstractAddress(std::string_view name, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The class name "vCNls<pid>_<tid>" of a language window, written into buffer
// without allocating, so that the language thread never sets up a heap arena
// of its own.
std::string_view windowName(char (&buffer)[64], long pid, long tid)
{
    const int length = std::snprintf(buffer, sizeof buffer, "%s%ld_%ld", vCNlsMessageWindow::ClassPrefix, pid, tid);
    return std::string_view(buffer, std::size_t(std::max(length, 0)));
}

// Tells on standard error that the language window has no socket: the name
// taken first by another socket (any local user can bind a name of the
// abstract namespace), or the reason. Written at once, without the stream
// library's buffers.
void tellUnbound(const char* name, int code)
{
    char line[256];
    const int length =
        code == EADDRINUSE
            ? std::snprintf(line, sizeof line,
                            "vCNls: the language window's name %s is taken by another socket: this module does not "
                            "follow language changes\n",
                            name)
            : std::snprintf(line, sizeof line,
                            "vCNls: the language window %s cannot listen (%s): this module does not follow language "
                            "changes\n",
                            name, std::strerror(code));
    if (length > 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, line, std::min(std::size_t(length), sizeof line - 1));
    }
}

// A local socket as the kernel's socket table lists it: its name (an
// abstract one with its leading zero byte) and the user who owns it.
struct LocalSocket {
    std::string name;
    bool owned = false; // false where the kernel tells no owner
    uid_t owner = 0;
};

// Every named local socket, through the kernel's socket diagnostics; false
// when they cannot be asked.
bool localSockets(std::vector<LocalSocket>& sockets)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return false;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = ~0u;
    ask.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;
    if (::send(fd, &ask, sizeof ask, 0) != static_cast<ssize_t>(sizeof ask)) {
        ::close(fd);
        return false;
    }
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0) {
            ::close(fd);
            return false;
        }
        int left = static_cast<int>(received);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_DONE) {
                ::close(fd);
                return true;
            }
            if (h->nlmsg_type == NLMSG_ERROR || h->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg))) {
                ::close(fd);
                return false;
            }
            const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(h));
            int attributesLeft = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(sizeof *message));
            LocalSocket socket;
            for (auto* a = reinterpret_cast<rtattr*>(const_cast<unix_diag_msg*>(message) + 1);
                 RTA_OK(a, attributesLeft); a = RTA_NEXT(a, attributesLeft)) {
                if (a->rta_type == UNIX_DIAG_NAME) {
                    socket.name.assign(static_cast<const char*>(RTA_DATA(a)), RTA_PAYLOAD(a));
                } else if (a->rta_type == UNIX_DIAG_UID && RTA_PAYLOAD(a) >= sizeof(std::uint32_t)) {
                    std::uint32_t uid = 0;
                    std::memcpy(&uid, RTA_DATA(a), sizeof uid);
                    socket.owner = uid;
                    socket.owned = true;
                }
            }
            if (!socket.name.empty())
                sockets.push_back(std::move(socket));
        }
    }
}

// The user whose language windows a sender counts: its own; for root, the
// user of the process (root may send to every user's windows).
uid_t windowsUser(int pid)
{
    const uid_t self = ::geteuid();
    struct stat process {};
    if (self != 0 || ::stat(("/proc/" + std::to_string(pid)).c_str(), &process) != 0)
        return self;
    return process.st_uid;
}

bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

vCNlsMessageWindow::~vCNlsMessageWindow() { stop(); }

bool vCNlsMessageWindow::start(std::function<void()> onChangeLanguage)
{
    if (isRunning())
        return true;
    m_handler = std::move(onChangeLanguage);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0)
        return false;

    // The name carries the listening thread's id, so the thread binds its own
    // socket; the start returns once it is bound (or could not be).
    m_bound = std::promise<long>();
    m_listener = m_bound.get_future().share();
    try {
        m_thread = std::thread([this] {
            const long tid = static_cast<long>(::syscall(SYS_gettid));
            char name[64];
            const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_un address;
            const socklen_t addressLength = abstractAddress(windowName(name, ::getpid(), tid), address);
            const int on = 1;
            if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0
                || ::bind(fd, reinterpret_cast<sockaddr*>(&address), addressLength) != 0) {
                tellUnbound(name, errno);
                if (fd >= 0)
                    ::close(fd);
                m_bound.set_value(0);
                return;
            }
            m_socketFd = fd;
            m_bound.set_value(tid);
            run(fd, m_stopFd);
        });
    } catch (...) {
        m_listener = std::shared_future<long>();
        ::close(m_stopFd);
        m_stopFd = -1;
        return false;
    }
    m_listener.wait();
    return true;
}

void vCNlsMessageWindow::stop()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        // The write cannot fail short of a closed descriptor; the thread ends on it.
        [[maybe_unused]] ssize_t written = ::write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_socketFd >= 0)
        ::close(m_socketFd);
    if (m_stopFd >= 0)
        ::close(m_stopFd);
    m_socketFd = -1;
    m_stopFd = -1;
    m_listener = std::shared_future<long>();
}

std::string vCNlsMessageWindow::className() const
{
    const long tid = m_listener.valid() ? m_listener.get() : 0;
    if (tid == 0)
        return std::string();
    char name[64];
    return std::string(windowName(name, ::getpid(), tid));
}

void vCNlsMessageWindow::run(int socketFd, int stopFd)
{
    const uid_t self = ::geteuid();
    for (;;) {
        pollfd fds[2] = {{socketFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;

        char data[256];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(socketFd, &message, MSG_DONTWAIT);
        if (received < 0)
            continue;

        bool trusted = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS
                && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
                ucred credentials;
                std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
                trusted = credentials.uid == self || credentials.uid == 0;
            }
        }
        // The message's parameters (anything after the name) are ignored:
        // the handler re-reads the language from the registry.
        const std::string text(data, static_cast<std::size_t>(received));
        const std::string name(ChangeLanguageMessage);
        const bool isChange = text.compare(0, name.size(), name) == 0
                              && (text.size() == name.size() || text[name.size()] == '\0' || text[name.size()] == ' '
                                  || text[name.size()] == '\n');
        if (trusted && isChange && m_handler) {
            try {
                m_handler();
            } catch (...) {
                // a failing hand-over must not end the language thread
            }
        }
    }
}

std::vector<std::string> vCNlsMessageWindow::windowsOfProcess(int pid, int* passedOver)
{
    std::vector<std::string> names;
    int foreign = 0;
    std::vector<LocalSocket> sockets;
    if (localSockets(sockets)) {
        const std::string prefix = std::string(1, '\0') + ClassPrefix + std::to_string(pid) + "_";
        const uid_t user = windowsUser(pid);
        for (const LocalSocket& socket : sockets) {
            if (socket.name.compare(0, prefix.size(), prefix) != 0 || !allDigits(socket.name.substr(prefix.size())))
                continue;
            // A name bound by another user is none of the process's windows.
            if (socket.owned && socket.owner == user)
                names.push_back(socket.name.substr(1));
            else
                ++foreign;
        }
    }
    if (passedOver)
        *passedOver = foreign;
    return names;
}

int vCNlsMessageWindow::sendChangeLanguage(int pid, int* passedOver)
{
    const std::vector<std::string> windows = windowsOfProcess(pid, passedOver);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    int sent = 0;
    const std::string message(ChangeLanguageMessage);
    for (const std::string& name : windows) {
        sockaddr_un address;
        const socklen_t length = abstractAddress(name, address);
        if (::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&address), length)
            == static_cast<ssize_t>(message.size()))
            ++sent;
    }
    ::close(fd);
    return sent;
}

} // namespace Quorin

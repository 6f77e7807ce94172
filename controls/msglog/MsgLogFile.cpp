#include "controls/msglog/MsgLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mox::msglog {

namespace {

std::tm localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

// Opens the log file for writing from its start. Never through a link, and only
// a regular file of this user with no other name: a name planted in a shared folder must not
// make the user overwrite another file. A new file is readable by the user
// alone; the file is truncated only once it has passed these checks.
std::FILE* openLogFile(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "no file named";
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        error = errno == ELOOP ? "the name is a symbolic link" : std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        error = "not a regular file";
    else if (st.st_uid != ::geteuid())
        error = "the file belongs to another user";
    // A second name of another file (a hard link planted beside a log) would
    // have that file truncated.
    else if (st.st_nlink > 1)
        error = "the file has " + std::to_string(st.st_nlink) + " names (hard links); it could be another file's";
    else if (::ftruncate(fd, 0) != 0)
        error = std::strerror(errno);
    else if (std::FILE* file = ::fdopen(fd, "w+"))
        return file;
    else
        error = std::strerror(errno);
    ::close(fd);
    return nullptr;
}

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

CMsgLogFile::CMsgLogFile() : m_clock(localNow) {}

CMsgLogFile::~CMsgLogFile() { close(false); }

void CMsgLogFile::setClock(Clock clock) { m_clock = clock ? std::move(clock) : Clock(localNow); }

bool CMsgLogFile::openStamped(const std::string& path, const char* stampWord)
{
    close(false);
    m_error.clear();
    // The path is kept so that reset() opens this file again, whatever the file holds by then.
    m_path = path;
    m_file = openLogFile(path, m_error);
    if (!m_file)
        return false;
    std::fputs("Logfile: ", m_file);
    std::fputs(path.c_str(), m_file);
    std::fputs("\n", m_file);
    stamp(stampWord);
    return true;
}

void CMsgLogFile::stamp(const char* word)
{
    const std::tm t = m_clock();
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kWeekdays[t.tm_wday] : "";
    // Constant formats; only numbers and the fixed weekday names go in.
    std::fprintf(m_file, "%s%s,%02d.%02d at %02d:%02d:%02d\n", word, day, t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min,
                 t.tm_sec);
    std::fflush(m_file);
}

void CMsgLogFile::close(bool withStamp)
{
    if (!m_file)
        return;
    if (withStamp)
        stamp("closed: ");
    std::fclose(m_file);
    m_file = nullptr;
}

bool CMsgLogFile::reset()
{
    if (!m_file)
        return true;
    const std::string path = m_path;
    return openStamped(path, "reopened:");
}

void CMsgLogFile::write(const std::string& text)
{
    if (!m_file)
        return;
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

} // namespace mox::msglog

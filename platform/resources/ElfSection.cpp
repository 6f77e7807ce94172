/*
 * Finds a section by name in a little-endian ELF file and copies its bytes out, and can tell
 * whether a file starts with the ELF magic. File contents are read through a small positional
 * reader that refuses ranges beyond the size taken at opening. The lookup runs in a fixed order,
 * because each step supplies offsets or counts for the next: identification bytes, full header,
 * section 0, the whole header table, the name table, then a scan for the name.
 */
#include "platform/resources/ElfSection.h"

#include "platform/resources/ByteIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mox::res {

using namespace detail;

namespace {

constexpr std::uint32_t kShtNobits = 8;
// Marks a name table index too large for the 16-bit header field; the real one is in section 0's
// link.
constexpr std::uint16_t kShnXindex = 0xFFFF;
constexpr std::uint64_t kMaxSection = 256ull * 1024 * 1024;
constexpr std::uint64_t kMaxSectionCount = 1u << 20;

// The file read at given offsets (pread), without a stream's buffer that
// each seek would throw away.
class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // When open or fstat fails, size_ stays 0 and read refuses every non-empty range.
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > 0)
            size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~File()
    {
        if (fd_ >= 0) {
            // close may overwrite errno, so an earlier error code is kept across it.
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    // Reads [offset, offset + n); false when that is not inside the file.
    bool read(std::uint64_t offset, std::uint64_t n, std::vector<std::uint8_t>& out)
    {
        // Comparing against the remainder avoids a wrapping offset + n: with size 100, offset 90
        // and n 20, 20 exceeds 10 and is refused.
        if (offset > size_ || n > size_ - offset)
            return false;
        out.resize(static_cast<std::size_t>(n));
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(fd_, out.data() + done, static_cast<std::size_t>(n) - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before the size seen at opening. out keeps its resized
            // length then, so callers must go by the result.
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Holds both ELF classes; 32-bit offsets and sizes are widened.
struct Section {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

} // namespace

bool isElfFile(const std::string& path)
{
    File f(path);
    std::vector<std::uint8_t> magic;
    // The literal is split because the hex escape would otherwise take the E as another digit. A
    // file shorter than four bytes gives false before memcmp runs.
    return f.isOpen() && f.read(0, 4, magic)
           && std::memcmp(magic.data(),
                          "\x7f"
                          "ELF",
                          4)
                  == 0;
}

bool readElfSection(const std::string& path, std::string_view name, std::vector<std::uint8_t>& out,
                    ResourceError* error, bool* found)
{
    if (found)
        *found = false;
    out.clear();
    File f(path);
    if (!f.isOpen())
        return fail(error, "cannot open " + path + ": " + std::strerror(errno));
    auto bad = [&](std::uint64_t at, const std::string& what) { return failAt(error, at, path + ": " + what); };

    std::vector<std::uint8_t> h;
    if (!f.read(0, 16, h)
        || std::memcmp(h.data(),
                       "\x7f"
                       "ELF",
                       4)
               != 0)
        return bad(0, "not an ELF file");
    // Byte 4 gives the class, 1 for 32-bit and 2 for 64-bit; byte 5 is 1 for little-endian.
    const bool is64 = h[4] == 2;
    if ((h[4] != 1 && h[4] != 2) || h[5] != 1)
        return bad(4, "not a little-endian 32- or 64-bit ELF file");
    const std::uint64_t ehSize = is64 ? 64 : 52;
    if (!f.read(0, ehSize, h))
        return bad(0, "ELF header is cut off");

    const std::uint64_t shoff = is64 ? rd64(&h[0x28]) : rd32(&h[0x20]);
    const std::uint16_t shentsize = rd16(&h[is64 ? 0x3A : 0x2E]);
    std::uint64_t shnum = rd16(&h[is64 ? 0x3C : 0x30]);
    std::uint32_t shstrndx = rd16(&h[is64 ? 0x3E : 0x32]);
    const std::uint64_t minEntry = is64 ? 64 : 40;
    if (shoff == 0)
        return bad(0, "ELF file has no section headers");
    // Larger entries are accepted: shentsize sets the step between headers, while fields are taken
    // from the first minEntry bytes.
    if (shentsize < minEntry)
        return bad(is64 ? 0x3A : 0x2E, "ELF section header size " + std::to_string(shentsize) + " is too small");

    // The section header table is read in one piece once its size is known
    // (one read instead of a seek and a read per header); until then single
    // headers are read.
    std::vector<std::uint8_t> table;
    auto readSection = [&](std::uint64_t index, Section& s) {
        std::vector<std::uint8_t> single;
        const std::uint64_t at = shoff + index * shentsize;
        const std::uint8_t* e = nullptr;
        // The index bound comes first, which keeps the product far below 64-bit overflow. While
        // table is empty, as for section 0, the direct read is used.
        if (index < kMaxSectionCount && (index + 1) * shentsize <= table.size())
            e = &table[index * shentsize];
        else if (index < kMaxSectionCount && f.read(at, minEntry, single))
            e = single.data();
        else
            return bad(at, "ELF section header " + std::to_string(index) + " lies outside the file");
        s.name = rd32(&e[0]);
        s.type = rd32(&e[4]);
        s.offset = is64 ? rd64(&e[0x18]) : rd32(&e[0x10]);
        s.size = is64 ? rd64(&e[0x20]) : rd32(&e[0x14]);
        s.link = rd32(&e[is64 ? 0x28 : 0x18]);
        return true;
    };

    // Large section counts and string-table indexes live in section 0.
    Section zero;
    if (!readSection(0, zero))
        return false;
    // If section 0 also gives zero, the name table index check below refuses the file, as no index
    // is below zero.
    if (shnum == 0)
        shnum = zero.size;
    if (shstrndx == kShnXindex)
        shstrndx = zero.link;
    // The order matters: the capped count keeps the product from overflowing, and shoff is checked
    // before it is subtracted. With 1000 bytes, shoff 900 and two 64-byte entries, 128 exceeds 100
    // and is refused.
    if (shnum > kMaxSectionCount || shoff > f.size() || shnum * shentsize > f.size() - shoff)
        return bad(shoff, "ELF section count " + std::to_string(shnum) + " does not fit the file");
    if (shstrndx >= shnum)
        return bad(is64 ? 0x3E : 0x32, "ELF section name table index is out of range");
    if (!f.read(shoff, shnum * shentsize, table))
        return bad(shoff, "ELF section headers lie outside the file");

    Section names;
    if (!readSection(shstrndx, names))
        return false;
    std::vector<std::uint8_t> strtab;
    if (names.type == kShtNobits || names.size > kMaxSection || !f.read(names.offset, names.size, strtab))
        return bad(shoff + shstrndx * shentsize, "ELF section name table lies outside the file");

    // Section 0 is the reserved null entry, so the search starts at 1.
    for (std::uint64_t i = 1; i < shnum; ++i) {
        Section s;
        if (!readSection(i, s))
            return false;
        if (s.name >= strtab.size())
            continue;
        const char* text = reinterpret_cast<const char*>(strtab.data()) + s.name;
        const std::size_t maxLen = strtab.size() - s.name;
        // The search for the terminator stops at the table's end; len equal to maxLen means there
        // is none, and the section is skipped.
        const std::size_t len = strnlen(text, maxLen);
        if (len == maxLen || std::string_view(text, len) != name)
            continue;
        // Set before the data is checked, so a caller can tell an unreadable section from a
        // missing one.
        if (found)
            *found = true;
        if (s.type == kShtNobits)
            return bad(shoff + i * shentsize, "ELF section " + std::string(name) + " has no data in the file");
        if (s.size > kMaxSection || !f.read(s.offset, s.size, out)) {
            // A failed read may leave out resized or partly filled.
            out.clear();
            return bad(shoff + i * shentsize, "ELF section " + std::string(name) + " lies outside the file");
        }
        // The first match wins; an empty section succeeds with out empty.
        return true;
    }
    return fail(error, path + ": no section " + std::string(name));
}

} // namespace mox::res

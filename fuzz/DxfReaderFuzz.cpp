#include "fuzz/DxfReaderFuzz.h"

#include "cad/AppName.h"
#include "cad/AttributeValue.h"
#include "cad/Block.h"
#include "cad/DxfReader.h"
#include "cad/EntityIds.h"
#include "cad/ExtrusionPool.h"
#include "cad/Selector.h"
#include "cad/testing/PlainDrawing.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace mox::fuzz {
namespace {

// A drawing costs a few hundred bytes per entity of at least seven file bytes
// ("0", "LINE" and their line ends), besides the reader's block buffer.
constexpr std::size_t kHeapPerFileByte = 128;
constexpr std::size_t kHeapBase = std::size_t(8) << 20;
constexpr int kListedEntities = 8;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "DXF reader fuzz: %s\n", what);
    std::abort();
}

// The heap in use as the C library counts it. No portable call tells it:
// without the GNU C library it is 0 and the heap's growth goes unmeasured.
std::size_t heapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

// The input as a file the reader can open by name, without touching the disk.
const std::string& inputPath(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("mox-dxf-fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0)
        fail("no memory file for the input");
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0)
            fail("input not written");
        done += std::size_t(n);
    }
    return path;
}

void walk(CPlainDrawing& drawing)
{
    CEntityAttributes* e = nullptr;
    CBlock* b = nullptr;
    while (drawing.NextEntity(e, b, true)) {
        CAttributeValue v;
        for (int code : {0, 8, 39, 62, 210, int(RuleValue::kExtrusion), int(RuleValue::kBlockName),
                         int(RuleValue::kAttributeValue)}) {
            v.SetLong(0);
            e->GetValue(code, v);
        }
        v.SetString("MOX_APP");
        e->GetValue(1001, v);
        v.SetLong(1);
        e->GetValue(1000, v);
        int how = 0;
        e->ResolveColour(&how);
    }
    CSelector selector("Line, Circle, Layer.Z_*, Block.!H*, Red");
    drawing.Select(selector);
}

// Lists the groups of the first entities again from their file positions;
// each listing ends within the file's lines.
void listAgain(const std::string& path, const CPlainDrawing& drawing, std::size_t size)
{
    int listed = 0;
    for (CListNode* n = drawing.getHead(); n && listed < kListedEntities; n = n->getNext(), ++listed) {
        const auto* e = static_cast<const CPlainEntity*>(n);
        CDxfReader reader;
        reader.SetPath(path.c_str());
        int code = 0;
        std::size_t groups = 0;
        while (reader.ReadGroupAt(e->FilePosition(), &code)) {
            if (++groups > size)
                fail("listing an entity's groups does not end");
        }
    }
}

} // namespace

void RunDxfInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = inputPath(data, size);
    const int names = CAppName::Count();
    const int directions = CExtrusionPool::Count();
    const std::size_t heapBefore = heapInUse();
    {
        CPlainDrawing drawing;
        CDxfReader reader;
        reader.SetPath(path.c_str());
        const int rc = reader.Read(drawing);
        if (rc < CDxfReader::kOk || rc > CDxfReader::kNotText)
            fail("a result code outside the reader's codes");
        if (rc != CDxfReader::kOk && rc != CDxfReader::kCannotOpen && reader.ErrorLine() < 0)
            fail("a read error without its line");
        const std::size_t heap = heapInUse();
        if (heap > heapBefore && heap - heapBefore > kHeapBase + kHeapPerFileByte * size)
            fail("the drawing holds memory out of proportion to the file");
        walk(drawing);
        listAgain(path, drawing, size);
    }
    if (CAppName::Count() != names)
        fail("application names outlive the drawing");
    if (CExtrusionPool::Count() != directions)
        fail("extrusion entries outlive the drawing");
}

} // namespace mox::fuzz

/*
 * Checks that resources are read out of ELF modules and plain .res files, and that damaged or
 * foreign files end in a fitting error. The module and the library come from the build as macros;
 * the damaged variants are made in memory and written to temporary files, so the originals stay
 * unchanged. One test loads the module into the process, to tell a module's own strings from those
 * of the program.
 */
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ElfSection.h"
#include "platform/resources/StringTable.h"
#include "platform/system/OwnModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace mox::res;

namespace {

const std::string kModule = MOX_RES_TEST_MODULE;

std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process id keeps parallel runs apart; within one run the same name is overwritten. The
// unnamed stream closes at the end of its statement, so the file is complete when the path is
// returned.
std::string writeTemp(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("mox_res_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

} // namespace

TEST(EmbeddedResources, VersionOfModuleIsReadByPath)
{
    VersionInfo v;
    ResourceError err;
    ASSERT_TRUE(versionInfoOfFile(kModule, v, &err)) << err.text();
    ASSERT_TRUE(v.fixedInfo());
    EXPECT_EQ(v.fixedInfo()->fileVersion(), (std::array<std::uint16_t, 4>{6, 0, 2, 17}));
    EXPECT_EQ(v.queryText("\\StringFileInfo\\040704b0\\InternalName"), "ResTestModule");
}

TEST(EmbeddedResources, VersionOfPlainResFile)
{
    VersionInfo v;
    ResourceError err;
    ASSERT_TRUE(versionInfoOfFile(MOX_RES_LIBRARY, v, &err)) << err.text();
    EXPECT_EQ(v.fixedInfo()->fileVersion(), (std::array<std::uint16_t, 4>{5, 1, 0, 3}));
}

TEST(EmbeddedResources, LoadedModuleFindsItsOwnPathAndStrings)
{
    void* handle = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // The signatures are repeated by hand and must match the module's exports, as neither dlsym
    // nor the cast checks them.
    auto pathOf = reinterpret_cast<const char* (*)()>(dlsym(handle, "moxResTestModulePath"));
    auto ownString = reinterpret_cast<int (*)(unsigned, char*, int)>(dlsym(handle, "moxResTestOwnString"));
    ASSERT_NE(pathOf, nullptr);
    ASSERT_NE(ownString, nullptr);
    EXPECT_EQ(std::string(pathOf()), std::filesystem::canonical(kModule).string());
    char buf[64];
    // A positive result means text, 0 an empty string and -1 none. Ids 7 and 8 lie in block 1, so
    // 8 exists but is empty; 100 would lie in block 7.
    EXPECT_GT(ownString(7, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Modul lädt");
    EXPECT_EQ(ownString(8, buf, sizeof buf), 0); // same block, empty
    EXPECT_EQ(ownString(100, buf, sizeof buf), -1); // the program's string, not the module's
    dlclose(handle);
}

TEST(EmbeddedResources, ProgramReadsItsOwnResources)
{
    EXPECT_EQ(mox::sys::OwnModulePath(), std::filesystem::canonical("/proc/self/exe").string());
    ResourceFile own;
    ResourceError err;
    ASSERT_TRUE(loadOwnModuleResources(own, &err)) << err.text();
    EXPECT_EQ(readString(own, 100, 0x0407), "Größe ändern");
    std::string text;
    // 111 is the last slot of block 7, which holds 96 to 111, so an index off by one shows here.
    EXPECT_TRUE(loadOwnModuleString(111, text));
    EXPECT_EQ(text, "Maß");
    EXPECT_FALSE(loadOwnModuleString(5000, text));
    // Embedding keeps the compiled bytes unchanged.
    EXPECT_EQ(own.toBytes(), readAll(MOX_RES_LIBRARY));
}

TEST(EmbeddedResources, FilesWithoutResourcesFailClearly)
{
    ResourceFile file;
    ResourceError err;
    EXPECT_FALSE(loadEmbeddedResources("/nonexistent/x.so", file, &err));
    EXPECT_NE(err.message.find("cannot open"), std::string::npos);

    const std::string text = writeTemp("text.txt", {'h', 'e', 'l', 'l', 'o'});
    VersionInfo v;
    EXPECT_FALSE(versionInfoOfFile(text, v, &err)); // read as .res: not one
    EXPECT_FALSE(loadEmbeddedResources(text, file, &err));
    EXPECT_NE(err.message.find("not an ELF file"), std::string::npos);
    std::filesystem::remove(text);

    // An ELF file without the section: the test module's library dependency.
    bool found = true;
    std::vector<std::uint8_t> bytes;
    // The test program itself is read, under a section name it does not carry. found started as
    // true, so the check below shows that readElfSection cleared it.
    EXPECT_FALSE(readElfSection("/proc/self/exe", ".no_such_section", bytes, &err, &found));
    EXPECT_FALSE(found);
    EXPECT_NE(err.message.find("no section"), std::string::npos);
}

// Damaged ELF files: cut at many lengths and with header fields overwritten.
// Each read fails or succeeds without reading outside the file.
TEST(EmbeddedResources, DamagedElfFilesNeverReadOutside)
{
    const auto good = readAll(kModule);
    ASSERT_GT(good.size(), 64u);
    // Writes the value low byte first: width 2 and value 8 give 08 00. at() throws instead of
    // writing past the copy.
    auto withField = [&](std::size_t at, std::size_t width, std::uint64_t value) {
        auto b = good;
        for (std::size_t i = 0; i < width; ++i)
            b.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return b;
    };
    // The offsets are those of the 64-bit ELF header: byte 5 is the byte order, 0x28 the section
    // header offset, 0x3A, 0x3C and 0x3E entry size, count and name table index. With the huge
    // offset a sum can wrap: 2^64 - 11 plus 64 bytes gives 53, which a plain check of the end
    // would accept.
    struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"magic only", {0x7f, 'E', 'L', 'F'}, "not an ELF file"},
        {"big-endian", withField(5, 1, 2), "little-endian"},
        {"header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), "cut off"},
        {"section headers past end", withField(0x28, 8, good.size()), "outside the file"},
        {"huge section header offset", withField(0x28, 8, ~0ull - 10), "outside the file"},
        {"tiny section header size", withField(0x3A, 2, 8), "too small"},
        {"name table index out of range", withField(0x3E, 2, 0xFFF0), "out of range"},
        {"no section headers", withField(0x28, 8, 0), "no section headers"},
        {"section count too large", withField(0x3C, 2, 0xFFF0), "does not fit"},
    };
    for (const auto& c : cases) {
        const std::string path = writeTemp("elf", c.bytes);
        ResourceFile file;
        ResourceError err;
        EXPECT_FALSE(loadEmbeddedResources(path, file, &err)) << c.what;
        EXPECT_NE(err.message.find(c.message), std::string::npos) << c.what << ": " << err.text();
        std::filesystem::remove(path);
    }
    // Each cut must fail, even by a single byte. That relies on the reader needing the module's
    // last bytes, where linkers usually put the section header table.
    for (std::size_t n : {std::size_t(64), good.size() / 4, good.size() / 2, good.size() - 100, good.size() - 1}) {
        const std::string path =
            writeTemp("cut", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        ResourceFile file;
        ResourceError err;
        EXPECT_FALSE(loadEmbeddedResources(path, file, &err)) << n;
        EXPECT_FALSE(err.message.empty()) << n;
        std::filesystem::remove(path);
    }
}

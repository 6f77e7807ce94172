// Every program and module of the build is linked with full RELRO: its
// relocations are resolved at load time and then made read-only. Each finds
// our own shared libraries beside its own file only, so that a copy of the
// program folder (or a fresh build elsewhere) runs on its own libraries.
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool isElf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// The folders of readelf's "Library runpath: [...]" and "Library rpath: [...]" lines.
std::vector<std::string> runPaths(const std::string& dynamic)
{
    std::vector<std::string> folders;
    for (const char* mark : {"Library runpath: [", "Library rpath: ["}) {
        for (std::size_t at = dynamic.find(mark); at != std::string::npos; at = dynamic.find(mark, at + 1)) {
            const std::size_t from = at + std::strlen(mark);
            const std::string list = dynamic.substr(from, dynamic.find(']', from) - from);
            for (std::size_t begin = 0; begin <= list.size();) {
                const std::size_t end = std::min(list.find(':', begin), list.size());
                folders.push_back(list.substr(begin, end - begin));
                begin = end + 1;
            }
        }
    }
    return folders;
}

} // namespace

TEST(BuildHardening, ProgramsAndModulesHaveFullRelroAndFindOurLibrariesBesideThem)
{
    if (!fs::exists("/usr/bin/readelf"))
        GTEST_SKIP() << "readelf (binutils) is missing";
    mox::testing::ScopedTempDir dir("relro");
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(MOX_BIN_DIR)) {
        if (!entry.is_regular_file() || !isElf(entry.path()))
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::string out = (dir / "readelf.txt").string();
        ASSERT_EQ(mox::testing::runProgram({"/usr/bin/readelf", "-W", "-l", "-d", entry.path().string()}, out), 0);
        const std::string text = mox::testing::readFile(out);
        EXPECT_NE(text.find("GNU_RELRO"), std::string::npos);
        EXPECT_NE(text.find("BIND_NOW"), std::string::npos);
        for (const std::string& folder : runPaths(text))
            EXPECT_EQ(folder, "$ORIGIN");
        if (text.find("Shared library: [libMoxThreads.so]") != std::string::npos)
            EXPECT_EQ(runPaths(text), std::vector<std::string>{"$ORIGIN"});
        ++checked;
    }
    EXPECT_GT(checked, 5) << "the build's programs and modules were not found";
}

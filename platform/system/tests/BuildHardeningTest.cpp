// Every program and module of the build is linked with full RELRO: its
// relocations are resolved at load time and then made read-only.
#include "platform/testing/ReadFile.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool isElf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

} // namespace

TEST(BuildHardening, ProgramsAndModulesHaveFullRelro)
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
        ++checked;
    }
    EXPECT_GT(checked, 5) << "the build's programs and modules were not found";
}

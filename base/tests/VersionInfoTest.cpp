/*
 * Checks how version data is read from resource files and from the running program, how a string
 * table and a language id are chosen, and how a ProgID leads through the registry to a server
 * path. The reading tests pass one or two files and a bit mask to CVersionInfo::read, then compare
 * its code with what the getters return; 0 means that no requested step failed. In the expected
 * codes the hundreds digit tells which file failed: 104 is the first file without version data,
 * 204 the second. Fixture files come from basePath, files with special content are written to a
 * temporary directory, and registry entries live in a ScopedRegistry.
 */
#include "base/VersionInfo.h"
#include "base/tests/NlsTestSupport.h"

#include "platform/registry/RegistryValue.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/VersionInfo.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

using nlstest::basePath;

namespace {

std::string versionText(const CVersion4& v)
{
    CQString text;
    v.ToString(text);
    return text;
}

std::string selfPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    // readlink writes no terminator, so the string is built from the returned length. A failure
    // returns -1, which becomes length 0 and gives an empty path.
    return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

} // namespace

TEST(VersionInfo, ReadsVersionsTextsAndTimes)
{
    const std::string deu = basePath("NlsTestDEU.res");
    const std::string eng = basePath("NlsTestENG.res");
    // The same object serves both reads below, so the second one also shows that texts of the
    // first do not linger.
    CVersionInfo info;
    const std::uint32_t mask = CVersionInfo::ProductVersion | CVersionInfo::FileVersion | CVersionInfo::FileDescription
                               | CVersionInfo::ProductName | CVersionInfo::CompanyName | CVersionInfo::FileTime1
                               | CVersionInfo::FileTime2 | CVersionInfo::FileVersion2;
    EXPECT_EQ(info.read(deu.c_str(), eng.c_str(), mask), 0);
    EXPECT_EQ(versionText(info.getProductVersion()), "6.0.12.0");
    EXPECT_EQ(versionText(info.getFileVersion()), "6.0.12.0");
    EXPECT_EQ(versionText(info.getFileVersion2()), "6.0.13.0"); // the second file's
    EXPECT_STREQ(info.getFileDescription(), "Testtexte");
    EXPECT_STREQ(info.getProductName(), "Mox5");
    EXPECT_STREQ(info.getCompanyName(), "Quorin");
    // Comments is not in the mask, and a field that was not asked for is null rather than an empty
    // text.
    EXPECT_EQ(info.getComments(), nullptr);
    // File times count 100-nanosecond ticks from 1601. The limit is 1970 on that scale:
    // 11,644,473,600 seconds times 10,000,000.
    EXPECT_GT(info.getFileTime1(), 116444736000000000LL); // after 1970
    EXPECT_GT(info.getFileTime2(), 116444736000000000LL);

    // A program's version comes from its built-in resources.
    EXPECT_EQ(info.read(selfPath().c_str(), nullptr, CVersionInfo::FileVersion), 0);
    EXPECT_EQ(versionText(info.getFileVersion()), "6.0.12.3");
    EXPECT_EQ(info.getFileDescription(), nullptr); // cleared by the new read
}

TEST(VersionInfo, ReportsTheFirstFailingStep)
{
    mox::testing::ScopedTempDir dir("mox-version");
    const std::string missing = (dir / "missing.res").string();
    const std::string garbage = (dir / "garbage.res").string();
    std::FILE* f = std::fopen(garbage.c_str(), "wb");
    std::fputs("not a resource file", f);
    std::fclose(f);
    const std::string good = basePath("NlsTestDEU.res");
    const std::string noVersion = basePath("NlsNoVersionDEU.res");
    // file2 is a plain pointer because a null there means no second file. The pointers refer to
    // the strings declared above, which must live as long as the table. The mask decides which
    // steps run: a missing first file gives 101 when version fields are requested too, but 102
    // when only its time is. For the same reason a file without version data gives 0 for a
    // time-only request.
    const struct {
        const char* name;
        std::string file1;
        const char* file2;
        std::uint32_t mask;
        std::int32_t code;
    } cases[] = {
        {"MissingFirstFile", missing, nullptr, 0xFF, 101},
        {"FirstWithoutVersion", noVersion, nullptr, CVersionInfo::FileVersion, 104},
        {"SecondWithoutVersion", good, noVersion.c_str(), CVersionInfo::FileVersion2, 204},
        {"SecondMissing", good, missing.c_str(), CVersionInfo::FileVersion2, 201},
        {"Unreadable", garbage, nullptr, CVersionInfo::FileVersion, 103},
        {"NoCopyrightAfterDescriptionAndName", good, nullptr, 0xFF, 114},
        {"NoTrademarks", good, nullptr, CVersionInfo::LegalTrademarks, 117},
        {"TimeOnlyOpensNoVersion", noVersion, nullptr, CVersionInfo::FileTime1, 0},
        {"TimeOfMissingFile", missing, nullptr, CVersionInfo::FileTime1, 102},
        {"TimeOfMissingSecondFile", good, missing.c_str(), CVersionInfo::FileTime2, 202},
    };
    for (const auto& c : cases) {
        // A fresh object per case keeps the result of one row from reaching the next. The code
        // must be both returned and kept for getErrorCode.
        CVersionInfo info;
        EXPECT_EQ(info.read(c.file1.c_str(), c.file2, c.mask), c.code) << c.name;
        EXPECT_EQ(info.getErrorCode(), c.code) << c.name;
    }

    CVersionInfo info;
    ASSERT_EQ(info.read(good.c_str(), nullptr, 0xFF), 114);
    EXPECT_STREQ(info.getFileDescription(), "Testtexte"); // read before the failing step
    EXPECT_STREQ(info.getProductName(), "Mox5");
    EXPECT_EQ(info.getFileTime1(), 0); // not reached
}

TEST(VersionInfo, FallsBackToVersionTextsWithoutFixedPart)
{
    mox::testing::ScopedTempDir dir("mox-version");
    // Builds a version resource that holds only the requested texts, saves it under the given name
    // and returns its path. The string table key joins language and code page in hexadecimal:
    // 0x0407 and 1252, which is 0x04E4, give "040704e4". It has to match the translation entry set
    // on the same object.
    auto write = [&](const std::string& name, bool withProductVersion, bool withFileVersion) {
        mox::res::VersionInfo version; // no fixed part
        version.setTranslations({{0x0407, 1252}});
        if (withProductVersion)
            version.setStringValue("040704e4", "ProductVersion", "5.1.0.3");
        if (withFileVersion)
            version.setStringValue("040704e4", "FileVersion", "5.1.7.2");
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(version.build(bytes));
        mox::res::ResourceFile file;
        file.setData(mox::res::ResType::Version, mox::res::ResId(1), 0x0407, bytes);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(file.save(path));
        return path;
    };
    const std::string both = write("both.res", true, true);
    const std::string noProduct = write("noproduct.res", false, true);
    const std::string noFile = write("nofile.res", true, false);

    CVersionInfo info;
    const std::uint32_t versions = CVersionInfo::ProductVersion | CVersionInfo::FileVersion;
    EXPECT_EQ(info.read(both.c_str(), nullptr, versions), 0);
    EXPECT_EQ(versionText(info.getProductVersion()), "5.1.0.3");
    EXPECT_EQ(versionText(info.getFileVersion()), "5.1.7.2");
    // Each missing text has a code of its own: 110 for the product version, 111 for the file
    // version.
    EXPECT_EQ(info.read(noProduct.c_str(), nullptr, versions), 110);
    EXPECT_EQ(versionText(info.getFileVersion()), "5.1.7.2"); // reading went on
    EXPECT_EQ(info.read(noFile.c_str(), nullptr, versions), 111);
}

TEST(VersionInfo, ChoosesTheStringTableByTheUsersLanguage)
{
    // The result is an index into this list, or -1 when the list is empty. The low ten bits of a
    // language id are the primary language: 0x0807 and 0x0407 both give 7, so Swiss German takes
    // entry 1. 0x040C gives 0x0C, which matches neither entry, and the English one at index 0 is
    // taken.
    const std::vector<CVersionInfo::Translation> list = {{0x0409, 1252}, {0x0407, 1252}};
    EXPECT_EQ(CVersionInfo::chooseTranslation(list, 0x0407), 1); // exact
    EXPECT_EQ(CVersionInfo::chooseTranslation(list, 0x0807), 1); // Swiss German: same primary language
    EXPECT_EQ(CVersionInfo::chooseTranslation(list, 0x040C), 0); // French: the English one
    EXPECT_EQ(CVersionInfo::chooseTranslation({{0x040C, 1252}, {0x0410, 1252}}, 0x0407), 0); // the first
    EXPECT_EQ(CVersionInfo::chooseTranslation({}, 0x0407), -1);

    EXPECT_EQ(CVersionInfo::languageIdOf("de_DE.UTF-8"), 0x0407);
    EXPECT_EQ(CVersionInfo::languageIdOf("de_CH.UTF-8"), 0x0807);
    // The encoding suffix is optional, and the "C" locale below counts as US English.
    EXPECT_EQ(CVersionInfo::languageIdOf("fr_FR"), 0x040C);
    EXPECT_EQ(CVersionInfo::languageIdOf("en_GB.UTF-8"), 0x0809);
    EXPECT_EQ(CVersionInfo::languageIdOf("C"), 0x0409);
}

TEST(VersionInfo, SetStringCopiesAtMostN)
{
    std::optional<CQString> field;
    CVersionInfo::setString(field, "abcdef", 3);
    EXPECT_EQ(field, CQString("abc"));
    CVersionInfo::setString(field, "ab", 10); // stops at the terminator
    EXPECT_EQ(field, CQString("ab"));
    // A null source, like a length of 0 below, leaves the optional without a value instead of
    // holding an empty text.
    CVersionInfo::setString(field, nullptr, 3);
    EXPECT_FALSE(field.has_value());
    CVersionInfo::setString(field, "abc", 0);
    EXPECT_FALSE(field.has_value());
}

TEST(ComServerPath, FollowsProgIdToInprocServer)
{
    mox::testing::ScopedRegistry registry;
    using namespace mox::reg;
    // The lookup takes two steps: the ProgID's CLSID subkey gives the class id, and the
    // InprocServer32 key below that class gives the path.
    regSetString(HKEY_CLASSES_ROOT, "Mox.Test.1\\CLSID", "", "{11111111-2222-3333-4444-555555555555}");
    regSetString(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "",
                 "/opt/mox/Test60.so");
    // The next entries break the chain at different points. Mox.NoClsid.1 exists but has no CLSID
    // subkey; Mox.NoServer.1 leads to a class key that exists but has no InprocServer32 below it.
    regSetString(HKEY_CLASSES_ROOT, "Mox.NoClsid.1", "", "x");
    regSetString(HKEY_CLASSES_ROOT, "Mox.NoServer.1\\CLSID", "", "{99999999-2222-3333-4444-555555555555}");
    regSetString(HKEY_CLASSES_ROOT, "CLSID\\{99999999-2222-3333-4444-555555555555}", "", "no server key");
    regSetString(HKEY_CLASSES_ROOT, "CLSID", "", "the class key itself");

    {
        CRegistryValue clsid, path;
        ASSERT_TRUE(GetComServerPath("Mox.Test.1", clsid, path));
        EXPECT_STREQ(clsid.GetString(), "{11111111-2222-3333-4444-555555555555}");
        EXPECT_STREQ(path.GetString(), "/opt/mox/Test60.so");
    }
    for (const char* progId : {"Mox.Unknown.1", "Mox.NoClsid.1", "Mox.NoServer.1", ""}) {
        CRegistryValue clsid, path;
        EXPECT_FALSE(GetComServerPath(progId, clsid, path)) << progId;
    }
}

/*
 * Checks how a language library is found, compared with the program's version, loaded and read. A
 * library's path is its base name, the language code and ".res", and the comparison uses the third
 * number of the file version. Some cases use prepared libraries, others write small ones into a
 * temporary directory to make a chosen step fail. The switch for the version check is static and
 * shared by all tests here, so a test that turns it off has to turn it on again.
 */
#include "base/NlsResource.h"
#include "base/Nls.h"
#include "base/NlsLanguage.h"
#include "base/NlsThrow.h"
#include "base/NlsResourceAccess.h"
#include "base/tests/NlsTestSupport.h"

#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"
#include "platform/resources/VersionInfo.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Quorin;
using namespace nlstest;

namespace {

// The test program carries version 6.0.12.3: build number 12.
constexpr const char* kProgramVersion = "6.0.12.3";

// Passes and Fails are the two results checkVersion can return; Throws stands for a library whose
// version cannot be read at all.
enum class Outcome { Passes, Fails, Throws };

struct VersionCase {
    const char* library;
    const char* language;
    // Empty in the Throws row, where the test returns before it compares versions.
    const char* libraryVersion;
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VersionCase; without it a failing case would be printed as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.library << c.language; }

const VersionCase kVersionCases[] = {
    {"NlsEqual", "DEU", "6.0.12.0", Outcome::Passes}, // same build, older fourth number
    {"NlsOlder", "DEU", "7.0.11.9", Outcome::Fails}, // build 11 < 12, whatever the major version
    {"NlsNewer", "DEU", "5.2.13.0", Outcome::Passes}, // build 13 >= 12
    {"NlsTest", "ENG", "6.0.13.0", Outcome::Passes},
    {"NlsNoVersion", "DEU", "", Outcome::Throws}, // no version information
};

class VersionCheck : public ::testing::TestWithParam<VersionCase> {};

} // namespace

TEST_P(VersionCheck, ComparesTheBuildNumbers)
{
    const VersionCase& c = GetParam();
    vCNlsLanguage language;
    language.setLanguage(c.language);
    vCNlsResource library(false);
    vCNlsResource::setVersionCheck(true);
    library.setName(basePath(c.library));
    // The resource is given the address of language, which is declared first and so outlives it.
    library.setLanguage(&language);

    CQString program, version, path;
    // This branch leaves before the switch is touched below, so the check stays on for the
    // following tests.
    if (c.outcome == Outcome::Throws) {
        try {
            library.checkVersion(program, version, path);
            FAIL() << "no exception";
        } catch (const vCNlsException::OperatingSystemException& e) {
            EXPECT_EQ(e.getErrorText(), "::GetFileVersionInfoSize");
            EXPECT_EQ(e.getErrorCode(), vCNlsResource::ErrorResourceTypeNotFound);
        }
        return;
    }
    EXPECT_EQ(library.checkVersion(program, version, path), c.outcome == Outcome::Passes);
    EXPECT_EQ(program, kProgramVersion);
    EXPECT_EQ(version, c.libraryVersion);
    // For the first row this is the base path of NlsEqual followed by DEU.res.
    EXPECT_EQ(path, basePath(c.library) + c.language + ".res");

    // With the check off every library passes.
    vCNlsResource::setVersionCheck(false);
    EXPECT_TRUE(library.checkVersion(program, version, path));
    vCNlsResource::setVersionCheck(true); // module-wide: the next test finds it on
}

// The names, such as NlsEqualDEU, must be unique and made of letters and digits, so a new row
// needs a pair of library and language not used yet.
INSTANTIATE_TEST_SUITE_P(Libraries, VersionCheck, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.library) + info.param.language; });

TEST(NlsResource, ParsesOnlyFourDecimalGroups)
{
    // The refused texts have too few or too many groups, an empty group, a letter, or a number too
    // large for 32 bits. A refused text has no expected build number, so its 0 is not compared.
    const struct {
        const char* text;
        bool ok;
        std::int32_t build;
    } cases[] = {
        {"6.0.12.3", true, 12},          {"6.1.13", false, 0}, {"6..12.3", false, 0},        {"6.0.12.3.", false, 0},
        {"6.0.1a.3", false, 0},          {"", false, 0},       {".6.0.12", false, 0},        {"6.0.12.3.4", false, 0},
        {"1.2.99999999999.4", false, 0}, {"0.0.0.0", true, 0}, {"1.2.65535.4", true, 65535},
    };
    for (const auto& c : cases) {
        std::int32_t build = -1;
        EXPECT_EQ(vCNlsResource::parseBuildNumber(c.text, build), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(build, c.build) << c.text;
        }
    }
}

TEST(NlsResource, WithoutALanguageCodeNoPathIsBuiltAndNothingLoads)
{
    vCNlsLanguage language;
    vCNlsResource library(false);
    vCNlsResource::setVersionCheck(true);
    library.setName(basePath("NlsTest"));
    library.setLanguage(&language);
    // The path starts as "x" to show that a failed call empties it instead of leaving the old
    // value.
    CQString path = "x", program, version;
    EXPECT_FALSE(library.getResourceFilename(path));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(library.checkVersion(program, version, path));
    // Loading without a path does not throw; the library just stays unloaded.
    library.load();
    EXPECT_FALSE(library.isLoaded());
}

TEST(NlsResource, ImageModeReloadsOnlyOnAChange)
{
    vCNlsLanguage language;
    language.setLanguage("DEU");
    vCNlsResource library(false);
    vCNlsResource::setVersionCheck(true);
    library.setName(basePath("NlsTest"));
    library.setLanguage(&language);
    library.setImageMode(false); // unchanged: nothing loads
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(library.getModuleHandle(), nullptr); // switches to image mode and loads
    EXPECT_TRUE(library.isImageMode());
    CQString text;
    EXPECT_EQ(library.loadNlsText(text, 6), "Sprache: Deutsch");

    vCNlsResource absent(false);
    absent.setName(basePath("NlsAbsent"));
    absent.setLanguage(&language);
    // The mode is switched even when no library is found: the null handle alone reports the
    // failure.
    EXPECT_EQ(absent.getModuleHandle(), nullptr);
    EXPECT_TRUE(absent.isImageMode());
}

// This test does not set the version switch itself and depends on finding it on; otherwise build
// 11 would be accepted against the program's 12 and nothing reported.
TEST(NlsResource, OlderLibraryIsReportedAndTheProgramsTextsServe)
{
    mox::testing::ScopedRegistry registry;
    RecordingListener listener;
    vCNls* nls = vCNls::Instance(false);
    nls->registerListener(&listener);
    HINSTANCE none = nullptr;
    vCNlsText* texts = nls->addResource(basePath("NlsOlder"), none);
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1], "version 6.0.12.3 7.0.11.9 " + basePath("NlsOlderDEU.res"));
    CQString out;
    // Text 1 comes from the program's own resources, with "z" put in as its parameter.
    EXPECT_EQ(nls->readNlsText(out, texts, 1, "z"), "Eingebauter Text z");
    // The listener is still registered here, so the manager has to go before that local object
    // does.
    vCNls::releaseInstance();
}

namespace {

// Language libraries written for the version cases: each step of reading the
// file version fails at its own site.
std::string writeLibrary(const mox::testing::ScopedTempDir& dir, const std::string& name,
                         const std::optional<std::vector<std::uint8_t>>& versionData)
{
    mox::res::ResourceFile file;
    file.setData(mox::res::ResId(mox::res::ResType::RcData), mox::res::ResId(std::uint16_t(1)), 0x407, {1, 2, 3, 4});
    if (versionData)
        file.setData(mox::res::ResId(mox::res::ResType::Version), mox::res::ResId(std::uint16_t(1)), 0x407,
                     *versionData);
    const std::string path = (dir / name).string();
    // A function that returns a value cannot use ASSERT_TRUE, so a failed save is recorded and the
    // path is still returned.
    EXPECT_TRUE(file.save(path));
    return path;
}

// Without the fixed part the block is still well formed, so reading gets as far as the query for
// the version and fails there.
std::vector<std::uint8_t> versionBytes(bool withFixedPart)
{
    mox::res::VersionInfo info;
    if (withFixedPart) {
        mox::res::FixedFileInfo fixed;
        fixed.setFileVersion({6, 0, 12, 3});
        info.setFixedInfo(fixed);
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(info.build(bytes));
    return bytes;
}

} // namespace

TEST(NlsResource, EachStepOfTheFileVersionFailsAtItsOwnSite)
{
    mox::testing::ScopedTempDir dir;
    // The number at the end of the tag names the step: 2 for finding the version data, 4 for
    // reading it, 5 for the query. The three cases that stop at 2 differ in their error code.
    const struct {
        std::string path;
        std::int32_t code;
        const char* text;
        const char* tag;
    } cases[] = {
        {(dir / "none.res").string(), vCNlsResource::ErrorFileNotFound, "::GetFileVersionInfoSize",
         "vCNlsResource::getFileVersionInfo 2"},
        {writeLibrary(dir, "noversion.res", std::nullopt), vCNlsResource::ErrorResourceTypeNotFound,
         "::GetFileVersionInfoSize", "vCNlsResource::getFileVersionInfo 2"},
        {writeLibrary(dir, "emptyversion.res", std::vector<std::uint8_t>{}), vCNlsResource::ErrorResourceDataNotFound,
         "::GetFileVersionInfoSize", "vCNlsResource::getFileVersionInfo 2"},
        {writeLibrary(dir, "damaged.res", std::vector<std::uint8_t>{0xFF, 0x7F, 0, 0, 1, 0}),
         vCNlsResource::ErrorInvalidData, "::GetFileVersionInfo", "vCNlsResource::getFileVersionInfo 4"},
        {writeLibrary(dir, "nofixed.res", versionBytes(false)), vCNlsResource::ErrorResourceDataNotFound,
         "::VerQueryValue", "vCNlsResource::getFileVersionInfo 5"},
    };
    for (const auto& c : cases) {
        // A call that throws must leave the caller's string as it was.
        CQString version = "unchanged";
        try {
            vCNlsResource::getFileVersionInfo(version, c.path);
            // Unlike FAIL this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.path << ": no exception";
        } catch (const vCNlsException::OperatingSystemException& e) {
            EXPECT_EQ(e.getErrorCode(), c.code) << c.path;
            EXPECT_EQ(e.getErrorText(), c.text) << c.path;
            EXPECT_EQ(e.getMethod(), c.tag) << c.path;
        }
        EXPECT_EQ(version, "unchanged");
    }
    CQString version;
    EXPECT_EQ(vCNlsResource::getFileVersionInfo(version, writeLibrary(dir, "good.res", versionBytes(true))),
              "6.0.12.3");
}

TEST(NlsResource, ALibraryChangedOnDiskIsReadAnew)
{
    mox::testing::ScopedTempDir dir;
    const std::string path = (dir / "changing.res").string();
    // Builds the library in memory and returns it; the caller decides how the bytes reach the
    // disk.
    auto write = [&](const std::string& text) {
        mox::res::ResourceFile file;
        EXPECT_TRUE(mox::res::setString(file, 7, 0x407, text));
        return file;
    };
    // Loads from the path into a new object on every call, so a text that is out of date could
    // come only from something kept inside loadModuleResources.
    auto textOf = [&]() {
        mox::res::ResourceFile loaded;
        EXPECT_EQ(nls::loadModuleResources(path, loaded), 0);
        CQString text;
        std::int32_t error = 0;
        EXPECT_TRUE(nls::readText(loaded, 7, text, error));
        return text;
    };
    ASSERT_TRUE(write("eins").save(path));
    EXPECT_EQ(textOf(), "eins");
    EXPECT_EQ(textOf(), "eins"); // asked again: the same
    // Replaced by a file of the same size (a save renames a new file into place).
    ASSERT_TRUE(write("zwei").save(path));
    EXPECT_EQ(textOf(), "zwei");
    // Rewritten in place, longer.
    const std::vector<std::uint8_t> bytes = write("dreiundzwanzig").toBytes();
    {
        // The inner block closes the stream, which puts the bytes in the file before textOf reads
        // it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(textOf(), "dreiundzwanzig");
    // Gone: no longer found, whatever was read before.
    std::filesystem::remove(path);
    mox::res::ResourceFile none;
    EXPECT_EQ(nls::loadModuleResources(path, none), vCNlsResource::ErrorFileNotFound);
}

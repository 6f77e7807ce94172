// Pairing a module with a resource library (the version checks and the
// library in use) and writing translations back into libraries.

#include "caddoc/Figura60Ids.h"
#include "platform/registry/Registry.h"
#include "platform/resources/StringTable.h"
#include "platform/resources/VersionInfo.h"
#include "platform/testing/ReadFile.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "platform/testing/Unprivileged.h"
#include "translate/CopyFileContents.h"
#include "translate/ModuleRow.h"
#include "translate/StringBlockRow.h"
#include "translate/WriteDlg.h"
#include "translate/tests/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

using namespace mox;
using namespace mox::translate;
using mox::translate::testing::ScriptedDialogs;
namespace fs = std::filesystem;

namespace {

// Checks how a module takes on a resource library and how translations are written back to disk,
// with the dialogs answered from a script. A test queues file choices and button answers in the
// shared dialogs object, calls CheckLibrary or Pair, and then compares the result with the
// messages recorded there. Tests about writing attach the library directly with PairWith, and
// those that need a translation load a block and set it before WriteModule runs. WriteModule
// reports by its result and by Lines, and the files are read again to see what was really written.
const std::string kBin = MOX_BIN_DIR;
const std::string kModule = kBin + "/Figura60.so";

// The module row's first string-table block row.
CResourceRow* firstStringBlock(CModuleRow& module)
{
    // A type without resources is passed over, so front() is not called on an empty list. The row
    // still belongs to the module.
    for (auto& type : module.types)
        if (type->ResourceType() == 6 && !type->resources.empty())
            return type->resources.front().get();
    return nullptr;
}

// gtest builds one object per test, so the temporary folder and the script of dialog answers start
// fresh each time.
class Pairing : public ::testing::Test {
protected:
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"glossa-pairing"};
    ScriptedDialogs dialogs;

    // A copy of the German library whose version information `change` edits.
    std::string library(const std::string& name, const std::function<void(res::VersionInfo&)>& change = {})
    {
        res::ResourceFile file;
        // EXPECT is used because the function returns a value: gtest's ASSERT macros return
        // without one and compile only in void functions.
        EXPECT_TRUE(file.load(kBin + "/Figura60DEU.res"));
        if (change) {
            // Type 16, name 1 is the version information. The new bytes go back under the entry's
            // own language, so they take the place of the old ones and do not stand beside them.
            const res::ResourceEntry* entry = file.find(res::ResId(16), res::ResId(1));
            res::VersionInfo info;
            EXPECT_TRUE(entry && info.parse(entry->data));
            change(info);
            std::vector<std::uint8_t> bytes;
            EXPECT_TRUE(info.build(bytes));
            file.setData(res::ResId(16), res::ResId(1), entry->language, bytes);
        }
        const std::string path = (dir.path() / name).string();
        EXPECT_TRUE(file.save(path));
        return path;
    }
    static std::function<void(res::VersionInfo&)> versions(std::array<std::uint16_t, 4> product,
                                                           std::array<std::uint16_t, 4> file)
    {
        // The arrays are captured by copy, because the returned function runs after this call has
        // ended. Only the numeric versions change, the string values such as InternalName stay,
        // and the library must have a fixed block to start from.
        return [=](res::VersionInfo& info) {
            auto fixed = *info.fixedInfo();
            fixed.setProductVersion(product);
            fixed.setFileVersion(file);
            info.setFixedInfo(fixed);
        };
    }
};

// The module is 6.0 (product) and 6.0.1.0 (file), InternalName "Figura60".
TEST_F(Pairing, ChecksNamesAndVersionsAsTheTableSays)
{
    // answers holds the button for each question in the order asked, captions the messages
    // expected in that order. A refusal for the name asks nothing, so it needs no answer.
    struct Case {
        const char* name;
        std::function<void(res::VersionInfo&)> change;
        std::vector<int> answers;
        int result;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {"same", {}, {}, kAnswerChanged, {}},
        {"other name",
         [](res::VersionInfo& v) { v.setStringValue("040704b0", "InternalName", "Arbor60"); },
         {},
         kAnswerRefused,
         {"Incompatible Modulenames:"}},
        {"empty name",
         [](res::VersionInfo& v) { v.setStringValue("040704b0", "InternalName", ""); },
         {},
         kAnswerRefused,
         {"Incompatible Modulenames:"}},
        {"product OK", versions({6, 1, 0, 0}, {6, 0, 1, 0}), {ui::IDOK}, kAnswerChanged, {"Different Productversion:"}},
        {"product Cancel",
         versions({6, 1, 0, 0}, {6, 0, 1, 0}),
         {ui::IDCANCEL},
         kAnswerRefused,
         {"Different Productversion:"}},
        {"build differs",
         versions({6, 0, 0, 0}, {6, 0, 2, 0}),
         {ui::IDCANCEL},
         kAnswerRefused,
         {"Different Fileversion:"}},
        {"only the fourth part", versions({6, 0, 0, 0}, {6, 0, 1, 9}), {}, kAnswerChanged, {}},
        {"both differ",
         versions({7, 0, 0, 0}, {7, 0, 1, 0}),
         {ui::IDOK, ui::IDOK},
         kAnswerChanged,
         {"Different Productversion:", "Different Fileversion:"}},
    };
    CModuleRow module(kModule, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One module row and one script serve all the cases, so messages and answers left from the
        // case before would shift the next comparison.
        dialogs.shown.clear();
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(module.CheckLibrary(library(std::string(c.name) + ".res", c.change)), c.result);
        std::vector<std::string> captions;
        for (const auto& s : dialogs.shown)
            captions.push_back(s.caption);
        EXPECT_EQ(captions, c.captions);
    }
    dialogs.shown.clear();
    module.CheckLibrary(
        library("names.res", [](res::VersionInfo& v) { v.setStringValue("040704b0", "InternalName", "Arbor60"); }));
    EXPECT_EQ(dialogs.shown.at(0).text, "Module [Figura60] and File [Arbor60]");
    dialogs.shown.clear();
    // The name message above only informs, but this one is a question, so a button is queued for
    // it.
    dialogs.answers = {ui::IDOK};
    module.CheckLibrary(library("product.res", versions({6, 1, 0, 0}, {6, 0, 1, 0})));
    EXPECT_EQ(dialogs.shown.at(0).text, "Module [6.0] and File [6.1]\nPress OK to continue");
}

TEST_F(Pairing, ALibraryWithoutVersionInformationIsRefused)
{
    res::ResourceFile file;
    ASSERT_TRUE(file.load(kBin + "/Figura60DEU.res"));
    const res::ResourceEntry* version = file.find(res::ResId(16), res::ResId(1));
    ASSERT_NE(version, nullptr);
    // An entry is removed by type, name and language together, so the language has to be looked up
    // first.
    ASSERT_TRUE(file.remove(res::ResId(16), res::ResId(1), version->language));
    const std::string path = (dir.path() / "Figura60ENG.res").string();
    ASSERT_TRUE(file.save(path));
    CModuleRow module(kModule, 1);
    // Pair takes the library's path from the file dialog, which the script answers with this
    // entry.
    dialogs.files = {path};
    EXPECT_EQ(module.Pair(), kAnswerRefused);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Error");
    // The wording is left open; what counts is that the user is told something.
    EXPECT_FALSE(dialogs.shown[0].text.empty());
    EXPECT_FALSE(module.IsPaired());
}

TEST_F(Pairing, ADamagedLibraryIsRefusedAndThePreviousPairingStays)
{
    CModuleRow module(kModule, 1);
    const std::string good = library("Figura60DEU.res");
    dialogs.files = {good};
    ASSERT_EQ(module.Pair(), kAnswerChanged);
    // Counted after the good pairing, so the comparison at the end shows that the refused one did
    // not rebuild or empty the tree.
    const std::size_t types = module.types.size();
    ASSERT_GE(types, 1u);
    std::string bytes = mox::testing::readFile(good);
    const std::string damaged = (dir.path() / "damaged.res").string();
    {
        // The inner block closes the stream, so the bytes are on disk before Pair reads the file.
        std::ofstream out(damaged, std::ios::binary);
        // The first third starts like a real library and then breaks off, so a check of the file's
        // beginning alone would not notice the damage.
        out << bytes.substr(0, bytes.size() / 3);
    }
    dialogs.files = {damaged};
    EXPECT_EQ(module.Pair(), kAnswerRefused);
    EXPECT_EQ(module.LibraryPath(), good);
    EXPECT_EQ(module.types.size(), types);
    EXPECT_FALSE(dialogs.shown.empty());
}

// While the drawing module is loaded with the language DEU, its library
// Figura60DEU.res beside it is in use: pairing offers to work on a copy.
TEST_F(Pairing, ALibraryInUseIsOfferedAsACopy)
{
    // The module is copied so that it and its library lie side by side in the test's own folder;
    // the row below is built from the same path that is loaded.
    const std::string modulePath = (dir.path() / "Figura60.so").string();
    fs::copy_file(kModule, modulePath);
    const std::string inUse = library("Figura60DEU.res");
    // This has to be set before dlopen, so that the module is loaded with the language DEU.
    ASSERT_TRUE(reg::regSetString(reg::HKEY_CLASSES_ROOT, "Software\\Quorin", "Language", "DEU"));
    void* loaded = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr);
    CModuleRow module(modulePath, 1);
    const std::string copy = (dir.path() / "Figura60ENG.res").string();
    // Open the library in use, agree to a copy, first name the library itself (in use again), then the copy.
    dialogs.files = {inUse, inUse, copy};
    // No button is queued, and the result shows that the offer of a copy then counts as accepted.
    EXPECT_EQ(module.Pair(), kAnswerChanged);
    dlclose(loaded);
    EXPECT_EQ(module.LibraryPath(), copy);
    EXPECT_EQ(mox::testing::readFile(copy), mox::testing::readFile(inUse));
    // Two messages are expected: the offer, with the library's path as its caption, and the notice
    // that the first target is in use as well. After the notice the file dialog comes up once more
    // and takes the third path.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].caption, inUse);
    EXPECT_EQ(dialogs.shown[1].text, "Diese Resourcedatei ist bereits in Gebrauch.");
    EXPECT_EQ(dialogs.fileTitles.back(), "Kopie erstellen unter ...");

    // A copy that cannot be made is no pairing.
    dialogs.shown.clear();
    // The folder "missing" does not exist, so no file can be created there.
    dialogs.files = {inUse, (dir.path() / "missing" / "Figura60ENG.res").string()};
    // The module was unloaded above, so it is loaded again to put the library back in use. The
    // language set earlier still holds.
    void* held = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ(module.Pair(), kAnswerRefused);
    dlclose(held);
    EXPECT_EQ(module.LibraryPath(), copy);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, "Cannot create:");

    // Cancel refuses and keeps the pairing.
    dialogs.files = {inUse};
    dialogs.answers = {ui::IDCANCEL};
    void* again = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ(module.Pair(), kAnswerRefused);
    dlclose(again);
    EXPECT_EQ(module.LibraryPath(), copy);
}

TEST_F(Pairing, WritingWithoutTranslationsWritesTheModulesTexts)
{
    // A library that has only its version information.
    res::ResourceFile bare;
    ASSERT_TRUE(bare.load(kBin + "/Figura60DEU.res"));
    // Only the string blocks are removed. The loop runs from the end because each removal shortens
    // the list and would move entries not yet visited, and testing before the decrement ends it at
    // 0 without wrapping the unsigned index.
    for (std::size_t i = bare.count(); i-- > 0;)
        if (bare.entry(i).type == res::ResId(6))
            bare.remove(bare.entry(i).type, bare.entry(i).name, bare.entry(i).language);
    const std::string path = (dir.path() / "Figura60ENG.res").string();
    ASSERT_TRUE(bare.save(path));
    CModuleRow module(kModule, 1);
    ASSERT_TRUE(module.PairWith(path));
    CWriteDlg write;
    // With false the paired library itself is written. Nothing was translated, so the strings it
    // lacks are filled with the module's own texts.
    EXPECT_EQ(write.WriteModule(module, false), 0);
    EXPECT_EQ(write.Lines(), std::vector<std::string>{path + " OK"});
    res::ResourceFile written;
    ASSERT_TRUE(written.load(path));
    EXPECT_EQ(res::readString(written, IDS_LOAD_NONAME, 0x0407), "Kein Zeichnungsname angegeben !");
    EXPECT_NE(written.find(res::ResId(16), res::ResId(1)), nullptr); // its other resources stay
}

// Writing into another library: the chosen file gets a copy of the paired
// library with the translations written over it and becomes the pairing; a
// cancelled choice writes nothing and keeps the pairing.
TEST_F(Pairing, WritingIntoAnotherLibraryCopiesThenWritesAndMovesThePairing)
{
    const std::string first = library("Figura60DEU.res");
    const std::string other = (dir.path() / "Figura60ENG.res").string();
    {
        // The target already exists and is no library, so the writer has to replace it whole and
        // cannot open and update it. The unnamed stream closes at the end of the statement.
        std::ofstream(other, std::ios::binary) << "an older, longer file that is no library at all";
    }
    CModuleRow module(kModule, 1);
    ASSERT_TRUE(module.PairWith(first));
    auto* block = firstStringBlock(module);
    ASSERT_NE(block, nullptr);
    TextRef ref;
    // Load has to come first, since TemplateText hands out the key of a text already read; &&
    // keeps that order.
    ASSERT_TRUE(block->Texts()->Load(module.Module(), block->Key()) && block->Texts()->TemplateText(0, ref));
    ASSERT_TRUE(block->Texts()->SetTranslation("Translated", ref.key, ref.kind));

    CWriteDlg write;
    dialogs.files = {}; // cancelled
    // With true the target is asked for. An empty file list stands for a cancelled dialog, which
    // gives 4 and not the 0 of a finished write.
    EXPECT_EQ(write.WriteModule(module, true), 4);
    EXPECT_EQ(module.LibraryPath(), first);
    dialogs.files = {other};
    EXPECT_EQ(write.WriteModule(module, true), 0);
    // Lines grows from call to call, so the cancelled attempt is still listed, under the library
    // that was paired at that time.
    EXPECT_EQ(write.Lines(), (std::vector<std::string>{first + " Error updating", other + " OK"}));
    EXPECT_EQ(module.LibraryPath(), other);
    res::ResourceFile written, original;
    ASSERT_TRUE(written.load(other));
    ASSERT_TRUE(original.load(first));
    // The translated block replaces the old one, so the number of resources does not grow.
    EXPECT_EQ(written.count(), original.count());
    res::StringBlock strings;
    ASSERT_TRUE(res::parseStringBlock(written.find(res::ResId(6), block->Id())->data, strings));
    // Exactly one hit shows that the translation went to the chosen text and did not spill into
    // other slots.
    EXPECT_EQ(std::count(strings.begin(), strings.end(), u"Translated"), 1);
    // The first library is as it was.
    ASSERT_TRUE(res::parseStringBlock(original.find(res::ResId(6), block->Id())->data, strings));
    EXPECT_EQ(std::count(strings.begin(), strings.end(), u"Translated"), 0);
}

TEST_F(Pairing, WritingAllWithNothingPairedListsNothing)
{
    CModuleRow a(kModule, 1), b(kBin + "/Mox5", 2);
    CWriteDlg write;
    // 0 means that no library failed, not that one was written: a row without a library is passed
    // over and adds no line.
    EXPECT_EQ(write.WriteModule(a, false), 0);
    EXPECT_EQ(write.WriteModule(b, false), 0);
    EXPECT_TRUE(write.Lines().empty());
}

TEST_F(Pairing, AReadOnlyLibraryIsNotOpenedAndStaysUntouched)
{
    const std::string path = library("Figura60ENG.res");
    CModuleRow module(kModule, 1);
    ASSERT_TRUE(module.PairWith(path));
    auto* block = firstStringBlock(module);
    ASSERT_NE(block, nullptr);
    TextRef ref;
    ASSERT_TRUE(block->Texts()->Load(module.Module(), block->Key()) && block->Texts()->TemplateText(0, ref));
    ASSERT_TRUE(block->Texts()->SetTranslation("Changed", ref.key, ref.kind));
    // The content is taken before the attempt, since the file must come out the same byte for
    // byte.
    const std::string before = mox::testing::readFile(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Root writes a read-only file all the same: the write runs as an
    // unprivileged user, who may enter the folder but not write the file.
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
    // The outcome comes back as a number: 0 is the expected one, 2 and 3 tell the two ways to miss
    // it apart.
    const int status = mox::testing::runUnprivileged([&] {
        CWriteDlg write;
        if (write.WriteModule(module, false) != 1)
            return 2;
        return write.Lines() == std::vector<std::string>{path + " Error open"} ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "2: not one failed library, 3: not the line \"" << path << " Error open\"";
    EXPECT_EQ(mox::testing::readFile(path), before);
}

TEST_F(Pairing, CopyReplacesALongerTargetWholeAndReportsUnreadableSources)
{
    const std::string source = (dir.path() / "short").string(), target = (dir.path() / "long").string();
    {
        std::ofstream(source, std::ios::binary) << "abc";
        std::ofstream(target, std::ios::binary) << "a much longer former content";
    }
    // The old target is longer than the source, so writing without cutting it off would leave "uch
    // longer..." behind the "abc".
    EXPECT_EQ(CopyFileContents(source, target), 0);
    EXPECT_EQ(mox::testing::readFile(target), "abc");
    // The results tell the two sides apart: 1 is a source that cannot be read, 2 a target that
    // cannot be created.
    EXPECT_EQ(CopyFileContents((dir.path() / "missing").string(), target), 1);
    EXPECT_EQ(dialogs.shown.back().caption, "Cannot read:");
    EXPECT_EQ(CopyFileContents(source, (dir.path() / "no/such/dir/x").string()), 2);
    EXPECT_EQ(dialogs.shown.back().caption, "Cannot create:");
    // The failed copy from the missing source named this target too, so the source has to be
    // opened before the target is emptied.
    EXPECT_EQ(mox::testing::readFile(target), "abc");
}

} // namespace

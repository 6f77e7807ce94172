/*
 * Checks how a profile tree is written to a file and read back, and how the default profile's path
 * is kept in the registry. Most tests fill the fixture's tree, run ProfileFile on it and then
 * compare the tree as text, the bytes on disk and the recorded messages. The stored bytes are also
 * read by a walker that shares no code with the archive, so an error made alike in writing and
 * reading would still show. The failure tests ask for the same rule in both directions: a failed
 * read leaves the loaded tree, its path and its modified mark alone, and a failed write leaves the
 * former file whole. The default profile tests use a scoped registry and no fixture.
 */
#include "postproc/ProfileFile.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ScopedRegistry.h"
#include "postproc/AutoMacro.h"
#include "postproc/ProfileErrors.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"
#include "postproc/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

namespace mox::postproc {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::RecordingMessages;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty result, so
// a comparison with expected bytes fails.
Bytes readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Opening the stream empties an existing file, so a test can write one path again and again.
void writeFile(const fs::path& p, const Bytes& b)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A profile with every kind of object, flags and marks.
void buildRichProfile(ProfileTree& tree)
{
    tree.NewProfile(nullptr);
    // Option 7 is added before option 3, yet the stored order is 1, 2, 3, 7, so the test also
    // covers the ordering by id. Options 1 and 2 come from NewProfile.
    tree.AddOption(7, nullptr)->SetValue("010");
    tree.AddOption(3, nullptr)->SetValue("Kommentar: Tür Ø 8");
    auto& wp = tree.WorkpieceRoot();
    // The cast relies on NewProfile having made a rule as the workpiece's first child.
    static_cast<CRule&>(*wp.children[0]).SetSelectText("Line,Polyline,Layer.S_*");
    tree.InsertObject(wp, 1, std::make_unique<CToolPrio>(3, 250));

    // The sections are inserted as 3, 6, 4 but stand in the tree by base priority as 4 (9000), 3
    // (6000) and 6 (1500).
    ProfileNode& drill = tree.InsertSection(std::make_unique<CSection>(3));
    auto rule = std::make_unique<CRule>("Circle,Layer.Z_*", "Mode='LSU',Single,DEPTH=Layer.1");
    rule->ToggleEnabled();
    rule->SetSelectError(2, 7);
    rule->SetResultError(CRule::kResultError, 12);
    tree.InsertObject(drill, 0, std::move(rule));
    // 300 characters do not fit a one-byte length, so this text makes the archive use its longer
    // length form.
    tree.InsertObject(drill, 1, std::make_unique<CRule>(std::string(300, 'L'), "Macro=102"));

    ProfileNode& free = tree.InsertSection(std::make_unique<CSection>(6, 1500));
    auto macro = std::make_unique<CAutoMacro>("12", "Macro=119");
    macro->SetKind(4);
    macro->ToggleEnabled();
    macro->SetErrorPos(2);
    tree.InsertObject(free, 0, std::move(macro));
    auto prio = std::make_unique<CToolPrio>(-1, 9000);
    prio->ToggleEnabled();
    tree.InsertObject(free, 1, std::move(prio));
    // An object of the base class, to show that a type without data of its own class also survives
    // the file.
    tree.InsertObject(free, 2, std::make_unique<CTreeObject>(42));
    tree.InsertSection(std::make_unique<CSection>(4));
    // The disabled state of a section is not stored, so this is the one difference expected after
    // loading.
    tree.FindSection(4)->section->ToggleEnabled();
}

// Everything a stored profile keeps, as one comparable text.
std::string describe(const ProfileTree& tree)
{
    std::string out;
    for (const ProfileNode& node : tree.TopLevel()) {
        const CSection& s = *node.section;
        // A disabled section is marked by a "-" after its priority. The round trip test looks for
        // that mark and takes it out.
        out +=
            "S" + std::to_string(s.Id()) + "/" + std::to_string(s.BasePriority()) + (s.IsEnabled() ? "" : "-") + "\n";
        for (const auto& child : node.children) {
            // The branches tell the classes apart by dynamic_cast. A child of none of the four
            // classes is written with its type number, so it is not lost from the comparison.
            if (auto* o = dynamic_cast<const COption*>(child.get()))
                out += " O" + std::to_string(o->Id()) + "=" + o->Value();
            else if (auto* r = dynamic_cast<const CRule*>(child.get()))
                out += " R" + std::to_string(r->Flags()) + "|" + r->SelectText() + "|"
                       + std::to_string(r->SelectErrorPos()) + "|" + r->ResultText() + "|"
                       + std::to_string(r->ResultErrorPos());
            else if (auto* t = dynamic_cast<const CToolPrio*>(child.get()))
                out += " T" + std::to_string(t->Flags()) + "|" + std::to_string(t->Tool()) + "|"
                       + std::to_string(t->Priority());
            else if (auto* m = dynamic_cast<const CAutoMacro*>(child.get()))
                out += " M" + std::to_string(m->Flags()) + "|" + m->Value() + "|" + m->ResultText() + "|"
                       + std::to_string(m->ErrorPos());
            else
                out += " X" + std::to_string(child->GetType());
            out += "\n";
        }
    }
    return out;
}

// Walks stored bytes by the file layout, independently of the archive code:
// each object must carry the class record the layout asks for.
class LayoutWalker {
public:
    // Only a reference to the bytes is kept, so they must outlive the walker.
    explicit LayoutWalker(const Bytes& b) : m_b(b) {}

    std::uint32_t dword()
    {
        EXPECT_LE(m_pos + 4, m_b.size());
        // The lowest byte comes first: 28 23 00 00 gives 0x2328, which is 9000. The top byte is
        // widened to unsigned before the shift, as a shift by 24 in int could reach the sign bit.
        std::uint32_t v = m_b[m_pos] | m_b[m_pos + 1] << 8 | m_b[m_pos + 2] << 16 | std::uint32_t(m_b[m_pos + 3]) << 24;
        m_pos += 4;
        return v;
    }
    std::uint16_t word()
    {
        std::uint16_t v = static_cast<std::uint16_t>(m_b[m_pos] | m_b[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    std::string text()
    {
        // One byte holds lengths up to 254, and 0xFF says that a 16-bit length follows. The text
        // of 300 characters starts with FF 2C 01.
        std::size_t n = m_b[m_pos++];
        if (n == 0xFF) {
            n = word();
            // From 0xFFFE on, the word is not taken as a plain length.
            EXPECT_LT(n, 0xFFFEu);
        }
        std::string s(m_b.begin() + static_cast<long>(m_pos), m_b.begin() + static_cast<long>(m_pos + n));
        m_pos += n;
        return s;
    }
    // The class name of the next object; checks new-class and index forms
    // against one counter shared by classes and objects.
    std::string objectClass()
    {
        const std::uint16_t tag = word();
        std::string name;
        // 0xFFFF announces a class not seen before, followed by its schema, the length of its name
        // and the name. Any other tag has its top bit set and carries the number of a known class
        // in the lower 15 bits.
        if (tag == 0xFFFF) {
            EXPECT_EQ(word(), 1); // schema
            const std::uint16_t len = word();
            name.assign(m_b.begin() + static_cast<long>(m_pos), m_b.begin() + static_cast<long>(m_pos + len));
            m_pos += len;
            // A new class takes a number first and its object takes the next one. The first option
            // makes class 1 and object 2, and the second option has tag 0x8001 and becomes object
            // 3.
            m_classes[++m_index] = name;
        } else {
            EXPECT_EQ(tag & 0x8000, 0x8000);
            // at() throws when the number belongs to an object and not to a class, so a counter
            // that has run out of step fails the test.
            name = m_classes.at(tag & 0x7FFF);
        }
        ++m_index;
        return name;
    }
    bool atEnd() const { return m_pos == m_b.size(); }

private:
    const Bytes& m_b;
    std::size_t m_pos = 0;
    std::uint32_t m_index = 0;
    std::map<std::uint32_t, std::string> m_classes;
};

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name make the directory unique, so test programs running side by
        // side do not share files. Anything left there by an earlier run is deleted first.
        dir = fs::temp_directory_path()
              / ("mox_profile_" + std::to_string(::getpid()) + "_"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Deleting entries needs write access to the directory, so the owner's rights are given
        // back before the removal.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
    // The tree and the log are declared before file because members are set up in this order and
    // file is built from both.
    ProfileTree tree;
    RecordingMessages log;
    ProfileFile file{tree, log};
};

TEST_F(ProfileFileTest, RichProfileRoundTripsThroughTheFile)
{
    buildRichProfile(tree);
    const std::string before = describe(tree);
    // WriteProfileFile takes its target from the tree's path, so the path has to be set first.
    // Success clears the modified mark.
    tree.SetPath((dir / "rich.ini").string());
    ASSERT_TRUE(file.WriteProfileFile());
    EXPECT_FALSE(tree.IsModified());

    ProfileTree loaded;
    RecordingMessages loadLog;
    ProfileFile loader(loaded, loadLog);
    ASSERT_TRUE(loader.ReadProfileFile((dir / "rich.ini").string()));
    EXPECT_TRUE(loadLog.messages.empty());
    EXPECT_EQ(loaded.Path(), (dir / "rich.ini").string());
    EXPECT_FALSE(loaded.IsModified());
    // The same objects in the same order; sections are enabled again after loading.
    std::string expected = before;
    // Takes the "-" off section 4: the eight characters "S4/9000-" become "S4/9000". The rest of
    // the text has to match unchanged.
    expected.replace(expected.find("S4/9000-"), 8, "S4/9000");
    EXPECT_EQ(describe(loaded), expected);
    // Storing the loaded tree must give the same bytes again. The section that came back enabled
    // makes no difference, since that state is not in the file.
    EXPECT_EQ(ProfileFile::StoreTree(loaded), readFile(dir / "rich.ini"));
}

TEST_F(ProfileFileTest, WrittenBytesFollowTheFileLayout)
{
    buildRichProfile(tree);
    const Bytes bytes = ProfileFile::StoreTree(tree);
    LayoutWalker w(bytes);

    // The file has three parts, each led by a count: the options, the workpiece items and the
    // other sections. The two roots have no record of their own.
    ASSERT_EQ(w.dword(), 4u); // options 1, 2, 3, 7
    for (std::uint32_t id : {1u, 2u, 3u, 7u}) {
        EXPECT_EQ(w.objectClass(), "COption");
        EXPECT_EQ(w.dword(), id);
        w.text();
    }
    ASSERT_EQ(w.dword(), 2u); // workpiece: rule, tool priority
    EXPECT_EQ(w.objectClass(), "CRule");
    // Rules, tool priorities and free macros start with a double word of all ones, followed by
    // their flags.
    EXPECT_EQ(w.dword(), 0xFFFFFFFFu);
    EXPECT_EQ(w.dword(), 0u);
    EXPECT_EQ(w.text(), "Line,Polyline,Layer.S_*");
    // An error position of -1, meaning no error, is stored as the word 0xFFFF.
    EXPECT_EQ(w.word(), 0xFFFF);
    EXPECT_EQ(w.text(), "");
    EXPECT_EQ(w.word(), 0xFFFF);
    EXPECT_EQ(w.objectClass(), "CToolPrio");
    EXPECT_EQ(w.dword(), 0xFFFFFFFFu);
    EXPECT_EQ(w.dword(), 0u);
    EXPECT_EQ(w.dword(), 3u);
    EXPECT_EQ(w.dword(), 250u);

    ASSERT_EQ(w.dword(), 3u); // sections 4 (9000), 3 (6000), 6 (1500)
    EXPECT_EQ(w.objectClass(), "CSection");
    EXPECT_EQ(w.dword(), 4u);
    EXPECT_EQ(w.dword(), 9000u); // the disabled flag is not stored
    // A section's record ends with the number of its children, and the children follow directly.
    // Section 4 has none.
    EXPECT_EQ(w.dword(), 0u);

    EXPECT_EQ(w.objectClass(), "CSection");
    EXPECT_EQ(w.dword(), 3u);
    EXPECT_EQ(w.dword(), 6000u);
    ASSERT_EQ(w.dword(), 2u);
    EXPECT_EQ(w.objectClass(), "CRule");
    w.dword();
    EXPECT_EQ(w.dword(), 0x01u | 0x10u | 0x80u); // disabled, selection warning, result error
    EXPECT_EQ(w.text(), "Circle,Layer.Z_*");
    EXPECT_EQ(w.word(), 7);
    EXPECT_EQ(w.text(), "Mode='LSU',Single,DEPTH=Layer.1");
    EXPECT_EQ(w.word(), 12);
    EXPECT_EQ(w.objectClass(), "CRule");
    w.dword();
    w.dword();
    EXPECT_EQ(w.text(), std::string(300, 'L'));
    w.word();
    w.text();
    w.word();

    EXPECT_EQ(w.objectClass(), "CSection");
    EXPECT_EQ(w.dword(), 6u);
    EXPECT_EQ(w.dword(), 1500u);
    ASSERT_EQ(w.dword(), 3u);
    EXPECT_EQ(w.objectClass(), "CAutoMacro");
    EXPECT_EQ(w.dword(), 0xFFFFFFFFu);
    // The 4 given to SetKind lies in the flags next to the disabled bit.
    EXPECT_EQ(w.dword(), 0x04u | 0x01u);
    EXPECT_EQ(w.text(), "12");
    EXPECT_EQ(w.text(), "Macro=119");
    EXPECT_EQ(w.word(), 2);
    EXPECT_EQ(w.objectClass(), "CToolPrio");
    w.dword();
    EXPECT_EQ(w.dword(), 1u);
    // The tool number -1 in its unsigned form.
    EXPECT_EQ(w.dword(), 0xFFFFFFFFu);
    EXPECT_EQ(w.dword(), 9000u);
    EXPECT_EQ(w.objectClass(), "CTreeObject");
    // The plain object stores nothing but its number.
    EXPECT_EQ(w.dword(), 42u);
    // Nothing may follow the last child, so extra bytes at the end of the file would fail here.
    EXPECT_TRUE(w.atEnd());
}

TEST_F(ProfileFileTest, OptionTextIsStoredInWindows1252)
{
    tree.AddOption(3, nullptr)->SetValue("Tür");
    const Bytes bytes = ProfileFile::StoreTree(tree);
    // The length byte 3 counts the stored bytes. In UTF-8 the same text takes four, because the
    // umlaut needs two there and only 0xFC here.
    const Bytes tail = {0x03, 'T', 0xFC, 'r'};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tail.begin(), tail.end()), bytes.end());
}

TEST_F(ProfileFileTest, EmptyPathLogs166AndKeepsTheProfile)
{
    buildRichProfile(tree);
    const std::string before = describe(tree);
    // The empty path is refused with one message of level 1, not the level 3 used for files that
    // fail to open or to read.
    EXPECT_FALSE(file.ReadProfileFile(""));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].level, 1);
    EXPECT_EQ(log.messages[0].id, 166);
    EXPECT_EQ(describe(tree), before);
}

// A profile that cannot be opened leaves the loaded one in place: its
// objects, its path and its modified mark.
TEST_F(ProfileFileTest, MissingFileLogs163AndKeepsTheLoadedProfile)
{
    buildRichProfile(tree);
    // Path and mark get values of their own so that a failed read that reset either of them would
    // be noticed.
    tree.SetPath("/old.ini");
    tree.SetModified(true);
    const std::string before = describe(tree);
    const std::string path = (dir / "missing.ini").string();
    EXPECT_FALSE(file.ReadProfileFile(path));
    ASSERT_EQ(log.messages.size(), 1u);
    const auto& m = log.messages[0];
    EXPECT_EQ(m.level, 3);
    EXPECT_EQ(m.id, 163);
    // Message 163 carries the path, the system's error number, the cause as a FileError and a
    // text.
    ASSERT_EQ(m.args.size(), 4u);
    EXPECT_EQ(std::get<std::string>(m.args[0]), path);
    EXPECT_EQ(std::get<long>(m.args[1]), ENOENT);
    EXPECT_EQ(std::get<long>(m.args[2]), FileError::fileNotFound);
    EXPECT_FALSE(std::get<std::string>(m.args[3]).empty());
    EXPECT_EQ(describe(tree), before);
    EXPECT_EQ(tree.Path(), "/old.ini");
    EXPECT_TRUE(tree.IsModified());
}

// One unreadable file and the archive error it must lead to. A cause of -1 means that the cause is
// not checked, as noise may fail in more than one way.
struct BadFileCase {
    const char* name;
    Bytes bytes;
    long cause;
};

TEST_F(ProfileFileTest, BadFilesLog164AndKeepTheLoadedProfile)
{
    const Bytes good = testing::NewProfileBytes();
    Bytes wrongSchema = good;
    // Bytes 0 to 3 are the option count and bytes 4 and 5 the new-class tag, so byte 6 is the low
    // byte of the schema, which is 1 in a good file.
    wrongSchema[6] = 2;
    // A new profile ends with its rule and the four-byte section count. Cutting eight bytes
    // removes the count and also reaches into the rule.
    Bytes truncatedInRule(good.begin(), good.end() - 8);
    Bytes random;
    // A generator with a fixed start value gives the same noise on each run, so a failure can be
    // repeated.
    std::uint32_t x = 12345;
    for (int i = 0; i < 200; ++i) {
        x = x * 1103515245u + 12345u;
        random.push_back(static_cast<std::uint8_t>(x >> 16));
    }
    random[0] = 1, random[1] = random[2] = random[3] = 0; // one option, then noise
    const BadFileCase cases[] = {
        {"empty", {}, ArchiveError::endOfFile},
        {"wrong schema", wrongSchema, ArchiveError::badSchema},
        {"truncated in the rule", truncatedInRule, ArchiveError::endOfFile},
        {"random bytes", random, -1},
    };
    buildRichProfile(tree);
    tree.SetPath("/previous.ini");
    tree.SetModified(true);
    const std::string before = describe(tree);
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one message, so those of the case before have to go.
        log.messages.clear();
        const fs::path path = dir / "bad.ini";
        writeFile(path, c.bytes);
        EXPECT_FALSE(file.ReadProfileFile(path.string()));
        ASSERT_EQ(log.messages.size(), 1u);
        const auto& m = log.messages[0];
        EXPECT_EQ(m.level, 3);
        EXPECT_EQ(m.id, 164);
        ASSERT_EQ(m.args.size(), 3u);
        EXPECT_EQ(std::get<std::string>(m.args[0]), path.string());
        if (c.cause >= 0) {
            EXPECT_EQ(std::get<long>(m.args[1]), c.cause);
        }
        EXPECT_FALSE(std::get<std::string>(m.args[2]).empty());
        EXPECT_EQ(describe(tree), before);
        EXPECT_EQ(tree.Path(), "/previous.ini");
        EXPECT_TRUE(tree.IsModified());
    }
}

// Stands in for the import of INI files. It notes the path offered, and on a result other than 0
// it adds option 6, so the tree shows whether an import went through.
class FakeIniImport : public IIniImport {
public:
    std::optional<int> Offer(const std::string& path, ProfileTree& t) override
    {
        offered = path;
        if (result && *result != 0)
            t.AddOption(6, nullptr);
        return result;
    }
    std::optional<int> result;
    std::string offered;
};

TEST_F(ProfileFileTest, ArchiveErrorsAreOfferedToTheIniImport)
{
    FakeIniImport import;
    file.SetIniImport(&import);
    const fs::path path = dir / "MOX.INI";
    // The file begins with text where the archive expects a count, so reading fails and the path
    // goes on to the import.
    std::ofstream(path) << "[GLOBAL]\nINI_EEDS=NO\nINI_CXVERSION=4.0\n";

    // The successes come first, so the two refusals, 0 and no value, meet a tree that already has
    // option 6.
    const std::optional<int> results[] = {1, 2, 0, std::nullopt};
    for (const auto& r : results) {
        log.messages.clear();
        import.result = r;
        const bool ok = file.ReadProfileFile(path.string());
        EXPECT_EQ(import.offered, path.string());
        const bool taken = r && *r != 0;
        const bool hadOption = tree.FindOption(6) != nullptr;
        EXPECT_EQ(ok, taken);
        // An import that succeeds leaves no message. The archive error is logged as 164 only after
        // a refusal.
        EXPECT_EQ(log.messages.size(), taken ? 0u : 1u);
        if (!taken) {
            EXPECT_EQ(log.messages[0].id, 164);
        }
        // A refused import keeps the profile the last one made.
        EXPECT_EQ(tree.FindOption(6) != nullptr, taken || hadOption);
    }
}

TEST_F(ProfileFileTest, RefusedOverwriteOfAWriteProtectedFileFailsAndKeepsTheMark)
{
    const fs::path path = dir / "locked.ini";
    writeFile(path, {1, 2, 3});
    // Without the owner's write right the file counts as protected, which makes WriteProfileFile
    // ask the question set below.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    tree.NewProfile(nullptr);
    tree.SetPath(path.string());
    int asked = 0;
    bool answer = false;
    // The lambda refers to the local answer, so changing that variable is enough to turn the
    // refusal into consent for the second write.
    file.SetOverwriteQuestion([&](const std::string& p) {
        EXPECT_EQ(p, path.string());
        ++asked;
        return answer;
    });

    EXPECT_FALSE(file.WriteProfileFile());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(tree.IsModified());
    EXPECT_EQ(readFile(path), (Bytes{1, 2, 3}));
    EXPECT_FALSE(file.CanOverwrite(false));

    answer = true;
    EXPECT_TRUE(file.WriteProfileFile());
    EXPECT_FALSE(tree.IsModified());
    EXPECT_EQ(readFile(path), testing::NewProfileBytes());
    // After consent the file is not only replaced but can also be written by its owner.
    EXPECT_TRUE((fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none);
}

TEST_F(ProfileFileTest, EmptyPathCannotBeWritten)
{
    tree.NewProfile(nullptr);
    // Without a path there is nothing to overwrite, so the answer is no, and the failed write
    // keeps the mark that NewProfile set.
    EXPECT_FALSE(file.CanOverwrite(true));
    EXPECT_FALSE(file.WriteProfileFile());
    EXPECT_TRUE(tree.IsModified());
}

TEST_F(ProfileFileTest, FailedWritesLeaveTheFormerProfileWhole)
{
    const fs::path path = dir / "kept.ini";
    const Bytes former = testing::NewProfileBytes();
    writeFile(path, former);
    tree.NewProfile(nullptr);
    tree.SetPath(path.string());

    // A text without a Windows-1252 form: message 164, nothing written.
    tree.AddOption(3, nullptr)->SetValue("Pfeil \xE2\x86\x92");
    // The text fails when it is converted to Windows-1252, before the file on disk is touched.
    EXPECT_FALSE(file.WriteProfileFile());
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].id, 164);
    EXPECT_TRUE(tree.IsModified());
    EXPECT_EQ(readFile(path), former);

    // The disk fills up in the middle of the file: message 163, the former file stays.
    tree.FindOption(3)->SetValue(std::string(100000, 'x'));
    log.messages.clear();
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // A write beyond the size limit raises SIGXFSZ, which ends the process by default. Ignoring it
    // lets the write return an error, so this has to come before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The option
    // text of 100,000 bytes goes far beyond 4096 and breaks the write off part of the way.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool written = file.WriteProfileFile();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler apply to the whole process, so both are put back before the result is
    // checked.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].id, 163);
    EXPECT_EQ(std::get<long>(log.messages[0].args[2]), FileError::diskFull);
    EXPECT_EQ(readFile(path), former);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ProfileFileTest, DirectoryThatDoesNotExistLogs163)
{
    tree.NewProfile(nullptr);
    // Writing does not create the directory "no". The cause is fileNotFound, the same as for
    // reading a file that is missing.
    tree.SetPath((dir / "no" / "such.ini").string());
    EXPECT_FALSE(file.WriteProfileFile());
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].id, 163);
    EXPECT_EQ(std::get<long>(log.messages[0].args[2]), FileError::fileNotFound);
}

} // namespace
} // namespace mox::postproc

namespace mox::postproc {
namespace {

TEST(DefaultProfileTest, CurrentUserFirstThenLocalMachineWrittenToCurrentUser)
{
    mox::testing::ScopedRegistry registry;
    const std::string key = "Software\\Dorvan\\Mox\\Profile";
    // With no path in either root key the result is an empty text, not an error. This also needs
    // the scoped registry to start without the key's value.
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), "");

    ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_LOCAL_MACHINE, key, "", "/opt/mox/werk.ini"));
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), "/opt/mox/werk.ini");

    // An empty text in HKEY_CURRENT_USER counts as none.
    ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_CURRENT_USER, key, "", ""));
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), "/opt/mox/werk.ini");

    ASSERT_TRUE(ProfileFile::WriteDefaultProfile("/home/anna/Türen.ini"));
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), "/home/anna/Türen.ini");
    std::string machine;
    ASSERT_TRUE(mox::reg::regGetString(mox::reg::HKEY_LOCAL_MACHINE, key, "", machine));
    // Writing the user's path must leave the machine's one alone, since it is what a user without
    // a path of their own gets.
    EXPECT_EQ(machine, "/opt/mox/werk.ini");
}

TEST(DefaultProfileTest, WritingMakesTheCurrentUsersKeyOnly)
{
    mox::testing::ScopedRegistry registry;
    const std::string key = "Software\\Dorvan\\Mox\\Profile";
    ASSERT_TRUE(ProfileFile::WriteDefaultProfile("/home/anna/Fenster.ini"));
    std::string user, machine;
    ASSERT_TRUE(mox::reg::regGetString(mox::reg::HKEY_CURRENT_USER, key, "", user));
    EXPECT_EQ(user, "/home/anna/Fenster.ini");
    // The read fails because no value was made under HKEY_LOCAL_MACHINE.
    EXPECT_FALSE(mox::reg::regGetString(mox::reg::HKEY_LOCAL_MACHINE, key, "", machine));
    // An empty path written means no default profile, and the machine's one shows through.
    ASSERT_TRUE(mox::reg::regSetString(mox::reg::HKEY_LOCAL_MACHINE, key, "", "/opt/mox/werk.ini"));
    ASSERT_TRUE(ProfileFile::WriteDefaultProfile(""));
    EXPECT_EQ(ProfileFile::ReadDefaultProfile(), "/opt/mox/werk.ini");
}

} // namespace
} // namespace mox::postproc

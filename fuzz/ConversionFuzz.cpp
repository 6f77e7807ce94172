/*
 * Converts one fuzz input at a time with the real servers and aborts when the contours written
 * contradict what the run reported. The constructor registers the modules, writes the profile
 * files and connects log, editor and document. State keeps all of that for later Run calls, so
 * just the drawing and, if needed, the loaded profile change between inputs. Run gathers evidence
 * from two sides, element counts through WatchedContoures and messages through MessageList,
 * compares them, and then scans the MPR text. If setup stops early, Ready stays false and Run does
 * nothing.
 */
#include "fuzz/ConversionFuzz.h"

#include "app/conversion/ConversionRun.h"
#include "app/conversion/DocConnection.h"
#include "app/conversion/ExpertContoures.h"
#include "app/conversion/ServerInterfaces.h"
#include "controls/msglog/DLedra60List.h"
#include "platform/automation/Creation.h"
#include "platform/automation/Object.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RunProgram.h"
#include "platform/testing/ScopedRegistry.h"
#include "platform/testing/ScopedTempDir.h"
#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mox::fuzz {
namespace {

using namespace mox::conversion;
namespace fs = std::filesystem;

const std::string kBin = MOX_BIN_DIR;
// The last part of the key, Fuzz, is the context name the constructor passes to SelectContext, so
// the two must change together.
const char* const kContextKey = "Software\\Dorvan\\Mox\\Context\\Fuzz";

struct ListDesc {
    static constexpr com::Guid iid = msglog::DLedra60List::iid;
    template <class T>
    static constexpr auto table = com::dispatchTable<T>(com::methodRet<&T::AddMessage>(msglog::DLedra60List::AddMessage,
                                                                                       "AddMessage"));
};

// The messages of a run as the message log passes them on.
class MessageList : public com::Object<MessageList, com::Dispatch<MessageList, ListDesc>> {
public:
    std::vector<std::pair<short, std::string>> messages;
    // Keeps level and text in order of arrival and drops the other arguments. The result pointer
    // may be null, so it is tested before 1 is stored through it.
    com::HRESULT AddMessage(short level, const std::string& text, short, short, long, long, long* added)
    {
        messages.emplace_back(level, text);
        if (added)
            *added = 1;
        return com::S_OK;
    }
};

struct ItemRecord {
    std::int32_t entity;
    std::int32_t elements;
};

// The contour expert, its items looked at right after the contour section is written.
class WatchedContoures : public CExpertContoures {
public:
    WatchedContoures(CDocConnection& c, std::vector<ItemRecord>& items) : CExpertContoures(c), items_(items) {}
    // The element counts are read after the base class has written the section. Numbers are copied
    // instead of item pointers because Run checks them after its temporary CConversionRun has
    // ended.
    void WriteSection(CMprFile& mpr) override
    {
        CExpertContoures::WriteSection(mpr);
        for (const CCtrItem* i : Items())
            items_.push_back({i->hEntity, i->elements});
    }

private:
    std::vector<ItemRecord>& items_;
};

// Builds the rule tree for one choice, with options 1, 2 and 6 set for each. Choice 3 lands in the
// default branch, so raising kProfiles without adding a case would just repeat the polygon groups.
postproc::ProfileTree Profile(int choice)
{
    postproc::ProfileTree tree;
    tree.ClearProfile();
    tree.AddOption(1, nullptr)->SetValue(choice == 2 ? "1" : "0");
    tree.AddOption(2, nullptr)->SetValue("|MAT=DORVAN|O2=5|O3=1|INCH=0");
    tree.AddOption(6, nullptr)->SetValue("0.001");
    // Makes one section and appends its rules in list order. Each choice fills section 5, the one
    // Run hands to WatchedContoures.
    auto rules = [&](std::int32_t id, std::int32_t priority, std::vector<std::pair<const char*, const char*>> list) {
        postproc::ProfileNode& s = tree.PlaceSection(std::make_unique<postproc::CSection>(id, priority));
        for (const auto& [select, result] : list)
            tree.AppendChild(s, std::make_unique<postproc::CRule>(select, result));
    };
    switch (choice) {
    case 0: // contours of every kind of entity
        rules(5, 300,
              {{"Line", "Macro=105,P.TNO=7"},
               {"Arc", "Macro=105,P.TNO=7"},
               {"Polyline", "Macro=105,P.TNO=7"},
               {"Circle", "Macro=105,P.TNO=7"},
               {"Ellipse", "Macro=105,P.TNO=7"},
               {"Spline", "Macro=105,P.TNO=7"}});
        break;
    case 1: // chaining options: ByOrder, Single, relative, a parameter, depth 3
        tree.AddOption(7, nullptr)->SetValue("13");
        rules(5, 300,
              {{"Line", "Macro=105,ByOrder"},
               {"Arc", "Macro=105,@"},
               {"Polyline", "Macro=105,Single"},
               {"Spline,Ellipse", "Macro=105,Ctr.ZA='-T',Ctr.ZE='-T'"},
               {"Circle", "Tool=3"}});
        break;
    case 2: // every expert
        tree.AppendChild(tree.WorkpieceRoot(), std::make_unique<postproc::CRule>("Layer.WST", "P.DI=19"));
        rules(5, 300, {{"Polyline", "Macro=105,P.TNO=7"}, {"Ellipse", "Tool=3"}, {"Spline", "Tool=3"}});
        rules(3, 200, {{"Circle", "Macro=102,P.TNO=1,P.TI=10"}});
        rules(4, 50, {{"Line", "Macro=109,P.TI=5"}});
        rules(6, 100, {{"Circle", "Macro=139,P.TNO=5"}, {"Arc", "Macro=139"}, {"Insert.*", "Macro=139"}});
        rules(7, 150, {{"Line", "Macro=103,P.DU=5"}});
        break;
    default: // polygon groups
        rules(5, 300, {{"Line,Arc", "Macro=152,P.NM='A'"}, {"Polyline,Circle", "Macro=152"}});
        break;
    }
    return tree;
}

// Prints the profile number apart from the raw drawing bytes, so a replay has to put a profile
// byte back in front of them. An empty input has no such byte and shows -1.
[[noreturn]] void Fail(const char* what, const std::string& detail, const std::uint8_t* data, std::size_t size)
{
    std::fprintf(stderr, "conversion fuzz: %s %s\ninput (profile %d):\n", what, detail.c_str(),
                 size ? int(data[0]) % ConversionFuzz::kProfiles : -1);
    if (size > 1)
        std::fwrite(data + 1, 1, size - 1, stderr);
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace

// Members are destroyed in reverse order, so the temporary registry and folder, declared first,
// outlast the servers and the connection.
struct ConversionFuzz::State {
    mox::testing::ScopedRegistry registry;
    mox::testing::ScopedTempDir dir{"conversion-fuzz"};
    fs::path mprDir;
    com::ComPtr<com::IDispatch> log, editor;
    com::ComPtr<MessageList> list = MessageList::create();
    std::unique_ptr<CDocConnection> connection;
    fs::path profiles[kProfiles];
    int loaded = -1;
    bool ready = false;
};

// The order matters: modules are registered before createInstance looks up their ProgIDs, and the
// context values are stored before SelectContext asks for them. Each failure returns with ready
// still false.
ConversionFuzz::ConversionFuzz() : s_(std::make_unique<State>())
{
    for (const char* module : {"Ledra60.so", "Figura60.so", "MoxIf60.so"})
        if (mox::testing::runProgram({kBin + "/regsvr", kBin + "/" + module}) != 0) {
            std::fprintf(stderr, "cannot register %s\n", module);
            return;
        }
    s_->mprDir = s_->dir / "mpr";
    fs::create_directories(s_->mprDir);
    for (auto [name, value] : {std::pair<const char*, std::string>{"Mpr", s_->mprDir.string()},
                               {"Dxf", s_->dir.str()},
                               {"Mel", s_->mprDir.string()},
                               {"CSD", "0"},
                               {"CXL", "0"}})
        reg::regSetString(reg::HKEY_CURRENT_USER, kContextKey, name, value);
    // The files are written once here; Run later picks one by index.
    for (int p = 0; p < kProfiles; ++p) {
        s_->profiles[p] = s_->dir / ("profile" + std::to_string(p) + ".ini");
        const std::vector<std::uint8_t> bytes = postproc::ProfileFile::StoreTree(Profile(p));
        std::ofstream(s_->profiles[p], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (com::createInstance("Ledra60.MsgLog", s_->log) != com::S_OK
        || com::createInstance("MoxIF60.EdProfile", s_->editor) != com::S_OK) {
        std::fprintf(stderr, "cannot create the servers: %s\n", com::lastErrorText().c_str());
        return;
    }
    // Editor and connection are both given this same log, so attaching the list to it first lets
    // their messages arrive in one place.
    MsgLogProxy(s_->log).AttachList(s_->list->identity());
    MsgLogProxy(s_->log).ListEnable(1L);
    EdProfileProxy(s_->editor).Setup(s_->log.get());
    s_->connection = std::make_unique<CDocConnection>(s_->log.get());
    if (s_->connection->Connect(s_->editor.get()) != 1 || !s_->connection->SelectContext("Fuzz")) {
        std::fprintf(stderr, "cannot connect\n");
        return;
    }
    s_->connection->MultipleDocuments(0); // each load replaces the drawing
    s_->ready = true;
}

// Takes things down in the reverse of setup, with null checks because the constructor may have
// stopped halfway. Libraries are freed last, once the references to the servers are gone.
ConversionFuzz::~ConversionFuzz()
{
    if (s_->connection)
        s_->connection->Disconnect();
    s_->connection.reset();
    if (s_->editor)
        EdProfileProxy(s_->editor).Reset();
    s_->editor.reset();
    if (s_->log)
        MsgLogProxy(s_->log).DetachList();
    s_->log.reset();
    com::freeUnusedLibraries();
}

bool ConversionFuzz::Ready() const { return s_->ready; }

void ConversionFuzz::Run(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no profile byte to read, and size - 1 below would wrap around.
    if (!s_->ready || size == 0)
        return;
    // The remainder makes any byte valid: 6 % 4 gives profile 2.
    const int choice = int(data[0]) % kProfiles;
    // Loading is skipped when the profile is already in the editor. The initial -1 equals no
    // choice, so the first input always loads.
    if (choice != s_->loaded) {
        std::int32_t ok = 0;
        EdProfileProxy(s_->editor).LoadProfile(s_->profiles[choice].string(), &ok);
        if (ok != 1)
            Fail("cannot load profile", std::to_string(choice), data, size);
        s_->loaded = choice;
    }
    const fs::path drawing = s_->dir / "input.dxf";
    const fs::path mpr = s_->mprDir / "input.mpr";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // LoadDrawing opens the file.
    std::ofstream(drawing, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    std::error_code ec;
    // Without this, a run that writes no file would be judged by the output of the previous input.
    fs::remove(mpr, ec);
    if (!s_->connection->LoadDrawing(drawing.string(), 2))
        return; // a drawing that does not read: the reader has said why
    // Drops messages of earlier runs and of the load, so the checks see just those of this
    // conversion.
    s_->list->messages.clear();
    std::vector<ItemRecord> items;
    const short level =
        CConversionRun(*s_->connection, [&](std::int32_t section, CDocConnection& c) -> std::unique_ptr<CExpert> {
            if (section != 5)
                return CConversionRun::DefaultExpert(section, c);
            auto e = std::make_unique<WatchedContoures>(c, items);
            e->Setup();
            return e;
        }).Convert();
    // Every contour item is in the contour section, or a warning names its entity.
    for (const ItemRecord& i : items) {
        if (i.elements > 0)
            continue;
        if (level < 2)
            Fail("an item left out at level", std::to_string(level), data, size);
        // The closing parenthesis keeps entity 12 from being matched by a message about entity
        // 123.
        const std::string name = "Entity " + std::to_string(i.entity) + ")";
        bool said = false;
        for (const auto& [l, text] : s_->list->messages)
            said |= l >= 2 && text.find(name) != std::string::npos;
        if (!said)
            Fail("an item left out without a message:", name, data, size);
    }
    // Every contour written has an element; every number is a number.
    std::ifstream in(mpr, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = text.find("\n]"); at != std::string::npos; at = text.find("\n]", at + 1)) {
        const std::size_t next = text.find('\n', at + 1);
        // For "\n]1\n$E0\nK" at is 0 and next is 3, where the pattern matches. Both line endings
        // are accepted, and blocks that start otherwise are skipped.
        if (next == std::string::npos
            || (text.compare(next, 7, "\n$E0\r\nK") != 0 && text.compare(next, 6, "\n$E0\nK") != 0))
            continue;
        // The $E1 must come before the next contour starts, or an element of that contour would be
        // credited to this one.
        const std::size_t after = text.find("\n$E1", next);
        const std::size_t nextContour = text.find("\n]", next);
        if (after == std::string::npos || (nextContour != std::string::npos && nextContour < after))
            Fail("a contour without elements at", std::to_string(at), data, size);
    }
    const std::size_t from = text.find("\n]");
    // When no "\n<" follows, the huge count makes substr run to the end of the text.
    const std::string section =
        from == std::string::npos ? std::string() : text.substr(from, text.find("\n<", from) - from);
    for (const char* bad : {"nan", "inf"})
        if (section.find(bad) != std::string::npos)
            Fail("a number that is none:", bad, data, size);
}

} // namespace mox::fuzz

/*
 * Puts one byte string through the profile tree, the three block readers and the header option
 * text, one after another, and aborts at the first broken expectation. The tree takes the longest
 * way: load, check, store, load again, check and store again. An ArchiveError is an accepted
 * answer to the input and to the first store; after that the tree's own output has to load. The
 * start inputs are built with the same classes that the checks read them with.
 */
#include "fuzz/ProfileReaderFuzz.h"

#include "postproc/AutoMacro.h"
#include "postproc/MachineOptions.h"
#include "postproc/ProfileErrors.h"
#include "postproc/ProfileFile.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace mox::fuzz {
namespace {

using namespace mox::postproc;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "profile reader fuzz: %s\n", what);
    std::abort();
}

// Looks at the top-level sections and their direct children and goes no deeper.
void checkTree(const ProfileTree& tree)
{
    if (tree.TopLevel().size() < 2)
        fail("root sections lost");
    for (const ProfileNode& node : tree.TopLevel()) {
        if (!node.section)
            fail("section without object");
        for (const auto& child : node.children)
            if (!child)
                fail("null child");
    }
}

} // namespace

void RunProfileInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);

    ProfileTree tree;
    bool loaded = false;
    try {
        ProfileFile::LoadTree(bytes, tree);
        loaded = true;
    } catch (const ArchiveError&) {}
    // Runs after a refused load too: a tree that LoadTree gave up halfway must still have its
    // sections and no null child.
    checkTree(tree);
    if (loaded) {
        std::vector<std::uint8_t> stored;
        try {
            stored = ProfileFile::StoreTree(tree);
        } catch (const ArchiveError&) {
            // Only a UTF-16 text without a Windows-1252 form may refuse to be stored.
        }
        if (!stored.empty()) {
            ProfileTree again;
            try {
                ProfileFile::LoadTree(stored, again);
            } catch (const ArchiveError&) {
                fail("a stored profile does not load");
            }
            // The StoreTree call below stands outside any try, so an ArchiveError from it leaves
            // this function uncaught instead of counting as a refusal.
            checkTree(again);
            // Sections without a base priority go in front as they are read, so
            // their order may turn; the objects and their bytes stay.
            if (ProfileFile::StoreTree(again).size() != stored.size())
                fail("a stored profile changes when read back");
        }
    }

    // A null result means the bytes were refused, which is fine. An accepted rule may write back
    // fewer bytes than it was given, but not more.
    auto rule = CRule::FromBlock(bytes);
    if (rule && rule->CopyToBlock().size() > size)
        fail("rule block grew");
    auto macro = CAutoMacro::FromBlock(bytes);
    if (macro && macro->CopyToBlock().size() > size)
        fail("free macro block grew");
    auto prio = CToolPrio::FromBlock(bytes);
    // Unlike the other two blocks this one has a fixed size, whatever the length of the input it
    // was read from.
    if (prio && prio->CopyToBlock().size() != 12)
        fail("tool priority block size");

    // Built with an explicit size, so NUL bytes in the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string built = MachineOptions::Parse(text).Build();
    // The first Build may change the input's form; from then on Parse and Build must reproduce the
    // string exactly.
    if (MachineOptions::Parse(built).Build() != built)
        fail("header option string not canonical after one rewrite");
}

std::vector<std::vector<std::uint8_t>> ProfileStartInputs()
{
    std::vector<std::vector<std::uint8_t>> startInputs;
    ProfileTree tree;
    tree.NewProfile(nullptr);
    startInputs.push_back(ProfileFile::StoreTree(tree));

    tree.AddOption(7, nullptr);
    // 300 characters are more than a single length byte can count (255).
    tree.AddOption(3, nullptr)->SetValue(std::string(300, 'k'));
    ProfileNode& drill = tree.InsertSection(std::make_unique<CSection>(3));
    auto rule = std::make_unique<CRule>("Circle,Layer.Z_*", "Mode='LSU',Single");
    rule->SetSelectError(3, 4);
    tree.InsertObject(drill, 0, std::move(rule));
    tree.InsertObject(drill, 1, std::make_unique<CToolPrio>(5, 100));
    ProfileNode& free = tree.InsertSection(std::make_unique<CSection>(6));
    tree.InsertObject(free, 0, std::make_unique<CAutoMacro>("3", "Macro=119"));
    tree.InsertObject(free, 1, std::make_unique<CTreeObject>(7));
    startInputs.push_back(ProfileFile::StoreTree(tree));

    // A bare rule block with no archive around it, as CRule::FromBlock takes it.
    startInputs.push_back(CRule("Line", "Macro=1").CopyToBlock());
    const std::string header = "|MAT=DORVAN|DW=+90°|INCH=1|GXY=1|OP=2|FM=2|FW=5";
    startInputs.emplace_back(header.begin(), header.end());
    return startInputs;
}

} // namespace mox::fuzz

/*
 * Runs the same bytes through three walkers, each under its own resource type, in two passes over
 * one object. The first pass builds with no translations attached and compares the result with the
 * input. The second loads the resource, collects a reference to each text, reads and translates
 * them all and builds once more; that last result is not compared, it only has to come about
 * without a crash.
 */
#include "fuzz/ResourceTextsFuzz.h"

#include "translate/DialogTexts.h"
#include "translate/MenuTexts.h"
#include "translate/StringTexts.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace mox::fuzz {
namespace {

using namespace mox::translate;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "resource texts fuzz: %s\n", what);
    std::abort();
}

void runOne(std::unique_ptr<CResTexts> texts, std::uint16_t type, const std::vector<std::uint8_t>& bytes)
{
    res::ResourceFile file;
    file.setData(res::ResId(type), res::ResId(1), 0x0409, bytes);
    // A dialog gets the same bytes again as type 240 under the same id and language, so one input
    // serves as both template and dialog-init data.
    if (type == 5)
        file.setData(res::ResId(240), res::ResId(1), 0x0409, bytes);
    const ResKey key{type, res::ResId(1), 0x0409};

    // Without translations the resource comes back byte for byte.
    std::vector<std::uint8_t> tmpl, second;
    bool hasSecond = false;
    texts->AttachLibrary(file, res::ResourceFile{}, key);
    // Only an empty resource may refuse to build.
    if (!texts->BuildBlocks(file, key, tmpl, second, hasSecond) && !bytes.empty())
        fail("no build");
    if (!bytes.empty() && tmpl != bytes)
        fail("template not written back unchanged");
    // The second block may be longer than the input but must begin with it. The size test has to
    // come first, because std::equal reads bytes.size() bytes from second.
    if (hasSecond && (second.size() < bytes.size() || !std::equal(bytes.begin(), bytes.end(), second.begin())))
        fail("dialog-init data not written back unchanged");

    // Every text the walk finds can be read and translated; building goes on.
    if (!texts->Load(file, key))
        fail("no load");
    TextRef ref;
    // All references are gathered before the first SetTranslation, so neither walk runs over texts
    // that are already changed.
    std::vector<TextRef> refs;
    for (int i = 0; texts->TemplateText(i, ref); ++i)
        refs.push_back(ref);
    for (int j = 0; texts->SecondText(j, ref); ++j)
        refs.push_back(ref);
    if (int(refs.size()) != texts->TotalCount())
        fail("text count differs from the walk");
    for (const TextRef& r : refs) {
        std::string module, translation;
        const bool read = texts->GetTexts(r.key, r.kind, module, translation);
        // A reference marked ordinal may have no readable text; any other must be readable. Both
        // kinds still get a translation below.
        if (!read && !r.ordinal) {
            std::fprintf(stderr, "kind %d at %d of resource type %u\n", r.kind, r.key, unsigned(type));
            fail("a text the walk found cannot be read");
        }
        // The text ends in a backslash and an n, two characters rather than a line feed, and
        // starts with a letter outside ASCII.
        texts->SetTranslation("Übersetzt\\n", r.key, r.kind);
    }
    texts->BuildBlocks(file, key, tmpl, second, hasSecond);
}

} // namespace

void RunResourceTextsInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    runOne(std::make_unique<CDialogTexts>(), 5, bytes);
    runOne(std::make_unique<CMenuTexts>(), 4, bytes);
    runOne(std::make_unique<CStringTexts>(), 6, bytes);
}

std::vector<std::vector<std::uint8_t>> ResourceTextsStartInputs(const std::string& resPath)
{
    res::ResourceFile file;
    // A missing file aborts the driver, so it cannot pass with nothing to mutate.
    if (!file.load(resPath))
        fail("start inputs missing");
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::size_t i = 0; i < file.count(); ++i) {
        const auto& e = file.entry(i);
        // Only the bytes are kept, not the type: a menu's data is later run as a dialog and as a
        // string block as well.
        if (e.type == res::ResId(4) || e.type == res::ResId(5) || e.type == res::ResId(6) || e.type == res::ResId(240))
            inputs.push_back(e.data);
    }
    return inputs;
}

} // namespace mox::fuzz

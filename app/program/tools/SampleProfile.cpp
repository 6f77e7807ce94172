/*
 * Builds a conversion profile as a tree in memory, one workpiece rule and four sections with a
 * rule each, and returns it as bytes. The caller's selections supply every select text and the
 * routing result; the other results are fixed here.
 */
#include "app/program/tools/SampleProfile.h"

#include "postproc/ProfileFile.h"
#include "postproc/ProfileTree.h"
#include "postproc/Rule.h"
#include "postproc/Section.h"

#include <memory>

namespace mox::sample {

std::vector<std::uint8_t> sampleProfile(const ProfileSelections& selections)
{
    using namespace mox::postproc;
    ProfileTree tree;
    tree.NewProfile(nullptr);
    // Needs NewProfile to have run: the first child under the workpiece root must exist and be a
    // CRule, as neither is checked.
    auto& piece = static_cast<CRule&>(*tree.WorkpieceRoot().children[0]);
    piece.SetSelectText(selections.workpiece);
    piece.SetResultText("P.DI=19");
    auto section = [&tree](int id, int priority, const char* select, const char* result) {
        // The section is placed first because its rule hangs on the node that PlaceSection
        // returns.
        ProfileNode& node = tree.PlaceSection(std::make_unique<CSection>(id, priority));
        tree.AppendChild(node, std::make_unique<CRule>(select, result));
    };
    section(3, 200, selections.drilled, "Macro=102,P.TNO=1,P.TI=10");
    section(4, 50, selections.sawn, "Macro=109,P.TI=5");
    section(5, 300, selections.routed, selections.routing);
    section(6, 100, selections.freeMacro, "Macro=139");
    return ProfileFile::StoreTree(tree);
}

} // namespace mox::sample

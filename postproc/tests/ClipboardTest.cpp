/*
 * Checks the memory blocks in which rules, tool priorities and free macros travel over the
 * clipboard. CopyToBlock writes the fields without type information, so the format name has to
 * tell which FromBlock may read a block. Texts are zero-terminated Windows-1252, and numbers are
 * little-endian. FromBlock returns null for a block it cannot read, while CopyToBlock throws for a
 * text it cannot store.
 */
#include "platform/text/EncodingError.h"
#include "postproc/AutoMacro.h"
#include "postproc/ClipboardBlock.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"
#include "postproc/tests/TestSupport.h"

#include <gtest/gtest.h>

namespace mox::postproc {
namespace {

using testing::append;
using testing::Bytes;

// The literals are repeated here on purpose: programs find each other's blocks by these names, so
// a changed constant would break the exchange.
TEST(ClipboardTest, FormatNames)
{
    EXPECT_STREQ(kRuleFormatName, "QUORIN_MOXIF60_RULE");
    EXPECT_STREQ(kToolPrioFormatName, "QUORIN_MOXIF60_TOOLPRIO");
    EXPECT_STREQ(kAutoMacroFormatName, "QUORIN_MOXIF60_AUTOMACRO");
}

TEST(ClipboardTest, RuleBlockLayoutAndRoundTrip)
{
    // An empty rule still takes 4 bytes of flags plus a zero byte and a 2-byte error position for
    // each text: 4 + 3 + 3 = 10.
    EXPECT_EQ(CRule().CopyToBlock().size(), 10u);

    CRule rule("Layer.Bohr*", "Macro=102,Prio=5 °");
    rule.SetFlags(CRule::kDisabled | CRule::kSelectError | CRule::kResultWarning);
    rule.SetSelectError(3, 6);
    rule.SetResultError(CRule::kResultWarning, 17);
    const Bytes block = rule.CopyToBlock();
    Bytes expected = {0x21 | 0x40, 0, 0, 0};
    append(expected, "Layer.Bohr*");
    append(expected, {0, 6, 0});
    append(expected, "Macro=102,Prio=5 ");
    append(expected, {0xB0, 0, 17, 0});
    EXPECT_EQ(block, expected);
    // 11 and 18 characters plus the 10 fixed bytes make 39. The degree sign counts as one, since
    // it is stored as 0xB0.
    EXPECT_EQ(block.size(), 11 + 18 + 10u);

    auto back = CRule::FromBlock(block);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Flags(), rule.Flags());
    EXPECT_EQ(back->SelectText(), rule.SelectText());
    EXPECT_EQ(back->ResultText(), rule.ResultText());
    EXPECT_EQ(back->SelectErrorPos(), 6);
    EXPECT_EQ(back->ResultErrorPos(), 17);
}

// The tool number -17 is stored as EF FF FF FF and the priority 4500 = 0x1194 as 94 11 00 00.
// Toggling a new, enabled priority sets flag bit 0.
TEST(ClipboardTest, ToolPrioAndAutoMacroRoundTrip)
{
    CToolPrio prio(-17, 4500);
    prio.ToggleEnabled();
    const Bytes pb = prio.CopyToBlock();
    EXPECT_EQ(pb, (Bytes{1, 0, 0, 0, 0xEF, 0xFF, 0xFF, 0xFF, 0x94, 0x11, 0, 0}));
    auto p = CToolPrio::FromBlock(pb);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Flags(), 1u);
    EXPECT_EQ(p->Tool(), -17);
    EXPECT_EQ(p->Priority(), 4500);

    CAutoMacro macro("12", "Macro=119,P.ZA='ä'");
    macro.SetKind(2);
    macro.SetErrorPos(3);
    const Bytes mb = macro.CopyToBlock();
    EXPECT_EQ(mb.size(), 2 + 18 + 8u);
    auto m = CAutoMacro::FromBlock(mb);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Flags(), macro.Flags());
    EXPECT_EQ(m->Value(), "12");
    EXPECT_EQ(m->ResultText(), macro.ResultText());
    EXPECT_EQ(m->ErrorPos(), 3);
}

TEST(ClipboardTest, BlocksLargerThanTheirContentAreRead)
{
    // Global blocks may come back rounded up in size.
    Bytes block = CToolPrio(3, 4).CopyToBlock();
    // Twelve bytes of content become sixteen with filler that is not zero, so the reader must
    // ignore the tail and not check it.
    block.resize(16, 0xCC);
    ASSERT_NE(CToolPrio::FromBlock(block), nullptr);
    Bytes rule = CRule("a", "b").CopyToBlock();
    rule.resize(rule.size() + 5, 0);
    ASSERT_NE(CRule::FromBlock(rule), nullptr);
}

// Cuts each block at every length short of its full size. The empty block is included, and a cut
// inside the last number has to be refused just like one inside a text.
TEST(ClipboardTest, ShortOrMalformedBlocksAreRefused)
{
    const Bytes rule = CRule("Circle", "Macro=102").CopyToBlock();
    const Bytes macro = CAutoMacro("7", "Macro=").CopyToBlock();
    const Bytes prio = CToolPrio(1, 2).CopyToBlock();
    for (std::size_t n = 0; n < rule.size(); ++n)
        EXPECT_EQ(CRule::FromBlock(std::span(rule).first(n)), nullptr) << n;
    for (std::size_t n = 0; n < macro.size(); ++n)
        EXPECT_EQ(CAutoMacro::FromBlock(std::span(macro).first(n)), nullptr) << n;
    for (std::size_t n = 0; n < prio.size(); ++n)
        EXPECT_EQ(CToolPrio::FromBlock(std::span(prio).first(n)), nullptr) << n;

    // Texts without their zero byte inside the block.
    Bytes noZero = {0, 0, 0, 0};
    // Without a terminator a search for the end of the text would run out of the block.
    append(noZero, "Circle Macro=102 and more");
    EXPECT_EQ(CRule::FromBlock(noZero), nullptr);
    EXPECT_EQ(CAutoMacro::FromBlock(noZero), nullptr);
}

// The second text carries a zero byte inside, hence the explicit length 3. Stored as it is, it
// would end the text early and shift the fields behind it.
TEST(ClipboardTest, TextsWithoutAWindows1252FormAreRefusedOnCopy)
{
    EXPECT_THROW(CRule("Kreis \xE2\x86\x92", "").CopyToBlock(), text::EncodingError);
    EXPECT_THROW(CAutoMacro("1", std::string("a\0b", 3)).CopyToBlock(), text::EncodingError);
}

} // namespace
} // namespace mox::postproc

// Profile objects through the real clipboard of the offscreen platform (the
// test program has one application object for all its tests).

#include "postproc/ProfileClipboard.h"

#include "postproc/AutoMacro.h"
#include "postproc/Option.h"
#include "postproc/Rule.h"
#include "postproc/ToolPrio.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace mox::postproc {
namespace {

// The clipboard outlives a single test, so each test starts by clearing it. A rule block left by
// an earlier test would otherwise upset the checks that no rule is available.
class ProfileClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }

    // Puts bytes on the clipboard without going through CopyToClipboard, so a test can offer
    // blocks that no object would produce. setMimeData takes ownership of the QMimeData, so
    // nothing deletes it here, and it replaces the whole former content.
    static void putRaw(ClipboardKind kind, QByteArray bytes)
    {
        auto* data = new QMimeData;
        data->setData(ClipboardMimeType(kind), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(ProfileClipboardTest, FormatsAreRegisteredByNameOncePerProcess)
{
    EXPECT_EQ(ClipboardMimeType(ClipboardKind::Rule), "application/x-quorin-moxif60-rule");
    EXPECT_EQ(ClipboardMimeType(ClipboardKind::ToolPrio), "application/x-quorin-moxif60-toolprio");
    EXPECT_EQ(ClipboardMimeType(ClipboardKind::AutoMacro), "application/x-quorin-moxif60-automacro");
    const unsigned rule = ClipboardFormat(ClipboardKind::Rule);
    const unsigned prio = ClipboardFormat(ClipboardKind::ToolPrio);
    const unsigned macro = ClipboardFormat(ClipboardKind::AutoMacro);
    // Numbers of registered formats start at 0xC000, as on Windows. Asking for the same kind again
    // must give the same number.
    EXPECT_GE(rule, 0xC000u);
    EXPECT_NE(rule, prio);
    EXPECT_NE(prio, macro);
    EXPECT_NE(rule, macro);
    EXPECT_EQ(ClipboardFormat(ClipboardKind::Rule), rule);
}

TEST_F(ProfileClipboardTest, ThreeKindsRoundTripSideBySide)
{
    CRule rule("Layer=Bohr*,Circle", "Macro=102,Prio=5 °");
    rule.SetFlags(CRule::kDisabled);
    rule.SetSelectError(2, 6);
    CToolPrio prio(-17, 4500);
    CAutoMacro macro("12", "Macro=119");
    macro.SetKind(4);

    // Each copy has to keep the blocks of the earlier ones: after the third copy all three kinds
    // must still be available.
    ASSERT_TRUE(CopyToClipboard(rule));
    ASSERT_TRUE(CopyToClipboard(prio));
    ASSERT_TRUE(CopyToClipboard(macro));
    for (ClipboardKind k : {ClipboardKind::Rule, ClipboardKind::ToolPrio, ClipboardKind::AutoMacro})
        EXPECT_TRUE(IsClipboardFormatAvailable(k));
    // The bytes on the clipboard are the block of the format.
    const std::vector<std::uint8_t> block = prio.CopyToBlock();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(ClipboardMimeType(ClipboardKind::ToolPrio)),
              QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));

    auto r = PasteFromClipboard(ClipboardKind::Rule);
    auto* r2 = dynamic_cast<CRule*>(r.get());
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->Flags(), rule.Flags());
    EXPECT_EQ(r2->SelectText(), rule.SelectText());
    EXPECT_EQ(r2->ResultText(), rule.ResultText());
    EXPECT_EQ(r2->SelectErrorPos(), 6);

    auto p = PasteFromClipboard(ClipboardKind::ToolPrio);
    auto* p2 = dynamic_cast<CToolPrio*>(p.get());
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->Tool(), -17);
    EXPECT_EQ(p2->Priority(), 4500);

    auto m = PasteFromClipboard(ClipboardKind::AutoMacro);
    auto* m2 = dynamic_cast<CAutoMacro*>(m.get());
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->Value(), "12");
    EXPECT_EQ(m2->ResultText(), "Macro=119");
    // SetKind was given 4, but the pasted macro reports its kind as 1.
    EXPECT_EQ(m2->GetKind(), 1);
}

TEST_F(ProfileClipboardTest, MissingBlockGivesTheEmptyObject)
{
    // With only a tool priority present, pasting a rule gives a default rule with error position
    // -1, not a null pointer. Null is kept for blocks that are there but cannot be read.
    ASSERT_TRUE(CopyToClipboard(CToolPrio(3, 4)));
    EXPECT_FALSE(IsClipboardFormatAvailable(ClipboardKind::Rule));
    auto r = PasteFromClipboard(ClipboardKind::Rule);
    auto* rule = dynamic_cast<CRule*>(r.get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->SelectText(), "");
    EXPECT_EQ(rule->SelectErrorPos(), -1);
}

TEST_F(ProfileClipboardTest, ShortOrMalformedBlocksAreRefused)
{
    putRaw(ClipboardKind::ToolPrio, QByteArray(11, '\x01'));
    EXPECT_EQ(PasteFromClipboard(ClipboardKind::ToolPrio), nullptr);
    // The length is given because the literal starts with zero bytes. Ten bytes are four zeros and
    // the six letters, which leaves out the literal's own terminator.
    putRaw(ClipboardKind::Rule, QByteArray("\0\0\0\0Circle", 10)); // the selection text has no end
    EXPECT_EQ(PasteFromClipboard(ClipboardKind::Rule), nullptr);
    // An empty block is not a missing one: the format is present, so the paste is refused with
    // null.
    putRaw(ClipboardKind::AutoMacro, QByteArray());
    EXPECT_EQ(PasteFromClipboard(ClipboardKind::AutoMacro), nullptr);
}

TEST_F(ProfileClipboardTest, ObjectsWithoutAClipboardFormOrKindAreNotCopied)
{
    EXPECT_FALSE(CopyToClipboard(COption(2, nullptr)));
    // The arrow U+2192 has no Windows-1252 form, so the rule cannot be written as a block, and the
    // failed copy must leave no rule format behind.
    EXPECT_FALSE(CopyToClipboard(CRule("Kreis \xE2\x86\x92", "")));
    EXPECT_FALSE(IsClipboardFormatAvailable(ClipboardKind::Rule));
}

} // namespace
} // namespace mox::postproc

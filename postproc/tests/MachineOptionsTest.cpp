/*
 * Checks the option text, a chain of |KEY=value pairs, without the dialog on top. Parse reads the
 * keys in whatever order they come and fills gaps with defaults, the setters and ChooseMachineType
 * edit the result, and Build writes back the keys enabled for the machine family in one fixed
 * order. The opened text still counts after parsing, because choosing a machine type takes FM and
 * OP from it again and discards edits made to them.
 */
#include "postproc/MachineOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mox::postproc {
namespace {

using M = MachineOptions;

TEST(MachineOptionsTest, RewritesTextsInCanonicalKeyOrder)
{
    struct Case {
        const char* text;
        const char* built;
    };
    // MAT is matched without case and by its beginning, so "kv" finds KV-QUORIN. FM=9 and OP=-1
    // are outside their lists and fall back to 1, and O5=3 counts as ticked and is written as 1.
    const Case cases[] = {
        // The profile default: DORVAN with the dialog's defaults.
        {"|MAT=DORVAN", "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1|FW=0"},
        {"|MAT=LMR-DORVAN|OP=2|INCH=1", "|MAT=LMR-DORVAN"},
        {"|FW=25|FM=2|O2=1|GY=1|MAT=dorvan", "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=1|GXY=0|OP=1|O2=1|FM=2|FW=25"},
        {"|MAT=DORVAN|FM=0|FW=7", "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=0"},
        {"|MAT=QUORIN|DW=+9|FM=4|OP=0|HP=0|NA=1|O5=3",
         "|MAT=QUORIN|DW=+90°|INCH=0|UP=0|HP=0|GX=0|GY=0|GXY=0|OP=0|O2=0|O3=0|O4=0|O5=1|NA=1|NE=0|FM=4"},
        {"|MAT=kv|FM=9|OP=-1",
         "|MAT=KV-QUORIN|DW=0°|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|O3=0|O4=0|O5=0|NA=0|NE=0|FM=1"},
        // The first entry that begins with the value.
        {"|MAT=QUORIN|DW=- ",
         "|MAT=QUORIN|DW=- 90°|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|O3=0|O4=0|O5=0|NA=0|NE=0|FM=1"},
        {"", "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1|FW=0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::Parse(c.text).Build(), c.built) << c.text;
        // Canonical texts stay as they are.
        EXPECT_EQ(M::Parse(c.built).Build(), c.built);
    }
}

TEST(MachineOptionsTest, EnabledControlsFollowTheMachineFamily)
{
    struct Case {
        const char* text;
        std::vector<M::Key> enabled;
    };
    const Case cases[] = {
        {"|MAT=TZ-QUORIN",
         {M::MAT, M::DW, M::INCH, M::UP, M::HP, M::GX, M::GY, M::GXY, M::OP, M::O2, M::O3, M::O4, M::O5, M::NA, M::NE,
          M::FM}},
        {"|MAT=DORVAN|FM=2", {M::MAT, M::INCH, M::UP, M::HP, M::GX, M::GY, M::GXY, M::OP, M::O2, M::FM, M::FW}},
        {"|MAT=LMR", {M::MAT}},
    };
    // Every key is checked, not just the listed ones, so a key that becomes enabled by mistake
    // fails as well.
    for (const Case& c : cases) {
        const M m = M::Parse(c.text);
        for (int k = 0; k < M::kKeyCount; ++k) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), M::Key(k)) != c.enabled.end();
            EXPECT_EQ(m.IsEnabled(M::Key(k)), expected) << c.text << " " << M::kKeyNames[k];
        }
    }
}

// A bar starts the next key, so one left inside a value would cut it short on the next Parse:
// "10|5" has to be written as "10 5".
TEST(MachineOptionsTest, BarsInsideValuesBecomeBlanks)
{
    M m = M::Parse("|MAT=DORVAN|FM=1");
    m.SetFwText("10|5");
    EXPECT_EQ(m.Build(), "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1|FW=10 5");
}

TEST(MachineOptionsTest, NoSelectionWritesTheKeyWithAnEmptyValue)
{
    M m = M::Parse("|MAT=QUORIN");
    m.SetSelection(M::OP, -1);
    m.SetSelection(M::DW, -1);
    const std::string built = m.Build();
    // The search text includes the bar of the following key, which proves that the value in
    // between is empty.
    EXPECT_NE(built.find("|DW=|"), std::string::npos);
    EXPECT_NE(built.find("|OP=|"), std::string::npos);
}

// GX is also the beginning of GXY. In the last text GXY=0 comes first, so the lookup has to pass
// over it and go on to GX=1.
TEST(MachineOptionsTest, GxIsNotReadFromGxy)
{
    const M m = M::Parse("|MAT=QUORIN|GXY=1");
    EXPECT_TRUE(m.Checked(M::GXY));
    EXPECT_FALSE(m.Checked(M::GX));
    EXPECT_TRUE(M::Parse("|MAT=QUORIN|GXY=0|GX=1").Checked(M::GX));
}

TEST(MachineOptionsTest, StoredMachineTypeIsNeverSwitchedSilently)
{
    // As loaded from an old profile's "10": no leading "|".
    EXPECT_EQ(M::Parse("MAT=QUORIN").MachineType(), 0);
    EXPECT_EQ(M::Parse("MAT=DORVAN").MachineType(), M::kDorvan);

    // A type the dialog does not list stays unselected and is written back as it stands.
    const M unknown = M::Parse("|MAT=XR-2000|FM=3");
    EXPECT_EQ(unknown.MachineType(), -1);
    EXPECT_EQ(unknown.UnknownMachineType(), "XR-2000");
    // A type that is not listed is handled as one of the QUORIN family, which is why DW follows it
    // in the built text.
    EXPECT_TRUE(unknown.IsQuorinFamily());
    // rfind with position 0 can match only at the start, so this tests the beginning of the text.
    EXPECT_EQ(unknown.Build().rfind("|MAT=XR-2000|DW=0°|", 0), 0u);
    EXPECT_EQ(M::Parse(unknown.Build()).Build(), unknown.Build());

    // An empty type is no type and stays empty.
    EXPECT_EQ(M::Parse("|MAT=").MachineType(), -1);
    EXPECT_EQ(M::Parse("|MAT=").Build().rfind("|MAT=|", 0), 0u);
}

TEST(MachineOptionsTest, ChoosingATypeRefillsTheFamilyCombosFromTheOpenedText)
{
    M m = M::Parse("|MAT=QUORIN|FM=4|OP=2");
    EXPECT_EQ(m.Selection(M::FM), 4);
    m.SetSelection(M::OP, 0);
    // FM=4 falls back to 1 here, and with that FW is enabled for DORVAN; an FM of 0 in the opened
    // text would have left it disabled.
    m.ChooseMachineType(M::kDorvan);
    EXPECT_EQ(m.FmEntries(), 3);
    EXPECT_EQ(m.Selection(M::FM), 1); // 4 is out of the DORVAN range
    EXPECT_EQ(m.Selection(M::OP), 2); // from the opened text, not the edit
    EXPECT_TRUE(m.IsEnabled(M::FW));
    m.SetSelection(M::FM, 0);
    EXPECT_TRUE(m.IsEnabled(M::FW)); // the FM combo alone does not switch FW
    m.ChooseMachineType(M::kLmrDorvan);
    EXPECT_EQ(m.Build(), "|MAT=LMR-DORVAN");
}

} // namespace
} // namespace mox::postproc

/*
 * Checks that identifiers survive the trip from text to fields and back, that comparison notices a
 * change in any field, and that result codes turn into readable text.
 */
#include "platform/automation/Guid.h"
#include "platform/automation/HResult.h"

#include <gtest/gtest.h>

using namespace mox::com;

TEST(Guid, FormatsAndParsesTheBracedForm)
{
    // Being constexpr, this literal must be parsed at compile time; its mixed case shows that
    // input case is ignored while toString() writes upper case.
    constexpr Guid g{"{0af53880-DF7E-4e44-802A-858A0F836758}"};
    EXPECT_EQ(g.toString(), "{0AF53880-DF7E-4E44-802A-858A0F836758}");
    EXPECT_EQ(g.data1, 0x0AF53880u);
    // The last array byte comes from the final two digits, 58.
    EXPECT_EQ(g.data4[7], 0x58);
    auto back = Guid::parse(g.toString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, g);
    EXPECT_FALSE(g.isNull());
    EXPECT_TRUE(Guid().isNull());
}

// Two identifiers are equal only when every field and every byte is.
TEST(Guid, EqualOnlyInEveryByte)
{
    constexpr Guid g{"{0AF53880-DF7E-4E44-802A-858A0F836758}"};
    EXPECT_TRUE(g == Guid{"{0af53880-df7e-4e44-802a-858a0f836758}"});
    // Each entry alters one hex digit, covering data1, data2, data3 and bytes 0, 1, 7 and 2 of
    // data4.
    for (const char* other : {"{1AF53880-DF7E-4E44-802A-858A0F836758}", "{0AF53880-DF7F-4E44-802A-858A0F836758}",
                              "{0AF53880-DF7E-4E45-802A-858A0F836758}", "{0AF53880-DF7E-4E44-812A-858A0F836758}",
                              "{0AF53880-DF7E-4E44-802B-858A0F836758}", "{0AF53880-DF7E-4E44-802A-858A0F836759}",
                              "{0AF53880-DF7E-4E44-802A-958A0F836758}"}) {
        const Guid o = *Guid::parse(other);
        EXPECT_FALSE(g == o) << other;
        EXPECT_TRUE(g != o) << other;
        EXPECT_TRUE((g <=> o) != 0) << other;
    }
}

TEST(Guid, RefusesMalformedText)
{
    // The last entry keeps the right length and digit count but shifts a dash, so checking only
    // those would accept it.
    for (const char* bad : {"", "{}", "0AF53880-DF7E-4E44-802A-858A0F836758", "{0AF53880-DF7E-4E44-802A-858A0F83675}",
                            "{0AF53880-DF7E-4E44-802A-858A0F8367588}", "{0AF53880+DF7E-4E44-802A-858A0F836758}",
                            "{0AF5388G-DF7E-4E44-802A-858A0F836758}", "{0AF53880-DF7E-4E44-802A-858A0F836758",
                            "{0AF5388-0DF7E-4E44-802A-858A0F836758}"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}

TEST(HResult, NamesKnownCodesAndShowsOthersInHex)
{
    EXPECT_EQ(hresultText(DISP_E_TYPEMISMATCH), "DISP_E_TYPEMISMATCH");
    EXPECT_EQ(hresultText(REGDB_E_CLASSNOTREG), "REGDB_E_CLASSNOTREG");
    EXPECT_EQ(hresultText(hr(0x80001234)), "0x80001234");
    EXPECT_TRUE(failed(E_FAIL));
    // S_FALSE is 1, so success cannot be tested by comparing with zero.
    EXPECT_TRUE(succeeded(S_FALSE));
}

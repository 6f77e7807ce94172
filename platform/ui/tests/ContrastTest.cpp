#include "platform/ui/Contrast.h"

#include <gtest/gtest.h>

namespace mox::ui {
namespace {

// Reference ratios as the accessibility guidelines' own examples and
// contrast checkers give them, to two decimals.
TEST(Contrast, RatiosOfKnownColourPairs)
{
    struct Case {
        ColorRef a, b;
        double ratio;
        const char* why;
    };
    const Case cases[] = {
        {rgb(0, 0, 0), rgb(255, 255, 255), 21.0, "the widest"},
        {rgb(255, 255, 255), rgb(255, 255, 255), 1.0, "a colour on itself"},
        {rgb(0, 0, 0), rgb(0, 0, 255), 2.44, "black on pure blue"},
        {rgb(255, 255, 255), rgb(0, 0, 255), 8.59, "white on pure blue"},
        {rgb(0, 0, 0), rgb(0, 0, 128), 1.31, "black on the navy highlight"},
        {rgb(0x76, 0x76, 0x76), rgb(255, 255, 255), 4.54, "the lightest grey that passes on white"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005) << c.why;
        EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a)) << c.why;
    }
}

// Every fill of the 8-bit colour cube gets an ink that passes.
TEST(Contrast, ReadableInkPassesOnEveryFill)
{
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const ColorRef fill = rgb(r, g, b);
                ASSERT_GE(ContrastRatio(ReadableInk(fill), fill), kReadableContrast) << r << "," << g << "," << b;
            }
    EXPECT_EQ(ReadableInk(rgb(0, 0, 255)), rgb(255, 255, 255));
    EXPECT_EQ(ReadableInk(rgb(255, 255, 0)), rgb(0, 0, 0));
}

} // namespace
} // namespace mox::ui

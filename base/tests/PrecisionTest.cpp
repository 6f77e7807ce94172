/*
 * Checks how a tolerance, a number of decimals and a scale follow from one another, and how
 * comparing and rounding use them. Setting decimals derives both scale and tolerance, while
 * setting a tolerance keeps the given value and derives only decimals and scale. Comparison works
 * with the tolerance, rounding with the scale.
 */
#include "base/Precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

TEST(Precision, DecimalsForTolerance)
{
    const struct {
        double tolerance;
        std::int32_t decimals;
    } cases[] = {{0.5, 1},  {0.1, 1}, {0.05, 2}, {0.01, 2},   {0.002, 3}, {0.001, 3}, {0.00001, 5},
                 {0.0, 12}, {1.0, 0}, {2.5, 0},  {-0.001, 3}, {1e-9, 9},  {NAN, 12},  {1e-320, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_EQ(CPrecision::decimalsFor(c.tolerance), c.decimals);
    }
}

TEST(Precision, ComparesStrictlyAtThreeDecimals)
{
    CPrecision p(3);
    EXPECT_DOUBLE_EQ(p.getTolerance(), 0.001);
    EXPECT_DOUBLE_EQ(p.getScale(), 1000.0);
    EXPECT_TRUE(p.isZero(0.0009));
    // A difference equal to the tolerance already counts as different.
    EXPECT_FALSE(p.isZero(0.001));
    EXPECT_TRUE(p.isEqual(1.0, 1.0009));
    EXPECT_EQ(p.compare(1.0, 1.002), -1);
    EXPECT_EQ(p.compare(1.002, 1.0), 1);
    EXPECT_EQ(p.compare(1.0, 1.0005), 0);
}

TEST(Precision, ToleranceKeepsItsValueAndSign)
{
    CPrecision p;
    p.setTolerance(0.05);
    EXPECT_EQ(p.getDecimals(), 2u);
    EXPECT_DOUBLE_EQ(p.getScale(), 100.0);
    // The tolerance is not snapped to 0.01, the step of two decimals, so 1.0 and 1.04 still
    // compare equal.
    EXPECT_DOUBLE_EQ(p.getTolerance(), 0.05);
    EXPECT_TRUE(p.isEqual(1.0, 1.04));

    p.setTolerance(-0.01);
    EXPECT_EQ(p.getDecimals(), 2u);
    // No absolute difference is below a negative tolerance, so even identical values are unequal
    // and compare falls through to 1.
    EXPECT_FALSE(p.isZero(0.0));
    EXPECT_FALSE(p.isEqual(1.0, 1.0));
    EXPECT_EQ(p.compare(1.0, 1.0), 1);

    p.setTolerance(0.0);
    EXPECT_EQ(p.getDecimals(), 12u);
    EXPECT_DOUBLE_EQ(p.getScale(), 1e12);
    EXPECT_FALSE(p.isZero(0.0));

    p.setDecimals(0);
    EXPECT_DOUBLE_EQ(p.getScale(), 1.0);
    EXPECT_DOUBLE_EQ(p.getTolerance(), 1.0);
}

// Halves go away from zero: 0.125 at two decimals is scaled to 12.5, becomes 13 and returns as
// 0.13.
TEST(Precision, RoundLandsOnTheStep)
{
    const struct {
        std::uint32_t decimals;
        double x;
        const char* printed;
    } cases[] = {{3, 1.23456, "1.235"}, {3, -1.23456, "-1.235"}, {2, 0.125, "0.13"},
                 {0, 2.5, "3"},         {1, 0.05, "0.1"},        {3, 1e300, "1e+300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        CPrecision p(c.decimals);
        double r = p.round(c.x);
        // Fixed notation of 1e300 would need over 300 digits, so huge results are printed with %g
        // to fit this buffer.
        char text[64];
        if (std::fabs(r) > 1e100)
            std::snprintf(text, sizeof text, "%g", r);
        else
            std::snprintf(text, sizeof text, "%.*f", static_cast<int>(c.decimals), r);
        EXPECT_EQ(std::string(text), c.printed);
        // On the step: scaling back gives a whole number.
        if (std::fabs(r) < 1e100) {
            EXPECT_DOUBLE_EQ(r * p.getScale(), std::round(r * p.getScale()));
        }
    }
}

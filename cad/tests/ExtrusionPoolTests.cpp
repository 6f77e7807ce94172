/*
 * Checks how extrusion directions are shared: Acquire returns a counted entry, or null for the
 * default direction (0, 0, 1), and each Release gives one reference back. The accessors and
 * SetupOcs read null as that default. The pool is shared state reached through static calls, so
 * every entry acquired here is released again.
 */
#include "cad/CadLibrary.h" // the overview header includes every public header

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ExtrusionPool, DefaultDirectionHasNoEntry)
{
    EXPECT_EQ(CExtrusionPool::Acquire(CPoint3D(0, 0, 1)), nullptr);
    // Off by 5e-7, inside the 1e-6 tolerance, so still the default.
    EXPECT_EQ(CExtrusionPool::Acquire(CPoint3D(0, 0, 1.0000005)), nullptr);
    EXPECT_EQ(CExtrusionPool::X(nullptr), 0.0);
    EXPECT_EQ(CExtrusionPool::Y(nullptr), 0.0);
    EXPECT_EQ(CExtrusionPool::Z(nullptr), 1.0);
    CCoordSystem cs;
    // Set first, so that the check below shows a null entry clearing an existing OCS.
    cs.SetOcs(CPoint3D(1, 0, 0));
    CExtrusionPool::SetupOcs(cs, nullptr);
    EXPECT_FALSE(cs.HasOcs());
}

TEST(ExtrusionPool, SharesCountsAndDeletes)
{
    // Counts are compared with this start value, since the pool may already hold entries.
    const int before = CExtrusionPool::Count();
    CExtrusionEntry* a = CExtrusionPool::Acquire(CPoint3D(0, 0, -1));
    ASSERT_NE(a, nullptr);
    CExtrusionEntry* b = CExtrusionPool::Acquire(CPoint3D(0, 0, -1));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->References(), 2);
    // Within 1e-6 in every component: the same entry, with the first direction.
    CExtrusionEntry* near = CExtrusionPool::Acquire(CPoint3D(5e-7, 0, -1));
    EXPECT_EQ(near, a);
    EXPECT_EQ(CExtrusionPool::X(near), 0.0);
    EXPECT_EQ(CExtrusionPool::Z(near), -1.0);
    // Three references were taken; these two releases leave the one held through b.
    CExtrusionPool::Release(near);
    CExtrusionPool::Release(a);
    EXPECT_EQ(CExtrusionPool::Count(), before + 1);
    CCoordSystem cs;
    CExtrusionPool::SetupOcs(cs, b);
    // For normal (0, 0, -1) the OCS x axis is world Y cross normal, (-1, 0, 0).
    EXPECT_TRUE(cs.ToWorld(CPoint3D(1, 0, 0)).IsEqual(CPoint3D(-1, 0, 0), 1e-15));
    CExtrusionPool::Release(b);
    EXPECT_EQ(CExtrusionPool::Count(), before);
    CExtrusionEntry* again = CExtrusionPool::Acquire(CPoint3D(0, 0, -1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->References(), 1);
    CExtrusionPool::Release(again);
    EXPECT_EQ(CExtrusionPool::Count(), before);
}

TEST(ExtrusionPool, OddDirectionsGetEntriesOfTheirOwn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CExtrusionEntry* zero = CExtrusionPool::Acquire(CPoint3D(0, 0, 0));
    CExtrusionEntry* bad = CExtrusionPool::Acquire(CPoint3D(nan, 0, 1));
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(bad, nullptr);
    EXPECT_NE(zero, bad);
    // NaN equals nothing, so a second NaN direction is a new entry too.
    CExtrusionEntry* bad2 = CExtrusionPool::Acquire(CPoint3D(nan, 0, 1));
    EXPECT_NE(bad2, bad);
    for (CExtrusionEntry* e : {zero, bad, bad2})
        CExtrusionPool::Release(e);
}

} // namespace

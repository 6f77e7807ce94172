// Reading arrays and comma-separated texts that cross from the servers.

#include "app/conversion/ValueUtils.h"

#include <gtest/gtest.h>

using mox::com::Variant;

namespace {

TEST(ValueUtils, SegmentNeedsTenDoubles)
{
    CPoint3D start(9, 9, 9), end, direction;
    double middle = 9;
    EXPECT_FALSE(GetSegmentFromVariant(Variant(std::vector<double>(9, 1.0)), start, middle, end));
    EXPECT_EQ(start.x, 9) << "outputs untouched on failure";
    const Variant straight(std::vector<double>{0, 0, 0, 1, 2, 3, 0, 4, 6, 3});
    // The ten doubles read as three not looked at here, the start (1, 2, 3), the middle value 0 at
    // index 6 and the end (4, 6, 3).
    ASSERT_TRUE(GetSegmentFromVariant(straight, start, middle, end));
    EXPECT_EQ(start.y, 2);
    EXPECT_EQ(end.x, 4);
    EXPECT_TRUE(IsStraightSegment(straight, start, direction));
    // The direction is end minus start, not normalised: (4 - 1, 6 - 2) gives 3 and 4.
    EXPECT_EQ(direction.x, 3);
    EXPECT_EQ(direction.y, 4);
    // Same points, but a middle value of 0.5 instead of 0 makes the segment no straight one.
    EXPECT_FALSE(IsStraightSegment(Variant(std::vector<double>{0, 0, 0, 1, 2, 3, 0.5, 4, 6, 3}), start, direction));
    // The count is right here; the element type alone, integers instead of doubles, causes the
    // refusal.
    EXPECT_FALSE(IsStraightSegment(Variant(std::vector<std::int32_t>(10, 1)), start, direction));
}

TEST(ValueUtils, BoxAndElements)
{
    CBoundingBox box;
    EXPECT_TRUE(GetBoxFromVariant(Variant(std::vector<double>{0, 0, 0, 2, 3, 1}), box));
    EXPECT_EQ(box.Max().y, 3);
    EXPECT_FALSE(GetBoxFromVariant(Variant(std::vector<double>{1, 2, 3, 4, 5}), box));
    const double e = CBoundingBox::kEmpty;
    EXPECT_FALSE(GetBoxFromVariant(Variant(std::vector<double>{e, e, e, -e, -e, -e}), box))
        << "the empty box is read, reported false";

    double d = 0;
    std::int32_t l = 0;
    const Variant doubles(std::vector<double>{1.5, 2.5});
    EXPECT_TRUE(GetDoubleFromVariant(doubles, d, 1));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(GetDoubleFromVariant(doubles, d, 2));
    // Doubles are not converted to an integer, even at a valid index.
    EXPECT_FALSE(GetLongFromVariant(doubles, l, 0));
    EXPECT_TRUE(GetLongFromVariant(Variant(std::vector<std::int32_t>{7, 8}), l, 1));
    EXPECT_EQ(l, 8);
    CPoint3D p;
    // The index counts points, not doubles: point 1 takes elements 3 to 5, so five doubles leave
    // it incomplete.
    EXPECT_TRUE(GetPointFromVariant(Variant(std::vector<double>{1, 2, 3, 4, 5, 6}), p, 1));
    EXPECT_EQ(p.z, 6);
    EXPECT_FALSE(GetPointFromVariant(Variant(std::vector<double>{1, 2, 3, 4, 5}), p, 1));

    Variant v(std::vector<double>{1, 2});
    // The array held before gives way to a single integer.
    SetVariantLong(v, 42);
    EXPECT_EQ(v, Variant(42));
}

TEST(ValueUtils, ListField)
{
    std::string field = "untouched";
    // An empty text has not even an empty field 0, and the output keeps its value.
    EXPECT_FALSE(GetListField(0, "", field));
    EXPECT_EQ(field, "untouched");
    EXPECT_TRUE(GetListField(2, "XA,,TI", field));
    EXPECT_EQ(field, "TI");
    // An empty field between two commas counts as found, unlike index 3 below, which lies past the
    // last field.
    EXPECT_TRUE(GetListField(1, "XA,,TI", field));
    EXPECT_EQ(field, "");
    EXPECT_FALSE(GetListField(3, "XA,,TI", field));
    EXPECT_TRUE(GetListField(0, "Größe,b", field));
    EXPECT_EQ(field, "Größe");
}

} // namespace

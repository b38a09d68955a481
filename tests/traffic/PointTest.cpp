/*
 * Checks that two points are equal only when both axes match, through named methods and operators
 * alike, and that the text form labels x before z.
 */
#include <gtest/gtest.h>

#include "traffic/Point.h"

TEST(PointTest, EqualityIgnoresAnAxisOrCompareToImposesAnOrder) {
    struct Case {
        Point a;
        Point b;
        bool equal;
    };
    const Case cases[] = {
        {Point(1, 2), Point(1, 2), true},   {Point(1, 2), Point(2, 1), false},
        {Point(2, 1), Point(1, 2), false},  {Point(1, 2), Point(1, 3), false},
        {Point(1, 2), Point(0, 2), false},  {Point::ZeroPoint(), Point(0, 0), true},
        {Point::ZeroPoint(), Point(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.ToString() + " vs " + c.b.ToString());
        EXPECT_EQ(c.a.Equals(c.b), c.equal);
        EXPECT_EQ(c.a.EqualTo(c.b), c.equal);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        // CompareTo only tells equal from unequal: (1, 2) against (2, 1) gives -1, and so does the
        // reverse, so it can't serve as a sort order.
        EXPECT_EQ(c.a.CompareTo(c.b), c.equal ? 0 : -1);
    }
}

TEST(PointTest, ToStringSwapsAxesOrDropsLabels) {
    EXPECT_EQ(Point(3, 5).ToString(), "x = 3, z = 5");
    EXPECT_EQ(Point(-1, 12).ToString(), "x = -1, z = 12");
}

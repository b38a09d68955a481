/*
 * Exercises the traffic block grid: the random route built through it, the search for free cells
 * and the handing out of route cells. Tests usually seed the shared random generator before
 * building a Matrix, because the build draws from it, then compare the grid, the `freeCells`
 * countdown and the end point with expected values. The helpers turn the grid into sets or lane
 * lists, so that a state saved before a call can be compared afterwards. Several test names state
 * the failure they watch for, not the expected behaviour.
 */
#include "traffic/Matrix.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Console.h"
#include "engine/Random.h"

// Readable cells in failure messages.
static void PrintTo(const Point& point, std::ostream* os) {
    *os << "(" << point.ToString() << ")";
}

namespace {

using Cells = std::set<std::pair<int, int>>;

// The grid stores true for a free cell, hence the negation. Nothing checks the bounds here, so x
// and z must lie inside the grid.
bool Taken(const Matrix& m, int x, int z) {
    return !m.carMatrix[x][z];
}

Cells TakenCells(const Matrix& m) {
    Cells cells;
    for (int x = 0; x < m.laneNumber; ++x) {
        for (int z = 0; z < m.lineNumber; ++z) {
            if (Taken(m, x, z)) {
                cells.insert({x, z});
            }
        }
    }
    return cells;
}

std::vector<int> TakenLanes(const Matrix& m, int z) {
    std::vector<int> lanes;
    for (int x = 0; x < m.laneNumber; ++x) {
        if (Taken(m, x, z)) {
            lanes.push_back(x);
        }
    }
    return lanes;
}

// Every taken cell reachable from `from` through taken side or forward/back neighbours.
Cells ConnectedTaken(const Matrix& m, Point from) {
    // Depth-first flood fill. `seen` holds the result and also stops a cell from being expanded
    // twice, so the loop ends. A free start cell gives an empty set.
    Cells seen;
    std::vector<std::pair<int, int>> open{{from.x, from.z}};
    while (!open.empty()) {
        const auto [x, z] = open.back();
        open.pop_back();
        // The bounds are tested first so that Taken never indexes outside the grid, and the insert
        // comes last so that only taken cells enter the set.
        if (x < 0 || x >= m.laneNumber || z < 0 || z >= m.lineNumber || !Taken(m, x, z) ||
            !seen.insert({x, z}).second) {
            continue;
        }
        open.insert(open.end(), {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}});
    }
    return seen;
}

}  // namespace

// The entry zone covers three lines in the start lane and the lane to its left. Lane 3 gives {2,
// 3}; lane 0 has no left neighbour and gives {0}. The seeds vary the route, which must not change
// this.
TEST(MatrixTest, EntryZoneTakesTheWrongLanesOrTheWalkStepsAsideOnItsFirstLine) {
    struct Case {
        Point start;
        std::vector<int> lanes;
    };
    const Case cases[] = {{Point(3, 0), {2, 3}}, {Point(0, 0), {0}}, {Point(5, 0), {4, 5}}};
    for (const Case& c : cases) {
        for (uint64_t seed = 0; seed < 20; ++seed) {
            SCOPED_TRACE(c.start.ToString() + ", seed " + std::to_string(seed));
            engine::Random::Seed(seed);
            const Matrix m(6, 6, c.start, 0.0f);
            for (int z = 0; z < 3; ++z) {
                for (int x : c.lanes) {
                    EXPECT_TRUE(Taken(m, x, z)) << x << ", " << z;
                }
            }
            EXPECT_EQ(TakenLanes(m, 0), c.lanes);
        }
    }
}

// freeCells counts down once per occupy call, even when the cell was already taken, so it can be
// lower than the number of free cells.
TEST(MatrixTest, FreeCellsCountsTakenCellsInsteadOfOccupyCalls) {
    // Entered on line 3, the walk's only choice shows in its end lane, so the calls are known:
    // six for the entry zone, then two forward steps and perhaps one aside.
    std::set<int> endLanes;
    for (uint64_t seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::Random::Seed(seed);
        Matrix m(6, 6, Point(3, 3), 0.0f);
        // Ending in lane 3 means no side step: 8 calls, countdown 28. Lane 2 or 4 means one: 9
        // calls, countdown 27. With lane 2 the walk stays inside the entry zone, so 9 calls take
        // only 6 cells.
        const int calls = 6 + (m.EndPoint().x == 3 ? 2 : 3);
        EXPECT_EQ(m.freeCells, 36 - calls);
        endLanes.insert(m.EndPoint().x);

        m.OccupyPoint(3, 3);
        EXPECT_EQ(m.freeCells, 36 - calls - 1);
    }
    // Each outcome must turn up within the 30 seeds, or part of the call count above would go
    // untested.
    EXPECT_EQ(endLanes, (std::set<int>{2, 3, 4}));
}

TEST(MatrixTest, PreviousEndPointIsNotMovedToLineZeroOrTheRebuildLogsIt) {
    engine::ConsoleCapture capture;
    engine::Random::Seed(7);
    Matrix m(6, 6, Point(2, 5), 0.0f);
    EXPECT_EQ(capture.Count("Setting EndPoint x = 2, z = 5 to startPoint of the next Matrix"), 1);
    EXPECT_EQ(TakenLanes(m, 0), (std::vector<int>{1, 2}));

    engine::Console::ClearCaptured();
    // The rebuild must also restart the countdown. One build makes at least 6 + 5 = 11 calls, so
    // two without a reset would leave 14 or less, below the 21 demanded further down.
    m.UpdateMatrix(12.5f, Point(2, 5));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(TakenLanes(m, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(m.ZMatrixOffset(), 12.5f);
    // Counted afresh: at most the entry zone and a walk of five forward and four side steps.
    EXPECT_GE(m.freeCells, 36 - 6 - 9);

    const Matrix onLineZero(6, 6, Point(2, 0), 0.0f);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(MatrixTest, RouteBreaksWidensLeavesTheGridOrEndsTwiceOnTheLastLine) {
    struct Case {
        int lanes;
        int lines;
        Point start;
    };
    const Case cases[] = {{6, 12, Point(0, 0)}, {6, 12, Point(2, 0)}, {6, 12, Point(5, 0)},
                          {2, 8, Point(0, 0)},  {2, 8, Point(1, 0)},  {6, 6, Point(3, 0)}};
    for (const Case& c : cases) {
        bool steppedAside = false;
        for (uint64_t seed = 0; seed < 200; ++seed) {
            SCOPED_TRACE(c.start.ToString() + ", seed " + std::to_string(seed));
            engine::Random::Seed(seed);
            // Leaving the grid would throw from OccupyPoint.
            const Matrix m(c.lanes, c.lines, c.start, 0.0f);
            const Point end = m.EndPoint();

            // The route ends on the last line, and startPoint already holds that end when the
            // constructor returns, ready for the block that follows.
            EXPECT_EQ(end.z, c.lines - 1);
            EXPECT_EQ(m.startPoint, end);
            EXPECT_EQ(TakenLanes(m, c.lines - 1), std::vector<int>{end.x});
            // Beyond the entry zone a line holds the cell the route entered by and at most one
            // beside it: two side steps in a row would make three.
            for (int z = c.start.z + 3; z < c.lines; ++z) {
                const std::vector<int> lanes = TakenLanes(m, z);
                ASSERT_GE(lanes.size(), 1u) << "line " << z;
                ASSERT_LE(lanes.size(), 2u) << "line " << z;
                if (lanes.size() == 2) {
                    EXPECT_EQ(lanes[1] - lanes[0], 1) << "line " << z;
                    steppedAside = true;
                }
            }
            // The flood fill must reach each taken cell, so the route has no gap and no cell is
            // taken apart from it.
            EXPECT_EQ(ConnectedTaken(m, c.start), TakenCells(m));
        }
        // Without a single side step the two-lane check above would never have run.
        EXPECT_TRUE(steppedAside);
    }
}

// Neighbours are tried left, forward, right, back, skipping those taken or off the grid. The
// corner (0, 0) has no left or back cell, so it gives (0, 1), then (1, 0).
TEST(MatrixTest, ClosePointTriesNeighboursOutOfOrderOrOffTheGrid) {
    // Each block's route cannot reach the cells around `cell`, so they start free.
    struct Case {
        int lanes;
        int lines;
        Point start;
        Point cell;
        std::vector<Point> order;
    };
    const Case cases[] = {
        {6, 3, Point(5, 0), Point(0, 0), {Point(0, 1), Point(1, 0)}},
        {6, 3, Point(0, 0), Point(5, 2), {Point(4, 2), Point(5, 1)}},
        {6, 6, Point(0, 0), Point(4, 2), {Point(3, 2), Point(4, 3), Point(5, 2), Point(4, 1)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.ToString());
        Matrix m(c.lanes, c.lines, c.start, 0.0f);
        for (const Point& expected : c.order) {
            const Cells before = TakenCells(m);
            EXPECT_EQ(m.ClosePoint(c.cell), expected);
            // ClosePoint only looks. The test occupies the cell itself, which makes the next call
            // move on to the following neighbour.
            EXPECT_EQ(TakenCells(m), before);
            m.OccupyPoint(expected.x, expected.z);
        }
        EXPECT_EQ(m.ClosePoint(c.cell), std::nullopt);
    }
}

TEST(MatrixTest, FreePointHandsOutATakenCellOrOutlivesTheCountdown) {
    int drawnFree = 0;
    int drawnTaken = 0;
    for (uint64_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::Random::Seed(seed);
        Matrix m(6, 6, Point(3, 0), 0.0f);

        // The first draw is x, then z; a taken cell falls back on its first free neighbour.
        engine::Random::Seed(seed + 1000);
        // x gets its own statement because C++ does not fix the evaluation order of constructor
        // arguments, and swapped draws would predict another cell.
        const int drawnX = engine::Random::Range(0, 6);
        const Point drawn(drawnX, engine::Random::Range(0, 6));
        const bool free = !Taken(m, drawn.x, drawn.z);
        // When the drawn cell and its neighbours are all taken there is no prediction, and only
        // the general checks in the loop apply.
        const std::optional<Point> expected = free ? drawn : m.ClosePoint(drawn);
        engine::Random::Seed(seed + 1000);
        bool first = true;

        while (true) {
            const Cells before = TakenCells(m);
            const int freeBefore = m.freeCells;
            const std::optional<Point> p = m.GetFreePoint();
            if (!p) {
                break;
            }
            if (first && expected) {
                EXPECT_EQ(*p, *expected);
                ++(free ? drawnFree : drawnTaken);
            }
            first = false;
            // GetFreePoint occupies what it returns, unlike ClosePoint: the cell must be free in
            // the snapshot and taken afterwards.
            EXPECT_EQ(before.count({p->x, p->z}), 0u) << p->ToString();
            EXPECT_TRUE(Taken(m, p->x, p->z));
            EXPECT_EQ(m.freeCells, freeBefore - 1);
        }
        EXPECT_EQ(m.freeCells, 0);
        // The cells counted twice by the route stay free, and no car gets them.
        EXPECT_LT(TakenCells(m).size(), 36u);
    }
    // Both the direct hit and the fallback to a neighbour must have occurred.
    EXPECT_GT(drawnFree, 0);
    EXPECT_GT(drawnTaken, 0);
}

TEST(MatrixTest, ObstacleLandsInTheNearHalfOrLeavesTheCellsItSlidesThroughFree) {
    std::set<int> lines;
    int predicted = 0;
    for (uint64_t seed = 0; seed < 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::Random::Seed(seed);
        Matrix m(6, 6, Point(3, 0), 0.0f);
        const Cells before = TakenCells(m);
        const int freeBefore = m.freeCells;

        engine::Random::Seed(seed + 1000);
        const int drawnX = engine::Random::Range(0, 6);
        const Point drawn(drawnX, engine::Random::Range(3, 6));
        engine::Random::Seed(seed + 1000);
        const std::optional<Point> p = m.GetFreePointForObstacle();
        ASSERT_TRUE(p.has_value());
        // Only a draw that lands on a free cell is predicted; the rest must still pass the checks
        // below.
        if (!before.count({drawn.x, drawn.z})) {
            EXPECT_EQ(*p, drawn);
            ++predicted;
        }

        EXPECT_GE(p->z, 3);
        EXPECT_EQ(before.count({p->x, p->z}), 0u);
        Cells expected = before;
        for (int z = 0; z <= p->z; ++z) {
            expected.insert({p->x, z});
        }
        EXPECT_EQ(TakenCells(m), expected);
        EXPECT_EQ(m.freeCells, freeBefore - (p->z + 1));
        lines.insert(p->z);
    }
    EXPECT_EQ(lines, (std::set<int>{3, 4, 5}));
    EXPECT_GT(predicted, 0);
}

TEST(MatrixTest, ObstacleSearchHangsOnAFullFarHalfOrIgnoresTheCountdown) {
    engine::Random::Seed(3);
    Matrix m(6, 6, Point(3, 0), 0.0f);
    for (int x = 0; x < 6; ++x) {
        for (int z = 3; z < 6; ++z) {
            m.OccupyPoint(x, z);
        }
    }
    // The countdown must be above zero, so that the empty result comes from the full half alone.
    // The route costs at most 15 calls and the loop 18, which leaves at least 3 of 36.
    ASSERT_GT(m.freeCells, 0);
    const int freeBefore = m.freeCells;
    const Cells before = TakenCells(m);

    EXPECT_EQ(m.GetFreePointForObstacle(), std::nullopt);
    EXPECT_EQ(m.freeCells, freeBefore);
    EXPECT_EQ(TakenCells(m), before);

    // Spent on a cell already taken, the countdown shuts the far half although it is free.
    Matrix spent(6, 6, Point(3, 0), 0.0f);
    while (spent.freeCells > 0) {
        spent.OccupyPoint(3, 0);
    }
    const Cells taken = TakenCells(spent);
    EXPECT_EQ(spent.GetFreePointForObstacle(), std::nullopt);
    EXPECT_EQ(TakenCells(spent), taken);
}

TEST(MatrixTest, PickUpCellRepeatsWithinABuildOrHangsOnceAllAreHandedOut) {
    // A 6 by 6 block has 36 cells, so a longer list proves a repeat. The break turns an endless
    // hand-out into a failed check.
    const auto handOutAll = [](Matrix& m) {
        std::vector<Point> cells;
        while (const std::optional<Point> p = m.GetOccupiedPoint()) {
            cells.push_back(*p);
            if (cells.size() > 36) {
                break;
            }
        }
        return cells;
    };
    const auto asCells = [](const std::vector<Point>& points) {
        Cells cells;
        for (const Point& p : points) {
            cells.insert({p.x, p.z});
        }
        return cells;
    };

    engine::Random::Seed(11);
    Matrix m(6, 6, Point(3, 0), 0.0f);
    const Cells route = TakenCells(m);
    const int freeBefore = m.freeCells;

    const std::vector<Point> first = handOutAll(m);
    // A set drops duplicates, so equal sizes mean that no cell was handed out twice.
    EXPECT_EQ(asCells(first).size(), first.size());
    EXPECT_EQ(asCells(first), route);
    EXPECT_EQ(TakenCells(m), route);
    EXPECT_EQ(m.freeCells, freeBefore);

    // A rebuild forgets what was handed out: (3, 0) lies in the entry zone of both builds and must
    // come up again.
    m.UpdateMatrix(0.0f, Point(3, 0));
    const std::vector<Point> second = handOutAll(m);
    EXPECT_EQ(asCells(second).size(), second.size());
    EXPECT_EQ(asCells(second), TakenCells(m));
    EXPECT_EQ(asCells(second).count({3, 0}), 1u);
}

TEST(MatrixTest, OccupyOutsideTheGridMarksACellOrLogsWhereItShouldNot) {
    struct Case {
        std::string name;
        std::function<void(Matrix&)> occupy;
        std::string log;
        int freeCellsDrop;
    };
    // The overload with two numbers logs the position before throwing; the one with an optional
    // point throws without a log. The countdown drops by one in each case although no cell is
    // marked.
    const Case cases[] = {
        {"x past the last lane", [](Matrix& m) { m.OccupyPoint(6, 0); }, " x = 6, z = 0", 1},
        {"z before line 0", [](Matrix& m) { m.OccupyPoint(0, -1); }, " x = 0, z = -1", 1},
        {"no point", [](Matrix& m) { m.OccupyPoint(std::nullopt); }, "", 1},
        {"point past the last line", [](Matrix& m) { m.OccupyPoint(Point(0, 6)); }, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Random::Seed(5);
        Matrix m(6, 6, Point(3, 0), 0.0f);
        const Cells before = TakenCells(m);
        const int freeBefore = m.freeCells;
        engine::ConsoleCapture capture;
        try {
            c.occupy(m);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "");
        }
        EXPECT_EQ(TakenCells(m), before);
        EXPECT_EQ(m.freeCells, freeBefore - c.freeCellsDrop);
        if (c.log.empty()) {
            EXPECT_TRUE(capture.Lines().empty());
        } else {
            ASSERT_EQ(capture.Lines().size(), 1u);
            EXPECT_TRUE(capture.Contains(c.log));
        }
    }

    // Two lines leave no room for the entry zone.
    engine::ConsoleCapture capture;
    EXPECT_THROW(Matrix(6, 2, Point(3, 0), 0.0f), std::out_of_range);
    EXPECT_TRUE(capture.Contains(" x = 3, z = 2"));
}

// On a three-line block the route makes exactly one choice, on line 1, so its end lane shows it:
// from a middle lane it steps aside 2 times in 3 (either way alike), from an edge lane 1 in 2.
TEST(MatrixTest, RouteTurnsWithTheChanceOfItsLane) {
    struct Case {
        int lane;
        double left, right;  // expected shares of routes that end one lane left or right
    };
    const Case cases[] = {{0, 0.0, 0.5}, {2, 1.0 / 3, 1.0 / 3}, {5, 0.5, 0.0}};
    // Sized for the tolerance of 0.04: at a share of 0.5 one standard deviation is sqrt(0.25 /
    // 6000), about 0.0065, and six of them make 0.039.
    constexpr int kRoutes = 6000;
    engine::Random::Seed(17);
    for (const Case& c : cases) {
        SCOPED_TRACE("lane " + std::to_string(c.lane));
        int left = 0, right = 0;
        for (int i = 0; i < kRoutes; ++i) {
            const Matrix m(6, 3, Point(c.lane, 0), 0.0f);
            // Adding a bool counts the matches. From lane 0 the left target is -1, which no route
            // reaches, hence the expected share of 0.
            left += m.EndPoint().x == c.lane - 1;
            right += m.EndPoint().x == c.lane + 1;
        }
        // Six standard deviations at most, so the fixed seed is no cherry-pick.
        EXPECT_NEAR(static_cast<double>(left) / kRoutes, c.left, 0.04);
        EXPECT_NEAR(static_cast<double>(right) / kRoutes, c.right, 0.04);
    }
}

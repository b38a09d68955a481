/*
 * Keeps the free and taken cells of one block, with a random path of taken cells that ends on the
 * last line. Construction and UpdateMatrix both reset the grid and call GeneratePath, whose end
 * point can then start the path of the next block. The search methods hand out cells afterwards
 * and record them so that they are not given twice. They share freeCells, a countdown that drops
 * on each OccupyPoint call even if the cell was already taken, so it may be lower than the real
 * number of free cells but never higher.
 */
#include "traffic/Matrix.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "core/Log.h"
#include "engine/Random.h"

namespace {

// Direction codes shared by the route walk and the neighbour search.
constexpr int kLeft = 0;
constexpr int kForward = 1;
constexpr int kRight = 2;
constexpr int kBack = 3;

// The obstacle and pick-up searches can meet a block where no draw succeeds; past this many
// draws they give up rather than hang the frame.
constexpr int kMaxPlaceDraws = 1000;

}  // namespace

Matrix::Matrix(int lanes, int lines, Point start, float zOffset)
    : laneNumber(lanes), lineNumber(lines), startPoint(start) {
    if (startPoint.z == lineNumber - 1) {
        Global::Log::MyFuchsiaLog(fmt::format(
            "Setting EndPoint {0} to startPoint of the next Matrix", startPoint.ToString()));
        startPoint.z = 0;
    }
    zMatrixOffset = zOffset;
    // The grid needs its size before GeneratePath, which only refills existing lanes. UpdateMatrix
    // reuses this storage without resizing it.
    carMatrix.assign(laneNumber, std::vector<bool>(lineNumber, true));
    freeCells = laneNumber * lineNumber;
    GeneratePath();
}

void Matrix::UpdateMatrix(float zOffset, Point start) {
    startPoint = start;
    // A start on the last line is the end of another block's path, which carries on here in the
    // same lane: with six lines, (4, 5) becomes (4, 0).
    if (startPoint.z == lineNumber - 1) {
        startPoint.z = 0;
    }
    zMatrixOffset = zOffset;
    freeCells = lineNumber * laneNumber;
    GeneratePath();
}

// Leaves freeCells alone, so the caller has to reset that as well. Clearing perkCoordinates opens
// all occupied cells to pick-ups again.
void Matrix::SetAllFree() {
    for (auto& lane : carMatrix) {
        std::fill(lane.begin(), lane.end(), true);
    }
    perkCoordinates.clear();
}

void Matrix::GeneratePath() {
    const Point s = startPoint;
    SetAllFree();

    OccupyPoint(std::optional<Point>(s));
    OccupyPoint(s.x, s.z + 1);
    OccupyPoint(s.x, s.z + 2);
    if (s.x >= 1) {
        OccupyPoint(s.x - 1, s.z);
        OccupyPoint(s.x - 1, s.z + 1);
        OccupyPoint(s.x - 1, s.z + 2);
    }

    Point previous = s;
    Point next;
    // startPoint serves as the walking position, so it equals endPoint afterwards. On a six by six
    // grid from (3, 0), a straight walk takes five steps, two of them over the strip: freeCells
    // ends at 36 - 6 - 5 = 25 while 27 cells are really free.
    do {
        next = NextPoint(startPoint, previous);
        OccupyPoint(std::optional<Point>(next));
        previous = startPoint;
        startPoint = next;
    } while (next.z < lineNumber - 1);
    endPoint = startPoint;
}

// Two points on the same line mean that the last move was sideways or that the walk has just
// begun, so the next one must go forward. This keeps the walk from turning back and allows at most
// one sideways step per line.
Point Matrix::NextPoint(Point current, Point previousPoint) const {
    if (previousPoint.z == current.z) {
        return PointByDirection(current, kForward);
    }
    int direction;
    // Edge lanes leave out the direction that would step off the grid: lane 0 draws forward or
    // right, the last lane left or forward.
    if (current.x == 0) {
        direction = engine::Random::Range(kForward, kRight + 1);
    } else if (current.x == laneNumber - 1) {
        direction = engine::Random::Range(kLeft, kForward + 1);
    } else {
        direction = engine::Random::Range(kLeft, kRight + 1);
    }
    return PointByDirection(current, direction);
}

bool Matrix::Inside(int x, int z) const {
    return x >= 0 && x < laneNumber && z >= 0 && z < lineNumber;
}

void Matrix::OccupyPoint(std::optional<Point> point) {
    freeCells -= 1;
    if (!point || !Inside(point->x, point->z)) {
        throw std::out_of_range("");
    }
    carMatrix[point->x][point->z] = false;
}

void Matrix::OccupyPoint(int x, int z) {
    freeCells -= 1;
    if (!Inside(x, z)) {
        Global::Log::MyFuchsiaLog(fmt::format(" x = {0}, z = {1}", x, z));
        throw std::out_of_range("");
    }
    carMatrix[x][z] = false;
}

// Bounds are checked by at(), which throws for a point outside the grid; a negative coordinate
// converts to a huge index and throws too.
bool Matrix::IsFree(Point point) const {
    return carMatrix.at(point.x).at(point.z);
}

Point Matrix::PointByDirection(Point cell, int direction) {
    switch (direction) {
        case kLeft:
            return Point(cell.x - 1, cell.z);
        case kForward:
            return Point(cell.x, cell.z + 1);
        case kRight:
            return Point(cell.x + 1, cell.z);
        case kBack:
            return Point(cell.x, cell.z - 1);
        default:
            return Point::ZeroPoint();
    }
}

// Returns the first free neighbour in the fixed order left, forward, right, back. Directions off
// the grid are ruled out first, because IsFree would throw on them.
std::optional<Point> Matrix::ClosePoint(Point cell) const {
    bool tryDirection[] = {true, true, true, true};
    if (cell.x == 0) {
        tryDirection[kLeft] = false;
    } else if (cell.x == laneNumber - 1) {
        tryDirection[kRight] = false;
    }
    if (cell.z == 0) {
        tryDirection[kBack] = false;
    } else if (cell.z == lineNumber - 1) {
        tryDirection[kForward] = false;
    }
    for (int direction = kLeft; direction <= kBack; ++direction) {
        if (!tryDirection[direction]) {
            continue;
        }
        const Point neighbour = PointByDirection(cell, direction);
        if (IsFree(neighbour)) {
            return neighbour;
        }
    }
    return std::nullopt;
}

// A draw on a taken cell falls back on a free neighbour before drawing again. The result can be
// null while some cells are still free, since freeCells may reach zero early.
std::optional<Point> Matrix::GetFreePoint() {
    // A positive countdown guarantees a free cell somewhere, so this ends.
    while (freeCells > 0) {
        const int x = engine::Random::Range(0, laneNumber);
        const int z = engine::Random::Range(0, lineNumber);
        const Point drawn(x, z);
        if (IsFree(drawn)) {
            OccupyPoint(std::optional<Point>(drawn));
            return drawn;
        }
        const std::optional<Point> neighbour = ClosePoint(drawn);
        if (neighbour) {
            OccupyPoint(neighbour);
            return neighbour;
        }
    }
    return std::nullopt;
}

std::optional<Point> Matrix::GetFreePointForObstacle() {
    for (int draw = 0; draw < kMaxPlaceDraws; ++draw) {
        if (freeCells <= 0) {
            return std::nullopt;
        }
        const int x = engine::Random::Range(0, laneNumber);
        const int z = engine::Random::Range(lineNumber / 2, lineNumber);
        if (IsFree(Point(x, z))) {
            for (int i = 0; i <= z; ++i) {
                OccupyPoint(std::optional<Point>(Point(x, i)));
            }
            return Point(x, z);
        }
    }
    return std::nullopt;
}

std::optional<Point> Matrix::GetOccupiedPoint() {
    for (int draw = 0; draw < kMaxPlaceDraws; ++draw) {
        // A full count means that nothing is occupied, so no draw could succeed.
        if (freeCells >= laneNumber * lineNumber) {
            return std::nullopt;
        }
        const int x = engine::Random::Range(0, laneNumber);
        const int z = engine::Random::Range(0, lineNumber);
        const Point drawn(x, z);
        // The cell stays occupied either way, so perkCoordinates is what keeps it from being given
        // twice. Once all occupied cells are used up, the draws run out and the result is null.
        if (!IsFree(drawn) && std::find(perkCoordinates.begin(), perkCoordinates.end(), drawn) ==
                                  perkCoordinates.end()) {
            perkCoordinates.push_back(drawn);
            return drawn;
        }
    }
    return std::nullopt;
}

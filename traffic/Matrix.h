#pragma once

#include <optional>
#include <vector>

#include "traffic/Point.h"

// One block of road: laneNumber lanes by lineNumber lines, with a free route laid through it
// before anything else asks for a cell.
class Matrix {
public:
    Matrix(int lanes, int lines, Point start, float zOffset);

    // Rebuilds the block for its next stretch of road, entering where the previous block ended.
    void UpdateMatrix(float zOffset, Point start);

    float ZMatrixOffset() const { return zMatrixOffset; }
    Point EndPoint() const { return endPoint; }

    // Both lower freeCells before they look at the cell, so a taken cell is counted again.
    void OccupyPoint(std::optional<Point> point);
    void OccupyPoint(int x, int z);

    std::optional<Point> GetFreePoint();
    // Also takes the obstacle's lane from line 0 up to the cell: it slides through them.
    std::optional<Point> GetFreePointForObstacle();
    // A route cell for a pick-up, each at most once per build.
    std::optional<Point> GetOccupiedPoint();
    // The first free neighbour, left, forward, right, back; takes nothing.
    std::optional<Point> ClosePoint(Point cell) const;

    int laneNumber = 6;
    int lineNumber = 6;
    int freeCells = 0;
    // Indexed [x][z]; true = free.
    std::vector<std::vector<bool>> carMatrix;
    std::vector<Point> perkCoordinates;
    // The route walk's cursor: after a build it holds endPoint.
    Point startPoint;
    Point endPoint;
    float zMatrixOffset = 0.0f;

private:
    void SetAllFree();
    void GeneratePath();
    bool IsFree(Point point) const;
    static Point PointByDirection(Point cell, int direction);
    Point NextPoint(Point current, Point previousPoint) const;

    bool Inside(int x, int z) const;
};

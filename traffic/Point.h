#pragma once

#include <string>

// One cell of a grid block: x is the lane, z the line (0 nearest the player).
struct Point {
    int x = 0;
    int z = 0;

    constexpr Point() = default;
    constexpr Point(int lane, int line) : x(lane), z(line) {}

    bool EqualTo(const Point& other) const { return *this == other; }
    bool Equals(const Point& other) const { return *this == other; }

    // Cells have no order; anything unequal is simply "different".
    int CompareTo(const Point& other) const { return *this == other ? 0 : -1; }

    static constexpr Point ZeroPoint() { return Point(0, 0); }

    std::string ToString() const;

    friend constexpr bool operator==(const Point& a, const Point& b) = default;
};

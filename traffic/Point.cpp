/*
 * Formats a cell as text: Point(2, 5) gives "x = 2, z = 5".
 */
#include "traffic/Point.h"

#include <fmt/format.h>

std::string Point::ToString() const {
    return fmt::format("x = {0}, z = {1}", x, z);
}

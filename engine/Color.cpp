/*
 * Formats colour components to three decimals, without clamping or rescaling them.
 */
#include "engine/Color.h"

#include <fmt/format.h>

namespace engine {

std::string Color::ToString() const {
    return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", r, g, b, a);
}

}  // namespace engine

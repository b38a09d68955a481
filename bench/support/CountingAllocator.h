#pragma once

#include <cstdint>

// Every heap allocation of a benchmark program goes through a counter, so a benchmark can say how
// many allocations its steady state makes (the target is none).
namespace bench {

struct AllocationTally {
    uint64_t count = 0;
    uint64_t bytes = 0;
};

AllocationTally Allocations();

}  // namespace bench

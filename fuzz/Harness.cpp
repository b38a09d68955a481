// One libFuzzer harness; the build names its target function.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return powerlane::fuzz::POWERLANE_FUZZ_TARGET(data, size);
}

/*
 * Replaces the program's global operator new and delete so that each successful allocation through
 * them is tallied. The forms of new funnel into two helpers, one over malloc and one over
 * posix_memalign, and the forms of delete all end in free, which accepts memory from both. The
 * totals only grow, so a caller reads them before and after a stretch of work and subtracts.
 */
#include "bench/support/CountingAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made by static constructors before main are counted too.
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gAllocatedBytes{0};

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which the loop below would take for failure; a zero-byte new
    // therefore counts as one byte.
    if (size == 0) {
        size = 1;
    }
    for (;;) {
        if (void* p = std::malloc(size)) {
            gAllocations.fetch_add(1, std::memory_order_relaxed);
            gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
            return p;
        }
        // As standard new does, a failed attempt calls the installed handler and tries again; the
        // loop ends by success, by a throw, or by a handler that does not return.
        std::new_handler handler = std::get_new_handler();
        if (!handler) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    // posix_memalign rejects alignments below a pointer's size, so with 8-byte pointers a request
    // for 4 becomes 8.
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (size == 0) {
        size = 1;
    }
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, align, size) == 0) {
            gAllocations.fetch_add(1, std::memory_order_relaxed);
            gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
            return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler) {
            throw std::bad_alloc();
        }
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so failure, including a
    // throw from the handler, becomes null.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

// Freeing leaves both totals alone; null is a no-op.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace bench {

// The two loads are separate, so an allocation on another thread may fall between them.
AllocationTally Allocations() {
    return {gAllocations.load(std::memory_order_relaxed),
            gAllocatedBytes.load(std::memory_order_relaxed)};
}

}  // namespace bench

#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <malloc.h>  // malloc_usable_size, on Windows _msize

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> failing{0};  // 0: none fails
std::atomic<bool> lasting{false};     // every allocation from the failing one on fails
// Bytes held above those at the start, which blocks made before it and
// freed since can take below 0.
std::atomic<std::int64_t> heldBytes{0};
std::atomic<std::int64_t> mostHeldBytes{0};

std::int64_t blockSize(void* memory) {
#if defined(_WIN32)
    return static_cast<std::int64_t>(_msize(memory));
#else
    return static_cast<std::int64_t>(malloc_usable_size(memory));
#endif
}

void held(std::int64_t change) {
    std::int64_t now = heldBytes.fetch_add(change, std::memory_order_relaxed) + change;
    std::int64_t most = mostHeldBytes.load(std::memory_order_relaxed);
    while (now > most &&
           !mostHeldBytes.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
}

void release(void* memory) {
    if (memory != nullptr && counting.load(std::memory_order_relaxed)) {
        held(-blockSize(memory));
    }
    std::free(memory);
}
std::atomic<bool (*)()> hostsOwn{nullptr};

void* allocate(std::size_t size) {
    bool (*leftOut)() = hostsOwn.load(std::memory_order_relaxed);
    if (counting.load(std::memory_order_relaxed) && (leftOut == nullptr || !leftOut())) {
        std::size_t number = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
        std::size_t first = failing.load(std::memory_order_relaxed);
        if (number == first ||
            (first != 0 && number > first && lasting.load(std::memory_order_relaxed))) {
            throw std::bad_alloc();
        }
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        if (counting.load(std::memory_order_relaxed)) {
            held(blockSize(memory));
        }
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

AllocationCounter::AllocationCounter() : AllocationCounter(0) {}

AllocationCounter::AllocationCounter(std::size_t failingAllocation, Shortage shortage) {
    allocations = 0;
    heldBytes = 0;
    mostHeldBytes = 0;
    failing = failingAllocation;
    lasting = shortage == Shortage::lasting;
    counting = true;
}

AllocationCounter::~AllocationCounter() {
    counting = false;
    failing = 0;
    lasting = false;
}

std::size_t AllocationCounter::count() const {
    return allocations.load();
}

std::size_t AllocationCounter::peakBytes() const {
    return static_cast<std::size_t>(mostHeldBytes.load());
}

void AllocationCounter::leaveOut(bool (*isHostsOwn)()) {
    hostsOwn = isHostsOwn;
}

bool AllocationCounter::failed() const {
    std::size_t number = failing.load();
    return number != 0 && allocations.load() >= number;
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    release(memory);
}
void operator delete[](void* memory) noexcept {
    release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    release(memory);
}
// The nothrow forms too, so every allocation of the program pairs with the
// free above (a sanitizer's own nothrow new would not).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    release(memory);
}

#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> failing{0};  // 0: none fails
std::atomic<bool> lasting{false};     // every allocation from the failing one on fails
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
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

AllocationCounter::AllocationCounter() : AllocationCounter(0) {}

AllocationCounter::AllocationCounter(std::size_t failingAllocation, Shortage shortage) {
    allocations = 0;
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
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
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
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

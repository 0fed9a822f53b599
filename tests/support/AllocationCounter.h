#pragma once

#include <cstddef>

// Counts the test program's own allocations while a scope is alive, so a
// test can show that a path allocates nothing. Given a number, it also makes
// that allocation (counted from 1 in this scope) throw std::bad_alloc: as a
// transient shortage would, so that the allocations after it succeed again
// and the code under test can still report the failure, or as memory that
// stays exhausted, so that every allocation from that one on fails.
class AllocationCounter {
public:
    enum class Shortage { transient, lasting };

    AllocationCounter();
    explicit AllocationCounter(std::size_t failingAllocation,
                               Shortage shortage = Shortage::transient);
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
    // The most the program's allocations held at once, in bytes as the
    // allocator gave them, above what they held when this scope began: what
    // a growing structure costs at its peak, a copy made while it grows
    // included.
    std::size_t peakBytes() const;
    // Whether the failing allocation was reached (and thrown).
    bool failed() const;

    // Allocations made while hostsOwn() is true are neither counted nor
    // failed: those that a real host makes on its own side of the module
    // (see hostsim::HostValueMaking), which a test of the plug-in's own
    // allocations leaves out. Set once by a test program.
    static void leaveOut(bool (*hostsOwn)());
};

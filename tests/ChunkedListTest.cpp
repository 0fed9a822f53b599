/*
 * Checks a list that grows in chunks of four ints, so that chunk boundaries come after a few
 * pushes. The tests build their lists by pushing 0, 1, 2 and so on, which makes each value equal
 * to its index and lets a whole list be compared after a cut. Capacity stands in for the number of
 * chunks held, and AllocationCounter watches the heap or makes an allocation fail.
 */
#include <cstddef>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "ChunkedList.h"
#include "support/AllocationCounter.h"

// The list a capture's samples grow in: a chunk at a time, nothing moved.
namespace {

using Small = ChunkedList<int, 4>;

std::vector<int> valuesOf(const Small& list) {
    std::vector<int> values;
    for (int value : list) {
        values.push_back(value);
    }
    return values;
}

Small filled(int count) {
    Small list;
    for (int i = 0; i < count; ++i) {
        list.push_back(i);
    }
    return list;
}

TEST(ChunkedListTest, GrowsAChunkAtATimeAndNeverMovesAnElement) {
    Small list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), 0u);
    list.push_back(0);
    // Taken before the list grows; the nine pushes that follow add two more chunks, so a list that
    // moved its elements would show another address.
    const int* first = &list[0];
    for (int i = 1; i < 10; ++i) {
        list.push_back(i);
    }
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(list.capacity(), 12u) << "three chunks of four";
    EXPECT_EQ(&list[0], first) << "where it was put";
    EXPECT_EQ(valuesOf(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(list.front(), 0);
    EXPECT_EQ(list.back(), 9);
    list.back() = 90;
    EXPECT_EQ(list[9], 90);
}

TEST(ChunkedListTest, ShrinkingKeepsTheChunkInUseAndASpare) {
    struct Case {
        const char* guards;
        int count;
        std::size_t shrinkTo;
        std::size_t capacity;
    };
    // The capacities follow from keeping shrinkTo / 4 + 2 chunks, or as many as there are if
    // fewer. Cutting 20 to 2 keeps 0 + 2 of five chunks, so 8; cutting 10 to 9 would allow four
    // but only three exist, so 12.
    const Case cases[] = {
        {"within the last chunk", 10, 9, 12},
        {"to a chunk's end: the next one's chunk and a spare stay", 10, 4, 12},
        {"to the middle of the first", 20, 2, 8},
        {"to nothing", 20, 0, 8},
        {"to more than it holds: nothing changes", 10, 11, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        Small list = filled(c.count);
        list.shrink(c.shrinkTo);
        std::size_t size = std::min<std::size_t>(c.shrinkTo, static_cast<std::size_t>(c.count));
        EXPECT_EQ(list.size(), size);
        EXPECT_EQ(list.capacity(), c.capacity);
        std::vector<int> expected(size);
        for (std::size_t i = 0; i < size; ++i) {
            expected[i] = static_cast<int>(i);
        }
        EXPECT_EQ(valuesOf(list), expected);
    }
}

TEST(ChunkedListTest, CutAndGrownAgainAcrossAChunksEndAllocatesNothing) {
    Small list = filled(5);
    // Starts after the list is filled, so the two chunks of setup are not counted.
    AllocationCounter counter;
    for (int round = 0; round < 100; ++round) {
        list.shrink(3);
        list.push_back(3);
        list.push_back(4);
    }
    // Read before valuesOf, whose vector allocates too.
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(valuesOf(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ChunkedListTest, MemoryThatRunsOutLeavesTheListAsItWas) {
    // The new chunk, then the list of chunks growing to hold it: 8 chunks
    // fill the list of chunks' room, so the ninth needs both.
    for (std::size_t failing : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(failing == 1 ? "no chunk" : "no room for it in the list of chunks");
        Small list = filled(32);
        std::size_t capacity = list.capacity();
        {
            // Scoped so that the failure is over before the push below tries again.
            AllocationCounter counter(failing);
            EXPECT_THROW(list.push_back(32), std::bad_alloc);
        }
        EXPECT_EQ(list.size(), 32u);
        EXPECT_EQ(list.capacity(), capacity);
        EXPECT_EQ(list.back(), 31);
        list.push_back(32);
        EXPECT_EQ(list.back(), 32) << "and it grows again once memory is there";
    }
}

}  // namespace

#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "CameraFrame.h"

// Which key the camera shows at moment t of the animation's own clock: the
// latest key at or before t (the first in list order of equal times), none
// before 0, none once t is past the end, and none when no key is at or
// before t. The keys need not be sorted; one pass, nothing allocated.
std::optional<std::size_t> selectKey(std::span<const CameraFrame> keys, float t);

// What one pass over a list's key times finds, made when the list is loaded
// so that a frame need not look at every key: whether the times never
// decrease and hold no NaN, and the greatest time as the scan finds it
// (-1.0 when no key time is greater). A list of no keys is ascending.
struct KeyTimeline {
    bool ascending = false;
    float maxTime = -1.0f;
};

KeyTimeline keyTimeline(std::span<const CameraFrame> keys);

// selectKey's key for the list that timeline was made from, bit for bit:
// for an ascending list found in logarithmic time (two binary searches, one
// for the last key at or before t, one for the first of its time), for any
// other list by the one pass. Nothing is allocated.
std::optional<std::size_t> selectKey(std::span<const CameraFrame> keys, const KeyTimeline& timeline,
                                     float t);

// The end test: the last key holds for 0.05 s past the greatest key time
// (-1.0 when no key time is greater), compared in double. A NaN t is never
// past the end.
bool isPastTheEnd(float t, float maxTime);

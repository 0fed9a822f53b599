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

// The end test: the last key holds for 0.05 s past the greatest key time
// (-1.0 when no key time is greater), compared in double. A NaN t is never
// past the end.
bool isPastTheEnd(float t, float maxTime);

#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "CameraFrame.h"

// The keys in the order of their times, as the checks of times walk them:
// NaN times left out, and equal times (-0.0 and 0.0 among them, as for the
// module) in key order, so that each run of one time starts with the key
// the module shows for it. One index a key: the checks need no more memory
// than that beside the frames.
class KeyTimes {
public:
    explicit KeyTimes(const std::vector<CameraFrame>& frames);

    const std::vector<std::size_t>& byTime() const { return byTime_; }
    // The first key of the earliest time at or after t.
    std::optional<std::size_t> firstAtOrAfter(float t) const;
    std::size_t distinctFiniteTimes() const;

private:
    const std::vector<CameraFrame>& frames_;
    std::vector<std::size_t> byTime_;
};

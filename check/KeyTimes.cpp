#include "KeyTimes.h"

#include <algorithm>
#include <cmath>

KeyTimes::KeyTimes(const std::vector<CameraFrame>& frames) : frames_(frames) {
    std::size_t timed = 0;
    for (const CameraFrame& key : frames) {
        timed += std::isnan(key.time) ? 0u : 1u;
    }
    byTime_.reserve(timed);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!std::isnan(frames[i].time)) {
            byTime_.push_back(i);
        }
    }
    // Sorting in place needs no memory of its own, unlike a stable sort.
    std::sort(byTime_.begin(), byTime_.end(), [&](std::size_t a, std::size_t b) {
        float ta = frames[a].time;
        float tb = frames[b].time;
        return ta < tb || (ta == tb && a < b);
    });
}

std::optional<std::size_t> KeyTimes::firstAtOrAfter(float t) const {
    auto found =
        std::lower_bound(byTime_.begin(), byTime_.end(), t,
                         [&](std::size_t key, float time) { return frames_[key].time < time; });
    if (found == byTime_.end()) {
        return std::nullopt;
    }
    return *found;
}

std::size_t KeyTimes::distinctFiniteTimes() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < byTime_.size(); ++i) {
        float time = frames_[byTime_[i]].time;
        if (std::isfinite(time) && (i == 0 || frames_[byTime_[i - 1]].time != time)) {
            ++count;
        }
    }
    return count;
}

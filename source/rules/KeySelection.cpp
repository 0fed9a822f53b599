#include "KeySelection.h"

#include <algorithm>
#include <cmath>

namespace {

// One running selection over a subset of the keys: the greatest time seen,
// and the first key of the greatest eligible time.
struct Lane {
    float maxTime;
    float time;
    std::size_t index;
};

// NaN times never compare greater, so they neither raise maxTime nor
// displace a selection.
[[gnu::always_inline]] inline void scan(Lane& lane, float time, std::size_t index, float t) {
    lane.maxTime = time > lane.maxTime ? time : lane.maxTime;
    bool take = !(time > t) && time > lane.time;
    lane.index = take ? index : lane.index;
    lane.time = take ? time : lane.time;
}

// Whichever of two lanes holds the greater time; of equal times the earlier
// key, as a single pass in list order keeps the first. maxTime may come out
// as 0.0 where one pass gives -0.0 or the other way round: the end test adds
// 0.05 to it, which gives the same double for both.
[[gnu::always_inline]] inline void merge(Lane& into, const Lane& other) {
    into.maxTime = other.maxTime > into.maxTime ? other.maxTime : into.maxTime;
    if (other.time > into.time || (other.time == into.time && other.index < into.index)) {
        into.time = other.time;
        into.index = other.index;
    }
}

}  // namespace

bool isPastTheEnd(float t, float maxTime) {
    return static_cast<double>(t) > static_cast<double>(maxTime) + 0.05;
}

std::optional<std::size_t> selectKey(std::span<const CameraFrame> keys, float t) {
    if (0.0f > t) {
        return std::nullopt;  // a NaN t goes on
    }
    const CameraFrame* key = keys.data();
    const std::size_t count = keys.size();

    // Up to the first eligible key in list order: it is the selection until a
    // later eligible key is greater, and a NaN first key stays so for good.
    float maxTime = -1.0f;
    std::size_t first = 0;
    for (; first < count; ++first) {
        float time = key[first].time;
        maxTime = time > maxTime ? time : maxTime;
        if (!(time > t)) {
            break;
        }
    }
    if (first == count) {
        return std::nullopt;
    }

    // The rest in four lanes that take every fourth key: four independent
    // chains of comparisons instead of one, merged at the end. Each lane
    // starts from the first eligible key, so a key only displaces it by
    // being greater, as in one pass.
    const Lane start{maxTime, key[first].time, first};
    Lane a = start, b = start, c = start, d = start;
    std::size_t i = first + 1;
    for (; i + 4 <= count; i += 4) {
        scan(a, key[i].time, i, t);
        scan(b, key[i + 1].time, i + 1, t);
        scan(c, key[i + 2].time, i + 2, t);
        scan(d, key[i + 3].time, i + 3, t);
    }
    for (; i < count; ++i) {
        scan(a, key[i].time, i, t);
    }
    merge(a, b);
    merge(c, d);
    merge(a, c);

    if (isPastTheEnd(t, a.maxTime)) {
        return std::nullopt;
    }
    return a.index;
}

KeyTimeline keyTimeline(std::span<const CameraFrame> keys) {
    KeyTimeline timeline;
    timeline.ascending = true;
    float previous = -INFINITY;
    for (const CameraFrame& key : keys) {
        // The scan's own rule for the greatest time, so that the end test
        // compares the same float.
        timeline.maxTime = key.time > timeline.maxTime ? key.time : timeline.maxTime;
        timeline.ascending = timeline.ascending && !std::isnan(key.time) && !(key.time < previous);
        previous = key.time;
    }
    return timeline;
}

std::optional<std::size_t> selectKey(std::span<const CameraFrame> keys, const KeyTimeline& timeline,
                                     float t) {
    if (!timeline.ascending) {
        return selectKey(keys, t);
    }
    if (0.0f > t) {
        return std::nullopt;  // a NaN t goes on
    }
    // The keys the scan finds eligible, those not later than t, are the ones
    // before the first later than t; a NaN t finds every key eligible.
    auto byTime = [](const CameraFrame& key, float time) { return key.time < time; };
    auto eligibleEnd =
        std::isnan(t)
            ? keys.end()
            : std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const CameraFrame& key) { return time < key.time; });
    if (isPastTheEnd(t, timeline.maxTime) || eligibleEnd == keys.begin()) {
        return std::nullopt;
    }
    // The scan keeps the first key of the greatest eligible time: the first
    // whose time is not below the last eligible one's (0.0 and -0.0 equal).
    float shownTime = std::prev(eligibleEnd)->time;
    auto shown = std::lower_bound(keys.begin(), eligibleEnd, shownTime, byTime);
    return static_cast<std::size_t>(shown - keys.begin());
}

#include "CheckFindings.h"

#include <climits>
#include <cmath>
#include <iterator>
#include <map>

#include "CheckPlacement.h"
#include "CheckText.h"
#include "PlacementRules.h"
#include "PoseText.h"

namespace {

using posemath::CameraPose;
using Kind = CheckFinding::Kind;

bool unusable(const posemath::Rotator& r) {
    return r.Pitch == INT_MIN || r.Yaw == INT_MIN || r.Roll == INT_MIN;
}

// Findings arrive key by key within each check; the report groups them by kind.
class FindingList {
public:
    void add(Kind kind, std::string where, std::string text) {
        byKind_[static_cast<std::size_t>(kind)].push_back(
            {kind, std::move(where), std::move(text)});
    }
    std::vector<CheckFinding> grouped() && {
        std::vector<CheckFinding> all;
        for (std::vector<CheckFinding>& group : byKind_) {
            std::move(group.begin(), group.end(), std::back_inserter(all));
        }
        return all;
    }

private:
    std::vector<CheckFinding> byKind_[static_cast<std::size_t>(Kind::wideSpacing) + 1];
};

void findNonFiniteValues(const CameraFrame& key, std::size_t i, const CameraPose& pose,
                         FindingList& list) {
    static const char* const locationAxes[] = {"x", "y", "z"};
    static const char* const rotationParts[] = {"w", "x", "y", "z"};
    if (std::isnan(key.time)) {
        list.add(Kind::nonFinite, keyName(i),
                 "time is nan: the module picks this key whenever no earlier key in the file "
                 "is due, and then no key after it can take its place");
    } else if (std::isinf(key.time)) {
        list.add(Kind::nonFinite, keyName(i),
                 key.time > 0 ? "time is inf: never shown, and the animation never ends: the "
                                "last key shown stays on the camera"
                              : "time is -inf: shown wherever no other key is due yet");
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(key.location[axis])) {
            list.add(Kind::nonFinite, keyName(i),
                     std::string("location ") + locationAxes[axis] + " is " +
                         exactText(key.location[axis]) +
                         ": the module sets the camera's location to " +
                         locationText(pose.location));
        }
    }
    for (int part = 0; part < 4; ++part) {
        if (!std::isfinite(key.rotation[part])) {
            list.add(Kind::nonFinite, keyName(i),
                     std::string("rotation ") + rotationParts[part] + " is " +
                         exactText(key.rotation[part]) +
                         ": the module sets the camera's rotation to " +
                         rotationText(pose.rotation));
        }
    }
    if (!std::isfinite(key.fov)) {
        list.add(Kind::nonFinite, keyName(i),
                 "fov is " + exactText(key.fov) + ": the module sets the field of view to " +
                     exactText(pose.fov));
    }
}

void findUnusableRotation(const CameraFrame& key, std::size_t i, const CameraPose& pose,
                          FindingList& list) {
    for (int part = 0; part < 4; ++part) {
        if (!std::isfinite(key.rotation[part])) {
            return;  // reported as a value that is not finite
        }
    }
    double length = std::sqrt(
        double(key.rotation[0]) * key.rotation[0] + double(key.rotation[1]) * key.rotation[1] +
        double(key.rotation[2]) * key.rotation[2] + double(key.rotation[3]) * key.rotation[3]);
    // The module never normalises; far below unit length its axis
    // arithmetic runs out of float range long before the length is 0.
    if (length >= 1e-6 && !unusable(pose.rotation)) {
        return;
    }
    std::string quat = "(" + exactText(key.rotation[0]) + ", " + exactText(key.rotation[1]) + ", " +
                       exactText(key.rotation[2]) + ", " + exactText(key.rotation[3]) + ")";
    std::string what = length == 0.0   ? " is zero: no orientation"
                       : length < 1e-6 ? " is near zero (length " + roundedText(length) +
                                             "): no usable orientation"
                                       : " gives no usable orientation";
    list.add(Kind::noOrientation, keyName(i),
             "rotation " + quat + what + "; the module sets the camera's rotation to " +
                 rotationText(pose.rotation));
}

void findValueProblems(const std::vector<CameraFrame>& frames, const CheckSettings& settings,
                       FindingList& list) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const CameraFrame& key = frames[i];
        CameraPose pose = checkedPose(key, settings);
        findNonFiniteValues(key, i, pose, list);
        findUnusableRotation(key, i, pose, list);
        if (std::isfinite(key.fov) && !posemath::isDrawableFov(pose.fov)) {
            list.add(Kind::fovOutOfRange, keyName(i),
                     "fov " + exactText(key.fov) + " rad is " + exactText(pose.fov) +
                         " degrees, outside " + roundedText(posemath::drawableFovLow) + " to " +
                         roundedText(posemath::drawableFovHigh) +
                         ": not a field of view the game can show");
        }
    }
}

// The first key of each time: the one the module shows for it. A map
// compares with <, so -0.0 and 0.0 are one time, as for the module.
using TimeIndex = std::map<float, std::size_t>;

TimeIndex firstKeyOfEachTime(const std::vector<CameraFrame>& frames) {
    TimeIndex firstOfTime;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!std::isnan(frames[i].time)) {
            firstOfTime.emplace(frames[i].time, i);
        }
    }
    return firstOfTime;
}

// The float rounding of a key time: half the gap to the next float either way.
double roundingOf(float time) {
    return std::fabs(double(std::nextafter(time, INFINITY)) - double(time));
}

// Before the first key at or after 0 is due, the latest negative key stands
// in. A key centred on its frame (half a key interval before 0, so that 0
// lies halfway to the next key or past it) is what an exporter means: the
// module shows it until the next key is nearer. Any other negative key is
// worth a word.
std::optional<std::string> negativeTimeText(std::size_t i, float time,
                                            const TimeIndex& firstOfTime) {
    auto firstNonNegative = firstOfTime.lower_bound(0.0f);
    auto latestNegative =
        firstNonNegative == firstOfTime.begin() ? firstOfTime.end() : std::prev(firstNonNegative);
    bool standsIn = latestNegative != firstOfTime.end() && latestNegative->second == i &&
                    firstNonNegative != firstOfTime.end() && firstNonNegative->first > 0.0f;
    std::string text = "time " + exactText(time) + " s is negative: ";
    if (!standsIn) {
        return text + "it is never shown, the animation's clock starts at 0";
    }
    float next = firstNonNegative->first;
    if (-double(time) <= double(next) + roundingOf(time) + roundingOf(next)) {
        return std::nullopt;
    }
    return text + "it is shown from 0 s until key " + std::to_string(firstNonNegative->second) +
           " is due at " + exactText(next) + " s";
}

void findOrderProblems(const std::vector<CameraFrame>& frames, const TimeIndex& firstOfTime,
                       FindingList& list) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        float time = frames[i].time;
        if (std::isnan(time)) {
            continue;
        }
        std::size_t first = firstOfTime.at(time);
        if (i > 0 && !std::isnan(frames[i - 1].time) && time < frames[i - 1].time) {
            list.add(Kind::timeGoesBack, keyName(i),
                     "time " + exactText(time) + " s comes after " + exactText(frames[i - 1].time) +
                         " s (key " + std::to_string(i - 1) +
                         "): the module shows the latest key at or before each moment, not the "
                         "next one in the file");
        }
        if (first != i) {
            list.add(Kind::repeatedTime, keyName(i),
                     "time " + exactText(time) + " s repeats key " + std::to_string(first) +
                         "'s: the first key of a time is the one shown, key " + std::to_string(i) +
                         " never is");
        }
        if (time < 0.0f && std::isfinite(time)) {
            if (std::optional<std::string> text = negativeTimeText(i, time, firstOfTime)) {
                list.add(Kind::negativeTime, keyName(i), *text);
            }
        }
    }
}

// Two keys that put the camera in the same place, looking the same way with
// the same field of view: holding one until the other changes nothing.
bool samePose(const CameraFrame& a, const CameraFrame& b) {
    return a.location[0] == b.location[0] && a.location[1] == b.location[1] &&
           a.location[2] == b.location[2] && a.rotation[0] == b.rotation[0] &&
           a.rotation[1] == b.rotation[1] && a.rotation[2] == b.rotation[2] &&
           a.rotation[3] == b.rotation[3] && a.fov == b.fov;
}

// Between two keys shown one after the other, each rendered frame shows the
// earlier one; more than a frame apart, the camera holds and jumps. Key times
// are floats: i / 60 s lies up to half a float step either way of its
// value, which past a few minutes is more than a thousandth of a frame, so
// the two times' rounding is allowed for as well.
void findSpacingProblems(const std::vector<CameraFrame>& frames, const TimeIndex& firstOfTime,
                         const CheckSettings& settings, FindingList& list) {
    const double frame = 1.0 / settings.renderFps;
    const CameraFrame* previous = nullptr;
    std::size_t previousIndex = 0;
    for (const auto& [time, index] : firstOfTime) {
        if (!std::isfinite(time)) {
            continue;
        }
        if (previous != nullptr && time > 0.0f && !samePose(*previous, frames[index])) {
            // A negative key is only seen from 0 s on.
            float from = previous->time < 0.0f ? 0.0f : previous->time;
            double gap = double(time) - double(from);
            if (gap > frame * (1.0 + 1e-3) + roundingOf(from) + roundingOf(time)) {
                list.add(Kind::wideSpacing,
                         "keys " + std::to_string(previousIndex) + " and " + std::to_string(index),
                         roundedText(gap) + " s apart (" + exactText(from) + " to " +
                             exactText(time) + " s), more than a frame at " +
                             roundedText(settings.renderFps) + " fps: the camera holds key " +
                             std::to_string(previousIndex) + " for about " +
                             roundedText(std::round(gap * settings.renderFps)) +
                             " frames, then jumps");
            }
        }
        previous = &frames[index];
        previousIndex = index;
    }
}

void findTimeProblems(const std::vector<CameraFrame>& frames, const CheckSettings& settings,
                      FindingList& list) {
    TimeIndex firstOfTime = firstKeyOfEachTime(frames);
    findOrderProblems(frames, firstOfTime, list);
    findSpacingProblems(frames, firstOfTime, settings, list);
}

}  // namespace

CameraPose checkedPose(const CameraFrame& key, const CheckSettings& settings) {
    return posemath::keyToCameraPose(key, settings.scale.value_or(defaultAnimationScale),
                                     settings.rotation);
}

std::vector<CheckFinding> findProblems(const std::vector<CameraFrame>& frames,
                                       const CheckSettings& settings) {
    FindingList list;
    findValueProblems(frames, settings, list);
    findTimeProblems(frames, settings, list);
    std::vector<CheckFinding> all = std::move(list).grouped();
    std::vector<CheckFinding> placement = findPlacementProblems(frames, settings);
    all.insert(all.end(), placement.begin(), placement.end());
    return all;
}

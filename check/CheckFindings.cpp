#include "CheckFindings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

#include "CheckPlacement.h"
#include "CheckText.h"
#include "KeySelection.h"
#include "PlacementRules.h"
#include "PoseText.h"

namespace {

using posemath::CameraPose;
using Kind = CheckFinding::Kind;

const char* const leftAsItIs = "the module leaves the camera as it is while this key is shown";

bool unusable(const posemath::Rotator& r) {
    return r.Pitch == INT_MIN || r.Yaw == INT_MIN || r.Roll == INT_MIN;
}

// Findings arrive key by key within each check (the repeated times and the
// gaps in time order); the report keeps the first few of each kind by their
// order and counts the rest, so a finding that is not kept is never written.
class FindingList {
public:
    template <typename Describe>
    void add(Kind kind, std::size_t order, Describe describe) {
        std::size_t k = static_cast<std::size_t>(kind);
        ++counts_[k];
        std::vector<Kept>& kept = kept_[k];
        if (kept.size() == CheckFindings::shownPerKind && order >= kept.back().order) {
            return;
        }
        auto [where, text] = describe();
        Kept entry{order, {kind, std::move(where), std::move(text)}};
        auto place = std::upper_bound(kept.begin(), kept.end(), order,
                                      [](std::size_t o, const Kept& e) { return o < e.order; });
        kept.insert(place, std::move(entry));
        if (kept.size() > CheckFindings::shownPerKind) {
            kept.pop_back();
        }
    }
    CheckFindings grouped() && {
        CheckFindings findings;
        for (std::size_t k = 0; k < CheckFinding::kindCount; ++k) {
            findings.counts[k] = counts_[k];
            for (Kept& entry : kept_[k]) {
                findings.shown.push_back(std::move(entry.finding));
            }
        }
        return findings;
    }

private:
    struct Kept {
        std::size_t order;
        CheckFinding finding;
    };
    std::vector<Kept> kept_[CheckFinding::kindCount];
    std::size_t counts_[CheckFinding::kindCount] = {};
};

using Found = std::pair<std::string, std::string>;

void findNonFiniteValues(const CameraFrame& key, std::size_t i, const CameraPose& pose,
                         const CheckSettings& settings, FindingList& list) {
    static const char* const locationAxes[] = {"x", "y", "z"};
    static const char* const rotationParts[] = {"w", "x", "y", "z"};
    if (std::isnan(key.time)) {
        list.add(Kind::nonFinite, i, [&] {
            return Found{keyName(i),
                         "time is nan: the module picks this key whenever no earlier key in the "
                         "file is due, and then no key after it can take its place"};
        });
    } else if (std::isinf(key.time)) {
        list.add(Kind::nonFinite, i, [&] {
            return Found{keyName(i), key.time > 0
                                         ? "time is inf: never shown, and the animation never "
                                           "ends: the last key shown stays on the camera"
                                         : "time is -inf: shown wherever no other key is due yet"};
        });
    }
    bool fieldsFinite = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(key.location[axis])) {
            fieldsFinite = false;
            list.add(Kind::nonFinite, i, [&] {
                return Found{keyName(i), std::string("location ") + locationAxes[axis] + " is " +
                                             exactText(key.location[axis]) + ": " + leftAsItIs};
            });
        }
    }
    for (int part = 0; part < 4; ++part) {
        if (!std::isfinite(key.rotation[part])) {
            fieldsFinite = false;
            list.add(Kind::nonFinite, i, [&] {
                return Found{keyName(i), std::string("rotation ") + rotationParts[part] + " is " +
                                             exactText(key.rotation[part]) + ": " + leftAsItIs};
            });
        }
    }
    if (!std::isfinite(key.fov)) {
        fieldsFinite = false;
        list.add(Kind::nonFinite, i, [&] {
            return Found{keyName(i), "fov is " + exactText(key.fov) + ": " + leftAsItIs};
        });
    }
    // Finite values whose pose is not: the scale or the conversion to
    // degrees takes them beyond the float range (an unusable rotation has a
    // finding of its own).
    if (!fieldsFinite) {
        return;
    }
    if (!std::isfinite(pose.location.X) || !std::isfinite(pose.location.Y) ||
        !std::isfinite(pose.location.Z)) {
        list.add(Kind::nonFinite, i, [&] {
            return Found{keyName(i), "location (" + exactText(key.location[0]) + ", " +
                                         exactText(key.location[1]) + ", " +
                                         exactText(key.location[2]) + ") at scale " +
                                         exactText(settings.scale.value_or(defaultAnimationScale)) +
                                         " is beyond the float range in the game: " + leftAsItIs};
        });
    }
    if (!std::isfinite(pose.fov)) {
        list.add(Kind::nonFinite, i, [&] {
            return Found{keyName(i),
                         "fov " + exactText(key.fov) +
                             " rad is beyond the float range in degrees: " + leftAsItIs};
        });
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
    list.add(Kind::noOrientation, i, [&] {
        std::string quat = "(" + exactText(key.rotation[0]) + ", " + exactText(key.rotation[1]) +
                           ", " + exactText(key.rotation[2]) + ", " + exactText(key.rotation[3]) +
                           ")";
        std::string what = length == 0.0   ? " is zero: no orientation"
                           : length < 1e-6 ? " is near zero (length " + roundedText(length) +
                                                 "): no usable orientation"
                                           : " gives no usable orientation";
        std::string effect = unusable(pose.rotation) ? std::string(leftAsItIs)
                                                     : "the module sets the camera's rotation to " +
                                                           rotationText(pose.rotation);
        return Found{keyName(i), "rotation " + quat + what + "; " + effect};
    });
}

void findValueProblems(const std::vector<CameraFrame>& frames, const CheckSettings& settings,
                       FindingList& list) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const CameraFrame& key = frames[i];
        CameraPose pose = checkedPose(key, settings);
        findNonFiniteValues(key, i, pose, settings, list);
        findUnusableRotation(key, i, pose, list);
        if (std::isfinite(key.fov) && std::isfinite(pose.fov) &&
            !posemath::isDrawableFov(pose.fov)) {
            list.add(Kind::fovOutOfRange, i, [&] {
                return Found{keyName(i), "fov " + exactText(key.fov) + " rad is " +
                                             exactText(pose.fov) + " degrees, outside " +
                                             roundedText(posemath::drawableFovLow) + " to " +
                                             roundedText(posemath::drawableFovHigh) +
                                             ": not a field of view the game can show"};
            });
        }
    }
}

// The float rounding of a key time: half the gap to the next float either way.
double roundingOf(float time) {
    return std::fabs(double(std::nextafter(time, INFINITY)) - double(time));
}

// What the module does with a key of negative time, by its own selection:
// it shows such a key only from 0 s on, and only the one it picks at 0 s,
// until the first key at or after 0 is due (or, with none, until the
// animation ends). A key centred on its frame (half a key interval before
// 0, so that 0 lies halfway to the next key or past it) is what an exporter
// means, and so is the one key of a one-frame export; any other negative key
// is worth a word.
std::optional<std::string> negativeTimeText(const std::vector<CameraFrame>& frames, std::size_t i,
                                            std::optional<std::size_t> shownAtZero,
                                            std::optional<std::size_t> firstAtOrAfterZero) {
    std::string text = "time " + exactText(frames[i].time) + " s is negative: ";
    if (shownAtZero != i) {
        return text + "it is never shown, the animation's clock starts at 0";
    }
    if (!firstAtOrAfterZero) {
        return std::nullopt;
    }
    float time = frames[i].time;
    float next = frames[*firstAtOrAfterZero].time;
    if (-double(time) <= double(next) + roundingOf(time) + roundingOf(next)) {
        return std::nullopt;
    }
    return text + "it is shown from 0 s until key " + std::to_string(*firstAtOrAfterZero) +
           " is due at " + exactText(next) + " s";
}

void findOrderProblems(const std::vector<CameraFrame>& frames, const KeyTimes& times,
                       FindingList& list) {
    std::optional<std::size_t> shownAtZero = selectKey(frames, 0.0f);
    std::optional<std::size_t> firstAtOrAfterZero = times.firstAtOrAfter(0.0f);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        float time = frames[i].time;
        if (std::isnan(time)) {
            continue;
        }
        if (i > 0 && !std::isnan(frames[i - 1].time) && time < frames[i - 1].time) {
            list.add(Kind::timeGoesBack, i, [&] {
                return Found{keyName(i), "time " + exactText(time) + " s comes after " +
                                             exactText(frames[i - 1].time) + " s (key " +
                                             std::to_string(i - 1) +
                                             "): the module shows the latest key at or before "
                                             "each moment, not the next one in the file"};
            });
        }
        if (time < 0.0f && std::isfinite(time)) {
            if (std::optional<std::string> text =
                    negativeTimeText(frames, i, shownAtZero, firstAtOrAfterZero)) {
                list.add(Kind::negativeTime, i, [&] { return Found{keyName(i), *text}; });
            }
        }
    }
    // Of equal times the first key is the one shown.
    const std::vector<std::size_t>& byTime = times.byTime();
    std::size_t first = 0;
    for (std::size_t at = 0; at < byTime.size(); ++at) {
        std::size_t i = byTime[at];
        if (at == 0 || frames[byTime[at - 1]].time != frames[i].time) {
            first = i;
            continue;
        }
        list.add(Kind::repeatedTime, i, [&] {
            return Found{keyName(i), "time " + exactText(frames[i].time) + " s repeats key " +
                                         std::to_string(first) +
                                         "'s: the first key of a time is the one shown, key " +
                                         std::to_string(i) + " never is"};
        });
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
void findSpacingProblems(const std::vector<CameraFrame>& frames, const KeyTimes& times,
                         const CheckSettings& settings, FindingList& list) {
    const double frame = 1.0 / settings.renderFps;
    const CameraFrame* previous = nullptr;
    std::size_t previousIndex = 0;
    std::size_t gaps = 0;
    const std::vector<std::size_t>& byTime = times.byTime();
    for (std::size_t at = 0; at < byTime.size(); ++at) {
        std::size_t index = byTime[at];
        float time = frames[index].time;
        if (!std::isfinite(time) || (at > 0 && frames[byTime[at - 1]].time == time)) {
            continue;  // only the first key of a time is shown
        }
        if (previous != nullptr && time > 0.0f && !samePose(*previous, frames[index])) {
            // A negative key is only seen from 0 s on.
            float from = previous->time < 0.0f ? 0.0f : previous->time;
            double gap = double(time) - double(from);
            if (gap > frame * (1.0 + 1e-3) + roundingOf(from) + roundingOf(time)) {
                list.add(Kind::wideSpacing, gaps++, [&] {
                    return Found{
                        "keys " + std::to_string(previousIndex) + " and " + std::to_string(index),
                        roundedText(gap) + " s apart (" + exactText(from) + " to " +
                            exactText(time) + " s), more than a frame at " +
                            roundedText(settings.renderFps) + " fps: the camera holds key " +
                            std::to_string(previousIndex) + " for about " +
                            roundedText(std::round(gap * settings.renderFps)) +
                            " frames, then jumps"};
                });
            }
        }
        previous = &frames[index];
        previousIndex = index;
    }
}

}  // namespace

std::size_t CheckFindings::total() const {
    std::size_t sum = 0;
    for (std::size_t count : counts) {
        sum += count;
    }
    return sum;
}

CameraPose checkedPose(const CameraFrame& key, const CheckSettings& settings) {
    return posemath::keyToCameraPose(key, settings.scale.value_or(defaultAnimationScale),
                                     settings.rotation);
}

CheckFindings findProblems(const std::vector<CameraFrame>& frames, const KeyTimes& times,
                           const CheckSettings& settings) {
    FindingList list;
    findValueProblems(frames, settings, list);
    findOrderProblems(frames, times, list);
    findSpacingProblems(frames, times, settings, list);
    findPlacementProblems(
        frames, settings,
        [&list](Kind kind, std::size_t firstKey, const std::function<CheckFinding()>& describe) {
            list.add(kind, firstKey, [&describe] {
                CheckFinding found = describe();
                return Found{std::move(found.where), std::move(found.text)};
            });
        });
    return std::move(list).grouped();
}

CheckFindings findProblems(const std::vector<CameraFrame>& frames, const CheckSettings& settings) {
    return findProblems(frames, KeyTimes(frames), settings);
}

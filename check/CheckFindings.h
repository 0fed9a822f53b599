#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CameraFrame.h"
#include "GameRates.h"
#include "KeyTimes.h"
#include "PlacementRules.h"
#include "math/PoseMath.h"

struct CheckSettings {
    std::optional<float> scale;  // also report the location bounds in game units
    posemath::Rotator rotation = defaultAnimationRotation();  // as flycue_rotation sets it
    double renderFps = defaultRenderFps;  // keys spaced wider than one frame make the camera step
    bool strict = false;                  // warnings fail the check
};

// One thing about a file's keys that plays differently from what its author
// likely meant. Keys are numbered from 0 in the order the module reads them.
struct CheckFinding {
    enum class Kind {
        nonFinite,
        noOrientation,
        fovOutOfRange,
        negativeTime,
        timeGoesBack,
        repeatedTime,
        wideSpacing,
        belowFloor,    // the camera under the standard arena's floor
        outsideArena,  // the camera outside its walls, ceiling and goals
    };
    static constexpr std::size_t kindCount = static_cast<std::size_t>(Kind::outsideArena) + 1;

    Kind kind;
    std::string where;  // "key 3" or "keys 3 and 4"
    std::string text;
};

// What the checks found: the first few findings of each kind, grouped by
// kind in the order of Kind, each group in key order (the gaps between keys
// in time order), and how many of each there are. A file with a finding on
// every key costs no more memory than a clean one.
struct CheckFindings {
    static constexpr std::size_t shownPerKind = 5;

    std::vector<CheckFinding> shown;
    std::size_t counts[CheckFinding::kindCount] = {};

    std::size_t total() const;
};

CheckFindings findProblems(const std::vector<CameraFrame>& frames, const KeyTimes& times,
                           const CheckSettings& settings);
CheckFindings findProblems(const std::vector<CameraFrame>& frames, const CheckSettings& settings);

// What the module makes of a key, at the scale and rotation the user asked about.
posemath::CameraPose checkedPose(const CameraFrame& key, const CheckSettings& settings);

/*
 * Appends the indented report lines for a set of keys: the ranges of their times, locations and
 * field of view, and separately the warnings found in them. One pass over the keys gathers the
 * ranges, keeping the file's own values apart from those of the pose the module makes of them. The
 * warnings are printed in the order they arrive, which must be grouped by kind in the order of the
 * enum.
 */
#include "CheckSummary.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CheckText.h"
#include "PoseText.h"

namespace {

using Kind = CheckFinding::Kind;

// Starts inverted, low above high, so the first finite value sets both ends and a range that saw
// none can be told as empty.
struct Bounds {
    float low = INFINITY;
    float high = -INFINITY;
    void include(float value) {
        // One inf would stretch the range to infinity and hide the extent of the other keys.
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    bool empty() const { return low > high; }
    std::string text() const {
        return empty() ? "none" : roundedText(low) + " to " + roundedText(high);
    }
};

// Plural names, to follow a count as in "3 more repeated times".
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::nonFinite:
            return "non-finite values";
        case Kind::noOrientation:
            return "unusable rotations";
        case Kind::fovOutOfRange:
            return "fields of view out of range";
        case Kind::negativeTime:
            return "negative times";
        case Kind::timeGoesBack:
            return "times that go backwards";
        case Kind::repeatedTime:
            return "repeated times";
        case Kind::wideSpacing:
            return "wide gaps between keys";
        case Kind::belowFloor:
            return "runs of keys below the floor";
        case Kind::outsideArena:
            return "runs of keys outside the arena";
    }
    // Reached only by a value outside the enum; with no default case above, compilers can warn
    // about a new kind that has no name.
    return "";
}

}  // namespace

void appendSummary(std::string& report, const std::vector<CameraFrame>& frames,
                   const KeyTimes& times, const CheckSettings& settings) {
    Bounds time, fov, file[3], game[3];
    for (const CameraFrame& key : frames) {
        posemath::CameraPose pose = checkedPose(key, settings);
        time.include(key.time);
        // Taken from the pose, since the key holds radians and the report line says degrees.
        fov.include(pose.fov);
        file[0].include(key.location[0]);
        file[1].include(key.location[1]);
        file[2].include(key.location[2]);
        game[0].include(pose.location.X);
        game[1].include(pose.location.Y);
        game[2].include(pose.location.Z);
    }
    if (time.empty()) {
        report += "  time      no finite times\n";
    } else if (time.low == time.high) {
        // A single moment has no length, and handling it here keeps the rate below from dividing
        // by zero.
        report += "  time      " + roundedText(time.low) + " s only\n";
    } else {
        double duration = double(time.high) - double(time.low);
        // Keys sharing a time count once, and the rate counts the steps between times: 61 distinct
        // times over 2 s are 60 steps, so 30 keys per second.
        double distinct = static_cast<double>(times.distinctFiniteTimes());
        std::string rate = roundedText((distinct - 1) / duration);
        // Compares the rounded text, so the singular matches the number as printed even when the
        // rate is only close to 1.
        report += "  time      " + time.text() + " s, " + roundedText(duration) + " s long, " +
                  rate + (rate == "1" ? " key per second\n" : " keys per second\n");
    }
    auto axes = [](const Bounds(&bounds)[3]) {
        return "x " + bounds[0].text() + ", y " + bounds[1].text() + ", z " + bounds[2].text();
    };
    report += "  location  " + axes(file) + " (file units)\n";
    // Shown only when a scale was asked for; otherwise the game bounds, worked out at the default
    // scale, go unused.
    if (settings.scale) {
        posemath::Rotator none = defaultAnimationRotation();
        bool turned = settings.rotation.Pitch != none.Pitch || settings.rotation.Yaw != none.Yaw ||
                      settings.rotation.Roll != none.Roll;
        report += "  in game   " + axes(game) + " (game units at scale " +
                  exactText(*settings.scale) +
                  (turned ? ", rotation " + rotationText(settings.rotation) : "") + ")\n";
    }
    report += "  fov       " + fov.text() + (fov.empty() ? "\n" : " degrees\n");
}

void appendFindings(std::string& report, const CheckFindings& findings) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < CheckFinding::kindCount; ++k) {
        std::size_t shown = 0;
        // The position carries over from kind to kind, so a finding out of enum order would stop
        // the printing there, and it and those after it would be left out.
        for (; at < findings.shown.size() && static_cast<std::size_t>(findings.shown[at].kind) == k;
             ++at, ++shown) {
            report +=
                "  warning: " + findings.shown[at].where + ": " + findings.shown[at].text + '\n';
        }
        // With 8 findings of a kind and 5 kept, five lines are followed by "3 more".
        if (findings.counts[k] > shown) {
            report += "  warning: " + std::to_string(findings.counts[k] - shown) + " more " +
                      kindName(static_cast<Kind>(k)) + '\n';
        }
    }
    // Counts the findings that were not kept too, so it can exceed the number of lines above.
    std::size_t total = findings.total();
    if (total == 0) {
        report += "  no warnings\n";
    } else {
        report += "  " + std::to_string(total) + (total == 1 ? " warning\n" : " warnings\n");
    }
}

#include "CheckPlacement.h"

#include <cmath>
#include <optional>
#include <string>

#include "ArenaPlacement.h"
#include "CheckText.h"
#include "ConsoleFormat.h"

namespace {

using Kind = CheckFinding::Kind;

// The keys of one run and its farthest key.
struct Run {
    std::size_t first, last;
    std::size_t farthest;
    double distance;
    std::string beyond;
};

std::string keysText(const Run& run) {
    return run.first == run.last
               ? keyName(run.first)
               : "keys " + std::to_string(run.first) + " to " + std::to_string(run.last);
}

// The same distance in the file's units, where the scale allows: " (3 file
// units at scale 100.0)".
std::string fileUnitsText(double distance, float scale) {
    if (!std::isfinite(scale) || scale == 0.0f) {
        return "";
    }
    return " (" + roundedText(distance / std::fabs(double(scale))) + " file units at scale " +
           consoleFloat(scale) + ")";
}

CheckFinding finding(Kind kind, const Run& run, float scale) {
    const std::string distance = roundedText(run.distance) + " game units";
    const std::string farthest = " at key " + std::to_string(run.farthest);
    std::string text;
    if (kind == Kind::belowFloor) {
        text = run.first == run.last
                   ? "the camera is " + distance + " below the floor"
                   : "the camera is below the floor, at most " + distance + " under it" + farthest;
    } else {
        text = run.first == run.last
                   ? "the camera is " + distance + " outside the arena, " + run.beyond
                   : "the camera is outside the arena, at most " + distance + " " + run.beyond +
                         farthest;
    }
    return {kind, keysText(run), text + fileUnitsText(run.distance, scale)};
}

}  // namespace

std::vector<CheckFinding> findPlacementProblems(const std::vector<CameraFrame>& frames,
                                                const CheckSettings& settings) {
    std::string error;
    const ArenaModel* arena = standardArena(error);
    if (arena == nullptr) {
        return {};
    }
    const ArenaRoom room(*arena);
    const float scale = settings.scale.value_or(defaultAnimationScale);
    std::vector<CheckFinding> below, outside;
    std::optional<Run> belowRun, outsideRun;
    auto extend = [](std::optional<Run>& run, std::size_t i, double distance,
                     const std::string& beyond) {
        if (!run) {
            run = Run{i, i, i, distance, beyond};
        }
        run->last = i;
        if (distance > run->distance) {
            run->farthest = i;
            run->distance = distance;
            run->beyond = beyond;
        }
    };
    auto close = [scale](std::optional<Run>& run, Kind kind, std::vector<CheckFinding>& list) {
        if (run) {
            list.push_back(finding(kind, *run, scale));
            run.reset();
        }
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        posemath::Vector at = checkedPose(frames[i], settings).location;
        ArenaPlacement placement;
        if (std::isfinite(at.X) && std::isfinite(at.Y) && std::isfinite(at.Z)) {
            placement = room.place({at.X, at.Y, at.Z});
        }
        if (placement.belowFloor > 0.0) {
            extend(belowRun, i, placement.belowFloor, "");
        } else {
            close(belowRun, Kind::belowFloor, below);
        }
        if (placement.outside > 0.0) {
            extend(outsideRun, i, placement.outside, placement.beyond);
        } else {
            close(outsideRun, Kind::outsideArena, outside);
        }
    }
    close(belowRun, Kind::belowFloor, below);
    close(outsideRun, Kind::outsideArena, outside);
    below.insert(below.end(), outside.begin(), outside.end());
    return below;
}

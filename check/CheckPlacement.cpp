/*
 * Turns each key into its in-game camera position, measures that against the standard arena, and
 * folds neighbouring offending keys into runs. Two runs are tracked side by side, one for the
 * floor and one for the room, so a single key can extend both. A run is handed over at the first
 * key that no longer belongs to it, or after the last key, and its text is only written if the
 * receiver asks for it.
 */
#include "CheckPlacement.h"

#include <cmath>
#include <string>

#include "ArenaPlacement.h"
#include "CheckText.h"
#include "ConsoleFormat.h"

namespace {

using Kind = CheckFinding::Kind;

// The keys of one run and its farthest key; open while the run goes on.
struct Run {
    bool open = false;
    std::size_t first = 0, last = 0;
    std::size_t farthest = 0;
    double distance = 0.0;
    // Goes with the farthest key, not the first; floor runs leave it empty.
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
    // Game units cannot be divided back into file units by such a scale, so the finding ends
    // without them.
    if (!std::isfinite(scale) || scale == 0.0f) {
        return "";
    }
    // A negative scale mirrors positions but a distance stays positive: 300 game units at scale
    // -100 are 3 file units.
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

void findPlacementProblems(const std::vector<CameraFrame>& frames, const CheckSettings& settings,
                           const PlacementFound& found) {
    std::string error;
    const ArenaModel* arena = standardArena(error);
    if (arena == nullptr) {
        // Without the arena model there is nothing to measure against, so no placement findings
        // are made and the error text is dropped.
        return;
    }
    const ArenaRoom room(*arena);
    const float scale = settings.scale.value_or(defaultAnimationScale);
    Run belowRun, outsideRun;
    // Only a strictly greater distance moves the farthest key, so the earliest wins a tie: keys 4,
    // 5 and 6 at distances 10, 30 and 30 give keys 4 to 6, farthest at key 5.
    auto extend = [](Run& run, std::size_t i, double distance, const std::string& beyond) {
        if (!run.open) {
            run = Run{true, i, i, i, distance, beyond};
        }
        run.last = i;
        if (distance > run.distance) {
            run.farthest = i;
            run.distance = distance;
            run.beyond = beyond;
        }
    };
    // The describe function refers to the run itself, which the next run overwrites, so the
    // receiver must call it before returning and not store it.
    auto close = [&found, scale](Run& run, Kind kind) {
        if (run.open) {
            found(kind, run.first, [&] { return finding(kind, run, scale); });
            run.open = false;
        }
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        posemath::Vector at = checkedPose(frames[i], settings).location;
        ArenaPlacement placement;
        // The room is only asked about finite positions; for others the placement keeps its
        // default values.
        if (std::isfinite(at.X) && std::isfinite(at.Y) && std::isfinite(at.Z)) {
            placement = room.place({at.X, at.Y, at.Z});
        }
        if (placement.belowFloor > 0.0) {
            extend(belowRun, i, placement.belowFloor, "");
        } else {
            close(belowRun, Kind::belowFloor);
        }
        if (placement.outside > 0.0) {
            extend(outsideRun, i, placement.outside, placement.beyond);
        } else {
            close(outsideRun, Kind::outsideArena);
        }
    }
    // A run that reaches the last key has no later key to end it.
    close(belowRun, Kind::belowFloor);
    close(outsideRun, Kind::outsideArena);
}

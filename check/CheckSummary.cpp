#include "CheckSummary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>

#include "CheckText.h"
#include "PoseText.h"

namespace {

using Kind = CheckFinding::Kind;

struct Bounds {
    float low = INFINITY;
    float high = -INFINITY;
    void include(float value) {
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

// Long lists help nobody: a few of each kind, then how many more.
constexpr std::size_t shownPerKind = 5;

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
    return "";
}

}  // namespace

void writeSummary(const std::vector<CameraFrame>& frames, const CheckSettings& settings,
                  std::ostream& out) {
    Bounds time, fov, file[3], game[3];
    std::map<float, int> distinctTimes;
    for (const CameraFrame& key : frames) {
        posemath::CameraPose pose = checkedPose(key, settings);
        time.include(key.time);
        if (std::isfinite(key.time)) {
            distinctTimes[key.time];
        }
        fov.include(pose.fov);
        file[0].include(key.location[0]);
        file[1].include(key.location[1]);
        file[2].include(key.location[2]);
        game[0].include(pose.location.X);
        game[1].include(pose.location.Y);
        game[2].include(pose.location.Z);
    }
    if (time.empty()) {
        out << "  time      no finite times\n";
    } else if (time.low == time.high) {
        out << "  time      " << roundedText(time.low) << " s only\n";
    } else {
        double duration = double(time.high) - double(time.low);
        out << "  time      " << time.text() << " s, " << roundedText(duration) << " s long, "
            << roundedText((distinctTimes.size() - 1) / duration) << " keys per second\n";
    }
    auto axes = [](const Bounds(&bounds)[3]) {
        return "x " + bounds[0].text() + ", y " + bounds[1].text() + ", z " + bounds[2].text();
    };
    out << "  location  " << axes(file) << " (file units)\n";
    if (settings.scale) {
        posemath::Rotator none = defaultAnimationRotation();
        bool turned = settings.rotation.Pitch != none.Pitch || settings.rotation.Yaw != none.Yaw ||
                      settings.rotation.Roll != none.Roll;
        out << "  in game   " << axes(game) << " (game units at scale "
            << exactText(*settings.scale)
            << (turned ? ", rotation " + rotationText(settings.rotation) : "") << ")\n";
    }
    out << "  fov       " << fov.text() << (fov.empty() ? "\n" : " degrees\n");
}

void writeFindings(const std::vector<CheckFinding>& findings, std::ostream& out) {
    for (std::size_t i = 0; i < findings.size();) {
        std::size_t end = i;
        while (end < findings.size() && findings[end].kind == findings[i].kind) {
            ++end;
        }
        for (std::size_t k = i; k < std::min(end, i + shownPerKind); ++k) {
            out << "  warning: " << findings[k].where << ": " << findings[k].text << '\n';
        }
        if (end - i > shownPerKind) {
            out << "  warning: " << end - i - shownPerKind << " more " << kindName(findings[i].kind)
                << '\n';
        }
        i = end;
    }
    if (findings.empty()) {
        out << "  no warnings\n";
    } else {
        out << "  " << findings.size() << (findings.size() == 1 ? " warning\n" : " warnings\n");
    }
}

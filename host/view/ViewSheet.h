#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ArenaModel.h"
#include "PictureLegend.h"
#include "PlayFigures.h"
#include "hostsim/Game.h"

// One frame on which the plug-in set the camera, as the sheet shows it.
struct ViewTile {
    std::uint64_t frame;
    float replayTime;     // as the host reported it
    float animationTime;  // the plug-in's clock less its start time
    hostsim::CameraState camera;
    std::optional<hostsim::ActorPose> ball;  // the replay's play on that frame
    CarsOnFrame cars;
};

// The contact sheet: what the game camera saw on the frames where the plug-in
// set it, one tile every so many seconds of animation time, drawn over the
// standard arena.
class ViewSheet {
public:
    static constexpr std::size_t maxTiles = 36;

    // every: seconds of animation time between two tiles; aspect: the game
    // window's width over its height.
    ViewSheet(double every, double aspect);

    // Every rendered frame, in order, with its animation time.
    void addFrame(const hostsim::FrameRecord& record, float animationTime);

    // The tiles shown: the first frame of each interval of animation time,
    // thinned evenly to at most maxTiles, the first and the last kept.
    std::vector<ViewTile> tiles() const;
    std::uint64_t intervals() const { return candidates_; }

    std::string svg(const ArenaModel& arena, const PictureLegend& legend) const;

private:
    // Candidates are kept every stride-th; when too many are kept, every
    // other one goes and the stride doubles, so memory stays bounded however
    // long the session.
    static constexpr std::size_t keptLimit = 2 * maxTiles;

    double every_;
    double aspect_;
    std::vector<ViewTile> kept_;
    std::uint64_t stride_ = 1;
    std::uint64_t candidates_ = 0;
    std::optional<ViewTile> last_;
    double lastInterval_ = 0.0;
    bool haveInterval_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t framesSet_ = 0;
};

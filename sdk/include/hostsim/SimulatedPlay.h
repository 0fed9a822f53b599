#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "SharedValues.h"
#include "bakkesmod/plugin/bakkesmodsdk.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

namespace hostsim {

// Every car of the play is an Octane: its hitbox's length, width and height,
// and where the hitbox's centre lies from the car's origin along the car's
// own axes (forward, right, up), game units. Outside the class, which the
// module's side imports: the host reads them by index.
using sharedvalues::carHitboxOffset;
using sharedvalues::carHitboxSize;

// Where an actor is and how it is turned, in the game's units.
struct ActorPose {
    Vector location;
    Rotator rotation;
};

struct PlayerInfo {
    std::string name;
    unsigned char team;  // 0 blue, 1 orange
};

// The play the simulated replay shows, the same on every run: a kickoff, the
// ball bouncing into the orange half, a blue player's shot into the orange
// goal, the ball exploding there and every actor leaving for the next
// kickoff, once every `period` seconds of replay time. Four players, two a
// team; one orange car is demolished for a while and respawns at its goal.
//
// A replay stores the actors once per tick (its record rate) and the game
// moves them on a straight line from one tick's pose to the next, so that
// they move on every rendered frame: poses here are the ticks' poses and
// the straight lines between them. An actor that is missing on either tick
// is missing between them.
class BAKKESMOD_PLUGIN_IMPORT SimulatedPlay {
public:
    static constexpr double period = 10.0;  // seconds from one kickoff to the next
    static constexpr float ballRadius = sharedvalues::ballRadius;  // game units
    static constexpr std::size_t carCount = 4;

    explicit SimulatedPlay(double tickRate);

    double tickRate() const { return tickRate_; }
    const PlayerInfo& player(std::size_t car) const { return players_[car]; }

    // The poses at a replay time, between ticks as the game moves them;
    // nothing while the actor is off the field. Times before 0 show the
    // kickoff.
    std::optional<ActorPose> ballAt(double replayTime) const;
    std::optional<ActorPose> carAt(std::size_t car, double replayTime) const;

    // The poses the replay stores for one moment of the play (seconds into
    // a period), before the game's interpolation.
    std::optional<ActorPose> ballInPlay(double playTime) const;
    std::optional<ActorPose> carInPlay(std::size_t car, double playTime) const;

    // A stretch of a car's path: straight lines between its points.
    struct Waypoint {
        double time;
        double x, y, z;
        int pitch, yaw, roll;
    };

private:
    template <typename PoseOf>
    std::optional<ActorPose> betweenTicks(double replayTime, PoseOf poseOf) const;

    double tickRate_;
    // The ball just after the shot: location and velocity, worked out once.
    std::array<double, 6> shot_;
    std::array<PlayerInfo, carCount> players_;
    std::array<std::vector<std::vector<Waypoint>>, carCount> paths_;
};

}  // namespace hostsim

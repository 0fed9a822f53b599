#include "hostsim/SimulatedPlay.h"

#include <cmath>
#include <cstdint>

// Only arithmetic and square roots, which IEEE rounds the same everywhere, so
// that every build of the stand-in shows the same play.
namespace hostsim {

namespace {

constexpr double gravity = -650.0;  // game units per second squared
constexpr double floorZ = SimulatedPlay::ballRadius;
constexpr double bounceKeep = 0.6;          // of the vertical speed, at each bounce
constexpr double bounceGrip = 0.9;          // of the horizontal speed, at each bounce
constexpr double restingSpeed = 60.0;       // a bounce slower than this ends in rolling
constexpr double rollingSlowing = 230.0;    // game units per second squared
constexpr double netBack = 5120.0 + 800.0;  // the back of the orange goal's net

constexpr double kickoffTime = 1.0;
constexpr double shotTime = 4.0;
constexpr double shotFlight = 1.1;     // seconds from the shot to the target
constexpr double explosionTime = 7.0;  // the ball leaves, two seconds after the goal
constexpr double resetTime = 9.5;      // the cars leave for the next kickoff
constexpr double carZ = 17.0;

struct State {
    double x, y, z;
    double vx, vy, vz;
};

// The ball in flight from `start` for `seconds`: bounces on the floor, a stop
// against the back of the net, rolling once the bounces die down.
State fly(State s, double seconds) {
    for (int events = 0; events < 64 && seconds > 0.0; ++events) {
        bool rolling = s.z <= floorZ && s.vz == 0.0;
        if (rolling) {
            double speed = std::sqrt(s.vx * s.vx + s.vy * s.vy);
            if (speed == 0.0) {
                return s;
            }
            double untilStill = speed / rollingSlowing;
            double t = seconds < untilStill ? seconds : untilStill;
            double travelled = speed * t - 0.5 * rollingSlowing * t * t;
            double keep = (speed - rollingSlowing * t) / speed;
            s.x += s.vx / speed * travelled;
            s.y += s.vy / speed * travelled;
            s.vx *= keep;
            s.vy *= keep;
            return s;
        }
        // The floor: z + vz t + g t^2 / 2 = floorZ, the later root.
        double height = s.z - floorZ;
        double floorIn = (-s.vz - std::sqrt(s.vz * s.vz - 2.0 * gravity * height)) / gravity;
        double netIn = s.vy > 0.0 ? (netBack - s.y) / s.vy : seconds + 1.0;
        double t = seconds;
        if (floorIn < t) {
            t = floorIn;
        }
        if (netIn < t) {
            t = netIn;
        }
        s.x += s.vx * t;
        s.y += s.vy * t;
        s.z += s.vz * t + 0.5 * gravity * t * t;
        s.vz += gravity * t;
        seconds -= t;
        if (t == netIn) {
            s.y = netBack;
            s.vx = 0.0;
            s.vy = 0.0;
        }
        if (t == floorIn) {
            s.z = floorZ;
            s.vz = -bounceKeep * s.vz;
            s.vx *= bounceGrip;
            s.vy *= bounceGrip;
            if (s.vz < restingSpeed) {
                s.vz = 0.0;
            }
        }
    }
    return s;
}

const State kickoff{0.0, 0.0, floorZ, 180.0, 1250.0, 520.0};
const double goalTarget[3] = {220.0, 5120.0 + 150.0, 260.0};

// The ball's state just after the shot.
State shot() {
    State s = fly(kickoff, shotTime - kickoffTime);
    s.vx = (goalTarget[0] - s.x) / shotFlight;
    s.vy = (goalTarget[1] - s.y) / shotFlight;
    s.vz = (goalTarget[2] - s.z) / shotFlight - 0.5 * gravity * shotFlight;
    return s;
}

// A turn in rotator units, wrapped into [-32768, 32768).
int wrapped(double units) {
    double turns = std::floor((units + 32768.0) / 65536.0);
    return static_cast<int>(units - turns * 65536.0);
}

// The rotator b, moved by whole turns so that it lies within half a turn of a.
double nearestTurn(int a, int b) {
    double difference = static_cast<double>(b) - static_cast<double>(a);
    return static_cast<double>(a) + static_cast<double>(wrapped(difference));
}

ActorPose poseOf(double x, double y, double z, double pitch, double yaw, double roll) {
    return {{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)},
            {wrapped(pitch), wrapped(yaw), wrapped(roll)}};
}

ActorPose between(const ActorPose& a, const ActorPose& b, double f) {
    auto mix = [f](double p, double q) { return p + (q - p) * f; };
    return poseOf(mix(a.location.X, b.location.X), mix(a.location.Y, b.location.Y),
                  mix(a.location.Z, b.location.Z),
                  mix(a.rotation.Pitch, nearestTurn(a.rotation.Pitch, b.rotation.Pitch)),
                  mix(a.rotation.Yaw, nearestTurn(a.rotation.Yaw, b.rotation.Yaw)),
                  mix(a.rotation.Roll, nearestTurn(a.rotation.Roll, b.rotation.Roll)));
}

using Waypoint = SimulatedPlay::Waypoint;

}  // namespace

SimulatedPlay::SimulatedPlay(double tickRate)
    : tickRate_(tickRate), players_{{{"Marlowe", 0}, {"Quill", 0}, {"Tamsin", 1}, {"Ridge", 1}}} {
    // The striker meets the ball where the shot leaves from.
    State strike = shot();
    shot_ = {strike.x, strike.y, strike.z, strike.vx, strike.vy, strike.vz};
    double sx = strike.x, sy = strike.y;
    paths_[0] = {{
        {0.0, -2048.0, -2560.0, carZ, 0, 9340, 0},
        {kickoffTime, -75.0, -95.0, carZ, 0, 9340, 0},
        {2.0, 250.0, 700.0, carZ, 0, 14000, 0},
        {3.2, sx - 60.0, sy - 700.0, carZ, 0, 15800, 0},
        {shotTime, sx - 30.0, sy - 160.0, carZ, 0, 16000, 0},
        {5.5, sx + 200.0, sy + 900.0, carZ, 0, 16384, 0},
        {resetTime, sx + 200.0, sy + 900.0, carZ, 0, 16384, 0},
    }};
    paths_[1] = {{
        {0.0, 0.0, -4608.0, carZ, 0, 16384, 0},
        {2.0, 0.0, -3200.0, carZ, 0, 16384, 0},
        {shotTime, 600.0, -1200.0, carZ, 0, 14500, 0},
        {6.0, 900.0, 800.0, carZ, 0, 16384, 0},
        {resetTime, 900.0, 1000.0, carZ, 0, 16384, 0},
    }};
    paths_[2] = {{
        {0.0, 2048.0, 2560.0, carZ, 0, -23428, 0},
        {kickoffTime, 70.0, 100.0, carZ, 0, -23428, 0},
        {2.0, -300.0, -400.0, carZ, 0, -20000, 0},
        {shotTime, -900.0, -1500.0, carZ, 0, -18000, 0},
        {resetTime, -1100.0, -2200.0, carZ, 0, -18000, 0},
    }};
    // Demolished at 3 s, back at its goal at 4.5 s.
    paths_[3] = {
        {
            {0.0, 0.0, 4608.0, carZ, 0, -16384, 0},
            {2.0, 0.0, 3800.0, carZ, 0, -16384, 0},
            {3.0, 300.0, 3000.0, carZ, 0, -15000, 0},
        },
        {
            {4.5, 0.0, 4608.0, carZ, 0, -16384, 0},
            {5.2, 150.0, 4900.0, carZ, 0, -16000, 0},
            {resetTime, 150.0, 4900.0, carZ, 0, -16000, 0},
        },
    };
}

std::optional<ActorPose> SimulatedPlay::ballInPlay(double t) const {
    if (t >= explosionTime) {
        return std::nullopt;
    }
    if (t < kickoffTime) {
        return poseOf(kickoff.x, kickoff.y, kickoff.z, 0, 0, 0);
    }
    // The ball spins about its X axis, faster after the shot.
    if (t < shotTime) {
        State s = fly(kickoff, t - kickoffTime);
        return poseOf(s.x, s.y, s.z, 0, 0, (t - kickoffTime) * 20000.0);
    }
    State s = fly({shot_[0], shot_[1], shot_[2], shot_[3], shot_[4], shot_[5]}, t - shotTime);
    double spin = (shotTime - kickoffTime) * 20000.0 + (t - shotTime) * 45000.0;
    return poseOf(s.x, s.y, s.z, 0, 0, spin);
}

std::optional<ActorPose> SimulatedPlay::carInPlay(std::size_t car, double t) const {
    for (const std::vector<Waypoint>& stretch : paths_[car]) {
        if (t < stretch.front().time || t >= stretch.back().time) {
            continue;
        }
        for (std::size_t i = 0; i + 1 < stretch.size(); ++i) {
            const Waypoint& a = stretch[i];
            const Waypoint& b = stretch[i + 1];
            if (t < b.time) {
                double f = (t - a.time) / (b.time - a.time);
                return between(poseOf(a.x, a.y, a.z, a.pitch, a.yaw, a.roll),
                               poseOf(b.x, b.y, b.z, b.pitch, b.yaw, b.roll), f);
            }
        }
    }
    return std::nullopt;
}

template <typename PoseOf>
std::optional<ActorPose> SimulatedPlay::betweenTicks(double replayTime, PoseOf poseAt) const {
    double position = replayTime < 0.0 ? 0.0 : replayTime * tickRate_;
    // The same allowance as the replay clock's, so that a tick begins on the
    // frame where the replay time reaches it.
    double tick = std::floor(position + 1e-9);
    double f = position - tick;
    f = f < 0.0 ? 0.0 : f;
    auto atTick = [&](double k) {
        double seconds = k / tickRate_;
        return poseAt(seconds - std::floor(seconds / period) * period);
    };
    std::optional<ActorPose> a = atTick(tick);
    if (!a || f == 0.0) {
        return a;
    }
    std::optional<ActorPose> b = atTick(tick + 1.0);
    if (!b) {
        return std::nullopt;
    }
    return between(*a, *b, f);
}

std::optional<ActorPose> SimulatedPlay::ballAt(double replayTime) const {
    return betweenTicks(replayTime, [this](double t) { return ballInPlay(t); });
}

std::optional<ActorPose> SimulatedPlay::carAt(std::size_t car, double replayTime) const {
    return betweenTicks(replayTime, [this, car](double t) { return carInPlay(car, t); });
}

}  // namespace hostsim

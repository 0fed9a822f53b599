#pragma once

#include <cstddef>
#include <deque>
#include <vector>

// A camera location, game units.
struct PathPoint {
    double x, y, z;
};

// A step of the camera from one frame to the next that may be a cut.
struct PathJump {
    float time;  // animation time of the frame it lands on
    PathPoint from, to;
    double length;
};

// Tells a cut from a flight: a step between two frames of one pass far
// longer than the camera's steps in the half second before it and in the
// half second after it is a cut (two still cameras, or a marker's switch in
// the middle of a move); a step as long as the ones around it is motion,
// however fast. So judder (a key held for two frames, then a jump) stays a
// flight. Long steps are held back until the half second after them has
// been seen, so memory is bounded by the frames in half a second.
class PathCuts {
public:
    // Steps shorter than minLength (game units) are never cuts.
    explicit PathCuts(double minLength);

    struct Decision {
        PathJump jump;
        bool cut;  // false: the step is motion and is drawn as a line
    };

    // One step between two frames of a pass. True when it is held back as
    // a possible cut; steps whose half second after them has passed are
    // decided into decided.
    bool addStep(const PathJump& step, std::vector<Decision>& decided);
    // The pass ends (the camera was let go, or jumped in time): every step
    // held back is decided on what was seen.
    void endPass(std::vector<Decision>& decided);
    // The decisions endPass would make, leaving the steps held back.
    std::vector<Decision> pending() const;

    // Seconds of animation time either side of a step that it is compared with.
    static constexpr double window = 0.5;
    // How much longer than the mean step around it a cut is.
    static constexpr double ratio = 8.0;
    // The most steps held back at once (a clock that stands still holds them
    // all); beyond it the oldest is decided early.
    static constexpr std::size_t maxHeld = 256;

private:
    struct Held {
        PathJump jump;
        double beforeMean;
        double afterSum = 0.0;
        std::size_t afterCount = 0;
    };
    static Decision decide(const Held& held);

    double minLength_;
    struct Step {
        float time;
        double length;
    };
    std::deque<Step> recent_;  // the steps of the last window, oldest first
    double recentSum_ = 0.0;
    std::deque<Held> held_;
};

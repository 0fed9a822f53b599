#include "PathCuts.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps kept for the window before a step; a clock that stands still would
// otherwise keep them all.
constexpr std::size_t maxRecent = 4096;

bool withinWindow(float later, float earlier) {
    return double(later) - double(earlier) <= PathCuts::window;
}

}  // namespace

PathCuts::PathCuts(double minLength) : minLength_(minLength) {}

PathCuts::Decision PathCuts::decide(const Held& held) {
    double after = held.afterCount == 0 ? 0.0 : held.afterSum / double(held.afterCount);
    return {held.jump, held.jump.length > ratio * std::max(held.beforeMean, after)};
}

bool PathCuts::addStep(const PathJump& step, std::vector<Decision>& decided) {
    // A step beyond a held one's window decides it: held steps are in time order.
    while (!held_.empty() && !withinWindow(step.time, held_.front().jump.time)) {
        decided.push_back(decide(held_.front()));
        held_.pop_front();
    }
    for (Held& held : held_) {
        held.afterSum += step.length;
        ++held.afterCount;
    }
    while (!recent_.empty() &&
           (!withinWindow(step.time, recent_.front().time) || recent_.size() >= maxRecent)) {
        recentSum_ -= recent_.front().length;
        recent_.pop_front();
    }
    if (recent_.empty()) {
        recentSum_ = 0.0;  // no rounding left over from the steps gone
    }
    bool hold = step.length >= minLength_ && std::isfinite(step.time);
    if (hold) {
        double before = recent_.empty() ? 0.0 : std::max(0.0, recentSum_) / double(recent_.size());
        held_.push_back({step, before});
        if (held_.size() > maxHeld) {
            decided.push_back(decide(held_.front()));
            held_.pop_front();
        }
    }
    recent_.push_back({step.time, step.length});
    recentSum_ += step.length;
    return hold;
}

void PathCuts::endPass(std::vector<Decision>& decided) {
    for (const Held& held : held_) {
        decided.push_back(decide(held));
    }
    held_.clear();
    recent_.clear();
    recentSum_ = 0.0;
}

std::vector<PathCuts::Decision> PathCuts::pending() const {
    std::vector<Decision> decided;
    for (const Held& held : held_) {
        decided.push_back(decide(held));
    }
    return decided;
}

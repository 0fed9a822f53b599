#include "PathSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "PlotPanel.h"

namespace {

constexpr double firstTickInterval = 0.5;  // seconds of animation time

bool finite(const PathPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Far beyond the picture every point shares the edge cells: the cell index
// must stay in range, and nothing out there is drawn in detail.
constexpr double cellReach = 1e12;

// The shortest cut, in merging cells: a jump of a pixel or so is drawn as a line.
constexpr double cutCells = 16.0;

}  // namespace

double nextTickInterval(double interval) {
    for (double step : {0.5, 1.0, 2.0, 10.0, 20.0, 60.0, 120.0, 600.0, 1200.0, 3600.0}) {
        if (step > interval) {
            return step;
        }
    }
    return interval * 10.0;
}

PathSamples::PathSamples(double cellSize)
    : cellSize_(cellSize),
      steps_(cutCells * cellSize),
      tickInterval_(firstTickInterval),
      tickTimeLow_(std::numeric_limits<double>::infinity()),
      tickTimeHigh_(-std::numeric_limits<double>::infinity()) {}

PathSamples::Cell PathSamples::cellOf(const PathPoint& p) const {
    auto index = [this](double v) {
        return static_cast<std::int64_t>(
            std::floor(std::clamp(v, -cellReach, cellReach) / cellSize_));
    };
    return {index(p.x), index(p.y), index(p.z)};
}

void PathSamples::add(float time, const hostsim::CameraState& camera, bool runStart) {
    if (count_ == 0) {
        firstTime_ = time;
    }
    ++count_;
    lastTime_ = time;
    PathPoint p{camera.location.X, camera.location.Y, camera.location.Z};
    std::vector<PathCuts::Decision> decided;
    if (runStart || !finite(p)) {
        steps_.endPass(decided);
        passLast_.reset();
    }
    if (!finite(p)) {
        ++notFinite_;
        apply(decided);
        passOpen_ = false;  // the line breaks where the location is unknown
        commitTick();
        return;
    }
    PathSample sample{time, p, camera.rotation};
    const double values[3] = {p.x, p.y, p.z};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        double clamped = std::clamp(values[axis], -pictureLimit, pictureLimit);
        low_[axis] = start_ ? std::min(low_[axis], clamped) : clamped;
        high_[axis] = start_ ? std::max(high_[axis], clamped) : clamped;
        beyondLimit_ = beyondLimit_ || std::fabs(values[axis]) > pictureLimit;
    }
    if (!start_) {
        start_ = sample;
    }
    end_ = sample;
    if (nearStart_.size() < endPoints) {
        nearStart_.push_back(p);
    }
    nearEnd_.push_back(p);
    if (nearEnd_.size() > endPoints) {
        nearEnd_.pop_front();
    }
    if (runStart) {
        commitTick();
    }
    if (std::isfinite(time)) {
        tickTimeLow_ = std::min(tickTimeLow_, double(time));
        tickTimeHigh_ = std::max(tickTimeHigh_, double(time));
    }
    if (passLast_) {
        steps_.addStep({time, *passLast_, p,
                        std::hypot(p.x - passLast_->x, p.y - passLast_->y, p.z - passLast_->z)},
                       decided);
    }
    passLast_ = p;
    addPoint(p, runStart);
    apply(decided);
    addTick(sample);
}

PathSamples PathSamples::settled() const {
    PathSamples copy = *this;
    std::vector<PathCuts::Decision> decided;
    copy.steps_.endPass(decided);
    copy.apply(decided);
    // A line left with one point after a cut draws nothing.
    std::erase_if(copy.runs_, [](const std::vector<PathPoint>& run) { return run.size() < 2; });
    return copy;
}

void PathSamples::apply(const std::vector<PathCuts::Decision>& decisions) {
    for (const PathCuts::Decision& decision : decisions) {
        if (!decision.cut) {
            continue;  // motion: its line stays
        }
        removeSegment(decision.jump.from, decision.jump.to);
        Cell a = cellOf(decision.jump.from);
        Cell b = cellOf(decision.jump.to);
        if (cuts_.size() < maxCuts &&
            cutCells_.insert({a[0], a[1], a[2], b[0], b[1], b[2]}).second) {
            cuts_.push_back({decision.jump.time, decision.jump.from, decision.jump.to});
        }
    }
}

// A cut's line goes: the polyline that runs through its two places, one
// after the other, is split between them. Its segment stays known as drawn,
// so another pass over the cut draws no line either. The line is among the
// last drawn, as cuts are decided within half a second.
void PathSamples::removeSegment(const PathPoint& from, const PathPoint& to) {
    auto same = [](const PathPoint& p, const PathPoint& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    constexpr std::size_t searched = 4096;  // points, from the last one back
    std::size_t seen = 0;
    for (std::size_t r = runs_.size(); r-- > 0 && seen < searched;) {
        std::vector<PathPoint>& run = runs_[r];
        for (std::size_t i = run.size(); i-- > 1 && seen < searched; ++seen) {
            if (!same(run[i - 1], from) || !same(run[i], to)) {
                continue;
            }
            std::vector<PathPoint> rest(run.begin() + static_cast<std::ptrdiff_t>(i), run.end());
            run.resize(i);
            bool open = runOpen_ && r + 1 == runs_.size();
            auto at = runs_.begin() + static_cast<std::ptrdiff_t>(r);
            // A piece of one point draws nothing, unless the line goes on from it.
            if (rest.size() > 1 || open) {
                runs_.insert(at + 1, std::move(rest));
            } else {
                pointCount_ -= rest.size();
            }
            if (runs_[r].size() < 2) {
                pointCount_ -= runs_[r].size();
                runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
            }
            return;
        }
    }
}

std::vector<PathPoint> PathSamples::nearEnd() const {
    return std::vector<PathPoint>(nearEnd_.rbegin(), nearEnd_.rend());
}

void PathSamples::addPoint(const PathPoint& p, bool runStart) {
    Cell cell = cellOf(p);
    if (runStart || !passOpen_) {
        passOpen_ = true;
        runOpen_ = false;
        lastCell_ = cell;
        lastPoint_ = p;
        lastInCell_.reset();
        return;
    }
    if (cell == lastCell_) {
        lastInCell_ = p;
        return;
    }
    bool jump = false;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        jump = jump || std::llabs(cell[axis] - lastCell_[axis]) > 1;
    }
    if (jump && lastInCell_ &&
        (lastInCell_->x != lastPoint_.x || lastInCell_->y != lastPoint_.y ||
         lastInCell_->z != lastPoint_.z)) {
        addSegment(lastPoint_, lastCell_, *lastInCell_, lastCell_);
        lastPoint_ = *lastInCell_;
    }
    addSegment(lastPoint_, lastCell_, p, cell);
    lastCell_ = cell;
    lastPoint_ = p;
    lastInCell_.reset();
    if (pointCount_ > maxPoints) {
        coarsenPath();
    }
}

void PathSamples::addSegment(const PathPoint& from, const Cell& fromCell, const PathPoint& to,
                             const Cell& toCell) {
    const Cell& a = std::min(fromCell, toCell);
    const Cell& b = std::max(fromCell, toCell);
    if (!segments_.insert({a[0], a[1], a[2], b[0], b[1], b[2]}).second) {
        runOpen_ = false;  // drawn before: the next new segment starts a new line
        return;
    }
    if (!runOpen_) {
        runs_.push_back({from});
        ++pointCount_;
        runOpen_ = true;
    }
    runs_.back().push_back(to);
    ++pointCount_;
}

// Doubles the cell and merges the kept lines again: a path that would need
// more points than the bound is drawn a little coarser instead.
void PathSamples::coarsenPath() {
    std::vector<std::vector<PathPoint>> kept = std::move(runs_);
    bool wasOpen = passOpen_;
    PathPoint last = lastPoint_;
    runs_.clear();
    segments_.clear();
    pointCount_ = 0;
    cellSize_ *= 2.0;
    for (const std::vector<PathPoint>& run : kept) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            addPoint(run[i], i == 0);
        }
    }
    // The pass in progress goes on from where it was.
    passOpen_ = wasOpen;
    lastPoint_ = last;
    lastCell_ = cellOf(last);
    lastInCell_.reset();
    runOpen_ = !runs_.empty() && wasOpen && runs_.back().back().x == last.x &&
               runs_.back().back().y == last.y && runs_.back().back().z == last.z;
}

// A repeat of a tick kept before: the same interval, within two of the
// finest pixels, looking the same way to within three degrees.
bool PathSamples::repeatsTick(double bucket, const PathSample& sample) const {
    auto [first, last] = ticksByBucket_.equal_range(bucket);
    const double near = 8.0 * cellSize_;
    auto turn = [](std::int32_t a, std::int32_t b) {
        auto difference = static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b);
        return std::abs(static_cast<std::int16_t>(static_cast<std::uint16_t>(difference)));
    };
    for (auto it = first; it != last; ++it) {
        const PathSample& kept = ticks_[it->second].sample;
        if (std::fabs(kept.at.x - sample.at.x) <= near &&
            std::fabs(kept.at.y - sample.at.y) <= near &&
            std::fabs(kept.at.z - sample.at.z) <= near &&
            turn(kept.rotation.Pitch, sample.rotation.Pitch) <= 512 &&
            turn(kept.rotation.Yaw, sample.rotation.Yaw) <= 512) {
            return true;
        }
    }
    return false;
}

// A tick belongs to the frame nearest its moment on each pass, so that
// passes whose clocks differ by a rounding put it on the same frame.
void PathSamples::addTick(const PathSample& sample) {
    double bucket = std::round(sample.time / tickInterval_);
    if (!std::isfinite(bucket)) {
        return;
    }
    double distance = std::fabs(sample.time - bucket * tickInterval_);
    if (candidate_ && candidate_->bucket == bucket) {
        if (distance < std::fabs(candidate_->sample.time - bucket * tickInterval_)) {
            candidate_->sample = sample;
        }
        return;
    }
    commitTick();
    candidate_ = Tick{bucket, sample};
}

void PathSamples::commitTick() {
    if (!candidate_) {
        return;
    }
    if (!repeatsTick(candidate_->bucket, candidate_->sample)) {
        ticksByBucket_.emplace(candidate_->bucket, ticks_.size());
        ticks_.push_back(*candidate_);
    }
    candidate_.reset();
    if (ticks_.size() > maxTicks) {
        coarsenTicks();
    }
}

std::vector<PathSamples::Tick> PathSamples::ticks(double interval) const {
    std::vector<Tick> all = ticks_;
    if (candidate_ && !repeatsTick(candidate_->bucket, candidate_->sample)) {
        all.push_back(*candidate_);
    }
    return nearestTicks(all, interval);
}

// For each moment of the coarser interval, the ticks nearest to it (more than
// one when passes tie).
std::vector<PathSamples::Tick> PathSamples::nearestTicks(const std::vector<Tick>& ticks,
                                                         double interval) {
    std::map<double, double> nearest;
    for (const Tick& tick : ticks) {
        double coarse = std::round(tick.sample.time / interval);
        double distance = std::fabs(tick.sample.time - coarse * interval);
        auto [at, inserted] = nearest.emplace(coarse, distance);
        if (!inserted) {
            at->second = std::min(at->second, distance);
        }
    }
    std::vector<Tick> shown;
    for (const Tick& tick : ticks) {
        double coarse = std::round(tick.sample.time / interval);
        if (nearest.at(coarse) == std::fabs(tick.sample.time - coarse * interval)) {
            shown.push_back({coarse, tick.sample});
        }
    }
    return shown;
}

void PathSamples::coarsenTicks() {
    while (ticks_.size() > maxTicks) {
        tickInterval_ = nextTickInterval(tickInterval_);
        ticks_ = nearestTicks(ticks_, tickInterval_);
    }
    ticksByBucket_.clear();
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
        ticksByBucket_.emplace(ticks_[i].bucket, i);
    }
}

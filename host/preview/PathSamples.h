#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PathCuts.h"
#include "hostsim/Game.h"

// A frame on which the plug-in set the camera, as the preview draws it.
struct PathSample {
    float time;  // animation time, seconds
    PathPoint at;
    Rotator rotation;
};

// What the plug-in did to the camera over a session, kept in bounded memory
// however long the session runs: the path as polylines in which samples that
// fall into one small cell are merged and segments already drawn are not
// drawn again, the cuts (PathCuts.h), which are not lines, a direction tick
// (where the camera looks) per interval of animation time, the two ends, and
// the counts and extents the legend reports.
class PathSamples {
public:
    // cellSize: the merging cell's edge in game units, well below a pixel.
    explicit PathSamples(double cellSize);

    // One frame on which the plug-in set the camera; runStart when it was not
    // set on the frame before, or a new pass begins (the clock jumped, the
    // settings changed): no line joins it to the frame before.
    void add(float time, const hostsim::CameraState& camera, bool runStart);

    // The same samples with every step still held back as a possible cut
    // decided, as the session's end decides them.
    PathSamples settled() const;

    // A cut: the camera's last place before it and its first after it.
    struct Cut {
        float time;  // animation time of the first frame after the cut
        PathPoint from, to;
    };
    // The cuts, each place pair once, in the order they were seen.
    const std::vector<Cut>& cuts() const { return cuts_; }

    std::uint64_t count() const { return count_; }
    std::uint64_t notFinite() const { return notFinite_; }
    // Animation times of the first and the last frame added.
    float firstTime() const { return firstTime_; }
    float lastTime() const { return lastTime_; }
    // The frames with a finite location that began and ended the path.
    const std::optional<PathSample>& start() const { return start_; }
    const std::optional<PathSample>& end() const { return end_; }
    // Points near the path's ends, from each end inward, for placing labels.
    const std::vector<PathPoint>& nearStart() const { return nearStart_; }
    std::vector<PathPoint> nearEnd() const;

    // The extent of the finite locations (clamped to the picture's limit) and
    // whether any lay beyond it.
    const std::array<double, 3>& low() const { return low_; }
    const std::array<double, 3>& high() const { return high_; }
    bool beyondLimit() const { return beyondLimit_; }

    // Polylines of two points or more, in the order they were drawn.
    const std::vector<std::vector<PathPoint>>& runs() const { return runs_; }
    std::size_t pointCount() const { return pointCount_; }
    double cellSize() const { return cellSize_; }

    // Direction ticks at this interval of animation time or a coarser one: on
    // each pass, the frame nearest each multiple of the interval; a repeat of
    // a tick already kept is left out.
    struct Tick {
        double bucket;  // the multiple of the interval it marks
        PathSample sample;
    };
    std::vector<Tick> ticks(double interval) const;
    double tickInterval() const { return tickInterval_; }
    double tickTimeLow() const { return tickTimeLow_; }
    double tickTimeHigh() const { return tickTimeHigh_; }

    // Above these the cells grow and the ticks thin out, so memory is bounded.
    static constexpr std::size_t maxPoints = 200'000;
    static constexpr std::size_t maxTicks = 4096;
    static constexpr std::size_t endPoints = 512;
    static constexpr std::size_t maxCuts = 1000;

private:
    using Cell = std::array<std::int64_t, 3>;
    struct KeyHash {
        template <std::size_t N>
        std::size_t operator()(const std::array<std::int64_t, N>& key) const {
            std::uint64_t hash = 1469598103934665603ull;
            for (std::int64_t part : key) {
                hash = (hash ^ static_cast<std::uint64_t>(part)) * 1099511628211ull;
            }
            return static_cast<std::size_t>(hash ^ (hash >> 29));
        }
    };

    Cell cellOf(const PathPoint& p) const;
    void addPoint(const PathPoint& p, bool runStart);
    void apply(const std::vector<PathCuts::Decision>& decisions);
    void removeSegment(const PathPoint& from, const PathPoint& to);
    void addSegment(const PathPoint& from, const Cell& fromCell, const PathPoint& to,
                    const Cell& toCell);
    void coarsenPath();
    bool repeatsTick(double bucket, const PathSample& sample) const;
    void addTick(const PathSample& sample);
    void commitTick();
    static std::vector<Tick> nearestTicks(const std::vector<Tick>& ticks, double interval);
    void coarsenTicks();

    double cellSize_;
    std::uint64_t count_ = 0;
    std::uint64_t notFinite_ = 0;
    float firstTime_ = 0.0f;
    float lastTime_ = 0.0f;
    std::optional<PathSample> start_;
    std::optional<PathSample> end_;
    std::vector<PathPoint> nearStart_;
    std::deque<PathPoint> nearEnd_;
    std::array<double, 3> low_{};
    std::array<double, 3> high_{};
    bool beyondLimit_ = false;

    // The path: the last point kept and its cell, and the last sample merged
    // into that cell, kept when the path jumps so a cut's both ends are exact.
    bool passOpen_ = false;
    Cell lastCell_{};
    PathPoint lastPoint_{};
    std::optional<PathPoint> lastInCell_;
    bool runOpen_ = false;  // the last polyline ends at lastPoint_
    std::vector<std::vector<PathPoint>> runs_;
    std::size_t pointCount_ = 0;
    std::unordered_set<std::array<std::int64_t, 6>, KeyHash> segments_;

    // The cuts: the steps of the pass so far, the last finite place of the
    // pass, and the cuts found, each pair of cells once.
    PathCuts steps_;
    std::optional<PathPoint> passLast_;
    std::vector<Cut> cuts_;
    std::unordered_set<std::array<std::int64_t, 6>, KeyHash> cutCells_;

    double tickInterval_;
    std::optional<Tick> candidate_;  // the pass's tick still open to a nearer frame
    std::vector<Tick> ticks_;
    std::unordered_multimap<double, std::size_t> ticksByBucket_;
    double tickTimeLow_;
    double tickTimeHigh_;
};

// The next interval of the direction ticks' ladder (0.5 s, 1 s, 2 s, 10 s, 20 s,
// 1 min, 2 min, 10 min, 20 min, 1 h, then tenfold); each is a whole multiple
// of the one before, so a coarser tick is always one of the finer ones.
double nextTickInterval(double interval);

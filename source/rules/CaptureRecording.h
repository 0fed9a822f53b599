#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ChunkedList.h"

// What a capture holds: one sample per replay tick seen, each with the replay
// time, the ball and the cars on the field, kept in replay-time order
// whatever the viewer does. Samples and cars are stored in chunks, so that a
// sample costs at most one allocation of a chunk however long the capture
// has run, and the store holds little more than its samples; nothing here
// touches a file or the host.

// An actor as the game reports it: a location in game units and a rotation
// in rotator units (65536 to the turn), pitch, yaw, roll.
struct CapturedPose {
    float location[3];
    std::int32_t rotation[3];
};

// A car's player: its samples make one track.
struct CapturedPlayer {
    std::string name;
    int team;  // as the game gives it: 0 blue, 1 orange
};

struct CapturedCar {
    std::uint32_t player;  // index into players()
    CapturedPose pose;
};

struct CaptureSample {
    float time;  // replay time, seconds
    bool hasBall;
    CapturedPose ball;
    std::uint32_t firstCar;  // its cars are cars()[firstCar, firstCar + carCount)
    std::uint32_t carCount;
};

class CaptureRecording {
public:
    // About 40 and 60 KiB a chunk.
    using Samples = ChunkedList<CaptureSample, 1024>;
    using Cars = ChunkedList<CapturedCar, 2048>;

    // More players than this in one capture are not recorded: a match has
    // at most eight, and the table stays small.
    static constexpr std::size_t maxPlayers = 64;

    CaptureRecording() = default;
    explicit CaptureRecording(std::size_t maxSamples) : maxSamples_(maxSamples) {}

    // Whether the replay time calls for a sample: one that differs from the
    // last sample's time (a pause shows the same time and adds nothing) and
    // is finite.
    bool wants(float time) const;

    // Starts the sample for that time, first dropping every sample at or
    // after it: a seek backwards, or a stretch played again, replaces what
    // was taken there before instead of adding a second copy. False, and
    // nothing changes, when the recording already holds its maximum.
    bool begin(float time);
    // The open sample's ball and cars; a pose that is not finite is left out.
    void setBall(const CapturedPose& pose);
    void addCar(std::string_view player, int team, const CapturedPose& pose);

    const Samples& samples() const { return samples_; }
    const Cars& cars() const { return cars_; }
    const std::vector<CapturedPlayer>& players() const { return players_; }
    std::size_t maxSamples() const { return maxSamples_; }
    bool full() const { return samples_.size() >= maxSamples_; }

private:
    std::size_t maxSamples_ = 0;
    Samples samples_;
    Cars cars_;
    std::vector<CapturedPlayer> players_;
};

// The most samples a capture holds for a replay recorded at that rate:
// twenty minutes of it (a match with a long overtime), the rate taken as 30
// ticks a second (the game's) when it is not a number from 1 to 120, and as
// 120 above that.
std::size_t captureSampleLimit(float recordFps);
inline constexpr double captureMaxMinutes = 20.0;

// The record rate a capture file gives for a replay that gives that one:
// the same from 1 to 120 ticks a second, else (not a number, infinite, 0,
// absurdly fast) the game's 30.
float captureRecordRate(float recordFps);

bool isFinitePose(const CapturedPose& pose);

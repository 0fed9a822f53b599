#include "CaptureRecording.h"

#include <cmath>

#include "GameRates.h"

bool isFinitePose(const CapturedPose& pose) {
    return std::isfinite(pose.location[0]) && std::isfinite(pose.location[1]) &&
           std::isfinite(pose.location[2]);
}

bool CaptureRecording::wants(float time) const {
    if (!std::isfinite(time)) {
        return false;
    }
    return samples_.empty() || samples_.back().time != time;
}

bool CaptureRecording::begin(float time) {
    // The samples are in strictly increasing time, so those at or after the
    // new time are the tail, from the first of them.
    std::size_t from = 0;
    std::size_t to = samples_.size();
    while (from < to) {
        std::size_t middle = from + (to - from) / 2;
        if (samples_[middle].time < time) {
            from = middle + 1;
        } else {
            to = middle;
        }
    }
    if (from == samples_.size() && full()) {
        return false;
    }
    if (from != samples_.size()) {
        cars_.shrink(samples_[from].firstCar);
        samples_.shrink(from);
    }
    samples_.push_back({time, false, {}, static_cast<std::uint32_t>(cars_.size()), 0});
    return true;
}

void CaptureRecording::setBall(const CapturedPose& pose) {
    if (!isFinitePose(pose)) {
        return;
    }
    samples_.back().ball = pose;
    samples_.back().hasBall = true;
}

void CaptureRecording::addCar(std::string_view player, int team, const CapturedPose& pose) {
    if (!isFinitePose(pose)) {
        return;
    }
    // A match has a handful of players: a look along the table is quickest.
    std::size_t index = 0;
    while (index < players_.size() &&
           (players_[index].team != team || players_[index].name != player)) {
        ++index;
    }
    if (index == players_.size()) {
        if (players_.size() >= maxPlayers) {
            return;
        }
        players_.push_back({std::string(player), team});
    }
    // Two cars of one name and team in a sample would make one track hold two
    // poses at one time: the first is kept.
    for (std::size_t car = samples_.back().firstCar; car < cars_.size(); ++car) {
        if (cars_[car].player == index) {
            return;
        }
    }
    cars_.push_back({static_cast<std::uint32_t>(index), pose});
    // Counted once the car is in, so that a failed growth leaves the sample whole.
    ++samples_.back().carCount;
}

std::size_t captureSampleLimit(float recordFps) {
    double rate = recordFps;
    if (!(rate >= 1.0 && rate <= 120.0)) {
        rate = rate > 120.0 ? 120.0 : defaultReplayHz;
    }
    return static_cast<std::size_t>(std::ceil(captureMaxMinutes * 60.0 * rate));
}

float captureRecordRate(float recordFps) {
    return recordFps >= 1.0f && recordFps <= 120.0f ? recordFps
                                                    : static_cast<float>(defaultReplayHz);
}

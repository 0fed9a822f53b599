#include "CaptureRecording.h"

#include <algorithm>
#include <cmath>

bool isFinitePose(const CapturedPose& pose) {
    return std::isfinite(pose.location[0]) && std::isfinite(pose.location[1]) &&
           std::isfinite(pose.location[2]);
}

bool CaptureRecording::wants(float time) const {
    if (std::isnan(time)) {
        return false;
    }
    return samples_.empty() || samples_.back().time != time;
}

bool CaptureRecording::begin(float time) {
    // The samples are in strictly increasing time, so those at or after the
    // new time are the tail.
    auto from = std::lower_bound(samples_.begin(), samples_.end(), time,
                                 [](const CaptureSample& s, float t) { return s.time < t; });
    if (from == samples_.end() && full()) {
        return false;
    }
    if (from != samples_.end()) {
        cars_.resize(from->firstCar);
        samples_.erase(from, samples_.end());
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
        rate = rate > 120.0 ? 120.0 : 30.0;
    }
    return static_cast<std::size_t>(std::ceil(captureMaxMinutes * 60.0 * rate));
}

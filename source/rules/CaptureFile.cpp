#include "CaptureFile.h"

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ConsoleFormat.h"

namespace {

constexpr std::size_t flushAt = 32 * 1024;

// Gathers the text and hands it to the sink in pieces of about flushAt bytes.
class PieceWriter {
public:
    explicit PieceWriter(filelayer::TextSink& sink) : sink_(sink) { text_.reserve(2 * flushAt); }

    void operator+=(std::string_view more) {
        text_ += more;
        if (text_.size() >= flushAt) {
            flush();
        }
    }
    void number(float value) { appendConsoleFloat(text_, value); }
    void number(std::int64_t value) { text_ += std::to_string(value); }
    // A JSON string: the game's text as UTF-8, an invalid byte replaced.
    void string(std::string_view value) {
        text_ += nlohmann::json(std::string(value))
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    bool flush() {
        ok_ = ok_ && sink_.write(text_);
        text_.clear();
        return ok_;
    }

private:
    filelayer::TextSink& sink_;
    std::string text_;
    bool ok_ = true;
};

void writeRow(PieceWriter& out, float time, const CapturedPose& pose) {
    out += "[";
    out.number(time);
    for (float coordinate : pose.location) {
        out += ", ";
        out.number(coordinate);
    }
    for (std::int32_t angle : pose.rotation) {
        out += ", ";
        out.number(static_cast<std::int64_t>(angle));
    }
    out += "]";
}

// Writes the track's segments; poseAt gives the actor's pose in a sample, or
// nullptr where it was not on the field.
template <typename PoseAt>
void writeSegments(PieceWriter& out, const CaptureRecording& recording, PoseAt poseAt) {
    const std::vector<CaptureSample>& samples = recording.samples();
    out += "\"segments\": [";
    bool inSegment = false;
    bool anySegment = false;
    float previousTime = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const CapturedPose* pose = poseAt(samples[i]);
        if (inSegment && (pose == nullptr || samples[i].time - previousTime > captureSegmentGap)) {
            out += "]";
            inSegment = false;
        }
        if (pose == nullptr) {
            continue;
        }
        out += inSegment ? ",\n   " : (anySegment ? ",\n  [" : "\n  [");
        inSegment = anySegment = true;
        writeRow(out, samples[i].time, *pose);
        previousTime = samples[i].time;
    }
    if (inSegment) {
        out += "]";
    }
    out += "]}";
}

}  // namespace

bool writeCaptureFile(const ReplayIdentity& replay, const CaptureRecording& recording,
                      filelayer::TextSink& sink) {
    PieceWriter out(sink);
    const std::vector<CaptureSample>& samples = recording.samples();
    out += "{\"format\": \"flycue capture\", \"version\": ";
    out.number(static_cast<std::int64_t>(captureFileVersion));
    out += ",\n \"replay\": {\"id\": ";
    out.string(replay.id);
    out += ", \"name\": ";
    out.string(replay.name);
    out += ", \"map\": ";
    out.string(replay.map);
    out += ", \"record_fps\": ";
    out.number(replay.recordFps);
    out += "},\n \"samples\": ";
    out.number(static_cast<std::int64_t>(samples.size()));
    out += ", \"time_range\": [";
    if (!samples.empty()) {
        out.number(samples.front().time);
        out += ", ";
        out.number(samples.back().time);
    }
    out += "],\n \"columns\": [\"time\", \"x\", \"y\", \"z\", \"pitch\", \"yaw\", \"roll\"],\n";
    out += " \"tracks\": [\n {\"actor\": \"ball\", ";
    writeSegments(out, recording,
                  [](const CaptureSample& s) { return s.hasBall ? &s.ball : nullptr; });
    const std::vector<CapturedCar>& cars = recording.cars();
    // A player whose samples were all replaced (a seek back to before it
    // joined) has no track.
    std::vector<bool> seen(recording.players().size(), false);
    for (const CapturedCar& car : cars) {
        seen[car.player] = true;
    }
    for (std::size_t player = 0; player < recording.players().size(); ++player) {
        if (!seen[player]) {
            continue;
        }
        out += ",\n {\"actor\": \"car\", \"player\": ";
        out.string(recording.players()[player].name);
        out += ", \"team\": ";
        out.number(static_cast<std::int64_t>(recording.players()[player].team));
        out += ", ";
        writeSegments(out, recording, [&](const CaptureSample& s) -> const CapturedPose* {
            for (std::uint32_t car = s.firstCar; car < s.firstCar + s.carCount; ++car) {
                if (cars[car].player == player) {
                    return &cars[car].pose;
                }
            }
            return nullptr;
        });
    }
    out += "]}\n";
    return out.flush();
}

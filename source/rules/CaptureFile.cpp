#include "CaptureFile.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ConsoleFormat.h"

namespace {

constexpr std::size_t flushAt = 32 * 1024;

// Gathers the text in a buffer and hands it to the sink in pieces of about
// flushAt bytes. A row is written straight into the buffer, each number
// where it goes.
class PieceWriter {
public:
    // The most a row writes: its separator, seven numbers and their commas.
    static constexpr std::size_t rowRoom = 16 + 4 * consoleFloatMaxBytes + 3 * 16;

    explicit PieceWriter(filelayer::TextSink& sink)
        : sink_(sink), buffer_(new char[flushAt + rowRoom]), at_(buffer_.get()) {}

    void operator+=(std::string_view more) {
        while (!more.empty()) {
            std::size_t room = flushAt + rowRoom - used();
            std::size_t part = more.size() < room ? more.size() : room;
            std::memcpy(at_, more.data(), part);
            at_ += part;
            more.remove_prefix(part);
            flushWhenFull();
        }
    }
    void number(std::int64_t value) {
        char text[24];
        *this += std::string_view(
            text,
            static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
    }
    void number(float value) {
        char text[consoleFloatMaxBytes];
        *this +=
            std::string_view(text, static_cast<std::size_t>(writeConsoleFloat(text, value) - text));
    }
    // A JSON string: the game's text as UTF-8, an invalid byte replaced.
    void string(std::string_view value) {
        *this += nlohmann::json(std::string(value))
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    // One row after its separator: [time, x, y, z, pitch, yaw, roll].
    void row(std::string_view separator, float time, const CapturedPose& pose) {
        char* out = at_;
        for (char c : separator) {
            *out++ = c;
        }
        *out++ = '[';
        out = writeConsoleFloat(out, time);
        for (float coordinate : pose.location) {
            *out++ = ',';
            *out++ = ' ';
            out = writeConsoleFloat(out, coordinate);
        }
        for (std::int32_t angle : pose.rotation) {
            *out++ = ',';
            *out++ = ' ';
            out = std::to_chars(out, out + 12, angle).ptr;
        }
        *out++ = ']';
        at_ = out;
        flushWhenFull();
    }

    bool flush() {
        ok_ = ok_ && sink_.write(std::string_view(buffer_.get(), used()));
        at_ = buffer_.get();
        return ok_;
    }

private:
    std::size_t used() const { return static_cast<std::size_t>(at_ - buffer_.get()); }
    // Keeps room for a row after what is written.
    void flushWhenFull() {
        if (used() >= flushAt) {
            flush();
        }
    }

    filelayer::TextSink& sink_;
    std::unique_ptr<char[]> buffer_;
    char* at_;
    bool ok_ = true;
};

// Writes the track's segments; poseAt gives the actor's pose in a sample, or
// nullptr where it was not on the field, asked of each sample in turn.
template <typename PoseAt>
void writeSegments(PieceWriter& out, const CaptureRecording& recording, PoseAt poseAt) {
    const CaptureRecording::Samples& samples = recording.samples();
    out += "\"segments\": [";
    bool inSegment = false;
    bool anySegment = false;
    float previousTime = 0.0f;
    for (const CaptureSample& sample : samples) {
        const CapturedPose* pose = poseAt(sample);
        if (inSegment && (pose == nullptr || sample.time - previousTime > captureSegmentGap)) {
            out += "]";
            inSegment = false;
        }
        if (pose == nullptr) {
            continue;
        }
        out.row(inSegment ? ",\n   " : (anySegment ? ",\n  [" : "\n  ["), sample.time, *pose);
        inSegment = anySegment = true;
        previousTime = sample.time;
    }
    if (inSegment) {
        out += "]";
    }
    out += "]}";
}

}  // namespace

bool beginsAsCaptureFile(std::string_view text) {
    std::size_t at = 0;
    // Each part in turn, white space skipped before it.
    auto next = [&](std::string_view part) {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
            ++at;
        }
        if (text.substr(at, part.size()) != part) {
            return false;
        }
        at += part.size();
        return true;
    };
    return next("{") && next("\"format\"") && next(":") && next("\"flycue capture\"");
}

bool writeCaptureFile(const ReplayIdentity& replay, const CaptureRecording& recording,
                      filelayer::TextSink& sink) {
    PieceWriter out(sink);
    const CaptureRecording::Samples& samples = recording.samples();
    out += "{\"format\": ";
    out.string(sharedvalues::captureFormat);
    out += ", \"version\": ";
    out.number(static_cast<std::int64_t>(captureFileVersion));
    out += ",\n \"replay\": {\"id\": ";
    out.string(replay.id);
    out += ", \"name\": ";
    out.string(replay.name);
    out += ", \"map\": ";
    out.string(replay.map);
    out += ", \"record_fps\": ";
    out.number(captureRecordRate(replay.recordFps));
    out += "},\n \"samples\": ";
    out.number(static_cast<std::int64_t>(samples.size()));
    out += ", \"time_range\": [";
    if (!samples.empty()) {
        out.number(samples.front().time);
        out += ", ";
        out.number(samples.back().time);
    }
    out += "],\n \"columns\": [";
    std::string_view separator;
    for (std::string_view column : sharedvalues::captureColumns) {
        out += separator;
        out.string(column);
        separator = ", ";
    }
    out += "],\n";
    out += " \"tracks\": [\n {\"actor\": \"ball\", ";
    writeSegments(out, recording,
                  [](const CaptureSample& s) { return s.hasBall ? &s.ball : nullptr; });
    const CaptureRecording::Cars& cars = recording.cars();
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
        // A sample's cars follow the cars of the one before it: one walk
        // along the cars goes with the walk along the samples.
        CaptureRecording::Cars::const_iterator car = cars.begin();
        writeSegments(out, recording, [&](const CaptureSample& s) -> const CapturedPose* {
            const CapturedPose* pose = nullptr;
            for (std::uint32_t n = 0; n < s.carCount; ++n, ++car) {
                if (pose == nullptr && car->player == player) {
                    pose = &car->pose;
                }
            }
            return pose;
        });
    }
    out += "]}\n";
    return out.flush();
}

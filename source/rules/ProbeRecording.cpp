/*
 * Keeps a bounded list of rows in memory while a probe runs, then writes them out as CSV and words
 * the console lines about it. Rows hold indexes into the recording's name list instead of strings,
 * so a row must be written with the recording that gave it its indexes. The file is written one
 * line at a time through a sink, and the first failed write ends it.
 */
#include "ProbeRecording.h"

#include <fmt/format.h>

#include "ConsoleFormat.h"

ProbeRecording::ProbeRecording(std::size_t capacity) : capacity_(capacity) {
    rows_.reserve(capacity);
    // The free camera, a state or two more, and no actor.
    names_.reserve(8);
    // The empty name takes index 0, so looking up an empty text finds it without allocating.
    names_.emplace_back();
}

// A linear search does for the handful of names expected. Names are only ever appended, so an
// index handed out earlier stays valid.
std::size_t ProbeRecording::name(std::string_view text) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == text) {
            return i;
        }
    }
    names_.emplace_back(text);
    return names_.size() - 1;
}

// The check keeps the rows within the storage reserved at the start. A default-made recording has
// capacity 0 and so takes none.
void ProbeRecording::add(const ProbeRow& row) {
    if (!full()) {
        rows_.push_back(row);
    }
}

namespace {

// The order of these 18 columns must match the order in which writeProbeFile appends its fields.
constexpr const char* probeHeader =
    "steady_s,replay_time,seconds_elapsed,replay_frame,animation_time,camera_set,ball_x,ball_y,"
    "ball_z,camera_state,camera_focus,camera_x,camera_y,camera_z,camera_pitch,camera_yaw,"
    "camera_roll,camera_fov\n";

// A CSV field: quoted, its quotes doubled, when it holds a separator, a
// quote or a line end.
void appendField(std::string& out, std::string_view text) {
    // A plain text goes out unchanged; a,"b becomes "a,""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

// A comma goes before each value, so the line must already hold its first field.
void appendFloats(std::string& out, std::initializer_list<float> values) {
    for (float value : values) {
        out += ',';
        appendConsoleFloat(out, value);
    }
}

}  // namespace

bool writeProbeFile(const ProbeRecording& recording, filelayer::TextSink& sink) {
    if (!sink.write(probeHeader)) {
        return false;
    }
    std::string line;
    // One string serves all the rows: clearing it keeps its storage.
    line.reserve(256);
    for (const ProbeRow& row : recording.rows()) {
        line.clear();
        fmt::format_to(std::back_inserter(line), "{:.6f}", row.steadySeconds);
        appendFloats(line, {row.replayTime, row.secondsElapsed});
        line += ',';
        line += std::to_string(row.replayFrame);
        appendFloats(line, {row.animationTime});
        line += row.cameraSet ? ",1" : ",0";
        if (row.ball) {
            appendFloats(line, {row.ball->X, row.ball->Y, row.ball->Z});
        } else {
            // One comma for each of the three ball columns keeps the camera fields in their
            // places.
            line += ",,,";
        }
        if (const std::optional<ProbeRow::Camera>& camera = row.camera) {
            line += ',';
            appendField(line, recording.names()[camera->state]);
            line += ',';
            appendField(line, recording.names()[camera->focus]);
            appendFloats(line, {camera->location.X, camera->location.Y, camera->location.Z});
            for (std::int32_t angle :
                 {camera->rotation.Pitch, camera->rotation.Yaw, camera->rotation.Roll}) {
                line += ',';
                line += std::to_string(angle);
            }
            appendFloats(line, {camera->fov});
        } else {
            // Nine empty fields stand for state, focus, three coordinates, three angles and the
            // field of view, so the row still has 18.
            line += ",,,,,,,,,";
        }
        line += '\n';
        if (!sink.write(line)) {
            return false;
        }
    }
    return true;
}

std::optional<CaptureError> saveProbe(const std::filesystem::path& target,
                                      const ProbeRecording& recording) {
    return saveReplacing(
        target, [&](filelayer::TextSink& sink) { return writeProbeFile(recording, sink); });
}

std::string probeStartedLine(std::size_t frames, const std::filesystem::path& target) {
    return formatConsoleLine("Probing the next {} frames of the replay into {}",
                             static_cast<std::uint64_t>(frames), shownPath(target));
}

std::string probeRunningLine(const ProbeRecording& recording) {
    return formatConsoleLine("Error: a probe is running: {} of its {} frames taken",
                             static_cast<std::uint64_t>(recording.rows().size()),
                             static_cast<std::uint64_t>(recording.capacity()));
}

std::string probedLine(const ProbeRecording& recording, const std::filesystem::path& target) {
    return formatConsoleLine("Probed {} frames into {}",
                             static_cast<std::uint64_t>(recording.rows().size()),
                             shownPath(target));
}

std::string probeNotWrittenLine(const CaptureError& error, const ProbeRecording& recording) {
    // The bracketed note follows the capture's own error line, so both read as one line.
    return captureErrorLine(error) +
           formatConsoleLine(" (the probe's {} frames are dropped; flycue_probe takes another)",
                             static_cast<std::uint64_t>(recording.rows().size()));
}

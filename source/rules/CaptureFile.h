#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CaptureRecording.h"
#include "FileWriting.h"
#include "SharedValues.h"

// The capture file: JSON, one sample of one actor per line, so that a person
// can read it and a script can take it apart with any JSON library.
//
//   {"format": "flycue capture", "version": 1,
//    "replay": {"id": "...", "name": "...", "map": "...", "record_fps": 30.0},
//    "samples": 240, "time_range": [0.0, 7.9666667],
//    "columns": ["time", "x", "y", "z", "pitch", "yaw", "roll"],
//    "tracks": [
//     {"actor": "ball", "segments": [[[0.0, 0.0, 0.0, 92.75, 0, 0, 0], ...]]},
//     {"actor": "car", "player": "Marlowe", "team": 0, "segments": [...]}]}
//
// A track is the ball's or one player's car; its segments are the runs of
// samples in which the actor was on the field with no gap in the replay
// between them, so that a car that left and came back, or a seek forward,
// shows as a new segment instead of a leap.

// The replay as the game describes it. The file gives its record rate as
// captureRecordRate makes it: never a value JSON cannot hold.
struct ReplayIdentity {
    std::string id;
    std::string name;
    std::string map;
    float recordFps = 0.0f;
};

inline constexpr int captureFileVersion = sharedvalues::captureVersion;

// Samples further apart than this in replay time start a new segment.
inline constexpr float captureSegmentGap = 0.25f;

// Whether a text begins as a capture file does: an object whose first member
// is "format": "flycue capture", JSON's white space allowed between. A file
// that does not is someone's own (a shot, notes), which a capture refuses to
// replace.
bool beginsAsCaptureFile(std::string_view text);
inline constexpr std::size_t captureFileStartBytes = 256;  // read to tell

// Writes the file's text to the sink a few kilobytes at a time, so that
// writing needs little more memory than the recording itself. False when the
// sink failed. Throws only std::bad_alloc.
bool writeCaptureFile(const ReplayIdentity& replay, const CaptureRecording& recording,
                      filelayer::TextSink& sink);

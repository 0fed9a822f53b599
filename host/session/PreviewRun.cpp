/*
 * Turns one shot file into its pictures by running a fixed sequence of console lines through a
 * HostSession. runPreview settles the file and output paths first, because the session keeps its
 * own copy of the options from construction on. The file is then read once on the host's side for
 * its latest key time, and previewLines builds the load, placement, activation and replay commands
 * from that time and the placement asked for. Once the session has started, the exit status is
 * decided after finish(), from interrupts, outputs and the load.
 */
#include "PreviewRun.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "ConsoleFormat.h"
#include "HostSession.h"
#include "Interrupts.h"
#include "LoadPipeline.h"
#include "PlacementRules.h"

namespace {

// The shot's last moment: its latest finite key time, 0 for none.
float latestKeyTime(const std::string& loadName) {
    // Keys that all lie before time 0 give 0 as well. Times that are not finite are passed over,
    // since one infinite key would make the replay's length infinite.
    float latest = 0.0f;
    try {
        LoadResult load = loadAnimationFile(std::nullopt, loadName);
        for (const CameraFrame& key : load.frames) {
            if (std::isfinite(key.time)) {
                latest = std::max(latest, key.time);
            }
        }
    } catch (const std::bad_alloc&) {
        // The plug-in runs out of memory too, and says so.
    }
    return latest;
}

// A picture's path beside the file: shot.json gives shot-path.svg.
std::string besideFile(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path beside = file;
    // stem() drops only the last extension, so shot.v2.json gives shot.v2-path.svg.
    beside.replace_filename(file.stem().string() + suffix);
    return beside.string();
}

}  // namespace

std::vector<std::vector<std::string>> previewLines(const PreviewOptions& preview,
                                                   const std::string& loadName, float latestKey,
                                                   double renderFps) {
    std::vector<std::vector<std::string>> lines{{"flycue_load", loadName}};
    if (preview.scale) {
        lines.push_back({"flycue_scale", *preview.scale});
    }
    if (!preview.rotation.empty()) {
        lines.push_back({"flycue_rotation"});
        lines.back().insert(lines.back().end(), preview.rotation.begin(), preview.rotation.end());
    }
    // The shot's time 0 at that replay time, read as the plug-in reads it.
    float startTime = defaultStartTime;
    if (preview.startTime) {
        lines.push_back({"flycue_start_time", *preview.startTime});
        // The plug-in gets the words as given, even when the host reads no start time from them
        // and reckons with the default.
        startTime = startTimeFromWords(lines.back(), 0.0f).value_or(defaultStartTime);
    }
    lines.push_back({"flycue_activate"});
    // From where the shot begins (no replay time is negative) to two frames
    // past its last key, which the plug-in holds a little past its time.
    const double frame = 1.0 / renderFps;
    double begin = std::isfinite(startTime) ? std::max(0.0, double(startTime)) : 0.0;
    // With start 10, latest key 4 and 60 frames per second, the replay begins at 10 and plays
    // about 4.033 seconds. With start -3 it begins at 0 and plays about 1.033, the part of the
    // shot that is left. A shot wholly before 0, or a start that is not finite, still plays one
    // frame from 0.
    double end = std::isfinite(startTime) ? double(startTime) + latestKey + 2.0 * frame : begin;
    double seconds = std::max(end - begin, frame);
    lines.push_back({"replay_start", fmt::format("{}", begin)});
    lines.push_back({"replay_play", fmt::format("{}", seconds)});
    return lines;
}

int runPreview(const HostOptions& given, std::ostream& out, std::ostream& err) {
    HostOptions options = given;
    const PreviewOptions& preview = *options.preview;
    std::error_code failed;
    std::filesystem::path file = std::filesystem::absolute(*preview.file, failed);
    if (failed) {
        file = *preview.file;
    }
    file.make_preferred();  // one kind of separator in the paths printed
    if (options.plotPath.empty()) {
        options.plotPath = besideFile(file, "-path.svg");
    }
    if (options.view.sheetPath.empty()) {
        options.view.sheetPath = besideFile(file, "-view.svg");
    }
    const std::string loadName = file.string();

    HostSession session(options, out, err);
    if (!session.start()) {
        return 1;
    }
    for (const std::vector<std::string>& words :
         previewLines(preview, loadName, latestKeyTime(loadName), options.renderFps)) {
        // Looked at before each line: an interrupt skips the rest, but finish() still runs, as the
        // outputs reach their targets only through it.
        if (interrupts::requested() != 0) {
            break;
        }
        session.runWords(words);
    }
    bool loaded = session.settings().keys().has_value();
    bool written = session.finish();
    // An interrupt decides the exit status ahead of a failed output or load.
    if (int signal = interrupts::requested()) {
        err << fmt::format("flycue-host: stopped by {}; the outputs hold the session so far\n",
                           interrupts::signalName(signal));
        return interrupts::exitStatus(signal);
    }
    if (!written) {
        return 1;
    }
    err << fmt::format("flycue-host: path preview: {}\n", QuotedText{options.plotPath})
        << fmt::format("flycue-host: camera view: {}\n", QuotedText{options.view.sheetPath});
    if (!options.view.videoPath.empty()) {
        err << fmt::format("flycue-host: camera view, every frame: {}\n",
                           QuotedText{options.view.videoPath});
    }
    if (!loaded) {
        err << "flycue-host: " << fmt::format("{}", QuotedText{*preview.file})
            << " did not load (the plug-in's line says why): the pictures show no camera\n";
        return 1;
    }
    return 0;
}

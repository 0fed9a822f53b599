// Each input is a console session for the host program: one line per
// command, run by the host's dispatcher with the module loaded as the host
// loads it. Whatever the lines, nothing crashes and nothing leaks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "CommandTable.h"
#include "ConsoleLine.h"
#include "FuzzCheck.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "SharedLibrary.h"
#include "StrictNumber.h"
#include "support/TempFolder.h"

namespace {

// Rendered frames a session may ask for in all: enough for playback to run
// through a small animation, few enough that an input stays quick.
constexpr double frameBudget = 3000.0;

constexpr const char* threeKeys = R"([
  {"time": 0, "location": [0, 0, 100], "rotation": [1, 0, 0, 0], "fov": 1.2},
  {"time": 0.5, "location": [50, 25, 120], "rotation": [0.9239, 0, 0.3827, 0], "fov": 1.0},
  {"time": 1, "location": [100, 0, 140], "rotation": [0.7071, 0, 0.7071, 0], "fov": 0.8}
])";

constexpr const char* malformedKey = R"([
  {"time": 0, "location": [0, 0, 0], "rotation": [1, 0, 0, 0], "fov": 1},
  {"time": 1, "location": [0, 0], "rotation": [1, 0, 0, 0], "fov": 1}
])";

struct ConsoleTarget {
    TempFolder folder;
    SharedLibrary pinned;
    HostOptions options;
    std::filesystem::path flycueFolder;

    ConsoleTarget() {
        std::filesystem::path data = folder.path() / "data";
        folder.write("data/flycue/shot.json", threeKeys);
        folder.write("data/flycue/sub/keys.json", threeKeys);
        folder.write("data/flycue/bad.json", malformedKey);
        folder.write("data/flycue/broken.json", "[{\"time\": 0,");
        folder.write("data/flycue/empty.json", "");
        flycueFolder = data / "flycue";
        options.dataDir = data.string();
        options.modulePath = (programFolder() / moduleFileName("flycue")).string();
        // Each session loads and unloads the module; kept open here, it stays
        // mapped, so that a session costs no dlopen.
        require(pinned.open(options.modulePath), "the module loads", pinned.error());
    }
};

ConsoleTarget& consoleTarget() {
    static ConsoleTarget target;
    return target;
}

// Parsed as the host parses its numbers.
bool hostNumber(const std::string& text, double& value) {
    std::optional<double> parsed = strictDouble(text);
    value = parsed.value_or(0.0);
    return parsed.has_value();
}

// A capture's name: a file of its own under "flycue", never one elsewhere on
// this machine nor one of the target's files.
bool captureName(const std::string& text) {
    std::filesystem::path name(text);
    if (name.has_root_path() || text.rfind("capture", 0) != 0) {
        return false;
    }
    for (const std::filesystem::path& part : name) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Lines that are valid requests for unbounded work are left out: frames
// beyond the budget, and files elsewhere on this machine (a device or a
// fifo reads for ever); and captures and probes that would write over files
// the sessions need or that are not the fuzzer's.
bool boundedRequest(const std::vector<std::string>& words,
                    const std::filesystem::path& flycueFolder, double& framesLeft) {
    if (words.empty()) {
        return true;
    }
    const std::string& command = words.front();
    double frames = 0.0;
    if (command == "replay_play" && words.size() == 2 && hostNumber(words[1], frames)) {
        frames *= HostOptions{}.renderFps;
    } else if (command == "render" && words.size() <= 2) {
        frames = 1.0;
        if (words.size() == 2 && !hostNumber(words[1], frames)) {
            return true;
        }
    } else if (command == pluginCommand(CommandId::captureStart).name && words.size() == 2) {
        return captureName(words[1]);
    } else if (command == pluginCommand(CommandId::probe).name && words.size() <= 2) {
        // A probe writes its file as a capture does: only under a name of its own.
        return words.size() == 2 && captureName(words[1]);
    } else if (command == pluginCommand(CommandId::load).name && words.size() == 2) {
        std::filesystem::path name(words[1]);
        if (name.has_root_path()) {
            return false;
        }
        for (const std::filesystem::path& part : name) {
            if (part == "..") {
                return false;
            }
        }
        // A name not found under "flycue" is opened as typed, relative to
        // the fuzzer's current folder, which holds anything at all.
        std::error_code ignored;
        return std::filesystem::exists(flycueFolder / name, ignored) ||
               !std::filesystem::exists(name, ignored);
    } else {
        return true;
    }
    if (frames > framesLeft) {
        return false;
    }
    if (frames > 0.0) {
        framesLeft -= frames;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    consoleTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ConsoleTarget& target = consoleTarget();
    std::ostringstream out;
    std::ostringstream err;
    HostSession session(target.options, out, err);
    require(session.start(), "the host session starts", err.str());

    std::string_view input(reinterpret_cast<const char*>(data), size);
    double framesLeft = frameBudget;
    while (!input.empty()) {
        std::size_t end = input.find('\n');
        std::string line(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (boundedRequest(splitConsoleLine(line), target.flycueFolder, framesLeft)) {
            session.runLine(line);
        }
    }
    session.finish();
    // What a session captured or probed goes with it, so that every input
    // starts alike.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(target.flycueFolder, ignored)) {
        if (entry.path().filename().string().rfind("capture", 0) == 0) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    return 0;
}

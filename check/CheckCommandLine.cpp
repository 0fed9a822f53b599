#include "CheckCommandLine.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "AnimationCheck.h"
#include "ConsoleFormat.h"
#include "GameRates.h"
#include "PlacementRules.h"
#include "ProgramVersion.h"
#include "StrictNumber.h"

const std::string checkUsage = fmt::format(
    "usage: flycue-check [options] FILE...\n"
    "\n"
    "Reads each animation file exactly as the flycue_load command does and\n"
    "prints a summary of its keys and what will not play as it looks. Keys are\n"
    "numbered from 0 in the order the module reads them (for a top-level object,\n"
    "by member name).\n"
    "\n"
    "options:\n"
    "  --scale S          also give the locations in game units at flycue_scale S\n"
    "                     (the camera poses in messages use S too; default {})\n"
    "  --rotation P Y R   place the shot as flycue_rotation P Y R does, three whole\n"
    "                     numbers (default 0 0 0)\n"
    "  --render-fps N     the frame rate the shot is rendered at (default: {});\n"
    "                     keys spaced wider than a frame make the camera step\n"
    "  --strict           exit with 1 when there are warnings\n"
    "  --help             show this text\n"
    "  --version          show the plug-in's and the Blender add-on's versions\n"
    "  --                 end of options: every word after it is a file\n"
    "\n"
    "Keys that put the camera below the standard arena's floor or outside its\n"
    "walls, ceiling and goals at that scale and rotation are warned about.\n"
    "\n"
    "exit status: 0 when every file loads (warnings allowed), 1 when a file\n"
    "cannot be loaded or checked (memory ran out) or, with --strict, has\n"
    "warnings, 2 for bad usage.\n",
    defaultAnimationScale, defaultRenderFps);

namespace {

// Standard output is checked after its last write.
int flushed(std::ostream& out, std::ostream& err, int status) {
    out.flush();
    if (!out) {
        err << "flycue-check: writing standard output failed\n";
        return status == 0 ? 1 : status;
    }
    return status;
}

// Text from the command line, shown as every program shows text from outside.
std::string shown(const std::string& text) {
    return formatConsoleLine("{}", QuotedText{text});
}

int checkFiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CheckSettings settings;
    std::vector<std::string> files;
    auto usageError = [&](const std::string& message) {
        err << "flycue-check: " << message << " (see flycue-check --help)\n";
        return 2;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            out << checkUsage;
            return flushed(out, err, 0);
        } else if (arg == "--version") {
            out << programVersionText("flycue-check");
            return flushed(out, err, 0);
        } else if (arg == "--strict") {
            settings.strict = true;
        } else if (arg == "--rotation") {
            if (i + 3 >= args.size()) {
                return usageError("--rotation needs three values: pitch, yaw and roll");
            }
            std::int32_t parts[3];
            for (std::int32_t& part : parts) {
                const std::string& text = args[++i];
                std::optional<double> value = strictDouble(text);
                if (!value || *value != std::trunc(*value) || *value < INT32_MIN ||
                    *value > INT32_MAX) {
                    return usageError("--rotation needs whole numbers in the 32-bit range, not \"" +
                                      shown(text) + "\"");
                }
                part = static_cast<std::int32_t>(*value);
            }
            settings.rotation = {parts[0], parts[1], parts[2]};
        } else if (arg == "--scale" || arg == "--render-fps") {
            if (i + 1 >= args.size()) {
                return usageError(shown(arg) + " needs a value");
            }
            const std::string& text = args[++i];
            if (arg == "--scale") {
                std::optional<float> scale = strictFloat(text);
                if (!scale) {
                    return usageError("--scale needs a number in the float range, not \"" +
                                      shown(text) + "\"");
                }
                settings.scale = *scale;
            } else {
                std::optional<double> fps = strictDouble(text);
                if (!fps || *fps <= 0.0) {
                    return usageError("--render-fps needs a positive number, not \"" + shown(text) +
                                      "\"");
                }
                settings.renderFps = *fps;
            }
        } else {
            return usageError("unknown option " + shown(arg));
        }
    }
    if (files.empty()) {
        return usageError("no file to check");
    }
    int status = 0;
    for (const std::string& file : files) {
        FileCheckResult result = checkAnimationFile(file, settings, out);
        if (!result.loaded || !result.checked || (settings.strict && result.warnings > 0)) {
            status = 1;
        }
    }
    return flushed(out, err, status);
}

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return checkFiles(args, out, err);
    } catch (const std::bad_alloc&) {
        // Each file's check reports its own when it can; this is memory that
        // ran out around them, for the options, the usage text or those lines.
        err << "flycue-check: not enough memory\n";
        return 1;
    }
}

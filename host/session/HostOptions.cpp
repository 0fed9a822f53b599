/*
 * Turns the command line into a HostOptions value, or into one error message and no options.
 * parseHostOptions walks the words with an index that takeOption moves past the values it
 * consumes, so each pass of the loop starts on a fresh option or script name. View options are
 * offered to readViewOption first, and the rest are handled here. Rules that join several options
 * are checked after the last word, so their order on the command line does not matter. Help and
 * version are only recorded as flags for the caller to act on.
 */
#include "HostOptions.h"

#include <fmt/format.h>

#include "ConsoleFormat.h"
#include "RequestLimits.h"
#include "StrictNumber.h"

// The defaults and limits are filled in from the constants the program itself uses, so changing a
// constant changes the text too. The 1/86400 is typed out by hand and has to follow minRenderFps.
// Braces mark placeholders here, so a literal one would have to be doubled.
const std::string hostUsage = fmt::format(
    "usage: flycue-host [options] [SCRIPT | -]\n"
    "       flycue-host --preview NAME.json [--scale S] [--rotation P Y R] [--start-time T]\n"
    "\n"
    "Loads the flycue module into a simulated game and runs console lines:\n"
    "those of each -e, then those of SCRIPT (or of standard input when no -e\n"
    "and no SCRIPT is given, or SCRIPT is -). Standard output carries exactly\n"
    "the lines the plug-in logs.\n"
    "\n"
    "options:\n"
    "  -e LINE            run LINE (repeatable, in order)\n"
    "  --module PATH      the plug-in module to load (default: flycue beside this program)\n"
    "  --data-dir DIR     the host's data folder (default: ./data)\n"
    "  --render-fps N     frames rendered per second of playback (default: {renderFps})\n"
    "  --replay-hz N      the replay's own tick rate (default: {replayHz})\n"
    "  --trace FILE       write a CSV row per rendered frame\n"
    "  --plot FILE.svg    draw the camera path the plug-in set\n"
    "  --view FILE.svg    draw what the game camera saw where the plug-in set it: a\n"
    "                     contact sheet of the standard arena in its perspective\n"
    "  --view-every S     seconds of animation time between two tiles (default: {every})\n"
    "  --view-video FILE.mp4  draw every rendered frame so, encoded by ffmpeg\n"
    "  --encoder-wait S   seconds the encoder may go without taking a frame or\n"
    "                     writing its file before it is given up (default: {encoderWait})\n"
    "  --view-points FILE.csv  where the view puts each arena vertex, per frame set\n"
    "  --aspect W:H       the game window's shape for the views (default: "
    "{aspectWidth}:{aspectHeight})\n"
    "  --preview NAME.json  load the file (wherever it lies), play it whole through\n"
    "                     the replay and write NAME-path.svg and NAME-view.svg beside\n"
    "                     it (--plot and --view choose others); no -e and no SCRIPT\n"
    "  --scale S, --rotation P Y R, --start-time T\n"
    "                     with --preview: place the shot first, each value read as\n"
    "                     flycue_scale, flycue_rotation and flycue_start_time read theirs\n"
    "  --help             show this text\n"
    "  --version          show the plug-in's and the Blender add-on's versions\n"
    "  --                 end of options: the next word is the script\n"
    "\n"
    "One replay_play plays at most a day ({maxPlaySeconds} s) and one render draws at most\n"
    "{maxFrames} frames; --render-fps and --replay-hz go up to {maxRate}, and --render-fps\n"
    "is at least a frame a day (1/86400).\n"
    "\n"
    "exit status: 0 when the session ran and every output was written; 1 when an\n"
    "output could not be written, the module could not be loaded, or a line of\n"
    "-e or of a script (standard input included, unless it is a terminal) printed\n"
    "an Error: line; 2 for bad usage or a script that cannot be read; "
    "130 or 143\n"
    "when stopped by Ctrl-C or a termination signal.\n",
    fmt::arg("renderFps", defaultRenderFps), fmt::arg("replayHz", defaultReplayHz),
    fmt::arg("every", ViewOptions{}.every), fmt::arg("encoderWait", ViewOptions{}.encoderWait),
    fmt::arg("aspectWidth", ViewOptions{}.aspectWidth),
    fmt::arg("aspectHeight", ViewOptions{}.aspectHeight),
    fmt::arg("maxPlaySeconds", requestLimits::maxPlaySeconds),
    fmt::arg("maxFrames", requestLimits::maxFrames), fmt::arg("maxRate", requestLimits::maxRate));

namespace {

// The option at args[i] and, for those that take one, its value; false with
// the reason in error on a usage error.
bool takeOption(const std::vector<std::string>& args, std::size_t& i, HostOptions& options,
                std::string& error) {
    // Only notViewOption lets the word go on to the tests below. Any other result settles it: read
    // is success, the rest is a usage error.
    ViewOptionRead view = readViewOption(args, i, options.view, error);
    if (view != ViewOptionRead::notViewOption) {
        return view == ViewOptionRead::read;
    }
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
        options.help = true;
        return true;
    }
    if (arg == "--version") {
        options.version = true;
        return true;
    }
    // The preview's placement: the words go to the plug-in's commands as typed.
    const std::size_t words = arg == "--rotation"                                               ? 3
                              : arg == "--preview" || arg == "--scale" || arg == "--start-time" ? 1
                                                                                                : 0;
    if (words > 0) {
        // i + words is the index of the last value and must lie inside args. With --rotation at
        // index 0 and two values there are 3 words, and 0 + 3 >= 3 is refused; a third value makes
        // 4 and passes. The values are taken as they stand, so a leading minus, as in -90, does
        // not make one an option.
        if (i + words >= args.size()) {
            error = words == 3 ? "--rotation needs three values: pitch, yaw and roll"
                               : fmt::format("{} needs a value", arg);
            return false;
        }
        // Whichever of the four options comes first creates the preview, so --scale may precede
        // --preview. A preview left without a file is caught in parseHostOptions.
        if (!options.preview) {
            options.preview.emplace();
        }
        PreviewOptions& preview = *options.preview;
        if (arg == "--preview") {
            if (args[i + 1].empty()) {
                error = "--preview needs the name of an animation file";
                return false;
            }
            preview.file = args[++i];
        } else if (arg == "--scale") {
            preview.scale = args[++i];
        } else if (arg == "--start-time") {
            preview.startTime = args[++i];
        } else {
            // The range is half open: with i at 2 it copies args[3], args[4] and args[5]. assign
            // replaces the words of an earlier --rotation, so the last one given wins.
            preview.rotation.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    args.begin() + static_cast<std::ptrdiff_t>(i) + 4);
            // Leaves i on the last value, since the loop in parseHostOptions steps past it.
            i += 3;
        }
        return true;
    }
    bool takesText = arg == "-e" || arg == "--module" || arg == "--data-dir" || arg == "--trace" ||
                     arg == "--plot";
    bool takesRate = arg == "--render-fps" || arg == "--replay-hz";
    if (!takesText && !takesRate) {
        error = fmt::format("unknown option {}", QuotedText{arg});
        return false;
    }
    if (i + 1 >= args.size()) {
        error = fmt::format("{} needs a value", arg);
        return false;
    }
    const std::string& text = args[++i];
    if (takesText) {
        // Each -e adds a line, whereas a repeated path option overwrites the earlier path. The
        // conditional below picks a field, not a copy, because its branches are all string
        // members, so the assignment lands in options.
        if (arg == "-e") {
            options.lines.push_back(text);
        } else {
            (arg == "--module"     ? options.modulePath
             : arg == "--data-dir" ? options.dataDir
             : arg == "--trace"    ? options.tracePath
                                   : options.plotPath) = text;
        }
        return true;
    }
    std::optional<double> rate = strictDouble(text);
    // The test is on the range the rate must lie in, negated as a whole, so that text that is no
    // number and a NaN, which fails each comparison, are refused together.
    if (arg == "--render-fps" &&
        !(rate && *rate >= requestLimits::minRenderFps && *rate <= requestLimits::maxRate)) {
        // A slower rate renders no frame in any request.
        error = fmt::format(
            "--render-fps needs a rate from one frame a day (1/86400) up to {}, not \"{}\"",
            requestLimits::maxRate, QuotedText{text});
        return false;
    }
    // A --render-fps value has passed its own test by now, so in effect this one decides for
    // --replay-hz, which has no lower limit beyond being above zero.
    if (!rate || !(*rate > 0.0 && *rate <= requestLimits::maxRate)) {
        error = fmt::format("{} needs a positive number up to {}, not \"{}\"", arg,
                            requestLimits::maxRate, QuotedText{text});
        return false;
    }
    (arg == "--render-fps" ? options.renderFps : options.replayHz) = *rate;
    return true;
}

}  // namespace

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    HostOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first -- ends the options. After it, words that start with a dash are script
        // names too: in "-- -e" the script is the file -e. A lone "-" is never an option; it goes
        // to the script branch and stands for standard input.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg != "-" && arg.size() > 1 && arg[0] == '-') {
            if (!takeOption(args, i, options, error)) {
                return std::nullopt;
            }
        } else if (options.script) {
            // "-" counts as a script as well, so it cannot be combined with a file name.
            error = fmt::format("only one script may be given (got {} and {})",
                                QuotedText{*options.script}, QuotedText{arg});
            return std::nullopt;
        } else {
            options.script = arg;
        }
    }
    // Runs for --help too: --help with a stray --scale is a usage error, not a request for the
    // text.
    if (options.preview) {
        if (!options.preview->file) {
            error = "--scale, --rotation and --start-time place the shot of --preview NAME.json";
            return std::nullopt;
        }
        // Each of these would bring console lines of its own into a session that the preview
        // drives alone.
        if (!options.lines.empty() || options.script) {
            error = "--preview plays its file alone: it takes no -e and no script";
            return std::nullopt;
        }
    }
    return options;
}

/*
 * Recognises the camera view's command-line options one at a time, checks their values and stores
 * them in ViewOptions. The caller walks the argument list and passes its index. The result tells
 * it whether to try other options, go on, or stop with the message in error.
 */
#include "ViewOptions.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "ConsoleFormat.h"

namespace {

// Windows further from square than this leave no room to draw in.
constexpr double aspectLimit = 8.0;
// An hour: any longer is no bound on a wait.
constexpr double maxEncoderWait = 3600.0;

// The whole text must be a number: "1.5s", an empty text, "inf" and "0" are all refused. value may
// already hold a parsed number when this returns false, as with "-3", so it counts only after
// true.
bool readPositive(std::string_view text, double& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) &&
           value > 0.0;
}

}  // namespace

// On read, i is left on the value, so the caller's own step moves to the next option. For
// notViewOption, i, view and error are untouched.
ViewOptionRead readViewOption(const std::vector<std::string>& args, std::size_t& i,
                              ViewOptions& view, std::string& error) {
    const std::string& name = args[i];
    if (name != "--view" && name != "--view-video" && name != "--view-points" &&
        name != "--view-every" && name != "--aspect" && name != "--encoder-wait") {
        return ViewOptionRead::notViewOption;
    }
    if (i + 1 >= args.size()) {
        error = fmt::format("{} needs a value", name);
        return ViewOptionRead::failed;
    }
    const std::string& value = args[++i];
    if (name == "--view" || name == "--view-video" || name == "--view-points") {
        std::string& target = name == "--view"         ? view.sheetPath
                              : name == "--view-video" ? view.videoPath
                                                       : view.pointsPath;
        target = value;
        if (value.empty()) {
            error = fmt::format("{} needs a file name", name);
            return ViewOptionRead::failed;
        }
    } else if (name == "--view-every") {
        if (!readPositive(value, view.every)) {
            error = fmt::format("--view-every needs a positive number of seconds, not \"{}\"",
                                QuotedText{value});
            return ViewOptionRead::failed;
        }
    } else if (name == "--encoder-wait") {
        // The limit is tested after parsing, so view.encoderWait may hold the refused number when
        // this fails.
        if (!readPositive(value, view.encoderWait) || view.encoderWait > maxEncoderWait) {
            error = fmt::format(
                "--encoder-wait needs a positive number of seconds up to {}, not \"{}\"",
                maxEncoderWait, QuotedText{value});
            return ViewOptionRead::failed;
        }
    } else {
        std::size_t colon = value.find(':');
        double w = 0.0, h = 0.0;
        // Splits at the first colon: "16:9" gives 16 and 9, while "16:9:1" fails because "9:1" is
        // not wholly a number.
        if (colon == std::string::npos ||
            !readPositive(std::string_view(value).substr(0, colon), w) ||
            !readPositive(std::string_view(value).substr(colon + 1), h)) {
            error = fmt::format("--aspect needs WIDTH:HEIGHT, two positive numbers, not \"{}\"",
                                QuotedText{value});
            return ViewOptionRead::failed;
        }
        // Both ratios are tested so that tall windows are bounded like wide ones: 8:1 and 1:8
        // pass, 1:9 does not.
        if (w / h > aspectLimit || h / w > aspectLimit) {
            error = fmt::format("--aspect {} is further from square than {}:1", QuotedText{value},
                                aspectLimit);
            return ViewOptionRead::failed;
        }
        // Stored only after every check, so a refused aspect leaves the earlier one in place.
        view.aspectWidth = w;
        view.aspectHeight = h;
    }
    return ViewOptionRead::read;
}

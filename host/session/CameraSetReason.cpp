/*
 * Sorts rendered frames into tallies and turns the tallies into one clause saying why the camera
 * was never set. Frame by frame, addFrame gives each replay frame without a set camera one cause,
 * judged by the settings as they stood then. Later, text words the causes that have a count,
 * taking some details from the settings passed to it at that moment. A single frame with the
 * camera set makes text return an empty string, whatever the tallies hold.
 */
#include "CameraSetReason.h"

#include <algorithm>
#include <cmath>

#include "ConsoleFormat.h"
#include "KeySelection.h"
#include "SvgWriter.h"

void CameraSetReason::addFrame(const hostsim::FrameRecord& record, float animationTime,
                               const DispatchedSettings& settings) {
    ++frames_;
    if (record.cameraSet) {
        ++set_;
    }
    if (!record.inReplay || record.cameraSet) {
        return;
    }
    // Counts only replay frames on which the camera was not set. Each of them also raises one
    // entry of counts_ below, so the entries add up to inReplay_.
    ++inReplay_;
    const std::optional<DispatchedSettings::LoadedKeys>& keys = settings.keys();
    // The first condition that holds wins, and keys is dereferenced only once it is known to hold
    // a value. Here noKeyDue is provisional: the test below may replace it.
    Cause cause = !keys                   ? noAnimation
                  : keys->count == 0      ? noKeys
                  : !settings.activated() ? notActivated
                                          : noKeyDue;
    // A key is due from the earliest key time (and 0) to a little past the
    // latest (KeySelection.h): within that span the host cannot tell which key.
    if (cause == noKeyDue && !std::isnan(keys->earliest) && animationTime >= 0.0f &&
        animationTime >= keys->earliest && !isPastTheEnd(animationTime, keys->latest)) {
        // With keys from 1 s to 5 s, a frame at 3 s becomes unknown at scale 1 and scaleNotFinite
        // at an infinite scale, while one at 0.5 s stays noKeyDue.
        cause = std::isfinite(settings.scale()) ? unknown : scaleNotFinite;
        scale_ = settings.scale();
    }
    if (cause == noKeyDue && std::isfinite(animationTime)) {
        bool first = counts_[noKeyDue] == 0;
        timeLow_ = first ? animationTime : std::min(timeLow_, animationTime);
        timeHigh_ = first ? animationTime : std::max(timeHigh_, animationTime);
    }
    ++counts_[cause];
}

std::string CameraSetReason::text(const DispatchedSettings& settings) const {
    if (set_ > 0) {
        return "";
    }
    if (frames_ == 0) {
        return "no frame was rendered (replay_play plays the replay)";
    }
    if (inReplay_ == 0) {
        return "no replay was playing (replay_start starts one)";
    }
    std::string text;
    // Unknown frames count here although they get no words: with 10 frames of noKeyDue and 5
    // unknown, the only clause still ends in "on 10 of them".
    const bool several =
        std::count_if(counts_.begin(), counts_.end(), [](std::uint64_t n) { return n > 0; }) > 1;
    for (int cause = 0; cause < causes; ++cause) {
        if (counts_[static_cast<std::size_t>(cause)] == 0) {
            continue;
        }
        std::string part;
        switch (cause) {
            case noAnimation:
                part = settings.loadFailed() ? "the animation file did not load (the plug-in's "
                                               "line says why)"
                                             : "no animation was loaded (flycue_load)";
                break;
            case noKeys:
                part = "the animation loaded has no keys";
                break;
            case notActivated:
                part = "the plug-in was not activated (flycue_activate)";
                break;
            case scaleNotFinite:
                part = "at scale " + consoleFloat(scale_) +
                       " no pose is finite, and the plug-in leaves the camera as it is";
                break;
            case unknown:
                // This continues the for loop, so nothing is appended; if every counted frame is
                // unknown, the result is empty.
                continue;  // the host cannot tell: nothing said of these frames
            case noKeyDue: {
                part = "no key was due at the animation time, " + secondsText(timeLow_) + " to " +
                       secondsText(timeHigh_);
                const std::optional<DispatchedSettings::LoadedKeys>& keys = settings.keys();
                if (keys && !std::isnan(keys->earliest)) {
                    part += " (the keys run from " + secondsText(keys->earliest) + " to " +
                            secondsText(keys->latest) + "; none shows before 0 s)";
                }
                break;
            }
        }
        if (several) {
            part += " on " + std::to_string(counts_[static_cast<std::size_t>(cause)]) + " of them";
        }
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

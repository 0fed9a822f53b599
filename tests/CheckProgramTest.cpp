/*
 * The tests run the whole checker through runCheck, in this process, with its arguments and two
 * streams, and compare its exit status and exact output. Small helpers build the JSON shots and
 * pick the warnings out of the report. Two tests call findProblems directly, for long shots and
 * for times that JSON cannot hold. Others compare the checker's error line with the one the plugin
 * gives for the same file, or make allocations and output fail to see that the program still ends
 * in an orderly way.
 */
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckCommandLine.h"
#include "CheckFindings.h"
#include "support/AllocationCounter.h"
#include "support/FailingStreams.h"
#include "support/FixedOutput.h"
#include "support/OrbitShot.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

namespace {

// The status is 0 when the files load, 1 when one does not, when --strict meets a warning, or when
// memory or standard output fails, and 2 when the command line is wrong.
struct CheckRun {
    int status;
    std::string out;
    std::string err;
};

// The arguments leave out the program's name. The status is taken first, because the streams hold
// their text only after the run.
CheckRun runCheckWith(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    int status = runCheck(args, out, err);
    return {status, out.str(), err.str()};
}

// The values are passed as text, not as floats, so that a case controls the digits in the file:
// "-0.0", "1e39" or "0.016666668" arrive exactly as written. The defaults cause no finding by
// themselves: a point inside the arena, no rotation, and a field of view of 1 rad, about 57
// degrees.
std::string key(const std::string& time, const std::string& location = "[1, 2, 3]",
                const std::string& rotation = "[1, 0, 0, 0]", const std::string& fov = "1") {
    return "{\"time\": " + time + ", \"location\": " + location + ", \"rotation\": " + rotation +
           ", \"fov\": " + fov + "}";
}

std::string keys(const std::vector<std::string>& list) {
    std::string text = "[";
    for (const std::string& item : list) {
        // At the first item the text is just the opening bracket, so its length of 1 means no
        // comma yet.
        text += (text.size() > 1 ? ",\n" : "\n") + item;
    }
    return text + "\n]\n";
}

// The prefix is 11 characters long, two spaces and "warning: ", and substr(11) removes it. A
// search with rfind from position 0 matches only at the start of a line. The closing tally, such
// as "  1 warning", has no colon and is not picked up.
std::vector<std::string> warningLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  warning: ", 0) == 0) {
            lines.push_back(line.substr(11));
        }
    }
    return lines;
}

TEST(CheckProgramTest, EachKindOfFindingIsReportedWithItsKey) {
    struct Case {
        const char* note;
        std::string json;
        std::vector<std::string> args;
        std::vector<std::string> warnings;
    };
    // One frame a second, unless the case is about spacing, so that only the
    // finding under test shows.
    const std::vector<std::string> slow{"--render-fps", "1"};
    // A negative time is accepted up to half the interval to the next key: -1 before 1 is exactly
    // half of 2 s, while -1.5 before 1 exceeds half of 2.5 s and is reported. Its spacing then
    // counts from 0, so 1 s at one frame a second is no gap. Values can overflow later than at
    // reading: 1e37 is a valid float, but times a scale of 100, or in degrees, it passes the
    // largest float, about 3.4e38.
    const Case cases[] = {
        {"sorted keys, one a frame, find nothing", keys({key("0"), key("1"), key("2")}), slow, {}},
        {"a time earlier than the key before it",
         keys({key("0"), key("2"), key("1")}),
         slow,
         {"key 2: time 1.0 s comes after 2.0 s (key 1): the module shows the latest key at or "
          "before each moment, not the next one in the file"}},
        {"a repeated time: the later key is never shown",
         keys({key("0"), key("1"), key("1")}),
         slow,
         {"key 2: time 1.0 s repeats key 1's: the first key of a time is the one shown, key 2 "
          "never is"}},
        {"-0.0 is the same time as 0.0, and not negative",
         keys({key("0"), key("-0.0"), key("1")}),
         slow,
         {"key 1: time -0.0 s repeats key 0's: the first key of a time is the one shown, key 1 "
          "never is"}},
        {"a negative time behind a key at 0 is never shown",
         keys({key("-1"), key("0"), key("1")}),
         slow,
         {"key 0: time -1.0 s is negative: it is never shown, the animation's clock starts at 0"}},
        {"the latest negative key stands in until the first key after 0; the gap counts from 0",
         keys({key("-2"), key("-1.5"), key("1")}),
         slow,
         {"key 0: time -2.0 s is negative: it is never shown, the animation's clock starts at 0",
          "key 1: time -1.5 s is negative: it is shown from 0 s until key 2 is due at 1.0 s"}},
        {"a key centred on its frame, half a key interval before 0, is what an exporter means",
         keys({key("-0.008333334", "[0, 0, 0]"), key("0.008333334", "[1, 0, 0]"),
               key("0.025", "[2, 0, 0]")}),
         {},
         {}},
        {"exactly half an interval before 0 at a coarser rate",
         keys({key("-1"), key("1", "[2, 0, 0]")}),
         slow,
         {}},
        {"a time beyond the float range becomes inf",
         keys({key("0"), key("1"), key("1e39")}),
         slow,
         {"key 2: time is inf: never shown, and the animation never ends: the last key shown "
          "stays on the camera"}},
        {"an infinite location spreads to the whole camera location",
         keys({key("0"), key("1", "[1e39, 2, 3]")}),
         slow,
         {"key 1: location x is inf: the module leaves the camera as it is while this key is "
          "shown"}},
        {"an infinite rotation component",
         keys({key("0"), key("1", "[1, 2, 3]", "[1, 0, -1e39, 0]")}),
         slow,
         {"key 1: rotation y is -inf: the module leaves the camera as it is while this key is "
          "shown"}},
        {"an infinite field of view is not also out of range",
         keys({key("0", "[1, 2, 3]", "[1, 0, 0, 0]", "1e39")}),
         slow,
         {"key 0: fov is inf: the module leaves the camera as it is while this key is shown"}},
        {"a zero quaternion",
         keys({key("0", "[1, 2, 3]", "[0, 0, 0, 0]")}),
         slow,
         {"key 0: rotation (0.0, 0.0, 0.0, 0.0) is zero: no orientation; the module leaves the "
          "camera as it is while this key is shown"}},
        {"a quaternion too short for the module's float arithmetic",
         keys({key("0"), key("1", "[1, 2, 3]", "[1e-12, 0, 0, 0]")}),
         slow,
         {"key 1: rotation (1e-12, 0.0, 0.0, 0.0) is near zero (length 1e-12): no usable "
          "orientation; the module leaves the camera as it is while this key is shown"}},
        {"finite values whose pose is beyond the float range: the location at the scale, the "
         "fov in degrees",
         keys({key("0"), key("1", "[1, 1e37, 3]"), key("2", "[1, 2, 3]", "[1, 0, 0, 0]", "1e37")}),
         slow,
         {"key 1: location (1.0, 1e+37, 3.0) at scale 100.0 is beyond the float range in the "
          "game: the module leaves the camera as it is while this key is shown",
          "key 2: fov 1e+37 rad is beyond the float range in degrees: the module leaves the "
          "camera as it is while this key is shown"}},
        {"a one-frame export: its one key half a frame before 0 is shown from 0 s",
         keys({key("-0.008333334")}),
         {},
         {}},
        {"a lone key more than 0.05 s before 0 ends before the clock starts",
         keys({key("-0.06")}),
         {},
         {"key 0: time -0.06 s is negative: it is never shown, the animation's clock starts at 0"}},
        {"fields of view at and beyond 0 and 180 degrees; 3.1 rad is inside",
         keys({key("0", "[1, 2, 3]", "[1, 0, 0, 0]", "0"),
               key("1", "[1, 2, 3]", "[1, 0, 0, 0]", "-0.5"),
               key("2", "[1, 2, 3]", "[1, 0, 0, 0]", "3.1"),
               key("3", "[1, 2, 3]", "[1, 0, 0, 0]", "3.2")}),
         slow,
         {"key 0: fov 0.0 rad is 0.0 degrees, outside 0 to 180: not a field of view the game can "
          "show",
          "key 1: fov -0.5 rad is -28.647888 degrees, outside 0 to 180: not a field of view the "
          "game can show",
          "key 3: fov 3.2 rad is 183.34648 degrees, outside 0 to 180: not a field of view the "
          "game can show"}},
        {"keys a tenth of a second apart step at 60 fps",
         keys({key("0", "[0, 0, 0]"), key("0.1", "[1, 0, 0]"), key("0.2", "[2, 0, 0]")}),
         {},
         {"keys 0 and 1: 0.1 s apart (0.0 to 0.1 s), more than a frame at 60 fps: the camera "
          "holds key 0 for about 6 frames, then jumps",
          "keys 1 and 2: 0.1 s apart (0.1 to 0.2 s), more than a frame at 60 fps: the camera "
          "holds key 1 for about 6 frames, then jumps"}},
        {"the spacing follows time order, not file order, and --render-fps",
         keys({key("0.5"), key("0"), key("0.25")}),
         {"--render-fps", "4"},
         {"key 1: time 0.0 s comes after 0.5 s (key 0): the module shows the latest key at or "
          "before each moment, not the next one in the file"}},
        {"a camera that holds still between keys a frame of 24 fps apart does not jump",
         keys({key("0"), key("0.041666668"), key("0.083333336"), key("0.125", "[1, 2, 4]")}),
         {},
         {"keys 2 and 3: 0.0416667 s apart (0.083333336 to 0.125 s), more than a frame at 60 "
          "fps: the camera holds key 2 for about 2 frames, then jumps"}},
        {"past 256 s the float steps of i / 60 are wider than a thousandth of a frame",
         keys({key("599.9667", "[0, 0, 0]"), key("599.98334", "[1, 0, 0]"),
               key("600", "[2, 0, 0]")}),
         {},
         {}},
        {"a real gap there is still one",
         keys({key("600", "[0, 0, 0]"), key("600.05", "[1, 0, 0]")}),
         {},
         {"keys 0 and 1: 0.0499878 s apart (600.0 to 600.05 s), more than a frame at 60 fps: "
          "the camera holds key 0 for about 3 frames, then jumps"}},
        {"keys at float times i / 60 are one a frame at 60 fps",
         keys({key("0"), key("0.016666668"), key("0.033333335"), key("0.05")}),
         {},
         {}},
        {"beyond five findings of a kind only their number is given",
         keys({key("0"), key("0"), key("0"), key("0"), key("0"), key("0"), key("0"), key("0")}),
         slow,
         {"key 1: time 0.0 s repeats key 0's: the first key of a time is the one shown, key 1 "
          "never is",
          "key 2: time 0.0 s repeats key 0's: the first key of a time is the one shown, key 2 "
          "never is",
          "key 3: time 0.0 s repeats key 0's: the first key of a time is the one shown, key 3 "
          "never is",
          "key 4: time 0.0 s repeats key 0's: the first key of a time is the one shown, key 4 "
          "never is",
          "key 5: time 0.0 s repeats key 0's: the first key of a time is the one shown, key 5 "
          "never is",
          "2 more repeated times"}},
        {"an empty animation never sets the camera",
         "[]",
         {},
         {"no keys: the module never sets the camera"}},
        {"a key 3 m under the floor",
         keys({key("0", "[1, 2, -3]")}),
         slow,
         {"key 0: the camera is 300 game units below the floor (3 file units at scale 100.0)"}},
        {"19 m behind a goal's back wall, well beside the goal",
         keys({key("0", "[25, 70.2, 5]")}),
         slow,
         {"key 0: the camera is 1900 game units outside the arena, beyond the orange goal's back "
          "wall (19 file units at scale 100.0)"}},
        {"as far behind the wall, behind the goal: the goal is nearer",
         keys({key("0", "[0, 70.2, 5]")}),
         slow,
         {"key 0: the camera is 1020 game units outside the arena, beyond the orange goal (10.2 "
          "file units at scale 100.0)"}},
        {"inside a goal is inside the arena", keys({key("0", "[0, 55, 3]")}), slow, {}},
        {"above the ceiling",
         keys({key("0", "[0, 0, 25]")}),
         slow,
         {"key 0: the camera is 456 game units outside the arena, above the ceiling (4.56 file "
          "units at scale 100.0)"}},
        {"the file's x is the game's mirrored",
         keys({key("0", "[45, 0, 5]")}),
         slow,
         {"key 0: the camera is 404 game units outside the arena, beyond the side wall at x "
          "-4096 (4.04 file units at scale 100.0)"}},
        {"a cut corner",
         keys({key("0", "[40, 45, 5]")}),
         slow,
         {"key 0: the camera is 308.299 game units outside the arena, beyond a corner wall "
          "(3.08299 file units at scale 100.0)"}},
        {"a run of keys, at its farthest",
         keys({key("0", "[0, 0, -1]"), key("1", "[0, 0, -2]"), key("2"), key("3", "[0, 0, -0.5]")}),
         slow,
         {"keys 0 to 1: the camera is below the floor, at most 200 game units under it at key 1 (2 "
          "file units at scale 100.0)",
          "key 3: the camera is 50 game units below the floor (0.5 file units at scale 100.0)"}},
        {"placed as the console places it: --scale and --rotation",
         keys({key("0", "[0, 18, 2]")}),
         {"--render-fps", "1", "--scale", "250", "--rotation", "0", "16384", "0"},
         {"key 0: the camera is 404 game units outside the arena, beyond the side wall at x "
          "-4096 (1.616 file units at scale 250.0)"}},
    };
    // One folder serves all cases, since each writes shot.json anew before its run.
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::string file = folder.write("shot.json", c.json).string();
        std::vector<std::string> args = c.args;
        args.push_back(file);
        CheckRun run = runCheckWith(args);
        EXPECT_EQ(run.status, 0) << "warnings alone do not fail the check";
        EXPECT_EQ(run.err, "");
        // The number 8 is the length of ": loads,", so this compares just the start of the header
        // and leaves the key count behind it open.
        EXPECT_EQ(run.out.substr(0, file.size() + 8), file + ": loads,") << run.out;
        // The lists are compared whole and in order, so an extra warning fails as well as a
        // missing one. For the arena cases the location is first multiplied by the scale: y 70.2
        // becomes 7020 game units, 1900 past the back wall but only 1020 past the goal, and the
        // smaller distance is reported. With scale 250 and a quarter turn of yaw, y 18 becomes
        // 4500 units along x, 404 past the side wall, or 1.616 in file units.
        EXPECT_EQ(warningLines(run.out), c.warnings) << run.out;
        std::size_t count = c.warnings.size();
        // The tally is checked for none and one only, where the wording differs; an empty string
        // skips the check. The number of lines would not serve in general: eight keys at one time
        // are seven findings, but they show as five lines and one that says "2 more".
        std::string tally = count == 0 ? "  no warnings\n" : count == 1 ? "  1 warning\n" : "";
        if (!tally.empty()) {
            EXPECT_TRUE(run.out.ends_with(tally)) << run.out;
        }
    }
}

TEST(CheckProgramTest, ShotsAsExportersWriteThemFindNothing) {
    // Ten minutes at 60 keys a second: past 256 s the float times are a
    // frame apart only to float precision.
    std::vector<CameraFrame> orbit = orbitKeys(36'000);
    // The same shot with each key centred on its frame: half a key interval
    // earlier, the first one before 0.
    std::vector<CameraFrame> centred = orbit;
    // The half is subtracted in double and the result rounded to float once, as an exporter's time
    // would be. Key 0 lands at about -0.00833 s, which is half an interval before 0 and therefore
    // no finding.
    for (std::size_t i = 0; i < centred.size(); ++i) {
        centred[i].time = static_cast<float>((static_cast<double>(i) - 0.5) / 60.0);
    }
    // A camera that holds still for ten seconds at 24 keys a second.
    std::vector<CameraFrame> still(241, orbit.front());
    // 241 keys make 240 steps of 1/24 s, ten seconds in all. Each step is longer than a frame at
    // 60 fps, but the keys share one pose, so there is no jump to report.
    for (std::size_t i = 0; i < still.size(); ++i) {
        still[i].time = static_cast<float>(static_cast<double>(i) / 24.0);
    }
    // Pointers, so that lists of 36000 keys are not copied into the table.
    const std::pair<const char*, const std::vector<CameraFrame>*> shots[] = {
        {"ten minutes at 60 fps", &orbit},
        {"the same, centred on its frames", &centred},
        {"a still camera at 24 fps", &still},
    };
    for (const auto& [note, frames] : shots) {
        SCOPED_TRACE(note);
        // Called without a file or JSON between, so the float times reach the rules just as they
        // were computed above.
        CheckFindings findings = findProblems(*frames, CheckSettings{});
        EXPECT_EQ(findings.total(), 0u)
            << " findings, the first: " << (findings.shown.empty() ? "" : findings.shown[0].text);
    }
}

TEST(CheckProgramTest, NanTimesAreNeitherRepeatedNorOrdered) {
    // No JSON number reads as NaN, but the rules hold for any frame list.
    const float nan = std::nanf("");
    // The keys differ in nothing but their times, so neither pose nor spacing can add a finding.
    // The NaN keys stand between two keys at 0, which makes the rules look past them to find the
    // repeat.
    std::vector<CameraFrame> frames{
        {0.0f, {0, 0, 0}, {1, 0, 0, 0}, 1.0f},
        {nan, {0, 0, 0}, {1, 0, 0, 0}, 1.0f},
        {nan, {0, 0, 0}, {1, 0, 0, 0}, 1.0f},
        {0.0f, {0, 0, 0}, {1, 0, 0, 0}, 1.0f},
    };
    CheckSettings settings;
    CheckFindings findings = findProblems(frames, settings);
    // Both counts are asserted before shown is indexed: total also includes findings that are only
    // counted, while shown holds those with a text.
    ASSERT_EQ(findings.total(), 3u);
    ASSERT_EQ(findings.shown.size(), 3u);
    // Findings 0 and 1 belong to keys 1 and 2, the two NaN times. Each is reported as not finite
    // and nothing else, because NaN is neither equal to nor less than another time.
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(findings.shown[i].kind, CheckFinding::Kind::nonFinite);
        EXPECT_EQ(findings.shown[i].where, "key " + std::to_string(i + 1));
        EXPECT_EQ(findings.shown[i].text,
                  "time is nan: the module picks this key whenever no earlier key in the file is "
                  "due, and then no key after it can take its place");
    }
    EXPECT_EQ(findings.shown[2].kind, CheckFinding::Kind::repeatedTime);
    EXPECT_EQ(findings.shown[2].where, "key 3") << "the key after the NaNs repeats key 0";
}

TEST(CheckProgramTest, SummaryGivesRangesInFileAndGameUnits) {
    TempFolder folder;
    // Key 2 repeats a time and is never shown, yet it counts in the ranges: the lowest y, -1, and
    // the widest field of view, 1.5 rad or 85.9437 degrees, come from it alone.
    std::string file =
        folder
            .write("shot.json", keys({key("0", "[1, 2, 3]", "[1, 0, 0, 0]", "1"),
                                      key("0.5", "[-2, 0, 5]", "[1, 0, 0, 0]", "0.5"),
                                      key("0.5", "[0.5, -1, 4]", "[1, 0, 0, 0]", "1.5"),
                                      key("1", "[0, 0, 0]", "[1, 0, 0, 0]", "1")}))
            .string();
    // At two frames a second the half-second steps are exactly one frame, so the repeated time is
    // the only warning. The rate in the summary comes from distinct times: two steps in one second
    // are 2 keys per second, although the file has four keys.
    CheckRun run = runCheckWith({"--scale", "2.5", "--render-fps", "2", file});
    EXPECT_EQ(run.status, 0);
    // Three distinct times over a second; the mirrored X runs -2.5 * x.
    EXPECT_EQ(run.out, file +
                           ": loads, 4 keys\n"
                           "  time      0 to 1 s, 1 s long, 2 keys per second\n"
                           "  location  x -2 to 1, y -1 to 2, z 0 to 5 (file units)\n"
                           "  in game   x -2.5 to 5, y -2.5 to 5, z 0 to 12.5 (game units at "
                           "scale 2.5)\n"
                           "  fov       28.6479 to 85.9437 degrees\n"
                           "  warning: key 2: time 0.5 s repeats key 1's: the first key of a "
                           "time is the one shown, key 2 never is\n"
                           "  1 warning\n");

    // The line in game units appears only when a scale is given, even though warnings about the
    // arena fall back on a scale of 100.
    CheckRun withoutScale = runCheckWith({"--render-fps", "2", file});
    EXPECT_EQ(withoutScale.out.find("in game"), std::string::npos) << withoutScale.out;

    // One key a second is one key, not one keys.
    std::string slow = folder
                           .write("slow.json", keys({key("0", "[0, 0, 0]", "[1, 0, 0, 0]", "1"),
                                                     key("1", "[0, 0, 0]", "[1, 0, 0, 0]", "1")}))
                           .string();
    CheckRun oneAsecond = runCheckWith({"--render-fps", "1", slow});
    EXPECT_NE(oneAsecond.out.find("  time      0 to 1 s, 1 s long, 1 key per second\n"),
              std::string::npos)
        << oneAsecond.out;
}

TEST(CheckProgramTest, LoadFailuresGiveTheModulesOwnLine) {
    struct Case {
        const char* note;
        const char* content;           // nullptr: no file at all
        const char* device = nullptr;  // a device's name, in place of a file
        const char* syntax = nullptr;  // the checker's own line after the module's
    };
    // A case with a syntax text is one where the JSON itself is broken. The others without it
    // either parse but do not describe a shot, such as a key without fov, or cannot be read as a
    // file at all; for those the module's line stands alone.
    const Case cases[] = {
        {"not JSON", "[1", nullptr,
         "line 1, column 3: syntax error while parsing array - unexpected end of input; "
         "expected ']'"},
        {"a member name with a line feed, shown escaped", "{\"a\\nb\": 1}"},
#if defined(_WIN32)
        {"a device", nullptr, "\\\\.\\NUL"},
#else
        {"a device", nullptr, "/dev/zero"},
#endif
        {"a comment", "// shot\n[]", nullptr,
         "line 1, column 1: syntax error while parsing value - invalid literal; last read: '/'"},
        {"two values", "[] []", nullptr,
         "line 1, column 4: syntax error while parsing value - unexpected '['; expected end of "
         "input"},
        {"a key without fov",
         "[{\"time\": 0, \"location\": [0, 0, 0], \"rotation\": [1, 0, 0, 0]}]"},
        {"a top-level number", "3"},
        {"a location that is no array",
         "[{\"time\": 0, \"location\": 1, \"rotation\": [1, 0, 0, 0], \"fov\": 1}]"},
        {"a missing file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // The folder is made anew for each case. With a shared one, the missing-file case would
        // find the shot.json that an earlier case left behind.
        TempFolder folder;
        // A device name comes before content, and with neither the path points to a file that was
        // never written.
        std::string file = c.device    ? std::string(c.device)
                           : c.content ? folder.write("shot.json", c.content).string()
                                       : (folder.path() / "shot.json").string();
        PluginFixture fixture;
        // The expected line is not spelled out but taken from the plugin's own load command on the
        // same file. A change to the wording in one place but not the other therefore fails here.
        std::vector<std::string> module = fixture.run("flycue_load \"" + file + "\"");
        ASSERT_EQ(module.size(), 1u);
        // Without this, a case that the module loads successfully would pass its success line on
        // as the expected error.
        ASSERT_EQ(module[0].rfind("Error: ", 0), 0u) << module[0];

        CheckRun run = runCheckWith({file});
        EXPECT_EQ(run.status, 1);
        // The output is compared in full: the header, the module's line indented by two spaces,
        // and the checker's line only where the case has one.
        EXPECT_EQ(run.out, file + ": does not load\n  " + module[0] + "\n" +
                               (c.syntax ? "  " + std::string(c.syntax) + "\n" : ""));
    }
}

// Where the text stops being JSON, and the JSON library's reason, in the
// checker's own line: the byte the library stopped at, in lines and
// characters as an editor counts them.
TEST(CheckProgramTest, ASyntaxErrorSaysWhereAndWhatWasExpected) {
    // The bytes are a std::string, not a literal pointer, because one case has a NUL in its middle
    // and needs an explicit length.
    struct Case {
        const char* note;
        std::string bytes;
        std::string where;
    };
    // The opening shared by errors met where a value is due; noValue below is the list of what
    // could have stood there.
    const std::string value = "syntax error while parsing value - ";
    const std::string noValue = "; expected '[', '{', or a literal";
    const Case cases[] = {
        {"an empty file", "", ("line 1, column 1: " + value + "unexpected end of input" + noValue)},
        {"a missing comma on the third line", "[\n  {\"time\": 0}\n  {\"time\": 1}\n]",
         "line 3, column 3: syntax error while parsing array - unexpected '{'; expected ']'"},
        {"a trailing comma", "[1,\n]", ("line 2, column 1: " + value + "unexpected ']'" + noValue)},
        {"a member without its colon", "[{\"time\" 0}]",
         "line 1, column 10: syntax error while parsing object separator - unexpected number "
         "literal; expected ':'"},
        {"a member name without quotes: the library stops at its second letter", "{time: 0}",
         "line 1, column 3: syntax error while parsing object key - invalid literal; last read: "
         "'{ti'; expected string literal"},
        {"an object closed as an array", "[{\"a\": 1]",
         "line 1, column 9: syntax error while parsing object - unexpected ']'; expected '}'"},
        {"a misspelt literal: the library shows what it read", "[nul]",
         ("line 1, column 5: " + value + "invalid literal; last read: '[nul]'")},
        {"a word that is no literal", "[0, undefined]",
         ("line 1, column 5: " + value + "invalid literal; last read: '0, u'")},
        {"a number with nothing after its point", "[1.]",
         ("line 1, column 4: " + value +
          "invalid number; expected digit after '.'; last read: "
          "'1.]'")},
        {"a number beyond the double range, at its last digit", "[0, 1e400]",
         "line 1, column 9: number overflow parsing '1e400'"},
        {"an unclosed string", "[\"abc",
         ("line 1, column 6: " + value +
          "invalid string: missing closing quote; last read: "
          "'\"abc'")},
        {"a raw line feed in a string: its own line still", "[\"a\nb\"]",
         ("line 1, column 4: " + value +
          "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n; last "
          "read: '\"a<U+000A>'")},
        {"ill-formed UTF-8: columns count characters, the byte shows escaped",
         "[\"\xC3\xA9\xC3\xA9\xFF\"]",
         ("line 1, column 5: " + value +
          "invalid string: ill-formed UTF-8 byte; last read: "
          "'\"\xC3\xA9\xC3\xA9\\xff'")},
        {"a lone surrogate", "[\"\\ud83d\"]",
         ("line 1, column 9: " + value +
          "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last "
          "read: '\"\\ud83d\"'")},
        {"a comment", "[] // keys",
         ("line 1, column 4: " + value +
          "invalid literal; last read: '[] /'; expected end of "
          "input")},
        {"CR LF and a lone CR each end one line", "[\r\n1,\r2\r\n,]",
         ("line 4, column 2: " + value + "unexpected ']'" + noValue)},
        {"a byte-order mark takes no column", "\xEF\xBB\xBF[x]",
         ("line 1, column 2: " + value + "invalid literal; last read: '\xEF\xBB\xBF[x'")},
        {"an incomplete byte-order mark", "\xEF\xBB[]",
         ("line 1, column 2: " + value +
          "invalid BOM; must be 0xEF 0xBB 0xBF if given; last read: '\\xef\\xbb['")},
        {"a NUL byte ends the text", std::string("[1,\0 2]", 7),
         ("line 1, column 4: " + value + "unexpected end of input" + noValue)},
        {"a Ctrl-Z ends the text, as the game reads it", "[1,\x1a 2]",
         ("line 1, column 4: " + value + "unexpected end of input" + noValue)},
        {"runs of white space the library is not given still count their lines and columns",
         "[\n" + std::string(70, ' ') + "\r\n\t\t" + std::string(7000, ' ') + "x]",
         "line 3, column 7003: " + value + "invalid literal; last read: '[<U+000A>x'"},
        {"a run of spaces in a string is the string's", "[\"" + std::string(70, ' ') + "\x01\"]",
         ("line 1, column 73: " + value +
          "invalid string: control character U+0001 (SOH) must be escaped to \\u0001; last "
          "read: '\"" +
          std::string(70, ' ') + "<U+0001>'")},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::string file = folder.write("shot.json", c.bytes).string();
        CheckRun run = runCheckWith({file});
        EXPECT_EQ(run.status, 1);
        // The module's line is written out here and says only that parsing failed; the place and
        // the reason follow on a line of their own.
        EXPECT_EQ(run.out, file + ": does not load\n  Error: failed to parse file: " + file +
                               "\n  " + c.where + "\n");
    }
}

// A file name and an option's value are text from outside like any other:
// the header and the usage line show them as the module's lines do.
TEST(CheckProgramTest, TheFileNameAndTheOptionsAreShownEscaped) {
    TempFolder folder;
    std::string clean = folder.write("clean.json", keys({key("0")})).string();
    // The value holds an ESC and the UTF-8 form of U+009B, both of which a terminal may act on if
    // printed raw. The file is a good one, so status 2 comes from the option alone.
    CheckRun option = runCheckWith({"--scale", "\x1b[2J\xC2\x9B", clean});
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.err,
              "flycue-check: --scale needs a number in the float range, not "
              "\"\\u001b[2J\\u009b\" (see flycue-check --help)\n");
#if defined(_WIN32)
    // Skipping only here keeps the option check above running on Windows too.
    GTEST_SKIP() << "a Windows file name holds no ESC, and the ANSI code pages no C1 control";
#else
    // Three kinds of character need escaping in this name: ESC, the control character U+009B, and
    // U+2028, a line separator that is no control character.
    const std::string name = "shot\x1b[2J\xC2\x9B\xE2\x80\xA8.json";
    std::string file = folder.write(name, keys({key("0")})).string();
    // Only the name at the end of the path is replaced by its escaped form; the folder in front is
    // expected as it is. Cutting by name.size() works because both lengths count bytes.
    std::string shownFile =
        file.substr(0, file.size() - name.size()) + "shot\\u001b[2J\\u009b\\u2028.json";
    CheckRun loads = runCheckWith({file});
    EXPECT_EQ(loads.status, 0);
    EXPECT_EQ(loads.out.rfind(shownFile + ": loads, 1 key\n", 0), 0u) << loads.out;
    // Writing under the same name gives the same path, so shownFile holds for the file that does
    // not load as well.
    CheckRun broken = runCheckWith({folder.write(name, "[").string()});
    EXPECT_EQ(broken.out.rfind(shownFile + ": does not load\n", 0), 0u) << broken.out;
#endif
}

TEST(CheckProgramTest, ExitStatusSaysWhetherEveryFileLoads) {
    TempFolder folder;
    std::string clean = folder.write("clean.json", keys({key("0")})).string();
    std::string warned = folder.write("warned.json", keys({key("0"), key("0")})).string();
    std::string broken = folder.write("broken.json", "[").string();
    struct Case {
        const char* note;
        std::vector<std::string> args;
        int status;
    };
    // The limits are tried from both sides. Numbers up to about 3.40282357e38 round to the largest
    // float, so 3.4028235e38 passes and 3.4028236e38 does not. 2147483648 is one more than 32
    // signed bits hold, while 65536 is accepted although it is more than a full turn. Behind "--"
    // the word --strict names a file that does not exist, so the status is 1 for a failed load and
    // not 2 for a wrong option.
    const Case cases[] = {
        {"a clean file", {clean}, 0},
        {"warnings are allowed", {warned}, 0},
        {"--strict fails on warnings", {"--strict", warned}, 1},
        {"--strict passes a clean file", {clean, "--strict"}, 0},
        {"one file that does not load fails all", {clean, broken, warned}, 1},
        {"a file that is not there", {(folder.path() / "gone.json").string()}, 1},
        {"no file", {}, 2},
        {"an unknown option", {"--fast", clean}, 2},
        {"--scale without its value", {clean, "--scale"}, 2},
        {"--rotation with two values", {clean, "--rotation", "1", "2"}, 2},
        {"--rotation that is not whole", {"--rotation", "0", "1.5", "0", clean}, 2},
        {"--rotation beyond 32 bits", {"--rotation", "0", "2147483648", "0", clean}, 2},
        {"--rotation of three whole numbers", {"--rotation", "-16384", "65536", "3", clean}, 0},
        {"--scale that is no number", {"--scale", "big", clean}, 2},
        {"--scale beyond the float range", {"--scale", "1e39", clean}, 2},
        {"--scale at the float range's top", {"--scale", "3.4028234e38", clean}, 0},
        {"--scale that rounds to the float range's top", {"--scale", "-3.4028235e38", clean}, 0},
        {"--scale that rounds beyond it", {"--scale", "3.4028236e38", clean}, 2},
        {"-- ends the options: --strict is a file here", {clean, "--", "--strict"}, 1},
        {"options before -- still count", {"--strict", "--", warned}, 1},
        {"--render-fps of zero", {"--render-fps", "0", clean}, 2},
        {"--render-fps negative", {"--render-fps", "-30", clean}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CheckRun run = runCheckWith(c.args);
        EXPECT_EQ(run.status, c.status);
        // A wrong command line writes to the error stream alone and checks no file. A file that
        // does not load is a result like any other: it is reported on standard output, and the
        // error stream stays empty.
        if (c.status == 2) {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.rfind("flycue-check: ", 0), 0u) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
    // After "--" a single dash is a file name too, and does not stand for standard input.
    CheckRun ended = runCheckWith({"--", "-"});
    EXPECT_EQ(ended.out.rfind("-: does not load\n", 0), 0u) << ended.out;
    // Help wins over the files beside it: the broken one is not checked and does not affect the
    // status.
    CheckRun help = runCheckWith({"--help", broken});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, checkUsage);
}

// Every allocation of a check fails in turn, once or from then on: none
// leaves the program, and each run ends in the line that says memory ran
// out, with exit status 1.
TEST(CheckProgramTest, MemoryRunningOutAnywhereGivesTheMemoryLineAndStatus1) {
    TempFolder folder;
    // The keys are chosen to cause several kinds of finding at once: an infinite location, a time
    // out of order, a repeated one, and a negative one with a zero rotation. Each message that is
    // built adds allocations that can fail below.
    std::string file =
        folder
            .write("shot.json",
                   keys({key("0"), key("2", "[1e39, 0, 0]"), key("1"), key("1"),
                         key("-3", "[1, 2, 3]", "[0, 0, 0, 0]"), key("5", "[4, 5, 6]")}))
            .string();
    // The second file takes the other path, where loading fails and the error lines themselves
    // must be put together while memory is short.
    std::string broken = folder.write("broken.json", "[1, 2").string();
    for (const std::string& name : {file, broken}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> args = {"--scale", "100", name};
        std::size_t allocations = 0;
        {
            // Both outputs are set up before the counter starts, so their own preparation is not
            // part of the count. This first run has no failures and only measures how many
            // allocations the check makes.
            FixedOutput out(1 << 16);
            FixedOutput err(1 << 16);
            AllocationCounter counter;
            runCheck(args, out, err);
            allocations = counter.count();
        }
        // A count of zero would leave the loop below with nothing to try, and the test would pass
        // without testing.
        ASSERT_GT(allocations, 10u);
        // Two endings are possible, depending on whether the failed allocation falls in loading
        // the file or in checking it. Both strings are built before a failure is armed.
        const std::string lines[] = {"  Error: not enough memory to load file: " + name + "\n",
                                     "  Error: not enough memory to check file: " + name + "\n"};
        // The two kinds ask for different things: after a single failure the program must not
        // carry on as if nothing had happened, and when all later ones fail too it must report
        // without allocating.
        for (AllocationCounter::Shortage shortage :
             {AllocationCounter::Shortage::transient, AllocationCounter::Shortage::lasting}) {
            bool lasting = shortage == AllocationCounter::Shortage::lasting;
            SCOPED_TRACE(lasting ? "every allocation from then on fails" : "one allocation fails");
            // Allocations are numbered from 1, and the last one counted is included.
            for (std::size_t failing = 1; failing <= allocations; ++failing) {
                SCOPED_TRACE("allocation " + std::to_string(failing));
                FixedOutput out(1 << 16);
                FixedOutput err(1 << 16);
                int status = -1;
                bool threw = false;
                {
                    // The counter lives only in this block. The checks after it build strings and
                    // messages of their own, which must not run into the shortage.
                    AllocationCounter counter(failing, shortage);
                    try {
                        status = runCheck(args, out, err);
                    } catch (...) {
                        threw = true;
                    }
                }
                // Asserted before the status is looked at: after an exception the status is still
                // -1 and says nothing about the program.
                ASSERT_FALSE(threw);
                EXPECT_EQ(status, 1);
                std::string said = out.text();
                // The header or earlier lines may stand before the memory line, so only the end of
                // the output is compared. The third form is for a shortage before anything was
                // written: standard output is then empty and the error stream has the line,
                // without a file name.
                bool memoryLine =
                    said.ends_with(lines[0]) || said.ends_with(lines[1]) ||
                    (said.empty() && err.text() == "flycue-check: not enough memory\n");
                EXPECT_TRUE(memoryLine) << said << err.text();
            }
        }
    }
}

TEST(CheckProgramTest, LostStandardOutputFailsTheCheck) {
    TempFolder folder;
    std::string clean = folder.write("clean.json", keys({key("0")})).string();
    // A checked file and the help text are both tried, because each would end with status 0 if its
    // output had arrived.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{clean}, std::vector<std::string>{"--help"}}) {
        SCOPED_TRACE(args.front());
        FailingOutput out;
        std::ostringstream err;
        // The file loads without a warning, so the 1 can come only from the lost output. A caller
        // that looks at the status alone thus does not take an unseen report for a pass, and the
        // reason goes to the stream that still works.
        EXPECT_EQ(runCheck(args, out, err), 1);
        EXPECT_EQ(err.str(), "flycue-check: writing standard output failed\n");
    }
}

}  // namespace

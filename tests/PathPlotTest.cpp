/*
 * Checks the SVG picture a host run writes with --plot, mostly by running whole console sessions
 * and searching the result. A test hands its console lines to plot(), which runs the session
 * without and with the option, compares the two runs and returns the SVG. The legend and labels
 * are then read as plain lines through visibleText and shows, while count, pathPoints and
 * viewTicks measure the shapes in the raw markup. The tests for cuts and for bounded memory also
 * feed camera states straight into PathSamples. Key files must be written before plot() is called,
 * since the sessions load them from the fixture's folder.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PathSamples.h"
#include "support/HostRunner.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

namespace {

// A straight flight along the field over two seconds, 60 keys a second,
// rising from 2 m to 15 m (Blender metres). With keyOffset, each key but the
// first comes that many seconds later.
std::string straightShot(double keyOffset = 0.0) {
    std::string text = "[";
    for (int i = 0; i <= 120; ++i) {
        // s goes from 0 to 1 over the 121 keys. At i = 60 it is 0.5, which gives time 1, y = 0 and
        // a height of 8.5 m.
        double s = i / 120.0;
        // A key takes fewer than 120 characters. snprintf would cut a longer one short, and the
        // JSON would no longer parse.
        char key[160];
        // The first key has no comma before it and stays at time 0 whatever the offset, so the
        // shot still starts with the replay.
        std::snprintf(key, sizeof key,
                      "%s{\"time\": %.9g, \"location\": [0, %.9g, %.9g], \"rotation\": [0.7071068, "
                      "0.7071068, 0, 0], \"fov\": 1.2}",
                      i == 0 ? "" : ",", i == 0 ? 0.0 : i / 60.0 + keyOffset, -30.0 + 60.0 * s,
                      2.0 + 13.0 * s);
        text += key;
    }
    return text + "]";
}

// The text a viewer shows: each <text> element's characters, its parts
// separated by a space, entities decoded.
std::vector<std::string> visibleText(const std::string& svg) {
    std::vector<std::string> lines;
    for (std::size_t at = svg.find("<text"); at != std::string::npos;
         at = svg.find("<text", at + 1)) {
        std::size_t end = svg.find("</text>", at);
        std::string raw = svg.substr(at, end - at);
        std::string text;
        bool inTag = false;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '<') {
                inTag = true;
                // The space goes in only when some text came before, so a first tspan adds none.
                // Two tspans holding "file" and "shot.json" give "file shot.json".
                if (raw.compare(i, 6, "<tspan") == 0 && !text.empty()) {
                    text += ' ';
                }
            } else if (raw[i] == '>') {
                inTag = false;
            } else if (!inTag) {
                text += raw[i];
            }
        }
        // The ampersand is decoded last. Done earlier, "&amp;lt;" would turn into "&lt;" and then
        // wrongly into "<".
        for (auto [entity, character] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"},
                                         std::pair{"&quot;", "\""}, std::pair{"&amp;", "&"}}) {
            // The search resumes after the one character just put in, so a decoded ampersand is
            // not read as the start of another entity.
            for (std::size_t p = text.find(entity); p != std::string::npos;
                 p = text.find(entity, p + 1)) {
                text.replace(p, std::string(entity).size(), character);
            }
        }
        lines.push_back(text);
    }
    return lines;
}

// The whole line must match. A line that merely contains the text does not count, which the checks
// for an absent line depend on.
bool shows(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search moves on by one character, not by the length of the part, so overlapping matches
    // would each count.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// GoogleTest builds a new fixture for each test, so each has its own folder, and a key file that
// one test overwrites is not seen by another.
class PathPlotTest : public ::testing::Test {
protected:
    // The folder member is already built when the constructor's body runs, though it is declared
    // further down.
    PathPlotTest() { folder.write("data/flycue/shot.json", straightShot()); }

    // Runs the lines with --plot and returns the picture; standard output
    // must be what the same session prints without it.
    std::string plot(const std::vector<std::string>& lines) {
        std::vector<std::string> args{"--data-dir", (folder.path() / "data").string()};
        for (const std::string& line : lines) {
            // Each console line follows its own -e as a single argument, so the spaces inside it
            // need no quoting.
            args.insert(args.end(), {"-e", line});
        }
        // The plain run comes first, while args does not yet hold --plot. Both runs then get the
        // same session, and a difference in output can only come with the plot.
        HostRun plain = runHostWith(args);
        std::string svgPath = (folder.path() / "path.svg").string();
        args.insert(args.end(), {"--plot", svgPath});
        HostRun plotted = runHostWith(args);
        // A line that printed an Error: fails both runs alike.
        EXPECT_EQ(plotted.status, plain.status);
        // Status 1 is allowed because some sessions contain a failing line on purpose; anything
        // higher is a failure of the run itself. These checks do not stop the test, so the picture
        // is still returned and examined.
        EXPECT_LE(plain.status, 1);
        EXPECT_EQ(plotted.err, "");
        EXPECT_EQ(plotted.out, plain.out) << "the legend's flycue_show stays off standard output";
        return readFile(svgPath);
    }

    TempFolder folder;
};

TEST_F(PathPlotTest, LegendShowsWhatThePluginReported) {
    std::vector<std::string> text = visibleText(plot({
        "flycue_load shot.json",
        "flycue_load missing.json",  // fails: the legend keeps the file that loaded
        "flycue_scale 2.5",
        "flycue_rotation 0 16384 70000",
        "flycue_start_time 0.25",
        "flycue_activate",
        "replay_start",
        "replay_play 1",
    }));
    EXPECT_TRUE(shows(text, "file shot.json"));
    // The roll shows as it was typed, 70000, and is not wrapped to 16 bits, which would give 4464.
    EXPECT_TRUE(shows(text, "scale 2.5 rotation Pitch=0, Yaw=16384, Roll=70000 start time 0.25 s"));
}

TEST_F(PathPlotTest, LegendReadsTheDispatchedLinesAsThePluginDoes) {
    struct Case {
        const char* note;
        std::vector<std::string> lines;
        const char* placement;  // the legend's second line
    };
    // Each expected line also shows the values the session did not touch: scale 100.0, no rotation
    // and start time 0.0. In the first case 2.5cm counts as 2.5, 1x as 1 and abc as 0.
    const Case cases[] = {
        {"numbers are read leniently, as the console reads them",
         {"flycue_scale 2.5cm", "flycue_rotation 1x 2 -3", "flycue_start_time abc"},
         "scale 2.5 rotation Pitch=1, Yaw=2, Roll=-3 start time 0.0 s"},
        {"a usage error changes nothing",
         {"flycue_scale 3", "flycue_scale", "flycue_rotation 1 2", "flycue_start_time 1 2"},
         "scale 3.0 rotation Pitch=0, Yaw=0, Roll=0 start time 0.0 s"},
        {"a bare flycue_start_time takes the plug-in's clock",
         {"replay_start", "replay_play 0.5", "flycue_start_time"},
         "scale 100.0 rotation Pitch=0, Yaw=0, Roll=0 start time 0.5 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_TRUE(shows(visibleText(plot(c.lines)), c.placement));
    }
    // The loaded file is the one whose load succeeded, by the plug-in's own
    // lookup: a name that is a folder fails, the file before it stays.
    folder.write("data/flycue/sub/keys.json", straightShot());
    // The last flycue_load names no file at all, and that must not clear or change the file in the
    // legend either.
    std::vector<std::string> text =
        visibleText(plot({"flycue_load sub/keys.json", "flycue_load sub", "flycue_load"}));
    EXPECT_TRUE(shows(text, "file sub/keys.json"));
}

TEST_F(PathPlotTest, WithoutTheSettingsTheLegendSaysSo) {
    // The module's defaults come from its own flycue_show; only the file is unknown.
    std::string svg = plot({"replay_start", "replay_play 0.5"});
    // Half a second at 60 frames a second gives the 30 rendered frames named in the sentence
    // below.
    std::vector<std::string> text = visibleText(svg);
    EXPECT_TRUE(shows(text, "file unknown"));
    EXPECT_TRUE(shows(text, "scale 100.0 rotation Pitch=0, Yaw=0, Roll=0 start time 0.0 s"));
    EXPECT_TRUE(shows(text,
                      "The plug-in did not set the camera on any of the 30 rendered frames: no "
                      "animation was loaded (flycue_load)."));
    EXPECT_EQ(count(svg, "<polyline"), 0u);
}

TEST_F(PathPlotTest, APictureWithNoCameraSetSaysWhy) {
    folder.write("data/flycue/empty.json", "[]");
    folder.write("data/flycue/broken.json", "[{");
    struct Case {
        const char* note;
        std::vector<std::string> lines;
        const char* why;  // after "...rendered frames: "
    };
    // A replay_play of 0.05 renders three frames, at 1/60, 2/60 and 3/60 s. With a start time of 5
    // their animation times are -4.983 to -4.95, shown as -4.98 s to -4.95 s. In the last case the
    // first three frames have no animation and the next three have one that is not activated.
    const Case cases[] = {
        {"nothing played",
         {"flycue_load shot.json", "flycue_activate"},
         "no frame was rendered (replay_play plays the replay)"},
        {"frames outside a replay",
         {"flycue_load shot.json", "flycue_activate", "render 3"},
         "no replay was playing (replay_start starts one)"},
        {"a load that failed",
         {"flycue_load broken.json", "flycue_activate", "replay_start", "replay_play 0.05"},
         "the animation file did not load (the plug-in's line says why)"},
        {"a file with no keys",
         {"flycue_load empty.json", "flycue_activate", "replay_start", "replay_play 0.05"},
         "the animation loaded has no keys"},
        {"the activation forgotten",
         {"flycue_load shot.json", "replay_start", "replay_play 0.05"},
         "the plug-in was not activated (flycue_activate)"},
        {"deactivated before the replay",
         {"flycue_load shot.json", "flycue_activate", "flycue_deactivate", "replay_start",
          "replay_play 0.05"},
         "the plug-in was not activated (flycue_activate)"},
        {"the shot placed later than the replay played",
         {"flycue_load shot.json", "flycue_start_time 5", "flycue_activate", "replay_start",
          "replay_play 0.05"},
         "no key was due at the animation time, -4.98 s to -4.95 s (the keys run from 0.00 s to "
         "2.00 s; none shows before 0 s)"},
        {"two reasons, each with its frames",
         {"replay_start", "replay_play 0.05", "flycue_load shot.json", "replay_play 0.05"},
         "no animation was loaded (flycue_load) on 3 of them; the plug-in was not activated "
         "(flycue_activate) on 3 of them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::vector<std::string> text = visibleText(plot(c.lines));
        // Only the start and the end of the sentence are compared. The frame count between them
        // differs from case to case and is left out.
        bool found = std::any_of(text.begin(), text.end(), [&c](const std::string& line) {
            return line.starts_with("The plug-in did not set the camera on ") &&
                   line.ends_with(std::string(": ") + c.why + ".");
        });
        EXPECT_TRUE(found) << c.why;
    }
}

TEST_F(PathPlotTest, AnimationTimesAreThePluginsClock) {
    // The start time falls on a step of the replay clock, where the plug-in's
    // clock is exact: the first frame that shows the shot is at 0.0.
    const std::vector<std::string> session{"flycue_load shot.json", "flycue_start_time 0.5",
                                           "flycue_activate", "replay_start", "replay_play 1.5"};
    std::string svg = plot(session);

    // The session runs once more with flycue_show at its end, so the expected end time comes from
    // the clock the plug-in prints rather than from the test's own sum.
    std::vector<std::string> args{"--data-dir", (folder.path() / "data").string()};
    for (const std::string& line : session) {
        args.insert(args.end(), {"-e", line});
    }
    args.insert(args.end(), {"-e", "flycue_show"});
    std::istringstream show(runHostWith(args).out);
    // NaN stands for no clock line found. The ASSERT below then stops the test before the value is
    // used.
    float clock = NAN;
    for (std::string line; std::getline(show, line);) {
        if (line.rfind("Replay time: ", 0) == 0) {
            // The prefix is 13 characters long, so the number starts there. If several such lines
            // are printed, the last one counts.
            clock = std::stof(line.substr(13));
        }
    }
    ASSERT_FALSE(std::isnan(clock));
    char end[16];
    // The start time of 0.5 is taken off to turn replay time into animation time, rounded to two
    // decimals as in the picture.
    std::snprintf(end, sizeof end, "%.2f", clock - 0.5f);

    // With frames counted from 0, frame 29 is at 30/60 = 0.5 s. Frames 29 to 89 show the shot,
    // which makes 61.
    std::vector<std::string> text = visibleText(svg);
    // 90 frames; the plug-in's clock reaches 0.5 on frame 29.
    EXPECT_TRUE(shows(text, std::string("Camera set on 61 of 90 rendered frames, animation time "
                                        "0.00 s to ") +
                                end + " s."));
    EXPECT_TRUE(shows(text, "start 0.00 s"));
    EXPECT_TRUE(shows(text, std::string("end ") + end + " s"));
}

TEST_F(PathPlotTest, EachRunOfSetFramesIsOneLineInEachView) {
    std::string svg =
        plot({"flycue_load shot.json", "flycue_activate", "replay_start", "replay_play 0.5",
              "flycue_deactivate", "replay_play 0.5", "flycue_activate", "replay_play 0.5"});
    EXPECT_EQ(count(svg, "<polyline"), 4u) << "two runs, top and side view";
    // The middle 30 frames are not set, but the clock runs on through them, so the last animation
    // time is 1.50 s and not 1.00 s.
    EXPECT_TRUE(shows(visibleText(svg),
                      "Camera set on 60 of 90 rendered frames, animation time 0.02 s to 1.50 s."));
}

TEST_F(PathPlotTest, PictureGrowsToHoldThePathAndNotesWhatItCannot) {
    struct Case {
        const char* note;
        const char* scale;
        const char* farthestLabel;  // an axis label that only a grown picture has
        bool grows;
        bool clipped;
    };
    // The shot reaches 30 m from the middle. That is 3000 at scale 100, 30000 at scale 1000 and
    // 150000 at scale 5000, the last well past the 60000 label.
    const Case cases[] = {
        {"inside the arena the picture is the arena", "100", "7000", false, false},
        {"ten times larger, the axes reach the path", "1000", "30000", true, false},
        {"beyond the picture's limit the rest is clipped", "5000", "60000", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::string svg = plot({"flycue_load shot.json", std::string("flycue_scale ") + c.scale,
                                "flycue_activate", "replay_start", "replay_play 2"});
        std::vector<std::string> text = visibleText(svg);
        // This works both ways: the label must be there when the picture grows and must be missing
        // when it does not.
        EXPECT_EQ(shows(text, c.farthestLabel), c.grows);
        bool noted = std::any_of(text.begin(), text.end(), [](const std::string& line) {
            return line.ends_with(" Part of the path lies outside the picture.");
        });
        EXPECT_EQ(noted, c.clipped);
    }
}

// A pose that is not finite never reaches the camera, so the picture has
// no path and says so.
TEST_F(PathPlotTest, LocationsThatAreNotFiniteAreNeverSet) {
    std::string svg = plot({"flycue_load shot.json", "flycue_scale nan", "flycue_activate",
                            "replay_start", "replay_play 0.5"});
    EXPECT_EQ(count(svg, "<polyline"), 0u);
    // The closing quote limits the search to attribute values that end in nan. The legend's own
    // words "scale nan" have no quote after them and are not counted.
    EXPECT_EQ(count(svg, "nan\""), 0u) << "no coordinate is nan";
    EXPECT_TRUE(shows(visibleText(svg),
                      "The plug-in did not set the camera on any of the 30 rendered frames: at "
                      "scale nan no pose is finite, and the plug-in leaves the camera as it is."));
}

// The coordinate pairs of every polyline, and the number of view ticks.
std::size_t pathPoints(const std::string& svg) {
    std::size_t points = 0;
    for (std::size_t at = svg.find("<polyline points=\""); at != std::string::npos;
         at = svg.find("<polyline points=\"", at + 1)) {
        // The opening text is 18 characters long, so at + 18 is the first coordinate. Each pair
        // has one comma: "10,20 30,40" counts as two points.
        std::size_t end = svg.find('"', at + 18);
        points += count(svg.substr(at + 18, end - at - 18), ",");
    }
    return points;
}

std::size_t viewTicks(const std::string& svg) {
    std::size_t ticks = 0;
    // Tick groups are found by the end of their opening tag, and the lines are counted up to the
    // closing </g>. A polyline is not counted, because "<line " needs the bracket right before the
    // word.
    for (std::size_t at = svg.find("stroke-linecap=\"round\">\n"); at != std::string::npos;
         at = svg.find("stroke-linecap=\"round\">\n", at + 1)) {
        ticks += count(svg.substr(at, svg.find("</g>", at) - at), "<line ");
    }
    return ticks;
}

TEST_F(PathPlotTest, PassesOverTheSamePathDrawNothingNew) {
    // Keys between the frames' times: every pass shows the same keys.
    folder.write("data/flycue/shot.json", straightShot(1.0 / 120.0));
    // The offset puts keys halfway between frame times, so a small rounding difference in the
    // clock after a seek cannot pick another key. The last key is at about 2.008 s, and 2.2 s of
    // replay runs past it.
    std::vector<std::string> once{"flycue_load shot.json", "flycue_activate", "replay_start",
                                  "replay_play 2.2"};
    std::vector<std::string> often = once;
    // The first pass is already in the list, so the loop adds eleven more to make twelve.
    for (int pass = 1; pass < 12; ++pass) {
        often.insert(often.end(), {"replay_seek 0", "replay_play 2.2"});
    }
    std::string one = plot(once);
    std::string twelve = plot(often);
    // This makes sure there is a path at all; otherwise two empty pictures would pass the
    // comparisons below.
    EXPECT_GT(pathPoints(one), 100u);
    EXPECT_EQ(pathPoints(twelve), pathPoints(one));
    EXPECT_EQ(viewTicks(twelve), viewTicks(one));
    // One pass sets 123 of 132 frames and twelve passes set 1476 of 1584, so each of the two
    // numbers is one character longer.
    EXPECT_EQ(twelve.size(), one.size() + 2) << "only the header's frame counts grow a digit";
    EXPECT_EQ(count(twelve, "cut-mark"), 0u) << "a seek is no cut";
    EXPECT_TRUE(
        shows(visibleText(twelve),
              "Camera set on 1476 of 1584 rendered frames, animation time 0.02 s to 2.05 s."));
}

TEST_F(PathPlotTest, ALongShotKeepsItsTicksApart) {
    // Ten minutes of a camera that holds still: the ticks thin out to stay
    // readable, and a camera that does not move draws no line.
    folder.write("data/flycue/still.json",
                 R"([{"time": 0, "location": [0, 0, 5], "rotation": [1, 0, 0, 0], "fov": 1},
                     {"time": 600, "location": [0, 0, 5], "rotation": [1, 0, 0, 0], "fov": 1}])");
    std::string svg =
        plot({"flycue_load still.json", "flycue_activate", "replay_start", "replay_play 600"});
    EXPECT_EQ(pathPoints(svg), 0u);
    std::size_t ticks = viewTicks(svg);
    // At 20 s apart, 600 s gives about 30 ticks in a view. Both views are counted together, hence
    // the factor of two.
    EXPECT_GE(ticks, 2u * 20u);
    EXPECT_LE(ticks, 2u * 41u) << "at most about forty ticks a view";
    EXPECT_TRUE(shows(visibleText(svg), "view direction every 20 s"));
}

// Whether any line of the samples joins a place with y below `below` to one
// with y above `above`.
bool lineAcross(const PathSamples& samples, double below, double above) {
    for (const std::vector<PathPoint>& run : samples.runs()) {
        // Only neighbours within one run are joined, so a gap between runs is no line, and a run
        // of one point has none.
        for (std::size_t i = 1; i < run.size(); ++i) {
            double low = std::min(run[i - 1].y, run[i].y), high = std::max(run[i - 1].y, run[i].y);
            // The limits themselves count, so a line drawn exactly from one side of a jump to the
            // other is found. Taking the lower and the higher end first makes its direction
            // irrelevant.
            if (low <= below && high >= above) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(PathPlotTest, ACutIsAJumpFarLongerThanTheStepsAroundIt) {
    // 240 frames at 60 a second along y; at frame 120 the step is `jump`
    // long, the others follow the pattern (game units a frame).
    struct Case {
        const char* note;
        std::vector<double> steps;  // repeated over the frames
        double jump;
        bool cut;
    };
    const Case cases[] = {
        {"two still cameras", {0.0}, 3000.0, true},
        {"a cut in the middle of a move", {40.0}, 3000.0, true},
        {"a fast flight, as long a step every frame", {300.0}, 300.0, false},
        {"judder: each key held two frames, then one step of three",
         {0.0, 0.0, 150.0},
         150.0,
         false},
        {"a jump a few pixels long is a line", {0.0}, 40.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        PathSamples samples(3.4);
        hostsim::CameraState camera;
        double y = -4000.0, before = 0.0;
        for (int i = 0; i < 240; ++i) {
            if (i == 120) {
                // y has not moved yet in this round, so this is the place at frame 119, the last
                // before the jump.
                before = y;
            }
            // Frame 0 stays at -4000 and frame 120 takes the jump; the others repeat the pattern.
            // With steps of 40, frame 119 is at -4000 + 119 * 40 = 760, and a jump of 3000 leads
            // to 3760.
            y += i == 120 ? c.jump
                 : i == 0 ? 0.0
                          : c.steps[static_cast<std::size_t>(i) % c.steps.size()];
            camera.location = {0.0f, static_cast<float>(y), 100.0f};
            // The last argument is true on the first frame only. The jump arrives with false, so
            // the cut has to be recognised from the lengths of the steps.
            samples.add(static_cast<float>(i) / 60.0f, camera, i == 0);
        }
        const double after = before + c.jump;
        PathSamples settled = samples.settled();
        // An ASSERT, because front() below must not be called on an empty list.
        ASSERT_EQ(settled.cuts().size(), c.cut ? 1u : 0u);
        EXPECT_EQ(lineAcross(settled, before, after), !c.cut);
        if (c.cut) {
            const PathSamples::Cut& cut = settled.cuts().front();
            // 120 / 60 is exactly 2 in a float, so plain equality is right here.
            EXPECT_EQ(cut.time, 2.0f) << "the first frame after the cut";
            EXPECT_EQ(cut.from.y, float(before)) << "the cut's both places are exact";
            EXPECT_EQ(cut.to.y, float(after));
        }
    }
}

TEST_F(PathPlotTest, ACutIsDrawnAsACutWithItsTime) {
    folder.write("data/flycue/cut.json",
                 R"([{"time": 0, "location": [0, -30, 5], "rotation": [1, 0, 0, 0], "fov": 1},
                     {"time": 1, "location": [0, 30, 5], "rotation": [1, 0, 0, 0], "fov": 1},
                     {"time": 2, "location": [0, 30, 5], "rotation": [1, 0, 0, 0], "fov": 1}])");
    // Each key holds until the next one. The camera stands at the first place until 1 s and then
    // appears 60 m away, and playing to 2.1 s covers all three keys.
    std::string svg =
        plot({"flycue_load cut.json", "flycue_activate", "replay_start", "replay_play 2.1"});
    EXPECT_EQ(count(svg, "<polyline"), 0u) << "two cameras that stand still draw no line";
    EXPECT_EQ(count(svg, "class=\"cut-mark\""), 5u) << "both places in both panels, and the key";
    std::vector<std::string> text = visibleText(svg);
    EXPECT_EQ(std::count(text.begin(), text.end(), "cut 1.00 s"), 2);
    EXPECT_TRUE(shows(text, "cut: the last place before it, the first after it"));
}

TEST_F(PathPlotTest, ANewPartOfThePathForEachChangeOfSettings) {
    // Four stretches are played but only three settings exist, since the second flycue_scale 300
    // repeats the first.
    std::string svg =
        plot({"flycue_load shot.json", "flycue_activate", "replay_start", "replay_play 0.5",
              "flycue_scale 300", "replay_play 0.5", "flycue_scale 300", "replay_play 0.5",
              "flycue_rotation 0 8192 0", "replay_play 0.5"});
    std::vector<std::string> text = visibleText(svg);
    EXPECT_TRUE(shows(text,
                      "settings 1 file shot.json scale 100.0 rotation Pitch=0, Yaw=0, "
                      "Roll=0 start time 0.0 s"));
    EXPECT_TRUE(shows(text,
                      "settings 2 file shot.json scale 300.0 rotation Pitch=0, Yaw=0, "
                      "Roll=0 start time 0.0 s"))
        << "the same scale again is no change";
    EXPECT_TRUE(shows(text,
                      "settings 3 file shot.json scale 300.0 rotation Pitch=0, Yaw=8192, "
                      "Roll=0 start time 0.0 s"));
    EXPECT_FALSE(shows(text, "scale 300.0 rotation Pitch=0, Yaw=8192, Roll=0 start time 0.0 s"))
        << "no single line of settings";
    // Each part begins a line of its own: its first place starts a polyline
    // and is inside none.
    std::size_t marks = 0;
    const std::string mark = "<circle class=\"settings-mark\" cx=\"";
    for (std::size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
        std::size_t x = at + mark.size(), y = svg.find("cy=\"", x) + 4;
        // The mark's centre is put together as "x,y", the same form a polyline uses for its
        // points, so it can be looked up as text.
        std::string place =
            svg.substr(x, svg.find('"', x) - x) + "," + svg.substr(y, svg.find('"', y) - y);
        if (svg.find("points=\"" + place) == std::string::npos) {
            continue;  // the key's mark, or a part that begins no line
        }
        ++marks;
        // Points after the first have a space before them in a polyline. Finding none with this
        // place means that no earlier line runs on into the new part.
        EXPECT_EQ(count(svg, " " + place), 0u) << place << " is not inside a line";
    }
    EXPECT_EQ(marks, 4u) << "two new parts, in both panels";
    EXPECT_EQ(std::count(text.begin(), text.end(), "settings 2"), 2);
    EXPECT_EQ(std::count(text.begin(), text.end(), "settings 3"), 2);

    // A new start time is a new part too.
    text = visibleText(plot({"flycue_load shot.json", "flycue_activate", "replay_start",
                             "replay_play 0.5", "flycue_start_time 0.25", "replay_play 0.5"}));
    EXPECT_TRUE(shows(text,
                      "settings 2 file shot.json scale 100.0 rotation Pitch=0, Yaw=0, "
                      "Roll=0 start time 0.25 s"));

    // Beyond the parts numbered, the changes are counted.
    std::vector<std::string> many{"flycue_load shot.json", "flycue_activate", "replay_start"};
    // Scale 1 is set before anything plays and belongs to settings 1, so scale 8 is settings 8.
    // Scales 9, 10 and 11 are the three changes counted without a number.
    for (int i = 1; i <= 11; ++i) {
        many.insert(many.end(), {"flycue_scale " + std::to_string(i), "replay_play 0.05"});
    }
    text = visibleText(plot(many));
    EXPECT_TRUE(shows(text,
                      "settings 8 file shot.json scale 8.0 rotation Pitch=0, Yaw=0, Roll=0 "
                      "start time 0.0 s"));
    EXPECT_TRUE(shows(text, "and 3 changes of settings more, not numbered on the path"));
}

TEST_F(PathPlotTest, SamplesStayBoundedAndKeepEveryCut) {
    PathSamples samples(4.0);
    hostsim::CameraState camera;
    // A slow drift, well inside one cell a frame, then a cut far away.
    for (int i = 0; i < 100; ++i) {
        // At 0.1 a frame the drift needs about 40 frames to cross a cell of 4, and it ends at
        // about 9.9, so it touches only a few cells.
        camera.location = {0.0f, 0.1f * static_cast<float>(i), 0.0f};
        samples.add(static_cast<float>(i) / 60.0f, camera, i == 0);
    }
    const float beforeCut = camera.location.Y;
    camera.location = {0.0f, 5000.0f, 0.0f};
    samples.add(100.0f / 60.0f, camera, false);
    PathSamples settled = samples.settled();
    ASSERT_EQ(settled.cuts().size(), 1u);
    EXPECT_EQ(settled.cuts().front().from.y, beforeCut) << "the last place before the cut";
    EXPECT_EQ(settled.cuts().front().to.y, 5000.0) << "the first after it";
    EXPECT_FALSE(lineAcross(settled, beforeCut, 5000.0));
    EXPECT_LT(samples.pointCount(), 10u) << "the drift merges into a few points";

    // A random walk over the whole arena for more frames than the bound.
    std::uint32_t state = 12345;
    // The walk is the same on every run: the state starts from a fixed number, and unsigned
    // overflow wraps in a defined way. Dropping 8 bits leaves 24, which a float holds exactly, and
    // dividing by 2 to the 24th gives a value from 0 up to but not including 1.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 600'000; ++i) {
        camera.location = {8000.0f * next() - 4000.0f, 10000.0f * next() - 5000.0f,
                           2000.0f * next()};
        // The times start at 2 s, after the cut at 100 / 60 = 1.67 s, so they go on rising.
        samples.add(2.0f + static_cast<float>(i) / 60.0f, camera, false);
    }
    EXPECT_LE(samples.pointCount(), PathSamples::maxPoints + 2);
    EXPECT_GT(samples.cellSize(), 4.0) << "the cells grew instead";
    EXPECT_LE(samples.ticks(samples.tickInterval()).size(), PathSamples::maxTicks);
    // 100 drift frames, the cut and 600,000 steps of the walk. Samples merged into a cell still
    // count, and the earlier call of settled() did not change the number.
    EXPECT_EQ(samples.count(), 600'101u);
}

// An end label as drawn: its anchor point, its alignment and its text.
struct EndLabel {
    double x, y;
    std::string anchor, text;
    // The box its text covers at 12 px bold: at most 7.5 px a character.
    double left() const {
        // For "end 2.00 s", 10 characters, the width is 75 px. Drawn at x = 100 it begins at 100
        // with anchor start, at 25 with end and at 62.5 when centred.
        double width = 7.5 * static_cast<double>(text.size());
        return anchor == "start" ? x : anchor == "end" ? x - width : x - width / 2.0;
    }
    double right() const { return left() + 7.5 * static_cast<double>(text.size()); }
};

std::vector<EndLabel> endLabels(const std::string& svg, const std::string& prefix) {
    std::vector<EndLabel> labels;
    for (std::size_t at = svg.find("<text x=\""); at != std::string::npos;
         at = svg.find("<text x=\"", at + 1)) {
        std::size_t close = svg.find('>', at);
        std::size_t end = svg.find("</text>", close);
        std::string text = svg.substr(close + 1, end - close - 1);
        std::string tag = svg.substr(at, close - at);
        // The prefix and the " s" at the end pick the wanted labels out of all the text elements
        // that open with an x attribute. They stay in the order of the SVG.
        if (text.rfind(prefix, 0) != 0 || !text.ends_with(" s")) {
            continue;
        }
        auto attribute = [&tag](const std::string& name) {
            // The value starts after the name, the equals sign and the quote, hence the extra 2.
            // The attribute has to be present in the tag.
            std::size_t from = tag.find(name + "=\"") + name.size() + 2;
            return tag.substr(from, tag.find('"', from) - from);
        };
        labels.push_back(
            {std::stod(attribute("x")), std::stod(attribute("y")), attribute("text-anchor"), text});
    }
    return labels;
}

TEST_F(PathPlotTest, StartAndEndLabelsNeverCoverEachOther) {
    // Out along the field and back the same way: at both ends the path lies
    // on the same side, so both labels would go to the other.
    std::string keys = "[";
    for (int i = 0; i <= 120; ++i) {
        // s climbs to 1 at i = 60 and falls back to 0 at i = 120. Keys 30 and 90 both have s = 0.5
        // and so the same place, y = 0.
        double s = (i <= 60 ? i : 120 - i) / 60.0;
        keys += (i == 0 ? "" : ",") + std::string("{\"time\": ") + std::to_string(i / 60.0) +
                ", \"location\": [0, " + std::to_string(-30.0 + 60.0 * s) +
                ", 5], \"rotation\": [1, 0, 0, 0], \"fov\": 1}";
    }
    folder.write("data/flycue/back.json", keys + "]");
    std::string svg =
        plot({"flycue_load back.json", "flycue_activate", "replay_start", "replay_play 2.1"});
    std::vector<EndLabel> starts = endLabels(svg, "start ");
    std::vector<EndLabel> ends = endLabels(svg, "end ");
    // These stop the test on a wrong number, because the loop below indexes both lists up to 1.
    ASSERT_EQ(starts.size(), 2u) << "one in each view";
    ASSERT_EQ(ends.size(), 2u);
    for (std::size_t view = 0; view < 2; ++view) {
        SCOPED_TRACE(view == 0 ? "top view" : "side view");
        const EndLabel& a = starts[view];
        const EndLabel& b = ends[view];
        // Boxes that only touch count as apart. Labels that overlap across pass only if their
        // baselines are at least 14 px apart, a little more than the 12 px letters.
        bool apartAcross = a.right() <= b.left() || b.right() <= a.left();
        bool apartUpDown = std::fabs(a.y - b.y) >= 14.0;
        EXPECT_TRUE(apartAcross || apartUpDown) << a.text << " at " << a.x << "," << a.y << " and "
                                                << b.text << " at " << b.x << "," << b.y;
    }
}

TEST_F(PathPlotTest, PlotFileThatCannotBeCreatedFailsTheRun) {
    std::string path = (folder.path() / "no-such-folder" / "path.svg").string();
    HostRun run = runHostWith({"--plot", path, "-e", "flycue_show"});
    EXPECT_EQ(run.status, 1);
    // Even the flycue_show line prints nothing: the run has to fail on the plot file before it
    // carries out the session.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "flycue-host: cannot create the plot file " + path + "\n");
}

}  // namespace

/*
 * Checks the simulated play at two levels. Some tests run the whole host on a list of -e lines and
 * read back what it printed and wrote; others call the drawing code directly, on a frame taken
 * from the simulated game or on a made-up car pose. In the whole runs the data folder's flycue
 * subfolder holds the shots to load and receives the captures, and it has to exist before the host
 * starts. The order of the lines matters too: the replay is started before a capture, and a shot
 * is loaded and activated before the replay plays. Tests that need files make their own temporary
 * folder, so none depends on another.
 */
#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CameraView.h"
#include "PlayFigures.h"
#include "ViewSheet.h"
#include "hostsim/Game.h"
#include "support/HostRunner.h"
#include "support/TempFolder.h"

// The replay's play in the host program: captures started and stopped from a
// session, the ball's path in the path preview, the ball and the cars in the
// camera view.
namespace {

namespace fs = std::filesystem;

// The search moves on by one character after a match, not by the length of the part, so
// overlapping matches would count too.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

#if defined(_WIN32)
// The expected messages are compared as text, so the path in them has to be joined with the
// platform's own separator.
constexpr const char* separator = "\\";
#else
constexpr const char* separator = "/";
#endif

// A camera high over the blue half looking down the field at the orange
// goal, the same for ten seconds.
constexpr const char* fixedShot = R"([
  {"time": 0, "location": [0, -30, 12], "rotation": [0.8, 0.6, 0, 0], "fov": 1.4},
  {"time": 10, "location": [0, -30, 12], "rotation": [0.8, 0.6, 0, 0], "fov": 1.4}])";

// The second replay_play comes while the replay is paused and must add nothing: the capture still
// has the 30 samples of the first second, 1/30 s apart from 2 + 1/30 = 2.0333333 to 3.0.
TEST(HostPlayTest, ASessionCapturesTheReplayWithThePluginsCommands) {
    TempFolder folder;
    fs::create_directories(folder.path() / "flycue");
    HostRun run = runHostWith({"--data-dir", folder.path().string(), "-e", "replay_start 2", "-e",
                               "flycue_capture_start play.json", "-e", "replay_play 1", "-e",
                               "replay_pause", "-e", "replay_play 1", "-e", "flycue_capture_stop"});
    const std::string file =
        folder.path().string() + separator + "flycue" + separator + "play.json";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Capturing to " + file +
                           "\nCaptured 30 samples, replay time 2.0333333 to 3.0 s, to " + file +
                           "\n");
    std::ifstream in(folder.path() / "flycue" / "play.json", std::ios::binary);
    nlohmann::json capture = nlohmann::json::parse(in);
    EXPECT_EQ(capture.at("samples"), 30);
    EXPECT_EQ(capture.at("tracks").size(), 5u);
}

// Neither case gives flycue_capture_stop, yet both must print and write what a stopped capture
// does. In the first, another second is played after the unload; the count staying at 30 shows
// that it did not reach the file.
TEST(HostPlayTest, ACaptureThatIsNotStoppedIsWrittenWhenThePluginGoes) {
    struct Case {
        const char* guards;
        std::vector<std::string> after;  // lines after a second of capture
    };
    const Case cases[] = {
        {"plugin unload", {"plugin unload", "replay_play 1"}},
        {"the session's end", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        TempFolder folder;
        fs::create_directories(folder.path() / "flycue");
        std::vector<std::string> args = {
            "--data-dir", folder.path().string(),           "-e", "replay_start 2",
            "-e",         "flycue_capture_start play.json", "-e", "replay_play 1"};
        for (const std::string& line : c.after) {
            args.insert(args.end(), {"-e", line});
        }
        HostRun run = runHostWith(args);
        const std::string file =
            folder.path().string() + separator + "flycue" + separator + "play.json";
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "Capturing to " + file +
                               "\nCaptured 30 samples, replay time 2.0333333 to 3.0 s, to " + file +
                               "\n");
        std::ifstream in(folder.path() / "flycue" / "play.json", std::ios::binary);
        EXPECT_EQ(nlohmann::json::parse(in).at("samples"), 30);
    }
}

TEST(HostPlayTest, ThePathPreviewDrawsTheBallWhileThePluginSetTheCamera) {
    TempFolder folder;
    folder.write("data/flycue/shot.json", fixedShot);
    const std::string svg = (folder.path() / "path.svg").string();
    // Runs the host once on the given lines and returns the picture. Both calls below write to the
    // same file, so the text is read before the next run replaces it.
    auto plot = [&](std::vector<std::string> lines) {
        std::vector<std::string> args{"--data-dir", (folder.path() / "data").string(), "--plot",
                                      svg};
        for (const std::string& line : lines) {
            args.insert(args.end(), {"-e", line});
        }
        EXPECT_EQ(runHostWith(args).status, 0);
        return readFile(svg);
    };
    // The attributes that mark the ball's dashed line in the picture. With the shot set there are
    // three: top panel, side panel and key. Without a shot the panels lose theirs and the key's
    // remains, hence the count of 1.
    const std::string ballPath = "stroke=\"#00897b\" stroke-width=\"1.5\" stroke-dasharray";
    std::string shot =
        plot({"flycue_load shot.json", "flycue_activate", "replay_start 0", "replay_play 6"});
    EXPECT_EQ(count(shot, ballPath), 3u) << "in the top and side panels, and in the key";
    std::string noShot = plot({"replay_start 0", "replay_play 6"});
    EXPECT_EQ(count(noShot, ballPath), 1u) << "only where the plug-in set the camera";
}

TEST(HostPlayTest, TheCameraViewDrawsTheBallAndTheCarsWhereTheCameraSeesThem) {
    hostsim::Game game;
    game.startReplay(0.5);  // kickoff: the ball at the centre, the cars on their marks
    game.renderFrame();
    hostsim::FrameRecord record;
    // The observer is set after the first frame, so the record holds the second one.
    game.setFrameObserver([&](const hostsim::FrameRecord& r) { record = r; });
    game.renderFrame();
    ASSERT_TRUE(record.ball);
    // Behind the blue goal and above it, looking along +y down at the field.
    record.cameraSet = true;
    // A yaw of 16384 is a quarter turn, with 65536 to the full circle, and a pitch of -1800 is
    // about 10 degrees down. The ball's centre lies 7000 ahead and about 1407 below, some 11
    // degrees down, so it falls close to the middle of the view.
    record.camera = {{0.0f, -7000.0f, 1500.0f}, {-1800, 16384, 0}, 90.0f};
    CameraView view(record.camera, 16.0 / 9.0);
    PlayFigures figures;
    playFigures(view, record.ball, record.cars, figures);
    ASSERT_TRUE(figures.ball);
    double depth = 0.0;
    std::optional<WindowPoint> centre = view.project({0.0, 0.0, 92.75}, &depth);
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(figures.ball->centre.x, centre->x);
    EXPECT_DOUBLE_EQ(figures.ball->centre.y, centre->y);
    // Its radius as the window shows it at its depth: 92.75 units at about 7000.
    EXPECT_DOUBLE_EQ(figures.ball->radius, view.widthShare(92.75, depth));
    // At a 90 degree field of view half the window's width spans as much as the depth, so the
    // radius takes 0.5 * 92.75 / 7000, about 0.0066 of the width. The tolerance allows for a depth
    // that is not exactly 7000.
    EXPECT_NEAR(figures.ball->radius, 0.5 * 92.75 / 7000.0, 0.0005);
    ASSERT_EQ(figures.cars.size(), 4u) << "all four on the field in front of the camera";
    EXPECT_EQ(figures.cars[0].team, 0);
    EXPECT_EQ(figures.cars[3].team, 1);
    for (const CarFigure& car : figures.cars) {
        EXPECT_EQ(car.edges.size(), 12u);
    }

    // Looking away, nothing of the play shows.
    record.camera.rotation = {0, -16384, 0};
    // The figures object still holds the ball and cars of the call above, so this also checks that
    // playFigures clears what it was given before.
    playFigures(CameraView(record.camera, 16.0 / 9.0), record.ball, record.cars, figures);
    EXPECT_FALSE(figures.ball);
    EXPECT_TRUE(figures.cars.empty());

    // The sheet draws them: a disc for the ball, a path per car in its team's colour.
    ViewSheet sheet(1.0, 16.0 / 9.0);
    // Turned back to the field first; with the camera still facing away there would be nothing to
    // draw.
    record.camera.rotation = {-1800, 16384, 0};
    sheet.addFrame(record, 0.0f);
    std::string svg = sheet.svg(ArenaModel{}, {});
    EXPECT_EQ(count(svg, "<circle"), 1u);
    // One path a car, with two cars in each team's colour, accounts for the four cars found above.
    EXPECT_EQ(count(svg, "stroke=\"#2979ff\""), 2u);
    EXPECT_EQ(count(svg, "stroke=\"#ff6d00\""), 2u);
}

// Takes the bounds of the twelve edges and compares them with the hitbox. This works because a
// quarter turn keeps the box in line with the axes; at a slanting angle the bounds would be larger
// than the box. The car's forward axis becomes world y, so size and offset 0 are checked there,
// and the width on x.
TEST(HostPlayTest, TheCarsHitboxHasItsSizeAndTurnsWithTheCar) {
    hostsim::ActorPose pose{{100.0f, 200.0f, 17.0f}, {0, 16384, 0}};  // facing +y
    std::array<ArenaSegment, 12> edges = carEdges(pose);
    // The starting bounds lie far outside any position used here, so the first point replaces them
    // all.
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (const ArenaSegment& edge : edges) {
        for (const ArenaPoint& p : {edge.a, edge.b}) {
            const double at[3] = {p.x, p.y, p.z};
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], at[axis]);
                high[axis] = std::max(high[axis], at[axis]);
            }
        }
    }
    using hostsim::SimulatedPlay;
    // Its length along +y, its width along x, its centre ahead of the car's origin.
    EXPECT_NEAR(high[1] - low[1], hostsim::carHitboxSize[0], 1e-3);
    EXPECT_NEAR(high[0] - low[0], hostsim::carHitboxSize[1], 1e-3);
    EXPECT_NEAR(high[2] - low[2], hostsim::carHitboxSize[2], 1e-3);
    EXPECT_NEAR((high[1] + low[1]) / 2, 200.0 + hostsim::carHitboxOffset[0], 1e-3);
    EXPECT_NEAR((high[2] + low[2]) / 2, 17.0 + hostsim::carHitboxOffset[2], 1e-3);
}

TEST(HostPlayTest, TheViewPointsHoldTheBallsCentre) {
    TempFolder folder;
    folder.write("data/flycue/shot.json", fixedShot);
    const std::string points = (folder.path() / "points.csv").string();
    HostRun run = runHostWith({"--data-dir", (folder.path() / "data").string(), "--view-points",
                               points, "-e", "flycue_load shot.json", "-e", "flycue_activate", "-e",
                               "replay_start 0", "-e", "replay_play 0.5"});
    ASSERT_EQ(run.status, 0);
    std::istringstream rows(readFile(points));
    std::size_t balls = 0;
    for (std::string row; std::getline(rows, row);) {
        balls += row.find(",ball,") != std::string::npos ? 1u : 0u;
    }
    // Half a second at 60 frames a second is 30 frames. A row adds at most one to the count,
    // however often the text occurs in it.
    EXPECT_EQ(balls, 30u) << "one row a frame, on each of the 30 frames";
}

}  // namespace

// One rendered frame of the module loaded into the host stand-in, against the
// floor of one plain pass over the key times and against the frame of a short
// shot; the pose conversion against the trig calls it cannot avoid, side by
// side and in the order their data comes.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LoadedModule.h"
#include "PlacementRules.h"
#include "math/PoseMath.h"
#include "math/Trig.h"
#include "support/OrbitShot.h"
#include "support/TempFolder.h"

namespace {

using posemath::CameraPose;
using posemath::crAcos;
using posemath::crAsin;
using posemath::crSinCos;
using posemath::halfAngle;
using posemath::keyOrientation;
using posemath::keyToCameraPose;
using posemath::Quat;
using posemath::quatMultiply;
using posemath::rotateVector;
using posemath::RotatorArguments;
using posemath::rotatorArguments;
using posemath::rotatorToQuat;
using posemath::SinCos;

// The shot a frame plays, written once for each length: the orbit for the
// short ones; for the sixteen-hour one the orbit's times with a single pose,
// a 290 MB file rather than 490 MB that plays the same way (what a frame
// costs does not depend on the poses). Each run loads it afresh: the module
// holds one plug-in object, which the next benchmark to load the module
// takes over, so none stays loaded from one run to the next.
const std::filesystem::path& shotFile(std::size_t count) {
    static TempFolder folder;
    static std::map<std::size_t, std::filesystem::path> written;
    auto found = written.find(count);
    if (found != written.end()) {
        return found->second;
    }
    std::vector<CameraFrame> keys = orbitKeys(count);
    if (count > 36000) {
        for (CameraFrame& key : keys) {
            key = {key.time, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f};
        }
    }
    std::filesystem::path file =
        folder.write("orbit-" + std::to_string(count) + ".json", animationJson(keys));
    return written.emplace(count, file).first->second;
}

void BM_OnDraw(benchmark::State& state) {
    std::size_t count = static_cast<std::size_t>(state.range(0));
    LoadedModule plugin;
    if (!plugin.loaded) {
        state.SkipWithError(plugin.module.error().c_str());
        return;
    }
    if (plugin.run({"flycue_load", shotFile(count).string()}) !=
        std::vector<std::string>{"Loaded " + std::to_string(count) + " frames"}) {
        state.SkipWithError("the shot did not load");
        return;
    }
    plugin.run({"flycue_activate"});
    hostsim::Game& game = plugin.game;
    game.startReplay();
    // The middle key's time, as orbitKeys makes it.
    game.overrideClocks(0.0f, static_cast<float>(static_cast<double>(count / 2) / 60.0));
    for (auto _ : state) {
        game.renderFrame();
    }
    benchmark::DoNotOptimize(game.camera());
    // What one key costs in memory, for the report.
    state.counters["frame_bytes"] = sizeof(CameraFrame);
    if (!game.cameraSetThisFrame()) {
        state.SkipWithError("the frame did not set the camera");
    }
}
// A ten-second shot and a ten-minute one; and a sixteen-hour one, 3.6
// million keys, whose load takes seconds, so it is run three times however
// many repetitions are asked for. The times ascend: a frame searches them.
BENCHMARK(BM_OnDraw)->Arg(600)->Arg(36000);
BENCHMARK(BM_OnDraw)->Arg(3600000)->Repetitions(3);

// The same frame with a capture running, on the frames that cost it most:
// each shows the next tick, so each samples the ball and the four cars. The
// replay time goes back to where it began after 150 ticks, inside the shot
// (a frame that only settles the capture, one in 150), so that the
// recording stays the same size however long the benchmark runs.
void BM_Capture(benchmark::State& state) {
    std::vector<CameraFrame> keys = orbitKeys(static_cast<std::size_t>(state.range(0)));
    LoadedModule plugin;
    if (!plugin.loaded) {
        state.SkipWithError(plugin.module.error().c_str());
        return;
    }
    std::filesystem::create_directories(plugin.data.path() / "flycue");
    plugin.data.write("flycue/orbit.json", animationJson(keys));
    plugin.run({"flycue_load", "orbit.json"});
    plugin.run({"flycue_activate"});
    hostsim::Game& game = plugin.game;
    game.startReplay();
    if (plugin.run({"flycue_capture_start", "bench.json"}).size() != 1) {
        state.SkipWithError("the capture did not start");
        return;
    }
    const double start = keys[keys.size() / 4].time;
    constexpr std::size_t cycle = 150;
    auto tickTime = [&](std::size_t frame) {
        return static_cast<float>(start + static_cast<double>(frame % cycle) / 30.0);
    };
    std::size_t frame = 0;
    for (auto _ : state) {
        game.overrideClocks(0.0f, tickTime(frame++));
        game.renderFrame();
    }
    benchmark::DoNotOptimize(game.camera());
    if (!game.cameraSetThisFrame()) {
        state.SkipWithError("the frame did not set the camera");
    }
    if (frame % cycle == 0) {
        ++frame;  // past a frame that settles
    }
    game.recordCalls(true);
    game.overrideClocks(0.0f, tickTime(frame));
    game.renderFrame();
    if (game.calls().size() < 40) {
        state.SkipWithError("the frame did not sample the ball and the cars");
    }
}
BENCHMARK(BM_Capture)->Arg(600)->Arg(36000);

void BM_TimeScan(benchmark::State& state) {
    std::vector<CameraFrame> keys = orbitKeys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        float maxTime = -1.0f;
        for (const CameraFrame& key : keys) {
            maxTime = key.time > maxTime ? key.time : maxTime;
        }
        benchmark::DoNotOptimize(maxTime);
    }
}
BENCHMARK(BM_TimeScan)->Arg(600)->Arg(36000);

const CameraFrame poseKey = orbitKeys(601)[600];
const posemath::Rotator poseRotation{1200, -16000, 300};

void BM_KeyToCameraPose(benchmark::State& state) {
    CameraFrame key = poseKey;
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        CameraPose pose = keyToCameraPose(key, defaultAnimationScale, poseRotation);
        benchmark::DoNotOptimize(pose);
    }
}
BENCHMARK(BM_KeyToCameraPose);

// The arguments keyToCameraPose hands to the trig functions for poseKey:
// the animation rotation's three half angles (one sine-and-cosine evaluation
// each; the camera-axis correction's are taken once, not per call), then the
// pitch, yaw and roll arguments of the final orientation.
struct TrigArguments {
    float halfAngles[3];
    float pitchSine;
    float yawSine;
    float rollCosine;
};

TrigArguments trigArguments() {
    TrigArguments args{};
    args.halfAngles[0] = halfAngle(poseRotation.Pitch);
    args.halfAngles[1] = halfAngle(poseRotation.Yaw);
    args.halfAngles[2] = halfAngle(poseRotation.Roll);
    RotatorArguments angles = rotatorArguments(keyOrientation(poseKey, poseRotation));
    args.pitchSine = angles.pitchSine;
    args.yawSine = angles.yawSine;
    args.rollCosine = angles.rollCosine;
    return args;
}

void BM_TrigFloor(benchmark::State& state) {
    TrigArguments args = trigArguments();
    for (auto _ : state) {
        benchmark::DoNotOptimize(args);
        for (float h : args.halfAngles) {
            benchmark::DoNotOptimize(crSinCos(h));
        }
        benchmark::DoNotOptimize(crAsin(args.pitchSine));
        benchmark::DoNotOptimize(crAsin(args.yawSine));
        benchmark::DoNotOptimize(crAcos(args.rollCosine));
    }
}
BENCHMARK(BM_TrigFloor);

// The same six calls in the order of their data, as keyToCameraPose must
// make them: the orientation's arc sines and arc cosine take arguments that
// come from the rotation's sines and cosines, so they cannot begin before
// those end. The floor above lets the processor run all six at once, which
// no conversion can. The link adds each sine times a zero the compiler
// cannot see (two multiplies and adds, a few nanoseconds), and leaves the
// arguments as they are.
void BM_TrigChain(benchmark::State& state) {
    TrigArguments args = trigArguments();
    // Read from a volatile, so the compiler cannot know it is zero.
    volatile float opaqueZero = 0.0f;
    const float zero = opaqueZero;
    for (auto _ : state) {
        benchmark::DoNotOptimize(args);
        SinCos pitch = crSinCos(args.halfAngles[0]);
        SinCos yaw = crSinCos(args.halfAngles[1]);
        SinCos roll = crSinCos(args.halfAngles[2]);
        float link = (pitch.sin * zero + yaw.sin * zero) + roll.sin * zero;
        benchmark::DoNotOptimize(crAsin(args.pitchSine + link));
        benchmark::DoNotOptimize(crAsin(args.yawSine + link));
        benchmark::DoNotOptimize(crAcos(args.rollCosine + link));
    }
}
BENCHMARK(BM_TrigChain);

}  // namespace

// A capture's costs over its whole length: every frame of a twenty-minute
// capture through the loaded module, its slowest and the memory it held at
// its peak against its samples' own; and the capture file's writer against
// the floor of formatting the same numbers with std::to_chars.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "CaptureFile.h"
#include "CaptureRecording.h"
#include "FileWriting.h"
#include "LoadedModule.h"
#include "hostsim/SimulatedPlay.h"
#include "support/AllocationCounter.h"

namespace {

constexpr double tickRate = 30.0;
constexpr std::size_t twentyMinutes = 36000;  // ticks at 30 a second

// The processor time this thread has used, so that a frame's time is its
// own work (page faults included), not the time the machine gave to others.
double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Each frame shows the next tick, as the replay plays: every frame samples
// the ball and the cars on the field, from the first tick to the last one a
// capture holds. Timed one frame at a time, so that a frame that grows the
// store shows, not only the average. Each iteration takes the capture
// `runs` times and keeps each frame's fastest: a frame that the capture
// makes slow is slow in every run, while the machine's other work slows a
// frame of one run at random. The slowest of those is the figure; the
// slowest frame of any run is shown beside it.
void BM_CaptureTwentyMinutes(benchmark::State& state) {
    constexpr int runs = 3;
    LoadedModule plugin;
    if (!plugin.loaded) {
        state.SkipWithError(plugin.module.error().c_str());
        return;
    }
    std::filesystem::create_directories(plugin.data.path() / "flycue");
    hostsim::Game& game = plugin.game;
    game.startReplay();
    std::vector<double> fastest(twentyMinutes + 1);
    double slowestOfAny = 0.0;
    double memoryRatio = 0.0;
    for (auto _ : state) {
        std::fill(fastest.begin(), fastest.end(), 1e300);
        for (int run = 0; run < runs; ++run) {
            state.PauseTiming();
            if (plugin.run({"flycue_capture_start", "long.json"}).size() != 1) {
                state.SkipWithError("the capture did not start");
                return;
            }
            game.overrideClocks(0.0f, 0.0f);
            game.renderFrame();  // the first frame: no sample
            std::size_t cars = 0;
            state.ResumeTiming();
            std::size_t peak = 0;
            {
                AllocationCounter held;
                for (std::size_t tick = 1; tick <= twentyMinutes; ++tick) {
                    game.overrideClocks(0.0f,
                                        static_cast<float>(static_cast<double>(tick) / tickRate));
                    double start = threadMicroseconds();
                    game.renderFrame();
                    double took = threadMicroseconds() - start;
                    fastest[tick] = std::min(fastest[tick], took);
                    slowestOfAny = std::max(slowestOfAny, took);
                    cars += static_cast<std::size_t>(game.carsOnField());
                }
                peak = held.peakBytes();
            }
            state.PauseTiming();
            double samplesBytes = static_cast<double>(twentyMinutes * sizeof(CaptureSample) +
                                                      cars * sizeof(CapturedCar));
            memoryRatio = std::max(memoryRatio, static_cast<double>(peak) / samplesBytes);
            const std::vector<std::string>& stopped = plugin.run({"flycue_capture_stop"});
            if (stopped.size() != 1 || stopped[0].rfind("Captured 36000 samples", 0) != 0) {
                state.SkipWithError("the capture did not hold every tick");
                return;
            }
            // The next run grows into memory fresh from the system, as the
            // first did, not into the pages this one used.
            malloc_trim(0);
            state.ResumeTiming();
        }
    }
    state.counters["slowest_frame_us"] = *std::max_element(fastest.begin() + 1, fastest.end());
    state.counters["slowest_of_any_run_us"] = slowestOfAny;
    state.counters["memory_ratio"] = memoryRatio;
}
BENCHMARK(BM_CaptureTwentyMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

// A recording of the simulated replay's play, as the drawable takes it.
CaptureRecording playRecording(std::size_t ticks) {
    hostsim::SimulatedPlay play(tickRate);
    CaptureRecording recording(ticks);
    for (std::size_t tick = 1; tick <= ticks; ++tick) {
        double time = static_cast<double>(tick) / tickRate;
        recording.begin(static_cast<float>(time));
        if (std::optional<hostsim::ActorPose> ball = play.ballAt(time)) {
            recording.setBall({{ball->location.X, ball->location.Y, ball->location.Z},
                               {ball->rotation.Pitch, ball->rotation.Yaw, ball->rotation.Roll}});
        }
        for (std::size_t car = 0; car < hostsim::SimulatedPlay::carCount; ++car) {
            if (std::optional<hostsim::ActorPose> pose = play.carAt(car, time)) {
                recording.addCar(play.player(car).name, play.player(car).team,
                                 {{pose->location.X, pose->location.Y, pose->location.Z},
                                  {pose->rotation.Pitch, pose->rotation.Yaw, pose->rotation.Roll}});
            }
        }
    }
    return recording;
}

// Takes every piece and keeps only their size, as a disk that is never full.
class CountingSink final : public filelayer::TextSink {
public:
    bool write(std::string_view bytes) override {
        benchmark::DoNotOptimize(bytes.data());
        written += bytes.size();
        return true;
    }
    std::size_t written = 0;
};

const ReplayIdentity playReplay{"7C1D59A84E2B4F03A6D9E2C5B81F0A47", "Kickoff goal", "Stadium_P",
                                30.0f};

void BM_CaptureFile(benchmark::State& state) {
    CaptureRecording recording = playRecording(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        if (!writeCaptureFile(playReplay, recording, sink)) {
            state.SkipWithError("the sink failed");
        }
        bytes = sink.written;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CaptureFile)->Arg(twentyMinutes)->Unit(benchmark::kMillisecond);

// The writer's floor: the file's numbers, row by row in the file's order,
// each through std::to_chars into a buffer handed to the same sink in the
// same pieces. The rows are laid out before the timing, so that only the
// formatting is timed.
struct Row {
    float values[4];  // time, x, y, z
    std::int32_t rotation[3];
};

std::vector<Row> rowsInFileOrder(const CaptureRecording& recording) {
    std::vector<Row> rows;
    for (const CaptureSample& sample : recording.samples()) {
        if (sample.hasBall) {
            const CapturedPose& p = sample.ball;
            rows.push_back({{sample.time, p.location[0], p.location[1], p.location[2]},
                            {p.rotation[0], p.rotation[1], p.rotation[2]}});
        }
    }
    for (std::uint32_t player = 0; player < recording.players().size(); ++player) {
        for (const CaptureSample& sample : recording.samples()) {
            for (std::uint32_t car = sample.firstCar; car < sample.firstCar + sample.carCount;
                 ++car) {
                const CapturedCar& c = recording.cars()[car];
                if (c.player == player) {
                    rows.push_back(
                        {{sample.time, c.pose.location[0], c.pose.location[1], c.pose.location[2]},
                         {c.pose.rotation[0], c.pose.rotation[1], c.pose.rotation[2]}});
                }
            }
        }
    }
    return rows;
}

void BM_CaptureFileFloor(benchmark::State& state) {
    std::vector<Row> rows =
        rowsInFileOrder(playRecording(static_cast<std::size_t>(state.range(0))));
    constexpr std::size_t flushAt = 32 * 1024;
    std::vector<char> buffer(flushAt + 1024);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        char* out = buffer.data();
        for (const Row& row : rows) {
            *out++ = '[';
            for (float value : row.values) {
                out = std::to_chars(out, out + 32, value).ptr;
                *out++ = ',';
                *out++ = ' ';
            }
            for (std::int32_t angle : row.rotation) {
                out = std::to_chars(out, out + 16, angle).ptr;
                *out++ = ',';
                *out++ = ' ';
            }
            out[-2] = ']';
            out[-1] = '\n';
            if (static_cast<std::size_t>(out - buffer.data()) >= flushAt) {
                sink.write(
                    std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
                out = buffer.data();
            }
        }
        sink.write(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
        bytes = sink.written;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CaptureFileFloor)->Arg(twentyMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

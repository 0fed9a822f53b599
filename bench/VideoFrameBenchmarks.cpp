// The host's own share of a video frame: the camera view's shapes, cairo
// drawing them, and their conversion into the encoder's yuv420p, each
// against a floor of the bytes it must touch.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ArenaModel.h"
#include "VideoCanvas.h"
#include "ViewFrame.h"
#include "Yuv420.h"

#if defined(FLYCUE_HAVE_CAIRO)

#include "CairoShapes.h"

namespace {

constexpr int frameWidth = 1280, frameHeight = 720;

struct ExampleFrame {
    std::vector<ArenaSegment> segments;
    hostsim::CameraState camera;
    std::optional<hostsim::ActorPose> ball;
    CarsOnFrame cars;

    ExampleFrame() {
        std::string error;
        if (const ArenaModel* arena = standardArena(error)) {
            segments = arena->segments();
        }
        camera.location = Vector(0.0f, -4000.0f, 400.0f);
        camera.rotation = Rotator(0, 16384, 0);
        camera.fov = 75.0f;
        ball = hostsim::ActorPose{Vector(0.0f, 0.0f, 93.0f), Rotator(0, 0, 0)};
        cars[0] = {hostsim::ActorPose{Vector(600.0f, -1200.0f, 17.0f), Rotator(0, 9000, 0)}, 0};
        cars[1] = {hostsim::ActorPose{Vector(-700.0f, 900.0f, 17.0f), Rotator(0, -20000, 0)}, 1};
    }
    void shapes(FrameShapes& out) const {
        viewFrame({camera, true, ball, cars}, segments, 16.0 / 9.0, frameWidth, frameHeight,
                  "replay 12.00 s   animation 11.00 s   fov 75.0\u00b0", out);
    }
};

void BM_ViewFrameShapes(benchmark::State& state) {
    ExampleFrame example;
    FrameShapes shapes;
    for (auto _ : state) {
        example.shapes(shapes);
        benchmark::DoNotOptimize(shapes);
    }
}
BENCHMARK(BM_ViewFrameShapes);

// Drawing the shapes and converting them, what the video does each frame.
void BM_VideoCanvasDraw(benchmark::State& state) {
    ExampleFrame example;
    FrameShapes shapes;
    example.shapes(shapes);
    VideoCanvas canvas(frameWidth, frameHeight);
    for (auto _ : state) {
        if (!canvas.draw(shapes)) {
            state.SkipWithError("cairo failed");
            break;
        }
        benchmark::DoNotOptimize(canvas.yuv420().data());
    }
}
BENCHMARK(BM_VideoCanvasDraw)->Unit(benchmark::kMicrosecond);

void BM_Yuv420(benchmark::State& state) {
    ExampleFrame example;
    FrameShapes shapes;
    example.shapes(shapes);
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, frameWidth, frameHeight);
    cairo_t* context = cairo_create(image);
    drawShapes(context, shapes);
    cairo_surface_flush(image);
    std::vector<unsigned char> out(yuv420Size(frameWidth, frameHeight));
    for (auto _ : state) {
        xrgbToYuv420(cairo_image_surface_get_data(image), frameWidth, frameHeight,
                     static_cast<std::size_t>(cairo_image_surface_get_stride(image)), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    cairo_destroy(context);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_Yuv420)->Unit(benchmark::kMicrosecond);

// The floor of the conversion: the frame's RGB bytes copied once.
void BM_FrameCopy(benchmark::State& state) {
    std::vector<unsigned char> from(static_cast<std::size_t>(frameWidth) * frameHeight * 4, 7);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif

// The camera view's one drawing of a frame (ViewFrame.h) put down by both of
// its back-ends: cairo, as the video draws it, and SVG as a viewer renders
// it (rsvg-convert, Debian librsvg2-bin), as the sheet's tiles are. The two
// pictures must agree pixel for pixel, within the blending of edges.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArenaModel.h"
#include "SvgShapes.h"
#include "SvgWriter.h"
#include "VideoCanvas.h"
#include "ViewFrame.h"
#include "ViewLook.h"
#include "Yuv420.h"
#include "support/TempFolder.h"

#if defined(FLYCUE_HAVE_CAIRO)
#include "CairoShapes.h"
#endif

namespace {

#if defined(FLYCUE_HAVE_CAIRO)

struct Rgba {
    int red, green, blue, alpha;
};

// A picture's pixels, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    const Rgba& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Cairo's 32-bit pixels (the PNG reader's premultiplied ARGB32, the canvas's
// RGB24), each a word 0xAARRGGBB in the machine's order.
Picture fromCairo(const unsigned char* data, int width, int height, int stride, bool alpha) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            picture.pixels.push_back({static_cast<int>((p >> 16) & 0xff),
                                      static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff),
                                      alpha ? static_cast<int>(p >> 24) : 255});
        }
    }
    return picture;
}

std::optional<Picture> readPng(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::optional<Picture> picture;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        picture = fromCairo(
            cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), true);
    }
    cairo_surface_destroy(surface);
    return picture;
}

// A cairo image of the frame's size, as the video's canvas holds.
class CairoImage {
public:
    CairoImage(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          context_(cairo_create(surface_)) {}
    ~CairoImage() {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
    }
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;

    cairo_t* context() const { return context_; }
    std::optional<Picture> picture() const {
        cairo_surface_flush(surface_);
        if (cairo_status(context_) != CAIRO_STATUS_SUCCESS) {
            return std::nullopt;
        }
        return fromCairo(cairo_image_surface_get_data(surface_),
                         cairo_image_surface_get_width(surface_),
                         cairo_image_surface_get_height(surface_),
                         cairo_image_surface_get_stride(surface_), false);
    }
    const unsigned char* data() const { return cairo_image_surface_get_data(surface_); }
    std::size_t stride() const {
        return static_cast<std::size_t>(cairo_image_surface_get_stride(surface_));
    }

private:
    cairo_surface_t* surface_;
    cairo_t* context_;
};

// The frame drawn by the cairo back-end, on an image with even sides as
// the video's are.
std::optional<Picture> drawnByCairo(const FrameShapes& frame) {
    CairoImage image(2 * static_cast<int>(std::ceil(frame.width / 2)),
                     2 * static_cast<int>(std::ceil(frame.height / 2)));
    drawShapes(image.context(), frame);
    return image.picture();
}

// The frame as an SVG document of its own, rendered by rsvg-convert.
std::optional<Picture> renderedSvg(const FrameShapes& frame, const TempFolder& folder) {
    SvgWriter svg;
    writeShapes(svg, frame, 0.0, 0.0, "frame");
    std::string file = folder.write("frame.svg", svg.document(frame.width, frame.height)).string();
    std::string png = (folder.path() / "frame.png").string();
    std::string command = "rsvg-convert -o '" + png + "' '" + file + "'";
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    return readPng(png);
}

struct Difference {
    double mean;         // of each pixel's largest channel difference, 0 to 255
    std::size_t clear;   // pixels with a channel more than a quarter apart
    std::size_t drawnA;  // pixels of each picture that are not the ground
    std::size_t drawnB;
};

// Over the rows and columns both pictures cover whole.
Difference compare(const Picture& a, const Picture& b, int width, int height) {
    Difference d{0.0, 0, 0, 0};
    auto isGround = [](const Rgba& p) {
        return std::abs(p.red - viewGround.red) + std::abs(p.green - viewGround.green) +
                   std::abs(p.blue - viewGround.blue) <=
               6;
    };
    double sum = 0.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba &p = a.at(x, y), &q = b.at(x, y);
            int most = std::max({std::abs(p.red - q.red), std::abs(p.green - q.green),
                                 std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
            sum += most;
            d.clear += most > 64 ? 1u : 0u;
            d.drawnA += isGround(p) ? 0u : 1u;
            d.drawnB += isGround(q) ? 0u : 1u;
        }
    }
    d.mean = sum / (static_cast<double>(width) * height);
    return d;
}

struct Scene {
    hostsim::CameraState camera;
    std::optional<hostsim::ActorPose> ball;
    CarsOnFrame cars;
};

// A camera behind the blue goal's end, looking down the field a little from
// above, the ball on the centre spot and a car of each team in view.
Scene playOnTheField(float fov) {
    Scene scene;
    scene.camera.location = Vector(0.0f, -3500.0f, 600.0f);
    scene.camera.rotation = Rotator(-1800, 16384, 0);
    scene.camera.fov = fov;
    scene.ball = hostsim::ActorPose{Vector(0.0f, 0.0f, 93.0f), Rotator(0, 0, 0)};
    scene.cars[0] = {hostsim::ActorPose{Vector(600.0f, -1200.0f, 17.0f), Rotator(0, 9000, 0)}, 0};
    scene.cars[1] = {hostsim::ActorPose{Vector(-700.0f, 900.0f, 17.0f), Rotator(0, -20000, 0)}, 1};
    return scene;
}

class FrameBackendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        arena = standardArena(error);
        ASSERT_NE(arena, nullptr) << error;
        if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0) {
            FAIL() << "rsvg-convert is missing: run scripts/install-deps (Debian librsvg2-bin)";
        }
    }

    // The frame's shapes, and the frame drawn by cairo and rendered from SVG.
    struct Drawn {
        FrameShapes shapes;
        std::optional<Picture> cairo, svg;
    };
    Drawn draw(const Scene& scene, bool cameraSet, double width, double height,
               const std::string& caption = "") {
        Drawn drawn;
        viewFrame({scene.camera, cameraSet, scene.ball, scene.cars}, arena->segments(), 16.0 / 9.0,
                  width, height, caption, drawn.shapes);
        drawn.cairo = drawnByCairo(drawn.shapes);
        drawn.svg = renderedSvg(drawn.shapes, folder);
        return drawn;
    }

    const ArenaModel* arena = nullptr;
    TempFolder folder;
};

TEST_F(FrameBackendsTest, OneFrameDrawsAlikeThroughCairoAndThroughSvg) {
    struct Case {
        const char* note;
        bool cameraSet;
        double width, height;
    };
    const Case cases[] = {
        {"a video frame: the arena, the play and the cross at 1280 x 720", true, 1280, 720},
        {"a sheet's tile: 300 wide, its lines heavier for its size", true, 300, 300 / (16.0 / 9)},
        {"a frame the plug-in left alone: the host's camera dimmed", false, 640, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        Drawn drawn = draw(playOnTheField(80.0f), c.cameraSet, c.width, c.height);
        ASSERT_TRUE(drawn.cairo.has_value()) << "cairo drew the frame";
        ASSERT_TRUE(drawn.svg.has_value()) << "rsvg-convert rendered the frame's SVG";
        ASSERT_GE(drawn.svg->width, static_cast<int>(c.width));
        ASSERT_GE(drawn.svg->height, static_cast<int>(c.height));
        Difference d = compare(*drawn.cairo, *drawn.svg, static_cast<int>(c.width),
                               static_cast<int>(c.height));
        // Something to compare: the lines, the ball and the cars cover a
        // share of the frame in both.
        const double area = c.width * c.height;
        EXPECT_GT(d.drawnA, area / 200) << "cairo's frame is drawn";
        EXPECT_GT(d.drawnB, area / 200) << "the SVG's frame is drawn";
        EXPECT_NEAR(static_cast<double>(d.drawnA), static_cast<double>(d.drawnB),
                    static_cast<double>(d.drawnA) * 0.05);
        // Antialiased edges differ by a few levels where the SVG's tenths of
        // a pixel round the ends (a mean near 0.1 here; two frames a small
        // turn apart, near 4).
        EXPECT_LT(d.mean, 0.5);
        EXPECT_LT(d.clear, d.drawnA / 100) << "pixels clearly apart";
    }
}

TEST_F(FrameBackendsTest, TheComparisonTellsTwoFramesApart) {
    // The same measure between two frames a small turn apart: the frames
    // differ, and the measure says so.
    Drawn a = draw(playOnTheField(80.0f), true, 640, 360);
    Drawn b = draw(playOnTheField(78.0f), true, 640, 360);
    ASSERT_TRUE(a.cairo && b.svg);
    Difference d = compare(*a.cairo, *b.svg, 640, 360);
    EXPECT_GT(d.clear, d.drawnA / 100);
}

TEST_F(FrameBackendsTest, TheVideosCanvasDrawsEachFrameAsAFreshImageWould) {
    // The canvas keeps its image between frames, reads only the blocks the
    // shapes may cover, lays its ground again as it converts, and converts
    // into two buffers in turn, each written again only where its earlier
    // frame or the new one may differ from the ground: each frame drawn
    // after others comes out byte for byte as the conversion of the frame
    // drawn alone.
    struct Frame {
        float fov;
        bool cameraSet;
        int pitch;  // the camera's, 0 as playOnTheField has it
        const char* caption;
    };
    struct Case {
        const char* note;
        std::vector<Frame> frames;
        int width, height;
    };
    const Case cases[] = {
        {"frames one after another, into both buffers twice",
         {{80.0f, true, 0, "first"},
          {70.0f, true, 0, "second"},
          {60.0f, true, 0, "third"},
          {90.0f, true, 0, "fourth"}},
         640,
         360},
        {"after a pose that could not be drawn",
         {{200.0f, true, 0, "first"}, {80.0f, true, 0, "second"}, {80.0f, true, 0, "third"}},
         640,
         360},
        {"a dimmed frame after a bright one, and bright again",
         {{80.0f, true, 0, "first"}, {80.0f, false, 0, "second"}, {80.0f, true, 0, "third"}},
         640,
         360},
        {"frames that draw little after ones that drew much",
         {{100.0f, true, 0, "first"},
          {100.0f, true, 0, "second"},
          {60.0f, true, 14000, ""},
          {60.0f, true, 14000, ""}},
         640,
         360},
        {"a long caption of wide and low glyphs, then short ones",
         {{80.0f, true, 0, "replay 1:23.45   WWW jgpq\u00b0 \u2026 MMM"},
          {80.0f, true, 0, "r"},
          {80.0f, true, 0, "j"}},
         1280,
         720},
        {"sides that are no whole number of blocks",
         {{70.0f, true, 0, "first"}, {80.0f, true, 0, "second"}, {75.0f, true, 0, "third"}},
         602,
         338},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        VideoCanvas canvas(c.width, c.height);
        ASSERT_TRUE(canvas.ok());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const Frame& f = c.frames[i];
            Scene scene = playOnTheField(f.fov);
            scene.camera.rotation.Pitch = f.pitch == 0 ? scene.camera.rotation.Pitch : f.pitch;
            FrameShapes shapes;
            viewFrame({scene.camera, f.cameraSet, scene.ball, scene.cars}, arena->segments(),
                      16.0 / 9.0, c.width, c.height, f.caption, shapes);
            ASSERT_TRUE(canvas.draw(shapes));
            CairoImage alone(c.width, c.height);
            drawShapes(alone.context(), shapes);
            ASSERT_TRUE(alone.picture().has_value());
            std::vector<unsigned char> want(yuv420Size(c.width, c.height));
            xrgbToYuv420(alone.data(), c.width, c.height, alone.stride(), want.data());
            EXPECT_TRUE(canvas.yuv420() == want);
        }
    }
}

// The box of a picture's light ink between two rows: left, top, right, bottom.
std::vector<int> inkBox(const Picture& p, int top, int bottom) {
    std::vector<int> box = {p.width, p.height, -1, -1};
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba& q = p.at(x, y);
            if (q.red + q.green + q.blue > 3 * 128) {
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                       std::max(box[3], y)};
            }
        }
    }
    return box;
}

TEST_F(FrameBackendsTest, TextStandsInTheSamePlaceInBoth) {
    // A pose that cannot be drawn says so in the middle, and the video's
    // caption stands at the top left. Text is set by cairo's own text and by
    // the viewer's, which place glyphs a little apart: where its ink lies is
    // held alike.
    Drawn drawn = draw(playOnTheField(200.0f), true, 1280, 720,
                       "replay 1.00 s   animation 0.00 s   fov 200.0\u00b0");
    ASSERT_TRUE(drawn.cairo && drawn.svg);
    struct Band {
        const char* note;
        int top, bottom;
    };
    for (const Band& band : {Band{"the caption", 0, 60}, Band{"the problem", 300, 420}}) {
        SCOPED_TRACE(band.note);
        std::vector<int> a = inkBox(*drawn.cairo, band.top, band.bottom);
        std::vector<int> b = inkBox(*drawn.svg, band.top, band.bottom);
        ASSERT_GE(a[2], 0) << "cairo set the text";
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(a[i], b[i], 4) << "edge " << i;
        }
    }
}

#else

TEST(FrameBackendsTest, OneFrameDrawsAlikeThroughCairoAndThroughSvg) {
    GTEST_SKIP() << "this build draws no video";
}

#endif

}  // namespace

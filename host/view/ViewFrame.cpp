/*
 * Composes a frame as a list of shapes in pixels, in the order they are to be painted, so later
 * ones cover earlier ones. viewFrame first checks the camera's pose: a usable one is projected
 * through a CameraView and its window coordinates go to a FrameBuilder, which scales them to the
 * frame, applies the dimming and appends to the caller's FrameShapes. An unusable pose yields a
 * line of text in place of the scene. The caption comes last in both cases.
 */
#include "ViewFrame.h"

#include <algorithm>

#include "CameraProblems.h"
#include "CameraView.h"
#include "ViewLook.h"

namespace {

// The arena's kinds of line in the order they are drawn, the most telling last.
constexpr ArenaStyle drawingOrder[] = {ArenaStyle::ceiling,  ArenaStyle::wall,
                                       ArenaStyle::marking,  ArenaStyle::field,
                                       ArenaStyle::blueGoal, ArenaStyle::orangeGoal};

// Scales each channel and drops the fraction: 0xf5 (245) at a share of 0.45 is 110.25, stored as
// 110. The clamp keeps the value in the range of an unsigned char, outside which the conversion
// would be undefined.
Rgb dimmed(Rgb colour, double share) {
    auto part = [share](unsigned char c) {
        return static_cast<unsigned char>(std::clamp(share * c, 0.0, 255.0));
    };
    return {part(colour.red), part(colour.green), part(colour.blue)};
}

// Holds the frame's scale and dimming for one viewFrame call. It keeps a reference to the output,
// which must outlive it.
class FrameBuilder {
public:
    FrameBuilder(double width, double height, double dim, FrameShapes& out)
        : width_(width), height_(height), unit_(viewUnit(width, height)), dim_(dim), out_(out) {}

    // Window coordinates are shares of the width and height: x 0.5 in a frame 1280 wide is pixel
    // 640.
    FramePoint at(WindowPoint p) const { return {p.x * width_, p.y * height_}; }

    LinesShape lines(const ViewLook& look) const {
        LinesShape shape = lookLines(look, unit_);
        shape.colour = dimmed(look.colour, dim_);
        return shape;
    }

    // A style with nothing in view leaves an empty shape, which is dropped here.
    void add(LinesShape shape) {
        if (!shape.ends.empty()) {
            out_.add(std::move(shape));
        }
    }

    // Gathers all segments of one style into a single shape, two ends per segment, so the order of
    // the calls settles which style lies on top.
    void segments(const std::vector<WindowSegment>& segments, ArenaStyle style) {
        LinesShape shape = lines(viewLook(style));
        for (const WindowSegment& s : segments) {
            if (s.style == style) {
                shape.ends.push_back(at(s.a));
                shape.ends.push_back(at(s.b));
            }
        }
        add(std::move(shape));
    }

    // The ball follows the cars and so is painted over them. Its radius is a share of the width,
    // hence scaled by width_ alone, and is held to at least one pixel so that a distant ball does
    // not vanish.
    void play(const PlayFigures& figures) {
        for (const CarFigure& car : figures.cars) {
            LinesShape shape =
                lines({car.team == 0 ? blueCarColour : orangeCarColour, carEdgeWidth, false});
            for (const WindowSegment& s : car.edges) {
                shape.ends.push_back(at(s.a));
                shape.ends.push_back(at(s.b));
            }
            add(std::move(shape));
        }
        if (figures.ball) {
            out_.add(DiscShape{at(figures.ball->centre),
                               std::max(figures.ball->radius * width_, 1.0),
                               dimmed(ballColour, dim_)});
        }
    }

    // Takes its colour as it is, past dimmed(), so the cross looks the same on a dimmed frame.
    void aim() {
        const double cx = width_ / 2, cy = height_ / 2, arm = aimArm * unit_;
        LinesShape cross{{{cx - arm, cy}, {cx + arm, cy}, {cx, cy - arm}, {cx, cy + arm}},
                         {0xff, 0xff, 0xff},
                         aimWidth * unit_,
                         aimOpacity};
        add(std::move(cross));
    }

    // The position is already in pixels, while the size is in look pixels and is scaled here.
    void text(FramePoint at, double size, Rgb colour, TextAnchor anchor, std::string content) {
        out_.add(TextShape{at, size * unit_, colour, anchor, std::move(content)});
    }

    double unit() const { return unit_; }

private:
    double width_, height_, unit_, dim_;
    FrameShapes& out_;
};

}  // namespace

// Gives the look's own colour; FrameBuilder::lines replaces it with the dimmed one.
LinesShape lookLines(const ViewLook& look, double unit) {
    LinesShape shape{{}, look.colour, look.width * unit};
    if (look.dashed) {
        // Square dashes as long as round ones of viewDash: a round end
        // reaches half the width past the dash. Cairo strokes a dash's
        // round ends at many times the cost of its square ones.
        shape.cap = LineCap::butt;
        // At width 1.6 and unit 1 the dash is 9.6 and the gap 4.4, so the period stays 14. The gap
        // stays positive only for dashed looks narrower than viewDash[1].
        shape.dash[0] = (viewDash[0] + look.width) * unit;
        shape.dash[1] = (viewDash[1] - look.width) * unit;
    }
    return shape;
}

// A 1920 by 1080 frame gives 1.5; a 320 by 180 one gives 0.375, from the floor of 480.
double viewUnit(double width, double height) {
    return std::max({width, height, 480.0}) / 1280.0;
}

void viewFrame(const ViewScene& scene, const std::vector<ArenaSegment>& arena, double aspect,
               double width, double height, const std::string& caption, FrameShapes& out) {
    out.width = width;
    out.height = height;
    out.clear();
    FrameBuilder frame(width, height, scene.cameraSet ? 1.0 : unsetDim, out);
    out.ground = viewGround;
    CameraProblem problem = cameraProblem(scene.camera);
    // The view is built only once the pose has passed this check.
    if (problem == CameraProblem::none) {
        CameraView view(scene.camera, aspect);
        if (std::optional<WindowLine> horizon = view.horizon()) {
            LinesShape line = frame.lines(viewHorizon);
            line.ends = {frame.at(horizon->a), frame.at(horizon->b)};
            line.svgClass = "horizon";
            frame.add(std::move(line));
        }
        std::vector<WindowSegment> visible;
        view.visibleSegments(arena, visible);
        for (ArenaStyle style : drawingOrder) {
            frame.segments(visible, style);
        }
        PlayFigures figures;
        playFigures(view, scene.ball, scene.cars, figures);
        frame.play(figures);
        frame.aim();
    } else {
        // Near a third of the text's size below the centre sets it about mid-height.
        frame.text({width / 2, height / 2 + viewProblemTextSize * frame.unit() / 3},
                   viewProblemTextSize, viewProblemText, TextAnchor::middle,
                   cameraProblemText(problem, scene.camera.fov));
    }
    if (!caption.empty()) {
        frame.text({16.0 * frame.unit(), 32.0 * frame.unit()}, viewCaptionSize, viewText,
                   TextAnchor::start, caption);
    }
}

/*
 * Draws single frames of the arena through viewFrame and inspects the shapes that come out. The
 * fixture holds a camera pose and the arena's segments; a test may alter the pose, asks frame()
 * for the shapes and sorts them by kind with Contents. The checks lean on drawing order: the cross
 * at the centre is the last line, and a problem's text comes before the caption.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArenaModel.h"
#include "ViewFrame.h"
#include "ViewLook.h"

namespace {

// What a frame is made of, shape by shape.
struct Contents {
    std::vector<LinesShape> lines;
    std::vector<DiscShape> discs;
    std::vector<TextShape> texts;

    // Shapes are appended in the order forEach visits them, so back() is the last one drawn of its
    // kind. The order between different kinds is lost.
    explicit Contents(const FrameShapes& frame) {
        struct Collect {
            Contents& c;
            void operator()(const LinesShape& s) const { c.lines.push_back(s); }
            void operator()(const DiscShape& s) const { c.discs.push_back(s); }
            void operator()(const TextShape& s) const { c.texts.push_back(s); }
        };
        frame.forEach(Collect{*this});
    }
};

class ViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        const ArenaModel* arena = standardArena(error);
        ASSERT_NE(arena, nullptr) << error;
        segments = arena->segments();
        camera.location = Vector(0.0f, -3500.0f, 600.0f);
        // A full turn is 65536 units: the camera looks about 9.9 degrees down, a quarter turn
        // round, from which the field is in view.
        camera.rotation = Rotator(-1800, 16384, 0);
        camera.fov = 80.0f;
    }
    // The ball and cars stay empty unless a test fills them, so by default only the arena, the
    // cross and the texts can appear. The aspect passed on is 16:9 whatever the width and height.
    FrameShapes frame(bool cameraSet, double width, double height,
                      const std::string& caption = "") {
        FrameShapes out;
        viewFrame({camera, cameraSet, ball, cars}, segments, 16.0 / 9.0, width, height, caption,
                  out);
        return out;
    }

    std::vector<ArenaSegment> segments;
    hostsim::CameraState camera;
    std::optional<hostsim::ActorPose> ball;
    CarsOnFrame cars;
};

TEST_F(ViewFrameTest, WeightsFollowTheFramesSizeDownToASmallTilesFloor) {
    struct Case {
        const char* note;
        double width, height, unit;
    };
    // The unit is the longer side over 1280, but not below 480 / 1280 = 0.375. A 300 wide tile
    // would come to about 0.23 and is raised to that floor.
    const Case cases[] = {
        {"the video's frame", 1280, 720, 1.0},
        {"upright, the longer side counts", 720, 1280, 1.0},
        {"twice the size, twice as heavy", 2560, 1440, 2.0},
        {"a sheet's tile, 300 wide: as a 480 frame", 300, 168.75, 0.375},
        {"a tile of an upright window", 168.75, 300, 0.375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_DOUBLE_EQ(viewUnit(c.width, c.height), c.unit);
        // The cross at the centre is the last line, its arms aimArm units long.
        Contents contents(frame(true, c.width, c.height));
        ASSERT_FALSE(contents.lines.empty());
        const LinesShape& cross = contents.lines.back();
        // Two strokes of two ends each: the first pair is the horizontal arm, the second the
        // vertical one.
        ASSERT_EQ(cross.ends.size(), 4u);
        EXPECT_DOUBLE_EQ(cross.ends[0].x, c.width / 2 - aimArm * c.unit);
        EXPECT_DOUBLE_EQ(cross.ends[1].x, c.width / 2 + aimArm * c.unit);
        EXPECT_DOUBLE_EQ(cross.ends[2].y, c.height / 2 - aimArm * c.unit);
        EXPECT_DOUBLE_EQ(cross.ends[3].y, c.height / 2 + aimArm * c.unit);
        EXPECT_DOUBLE_EQ(cross.width, aimWidth * c.unit);
        // The field's lines likewise.
        bool field = false;
        for (const LinesShape& line : contents.lines) {
            if (line.colour == viewLook(ArenaStyle::field).colour) {
                field = true;
                EXPECT_DOUBLE_EQ(line.width, viewLook(ArenaStyle::field).width * c.unit);
            }
        }
        EXPECT_TRUE(field) << "the field is in view";
    }
}

TEST_F(ViewFrameTest, AFrameThePluginLeftAloneIsDimmedButItsGroundAndCross) {
    Contents set(frame(true, 640, 360));
    Contents unset(frame(false, 640, 360));
    ASSERT_EQ(set.lines.size(), unset.lines.size());
    EXPECT_EQ(FrameShapes(frame(false, 640, 360)).ground, viewGround);
    // Stops one short, leaving out the cross, which is compared on its own below. Writing i + 1
    // also avoids the wrap of size() - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < set.lines.size(); ++i) {
        SCOPED_TRACE(i);
        // The dimmed value is cut off, not rounded: a product of 63.9 gives 63.
        EXPECT_EQ(unset.lines[i].colour.green,
                  static_cast<unsigned char>(unsetDim * set.lines[i].colour.green));
        EXPECT_EQ(unset.lines[i].ends.size(), set.lines[i].ends.size()) << "the same lines";
    }
    EXPECT_EQ(unset.lines.back().colour, set.lines.back().colour) << "the cross";
}

TEST_F(ViewFrameTest, APoseThatCannotBeDrawnIsSaidInTheMiddle) {
    // A flat perspective picture needs a field of view under 180 degrees. At 200 not even the
    // cross is drawn, only texts.
    camera.fov = 200.0f;
    Contents contents(frame(true, 1280, 720, "the caption"));
    EXPECT_TRUE(contents.lines.empty());
    EXPECT_TRUE(contents.discs.empty());
    ASSERT_EQ(contents.texts.size(), 2u);
    const TextShape& problem = contents.texts[0];
    EXPECT_EQ(problem.content, "a field of view of 200.0 degrees cannot be drawn");
    EXPECT_EQ(problem.anchor, TextAnchor::middle);
    EXPECT_DOUBLE_EQ(problem.at.x, 640.0);
    EXPECT_EQ(contents.texts[1].content, "the caption");
    EXPECT_EQ(contents.texts[1].anchor, TextAnchor::start);
    // Without a caption, none.
    EXPECT_EQ(Contents(frame(true, 1280, 720)).texts.size(), 1u);
}

}  // namespace

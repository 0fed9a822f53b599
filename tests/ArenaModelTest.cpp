/*
 * Checks the arena model from three sides: the built-in arena's parts and measures, the reading of
 * descriptions given as text, and the placement of points relative to the room. parseArenaModel
 * and standardArena both report trouble through a string passed in, so the tests print that string
 * when no model comes back. Segments are derived from a model's lines, which name vertices by
 * index. ArenaRoom is built from a finished model and then answers, for a point, how far it lies
 * below the floor, how far outside, and beyond what.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ArenaModel.h"
#include "ArenaPlacement.h"

namespace {

TEST(ArenaModelTest, TheBuiltInArenaIsTheStandardOne) {
    std::string error;
    const ArenaModel* arena = standardArena(error);
    ASSERT_NE(arena, nullptr) << error;
    std::set<std::string> parts;
    // Several lines may share one part name. The set folds them together, so the count of 1 below
    // means that the part is present, not that a single line draws it.
    for (const ArenaLine& line : arena->lines) {
        parts.insert(line.part);
    }
    for (const char* part :
         {"floor outline", "ceiling outline", "wall edge", "centre line", "centre circle",
          "blue goal mouth", "blue goal back", "orange goal mouth", "orange goal back"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(parts.count(part), 1u);
    }
    // Every vertex lies inside the arena or its goals; the floor's corners
    // are cut where |x| + |y| = 8064.
    for (const ArenaPoint& p : arena->vertices) {
        EXPECT_LE(std::fabs(p.x), 4096.0);
        EXPECT_LE(std::fabs(p.y), 5120.0 + 880.0);
        EXPECT_GE(p.z, 0.0);
        EXPECT_LE(p.z, 2044.0);
        EXPECT_LE(std::fabs(p.x) + std::fabs(p.y), 8064.0 + 1e-9);
    }
    // The floor outline has to be the model's first line. The name is asserted before the rest,
    // because the eight vertices and the cut corners are facts about the floor alone.
    const ArenaLine& floor = arena->lines.front();
    ASSERT_EQ(floor.part, "floor outline");
    EXPECT_TRUE(floor.loop);
    EXPECT_EQ(floor.vertices.size(), 8u);
    for (std::size_t index : floor.vertices) {
        const ArenaPoint& p = arena->vertices[index];
        EXPECT_DOUBLE_EQ(std::fabs(p.x) + std::fabs(p.y), 8064.0);
    }
}

TEST(ArenaModelTest, SegmentsJoinEachLineAndCloseLoops) {
    std::string error;
    std::optional<ArenaModel> model = parseArenaModel(R"({
        "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0]],
        "lines": [
            {"part": "open", "style": "wall", "loop": false, "vertices": [0, 1, 2]},
            {"part": "closed", "style": "blue goal", "loop": true, "vertices": [0, 1, 2]}
        ]})",
                                                      error);
    ASSERT_TRUE(model.has_value()) << error;
    std::vector<ArenaSegment> segments = model->segments();
    // The open line of three vertices gives two segments and the loop gives three, five in all, in
    // the order of the lines. Segment 1 is therefore the open line's second, from (1, 0, 0) to (1,
    // 1, 0), and segment 4 is the loop's closing one, from (1, 1, 0) back to (0, 0, 0).
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(segments[1].b.y, 1.0);
    EXPECT_EQ(segments[4].a.x, 1.0) << "the loop's last segment returns to its first vertex";
    EXPECT_EQ(segments[4].b.x, 0.0);
    EXPECT_EQ(segments[4].style, ArenaStyle::blueGoal);
}

TEST(ArenaModelTest, DescriptionsThatDoNotReadSayWhy) {
    struct Case {
        const char* note;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"not JSON", "{", "it is not JSON"},
        {"no lines", R"({"vertices": []})", "it needs a \"vertices\" array and a \"lines\" array"},
        {"a vertex of two numbers", R"({"vertices": [[0, 0]], "lines": []})",
         "vertex 0 is not three finite numbers"},
        {"a vertex far outside any arena", R"({"vertices": [[0, 0, 1e300]], "lines": []})",
         "vertex 0 is not three finite numbers"},
        {"a line without its loop flag",
         R"({"vertices": [[0,0,0],[1,0,0]], "lines": [{"part": "a", "style": "wall",
             "vertices": [0, 1]}]})",
         "line 0 needs \"part\", \"style\", \"loop\" and \"vertices\""},
        {"an unknown style",
         R"({"vertices": [[0,0,0],[1,0,0]], "lines": [{"part": "a", "style": "net",
             "loop": false, "vertices": [0, 1]}]})",
         "line 0 has the unknown style \"net\""},
        {"a line of one vertex",
         R"({"vertices": [[0,0,0]], "lines": [{"part": "a", "style": "wall", "loop": false,
             "vertices": [0]}]})",
         "line 0 needs at least two vertices"},
        {"a vertex number past the end",
         R"({"vertices": [[0,0,0],[1,0,0]], "lines": [{"part": "a", "style": "wall",
             "loop": false, "vertices": [0, 2]}]})",
         "line 0 names a vertex that does not exist"},
        {"a negative vertex number",
         R"({"vertices": [[0,0,0],[1,0,0]], "lines": [{"part": "a", "style": "wall",
             "loop": false, "vertices": [-1, 0]}]})",
         "line 0 names a vertex that does not exist"},
    };
    // The messages are compared whole, so a change of wording has to be made here too. Some causes
    // share a message: a vertex of two numbers reads like one at 1e300, although 1e300 is finite,
    // and index -1 reads like an index past the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::string error;
        EXPECT_FALSE(parseArenaModel(c.text, error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST(ArenaModelTest, TheRoomIsTheFloorsOutlineUpToTheCeilingAndTheGoals) {
    std::string error;
    const ArenaModel* arena = standardArena(error);
    ASSERT_NE(arena, nullptr) << error;
    const ArenaRoom room(*arena);
    struct Case {
        const char* note;
        ArenaPoint at;
        double belowFloor, outside;
        const char* beyond;
    };
    // The distances follow from the arena's measures. The goals end at 5120 + 880 = 6000, so y =
    // 6500 in line with the goal is 500 outside; beside the goal the wall at 5120 counts, and y =
    // -6000 is 880 outside. The corner case lies exactly on the cut, 4096 + 3968 = 8064, and still
    // counts as inside. Depth below the floor is kept apart from the distance outside, so a point
    // can have both.
    const Case cases[] = {
        {"the centre of the field", {0, 0, 100}, 0, 0, ""},
        {"on the floor, in a corner of the outline", {4096, 3968, 0}, 0, 0, ""},
        {"under the floor: only below it", {100, 200, -300}, 300, 0, ""},
        {"in the orange goal", {0, 5500, 300}, 0, 0, ""},
        {"behind the orange goal", {0, 6500, 300}, 0, 500, "beyond the orange goal"},
        {"behind the blue goal's wall, beside the goal",
         {-2500, -6000, 300},
         0,
         880,
         "beyond the blue goal's back wall"},
        {"beyond a side wall", {4500, 0, 300}, 0, 404, "beyond the side wall at x 4096"},
        {"above the ceiling", {0, 0, 2144}, 0, 100, "above the ceiling"},
        {"under the floor and beyond a wall",
         {-4196, 0, -50},
         50,
         100,
         "beyond the side wall at x -4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ArenaPlacement placement = room.place(c.at);
        EXPECT_NEAR(placement.belowFloor, c.belowFloor, 1e-9);
        EXPECT_NEAR(placement.outside, c.outside, 1e-9);
        EXPECT_EQ(placement.beyond, c.beyond);
    }
}

}  // namespace

/*
 * Feeds the description files of the arena corpus to parseArenaModel and compares the outcome with
 * the entry the manifest holds for it. One test walks the manifest: an entry expects either a
 * refusal with its exact reason, or a model that is checked by bare counts or by vertices and
 * edges compared one for one. The other test turns the check round and looks in the folder for
 * files the manifest does not name, so that a description added without an entry is noticed. Both
 * begin with readManifest, whose result has to be tested before it is used.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ArenaModel.h"

// The arena corpus (tests/corpus/arena), every description read as the host
// reads its own, against the verdict, the reason and the geometry its
// manifest gives. The Blender add-on's arena guide reads by the same
// manifest (blender/tests/unit/test_arena_corpus.py), so the guide is built
// only from descriptions the host draws, vertex for vertex.
namespace {

const std::filesystem::path corpus = std::filesystem::path(FLYCUE_CORPUS_DIR) / "arena";

// Binary mode keeps line ends as they are stored, so the parser meets the same bytes on Windows as
// elsewhere. A file that cannot be opened gives an empty string and no error.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Parse exceptions are turned off, so a missing or malformed manifest comes back as a discarded
// value. is_object() is false for that value, which is why both tests assert it first.
nlohmann::json readManifest() {
    return nlohmann::json::parse(readBytes(corpus / "manifest.json"), nullptr, false);
}

// Equal, and negative zero told from zero.
bool sameCoordinate(double a, double b) {
    // A NaN equals nothing, itself included, so a NaN coordinate fails here whatever its sign.
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(ArenaCorpusTest, EveryDescriptionReadsAsItsManifestSays) {
    nlohmann::json manifest = readManifest();
    ASSERT_TRUE(manifest.is_object()) << "no manifest in " << corpus;
    ASSERT_FALSE(manifest["files"].empty());
    for (const nlohmann::json& entry : manifest["files"]) {
        std::string file = entry["file"].get<std::string>();
        SCOPED_TRACE(file + ": " + entry["about"].get<std::string>());
        std::filesystem::path path = corpus / file;
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        std::string error;
        std::optional<ArenaModel> model = parseArenaModel(readBytes(path), error);
        if (entry["verdict"] == "refused") {
            EXPECT_FALSE(model.has_value());
            EXPECT_EQ(error, entry["reason"].get<std::string>());
            continue;
        }
        ASSERT_EQ(entry["verdict"], "reads");
        ASSERT_TRUE(model.has_value()) << error;
        std::vector<ArenaSegment> segments = model->segments();
        // An entry with counts is checked by them alone, and the loop leaves it before the
        // coordinates are looked up.
        if (entry.contains("vertex_count")) {
            EXPECT_EQ(model->vertices.size(), entry["vertex_count"].get<std::size_t>());
            EXPECT_EQ(segments.size(), entry["edge_count"].get<std::size_t>());
            continue;
        }
        const nlohmann::json& vertices = entry["vertices"];
        ASSERT_EQ(model->vertices.size(), vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const ArenaPoint& p = model->vertices[i];
            EXPECT_TRUE(sameCoordinate(p.x, vertices[i][0].get<double>()) &&
                        sameCoordinate(p.y, vertices[i][1].get<double>()) &&
                        sameCoordinate(p.z, vertices[i][2].get<double>()))
                << "vertex " << i;
        }
        // The edges as vertex pairs: the segments' ends are the vertices
        // the pairs name.
        const nlohmann::json& edges = entry["edges"];
        ASSERT_EQ(segments.size(), edges.size());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            // The order of the pairs counts: edge i has to be segment i, running from the first
            // vertex named to the second. The ends are compared with ==, since a segment is
            // expected to carry its vertices' coordinates unrounded.
            const ArenaPoint& a = model->vertices[edges[i][0].get<std::size_t>()];
            const ArenaPoint& b = model->vertices[edges[i][1].get<std::size_t>()];
            EXPECT_TRUE(segments[i].a.x == a.x && segments[i].a.y == a.y &&
                        segments[i].a.z == a.z && segments[i].b.x == b.x &&
                        segments[i].b.y == b.y && segments[i].b.z == b.z)
                << "edge " << i;
        }
    }
}

TEST(ArenaCorpusTest, TheManifestNamesEveryFile) {
    nlohmann::json manifest = readManifest();
    ASSERT_TRUE(manifest.is_object());
    std::set<std::string> named;
    for (const nlohmann::json& entry : manifest["files"]) {
        EXPECT_TRUE(named.insert(entry["file"].get<std::string>()).second)
            << entry["file"] << " is named twice";
    }
    for (const auto& item : std::filesystem::directory_iterator(corpus)) {
        std::string name = item.path().filename().string();
        if (name != "manifest.json") {
            EXPECT_EQ(named.count(name), 1u) << name << " is not in the manifest";
        }
    }
}

}  // namespace

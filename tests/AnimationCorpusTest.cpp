#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LoadPipeline.h"
#include "support/FloatBits.h"

// The animation corpus (tests/corpus/animation), every file loaded as
// flycue_load loads it, against the verdict, the keys and the message its
// manifest gives. The Blender add-on's reader is held to the same manifest
// (blender/tests/unit/test_animation_corpus.py), so the two read every file
// alike: the module's reading is the one the game plays.
namespace {

const std::filesystem::path corpus = std::filesystem::path(FLYCUE_CORPUS_DIR) / "animation";

nlohmann::json readManifest() {
    std::ifstream stream(corpus / "manifest.json", std::ios::binary);
    return nlohmann::json::parse(stream, nullptr, false);
}

// A manifest number: a JSON number, or "inf" and "-inf" for the infinite
// floats JSON has no number for.
float manifestFloat(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>() == "-inf" ? -INFINITY : INFINITY;
    }
    return static_cast<float>(value.get<double>());
}

std::string verdictOf(const LoadResult& result) {
    if (!result.error) {
        return "loaded";
    }
    switch (result.error->step) {
        case LoadStep::parse:
            return "unparsable";
        case LoadStep::readKey:
            return "malformed key";
        default:
            return "not read: " + loadErrorLine(*result.error);
    }
}

std::string keyText(const CameraFrame& frame) {
    std::string text;
    for (float value :
         {frame.time, frame.location[0], frame.location[1], frame.location[2], frame.rotation[0],
          frame.rotation[1], frame.rotation[2], frame.rotation[3], frame.fov}) {
        text += (text.empty() ? "" : " ") + std::to_string(bitsOf(value));
    }
    return text;
}

TEST(AnimationCorpusTest, EveryFileLoadsAsItsManifestSays) {
    nlohmann::json manifest = readManifest();
    ASSERT_TRUE(manifest.is_object()) << "no manifest in " << corpus;
    ASSERT_FALSE(manifest["files"].empty());
    for (const nlohmann::json& entry : manifest["files"]) {
        std::string file = entry["file"].get<std::string>();
        SCOPED_TRACE(file + ": " + entry["about"].get<std::string>());
        LoadResult result = loadAnimationFile(std::nullopt, (corpus / file).string());
        ASSERT_EQ(verdictOf(result), entry["verdict"].get<std::string>());
        if (result.error) {
            if (entry.contains("key")) {
                EXPECT_EQ(result.error->key, entry["key"].get<std::string>());
                EXPECT_EQ(result.error->detail, entry["message"].get<std::string>());
            }
            continue;
        }
        const nlohmann::json& keys = entry["keys"];
        ASSERT_EQ(result.frames.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const nlohmann::json& numbers = keys[i];
            ASSERT_EQ(numbers.size(), 9u);
            CameraFrame expected{
                manifestFloat(numbers[0]),
                {manifestFloat(numbers[1]), manifestFloat(numbers[2]), manifestFloat(numbers[3])},
                {manifestFloat(numbers[4]), manifestFloat(numbers[5]), manifestFloat(numbers[6]),
                 manifestFloat(numbers[7])},
                manifestFloat(numbers[8])};
            EXPECT_EQ(keyText(result.frames[i]), keyText(expected)) << "key " << i << " (bits)";
        }
    }
}

// No file is left out of the manifest, so none is read by one side only.
TEST(AnimationCorpusTest, TheManifestNamesEveryFile) {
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

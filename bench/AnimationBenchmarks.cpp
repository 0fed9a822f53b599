// Loading an animation through the command handler, against the floor of the
// JSON library parsing the same bytes from memory.
#include <filesystem>
#include <fstream>
#include <memory>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "Logging.h"
#include "flycue.h"
#include "hostsim/Game.h"
#include "support/OrbitShot.h"

namespace {

std::string bigAnimation(std::size_t keys) {
    return animationJson(orbitKeys(keys));
}

void BM_ParseOnly(benchmark::State& state) {
    std::string json = bigAnimation(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(json, nullptr, false, false);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_ParseOnly)->Arg(36000)->Unit(benchmark::kMillisecond);

// The JSON library's SAX events with nothing done on them: what any reader
// on the library's own lexer pays. The streaming reader has a lexer of its
// own, so this is a figure beside it, not its floor.
struct IgnoredEvents {
    using json = nlohmann::json;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool key(json::string_t&) { return true; }
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }
};

void BM_SaxOnly(benchmark::State& state) {
    std::string json = bigAnimation(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        IgnoredEvents events;
        bool parsed = nlohmann::json::sax_parse(json, &events);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_SaxOnly)->Arg(36000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    std::size_t keys = static_cast<std::size_t>(state.range(0));
    std::string json = bigAnimation(keys);
    std::filesystem::path data = std::filesystem::temp_directory_path() / "flycue-bench-data";
    std::filesystem::create_directories(data / "flycue");
    std::ofstream(data / "flycue" / "big.json", std::ios::binary) << json;

    hostsim::Game game;
    game.setDataFolder(data);
    auto plugin = std::make_shared<flycue>();
    plugin->cvarManager = game.cvarManager();
    plugin->gameWrapper = game.gameWrapper();
    plugin->onLoad();
    for (auto _ : state) {
        plugin->handleLoad({"flycue_load", "big.json"});
        game.clearConsole();
    }
    if (plugin->frames.size() != keys) {
        state.SkipWithError("the animation did not load");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    game.dropPluginCallbacks();
    sharedCvarManager.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_Load)->Arg(36000)->Unit(benchmark::kMillisecond);

}  // namespace

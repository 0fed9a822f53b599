// Loading an animation through the loaded module's flycue_load, against the
// JSON library parsing the same bytes from memory: its bare SAX events, the
// floor of a load, and a document.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "LoadedModule.h"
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
    state.SetBytesProcessed(
        static_cast<std::int64_t>(static_cast<std::size_t>(state.iterations()) * json.size()));
}
BENCHMARK(BM_ParseOnly)->Arg(36000)->Unit(benchmark::kMillisecond);

// The JSON library's SAX events with nothing done on them: what the reader,
// which fills the frames from these events, cannot go below.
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
    state.SetBytesProcessed(
        static_cast<std::int64_t>(static_cast<std::size_t>(state.iterations()) * json.size()));
}
BENCHMARK(BM_SaxOnly)->Arg(36000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    std::size_t keys = static_cast<std::size_t>(state.range(0));
    std::string json = bigAnimation(keys);
    LoadedModule plugin;
    if (!plugin.loaded) {
        state.SkipWithError(plugin.module.error().c_str());
        return;
    }
    plugin.data.write("flycue/big.json", json);
    const std::vector<std::string> load = {"flycue_load", "big.json"};
    if (plugin.run(load) !=
        std::vector<std::string>{"Loaded " + std::to_string(keys) + " frames"}) {
        state.SkipWithError("the animation did not load");
        return;
    }
    for (auto _ : state) {
        plugin.run(load);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(static_cast<std::size_t>(state.iterations()) * json.size()));
}
BENCHMARK(BM_Load)->Arg(36000)->Unit(benchmark::kMillisecond);

}  // namespace

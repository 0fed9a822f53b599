#include "ArenaModel.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

// The text of blender/flycue/io/arena.json, embedded when the program is built.
extern const char arenaDescription[];

namespace {

struct StyleName {
    const char* name;
    ArenaStyle style;
};

constexpr StyleName styleNames[] = {
    {"field", ArenaStyle::field},        {"wall", ArenaStyle::wall},
    {"ceiling", ArenaStyle::ceiling},    {"marking", ArenaStyle::marking},
    {"blue goal", ArenaStyle::blueGoal}, {"orange goal", ArenaStyle::orangeGoal},
};

// Far beyond any arena; keeps every later sum finite.
constexpr double coordinateLimit = 1e9;
constexpr std::size_t countLimit = 100000;

bool readModel(const nlohmann::json& document, ArenaModel& model, std::string& error) {
    if (!document.is_object() || !document.contains("vertices") ||
        !document["vertices"].is_array() || !document.contains("lines") ||
        !document["lines"].is_array()) {
        error = "it needs a \"vertices\" array and a \"lines\" array";
        return false;
    }
    const nlohmann::json& vertices = document["vertices"];
    const nlohmann::json& lines = document["lines"];
    if (vertices.size() > countLimit || lines.size() > countLimit) {
        error = fmt::format("more than {} vertices or lines", countLimit);
        return false;
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const nlohmann::json& v = vertices[i];
        bool good = v.is_array() && v.size() == 3;
        double c[3] = {0, 0, 0};
        for (std::size_t k = 0; good && k < 3; ++k) {
            good = v[k].is_number();
            c[k] = good ? v[k].get<double>() : 0.0;
            good = good && std::isfinite(c[k]) && std::fabs(c[k]) <= coordinateLimit;
        }
        if (!good) {
            error = fmt::format("vertex {} is not three finite numbers", i);
            return false;
        }
        model.vertices.push_back({c[0], c[1], c[2]});
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json& l = lines[i];
        if (!l.is_object() || !l.contains("part") || !l["part"].is_string() ||
            !l.contains("style") || !l["style"].is_string() || !l.contains("loop") ||
            !l["loop"].is_boolean() || !l.contains("vertices") || !l["vertices"].is_array()) {
            error = fmt::format("line {} needs \"part\", \"style\", \"loop\" and \"vertices\"", i);
            return false;
        }
        ArenaLine line{l["part"].get<std::string>(), ArenaStyle::field, {}, l["loop"].get<bool>()};
        std::string style = l["style"].get<std::string>();
        bool known = false;
        for (const StyleName& entry : styleNames) {
            if (style == entry.name) {
                line.style = entry.style;
                known = true;
            }
        }
        if (!known) {
            error = fmt::format("line {} has the unknown style \"{}\"", i, style);
            return false;
        }
        const nlohmann::json& indices = l["vertices"];
        if (indices.size() < 2 || indices.size() > countLimit) {
            error = fmt::format("line {} needs at least two vertices", i);
            return false;
        }
        for (const nlohmann::json& index : indices) {
            if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= vertices.size()) {
                error = fmt::format("line {} names a vertex that does not exist", i);
                return false;
            }
            line.vertices.push_back(index.get<std::size_t>());
        }
        model.lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace

std::vector<ArenaSegment> ArenaModel::segments() const {
    std::vector<ArenaSegment> list;
    for (const ArenaLine& line : lines) {
        std::size_t count = line.vertices.size();
        std::size_t edges = line.loop ? count : count - 1;
        for (std::size_t i = 0; i < edges; ++i) {
            list.push_back(
                {vertices[line.vertices[i]], vertices[line.vertices[(i + 1) % count]], line.style});
        }
    }
    return list;
}

std::optional<ArenaModel> parseArenaModel(std::string_view text, std::string& error) {
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) {
        error = "it is not JSON";
        return std::nullopt;
    }
    ArenaModel model;
    if (!readModel(document, model, error)) {
        return std::nullopt;
    }
    return model;
}

const ArenaModel* standardArena(std::string& error) {
    // An initialiser that throws leaves the static unmade, to be tried again.
    static std::string problem;
    static const std::optional<ArenaModel> model = parseArenaModel(arenaDescription, problem);
    if (!model) {
        error = "the built-in arena description does not read: " + problem;
        return nullptr;
    }
    return &*model;
}

// The module's whole exported interface: the registration record and the two
// entry functions that hand out the single plug-in object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FlycueVersion.h"
#include "Logging.h"
#include "RecordLayout.h"
#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "flycue.h"

namespace {

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> pluginHandle;

// At teardown the console handle goes first and the plug-in handle second.
// Declared after pluginHandle, so it runs before pluginHandle is destroyed;
// the console handle is never destroyed on its own.
struct ModuleTeardown {
    ~ModuleTeardown() {
        sharedCvarManager.reset();
        pluginHandle.reset();
    }
} moduleTeardown;

}  // namespace

// The host reads the returned number as the address of the handle to copy.
extern "C" BAKKESMOD_PLUGIN_EXPORT std::uintptr_t getPlugin() {
    if (!pluginHandle) {
        pluginHandle = std::make_shared<flycue>();
    }
    return reinterpret_cast<std::uintptr_t>(&pluginHandle);
}

extern "C" BAKKESMOD_PLUGIN_EXPORT void deleteMe() {
    pluginHandle.reset();
}

namespace {

// The record names its source file relative to the repository, whatever path the
// compiler was given: __FILE__ is the builder's full path under CMake, and
// source\registration.cpp from the README's command line. The name is held to
// __FILE__ as the module compiles, so a moved file cannot leave it stale.
constexpr const char* sourcePath = "source/registration.cpp";

// Whether path ends in the file tail names, as Windows compares names: a '/' in
// tail matches either separator, and letters match in either case.
constexpr bool endsWithPath(std::string_view path, std::string_view tail) {
    if (path.size() < tail.size()) {
        return false;
    }
    auto fold = [](char c) { return c == '\\' ? '/' : c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    std::size_t start = path.size() - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (fold(path[start + i]) != fold(tail[i])) {
            return false;
        }
    }
    return start == 0 || path[start - 1] == '/' || path[start - 1] == '\\';
}
static_assert(endsWithPath(__FILE__, sourcePath),
              "the record names this file source/registration.cpp: compile it by a path "
              "that ends so (from the repository, or its full path), or change sourcePath");

// The record's values, checked as the module compiles. The exported record is a
// copy, still made at compile time: MSVC gives an extern constexpr variable
// internal linkage unless told otherwise.
constexpr BakkesMod::Plugin::PluginInfo record = {
    BAKKESMOD_PLUGIN_API_VERSION,  // apiBuildVersion
    sourcePath,                    // fileName
    FLYCUE_PROJECT_NAME,           // className
    pluginTitle,                   // pluginName
    FLYCUE_VERSION_TEXT,           // pluginVersion
    PLUGINTYPE_REPLAY,             // pluginType
    &getPlugin,                    // initializeFunc
    &deleteMe,                     // delFunc
};
static_assert(holdsFlycueRecord(record, &getPlugin, &deleteMe));

}  // namespace

extern "C" BAKKESMOD_PLUGIN_EXPORT const BakkesMod::Plugin::PluginInfo exports = record;

// The module's whole exported interface: the registration record and the two
// entry functions that hand out the single plug-in object.
#include <cstdint>
#include <memory>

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

// The record's values, checked as the module compiles. The exported record is a
// copy, still made at compile time: MSVC gives an extern constexpr variable
// internal linkage unless told otherwise.
constexpr BakkesMod::Plugin::PluginInfo record = {
    BAKKESMOD_PLUGIN_API_VERSION,  // apiBuildVersion
    __FILE__,                      // fileName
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

/*
 * Checks what a plugin object registers with its host, keeps and gives back as it is constructed,
 * loaded, loaded again and unloaded. The first tests act on a flycue object directly, with
 * hostsim::Game in the host's place, and the last drives the built module through HostSession's
 * text commands. Evidence comes from the game's own lists of commands and drawables and from its
 * log of host calls. That log has to be switched on before the step under test and cleared between
 * steps, or calls from an earlier step would end up in the comparison.
 */
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <gtest/gtest.h>

#include "HostOptions.h"
#include "HostSession.h"
#include "support/PluginFixture.h"

namespace {

struct Registration {
    const char* name;
    const char* description;
};

// Order matters: expectRegistrations compares by position, so a command registered in another
// place fails even if its name and text are right.
const Registration expectedCommands[] = {
    {"flycue_activate", "activate camera animation"},
    {"flycue_deactivate", "deactivate camera animation"},
    {"flycue_scale", "set animation scale"},
    {"flycue_rotation", "set animation rotation"},
    {"flycue_start_time", "set start time"},
    {"flycue_show", "show plugin/camera information"},
    {"flycue_load", "load blender camera data from a file"},
    // The capture's two and the probe come after the seven above, which stay as
    // they were.
    {"flycue_capture_start", "capture the replay's ball and cars into a file"},
    {"flycue_capture_stop", "stop capturing and write the file"},
    {"flycue_probe", "record the game's clocks and camera, a row a frame, to a file"},
};
constexpr std::size_t commandCount = std::size(expectedCommands);

// Expects the whole table once per onLoad, in order, and one drawable per round. With ten commands
// and two rounds there are 20 entries, and entry 13 is held against row 13 % 10 = 3,
// flycue_rotation. A wrong count leaves only this helper, so the calling test still runs on.
void expectRegistrations(const hostsim::Game& game, std::size_t rounds) {
    const auto& commands = game.commands();
    ASSERT_EQ(commands.size(), commandCount * rounds);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i].name);
        EXPECT_EQ(commands[i].name, expectedCommands[i % commandCount].name);
        EXPECT_EQ(commands[i].description, expectedCommands[i % commandCount].description);
        EXPECT_EQ(commands[i].permission, 0);
        EXPECT_TRUE(static_cast<bool>(commands[i].handler));
    }
    EXPECT_EQ(game.drawableCount(), rounds);
}

TEST(PluginLifecycleTest, OnLoadRegistersItsCommandsThenOneDrawable) {
    hostsim::Game game;
    game.recordCalls(true);
    flycue plugin;
    plugin.cvarManager = game.cvarManager();
    plugin.gameWrapper = game.gameWrapper();
    plugin.onLoad();

    expectRegistrations(game, 1);
    // Ten notifiers, then the drawable: comparing the full list also fails on any extra recorded
    // call or a drawable registered too early.
    std::vector<hostsim::HostCall> expected(commandCount, hostsim::HostCall::RegisterNotifier);
    expected.push_back(hostsim::HostCall::RegisterDrawable);
    EXPECT_EQ(game.calls(), expected) << "onLoad logs nothing and reads no file";
    // The plugin is declared after the game and so destroyed before it; the callbacks are dropped
    // while both still exist.
    game.dropPluginCallbacks();
}

TEST(PluginLifecycleTest, NewObjectHasTheDefaults) {
    flycue plugin;
    EXPECT_FALSE(plugin.activated);
    EXPECT_EQ(plugin.anchorSecondsElapsed, 0.0f);
    EXPECT_EQ(plugin.anchorReplayTime, 0.0f);
    EXPECT_EQ(plugin.animationTime, 0.0f);
    EXPECT_EQ(plugin.startTime, 0.0f);
    EXPECT_TRUE(plugin.frames.empty());
    EXPECT_EQ(plugin.animationScale, 100.0f);
    EXPECT_EQ(plugin.animationRotation.Pitch, 0);
    EXPECT_EQ(plugin.animationRotation.Yaw, 0);
    EXPECT_EQ(plugin.animationRotation.Roll, 0);
    EXPECT_FALSE(plugin.cvarManager);
    EXPECT_FALSE(plugin.gameWrapper);
}

TEST(PluginLifecycleTest, SecondOnLoadDeactivatesAndKeepsEverythingElse) {
    PluginFixture fixture;
    flycue& plugin = *fixture.plugin;
    // Every value differs from its default, so a field that onLoad reset would show up below.
    plugin.activated = true;
    plugin.anchorSecondsElapsed = 1.5f;
    plugin.anchorReplayTime = 2.5f;
    plugin.animationTime = 3.5f;
    plugin.startTime = 4.5f;
    plugin.frames.push_back({1.0f, {2.0f, 3.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 0.5f});
    plugin.animationScale = 7.0f;
    plugin.animationRotation = {1, 2, 3};

    plugin.onLoad();

    EXPECT_FALSE(plugin.activated);
    EXPECT_EQ(plugin.anchorSecondsElapsed, 1.5f);
    EXPECT_EQ(plugin.anchorReplayTime, 2.5f);
    EXPECT_EQ(plugin.animationTime, 3.5f);
    EXPECT_EQ(plugin.startTime, 4.5f);
    ASSERT_EQ(plugin.frames.size(), 1u);
    EXPECT_EQ(plugin.frames[0].location[2], 4.0f);
    EXPECT_EQ(plugin.animationScale, 7.0f);
    EXPECT_EQ(plugin.animationRotation.Yaw, 2);
    // The fixture has already loaded the plugin once, so the second onLoad adds to the first
    // registrations instead of replacing them: 20 commands and two drawables.
    expectRegistrations(fixture.game, 2);
}

TEST(PluginLifecycleTest, RegisteredCommandsReachThisObject) {
    PluginFixture fixture;
    fixture.run("flycue_scale 3");
    EXPECT_EQ(fixture.plugin->animationScale, 3.0f);
}

TEST(PluginLifecycleTest, OnUnloadRemovesTheDrawable) {
    PluginFixture fixture;
    // Recording starts after the fixture's own onLoad, which keeps the registrations out of the
    // list.
    fixture.game.recordCalls(true);
    fixture.plugin->onUnload();
    EXPECT_EQ(fixture.game.calls(),
              std::vector<hostsim::HostCall>{hostsim::HostCall::UnregisterDrawables});
    EXPECT_EQ(fixture.game.drawableCount(), 0u);
    fixture.game.clearCalls();
    fixture.game.startReplay();
    fixture.game.renderFrames(3);
    EXPECT_EQ(fixture.game.calls(), std::vector<hostsim::HostCall>{}) << "no frame reaches it";
}

// Whether the process still has the library mapped, without mapping it.
bool libraryMapped(const std::filesystem::path& path) {
#if defined(_WIN32)
    // This lookup does not raise the module's reference count, so there is nothing to release.
    return GetModuleHandleW(path.c_str()) != nullptr;
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this dlclose the
        // check itself would keep the library mapped after the plugin is unloaded.
        dlclose(handle);
    }
    return handle != nullptr;
#endif
}

TEST(PluginLifecycleTest, PluginUnloadStopsFramesAndUnloadsTheModule) {
    HostOptions options;
    options.modulePath = builtModulePath();
    std::ostringstream out;
    std::ostringstream err;
    HostSession session(options, out, err);
    // If the module were mapped already, the check after the unload could not show that the
    // session had released it.
    ASSERT_FALSE(libraryMapped(options.modulePath)) << "nothing else holds the module";
    ASSERT_TRUE(session.start());
    hostsim::Game& game = session.game();
    session.runLine("replay_start");
    game.recordCalls(true);
    session.runLine("render");
    // Shows that rendering does produce calls while the plugin is loaded; otherwise the empty list
    // after the unload would prove nothing.
    ASSERT_NE(game.calls(), std::vector<hostsim::HostCall>{}) << "frames reach the module";
    EXPECT_TRUE(libraryMapped(options.modulePath));

    game.clearCalls();
    session.runLine("plugin unload");
    EXPECT_EQ(game.calls(), std::vector<hostsim::HostCall>{hostsim::HostCall::UnregisterDrawables});
    EXPECT_EQ(game.faults(), std::vector<std::string>{}) << "no drawable left behind";
    EXPECT_FALSE(libraryMapped(options.modulePath)) << "the module was unloaded";

    game.clearCalls();
    // The frame count must still grow by 60, so the empty call list cannot be due to a replay that
    // rendered no frames.
    std::uint64_t rendered = game.framesRendered();
    session.runLine("replay_play 1");
    EXPECT_EQ(game.framesRendered(), rendered + 60);
    EXPECT_EQ(game.calls(), std::vector<hostsim::HostCall>{}) << "no frame reaches the module";
    EXPECT_EQ(game.drawableCount(), 0u);
    EXPECT_TRUE(game.commands().empty());
    // Finishing comes before the stream checks, so they also cover anything printed while the
    // session ends.
    EXPECT_TRUE(session.finish());
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

}  // namespace

/*
 * Opens the built plug-in as a shared library and checks what a host sees of it: the exported
 * record that describes it, and the two functions that create and release its object. The fixture
 * looks the record up afresh for each test, and the tests then work through its function pointers.
 * The module owns the object through one shared pointer, and createPlugin gives a pointer to that
 * owner, so a test can watch it empty and fill again.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlycueVersion.h"
#include "RecordLayout.h"
#include "SharedLibrary.h"
#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"
#include "flycue.h"
#include "hostsim/Game.h"
#include "hostsim/PluginEntry.h"
#include "support/PluginFixture.h"

namespace {

using BakkesMod::Plugin::PluginInfo;
using hostsim::PluginHandle;

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.open(builtModulePath())) << module.error();
        // The record lies in the module's own memory, so it can be read only while the module is
        // open.
        record = static_cast<const PluginInfo*>(module.symbol("exports"));
        ASSERT_NE(record, nullptr);
    }

    // The module's own object, seen through the class it was built from.
    static flycue& object(PluginHandle* handle) { return static_cast<flycue&>(**handle); }

    SharedLibrary module;
    const PluginInfo* record = nullptr;
};

TEST_F(RegistrationTest, RecordHoldsEveryFieldAtItsPlace) {
    // With 8-byte pointers the record fills 64 bytes: an integer at 0, four pointers from 8 to 39,
    // an integer at 40, two pointers from 48 to 63. Reading raw bytes checks the offsets
    // themselves, which access by member name would not.
    unsigned char bytes[64];
    std::memcpy(bytes, record, sizeof bytes);
    std::int32_t apiVersion;
    std::int32_t pluginKind;
    std::memcpy(&apiVersion, bytes + 0, 4);
    std::memcpy(&pluginKind, bytes + 40, 4);
    EXPECT_EQ(apiVersion, 95);
    EXPECT_EQ(pluginKind, 16);
    for (std::size_t offset : {4u, 5u, 6u, 7u, 44u, 45u, 46u, 47u}) {
        EXPECT_EQ(bytes[offset], 0) << "alignment byte " << offset;
    }
    EXPECT_STREQ(record->fileName, "source/registration.cpp");
    EXPECT_STREQ(record->className, FLYCUE_PROJECT_NAME);
    EXPECT_STREQ(record->pluginName, pluginTitle);
    EXPECT_STREQ(record->pluginVersion, FLYCUE_VERSION_TEXT);
    EXPECT_EQ(reinterpret_cast<void*>(record->initializeFunc), module.symbol("getPlugin"));
    EXPECT_EQ(reinterpret_cast<void*>(record->delFunc), module.symbol("deleteMe"));
    // Two nulls would compare equal above, so the symbol must also be shown to exist.
    EXPECT_NE(module.symbol("getPlugin"), nullptr);
}

TEST_F(RegistrationTest, GetPluginHandsOutOneObject) {
    record->delFunc();  // without an object: nothing to do
    PluginHandle* first = hostsim::createPlugin(*record);
    PluginHandle* second = hostsim::createPlugin(*record);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(*first);
    EXPECT_EQ(first->get(), second->get());
    EXPECT_EQ(first->use_count(), 1) << "the module is the only owner";
    record->delFunc();
    EXPECT_FALSE(*first);
    record->delFunc();  // a second time: nothing to do
    EXPECT_FALSE(*first);
}

TEST_F(RegistrationTest, GetPluginAfterDeleteMeStartsAfresh) {
    PluginHandle* handle = hostsim::createPlugin(*record);
    // Changed values tell a new object from the old one; addresses could not, since an allocator
    // may reuse the same memory.
    object(handle).animationScale = 5.0f;
    object(handle).frames.resize(3);
    record->delFunc();

    handle = hostsim::createPlugin(*record);
    EXPECT_EQ(object(handle).animationScale, defaultAnimationScale);
    EXPECT_TRUE(object(handle).frames.empty());
    EXPECT_FALSE(object(handle).activated);
    record->delFunc();
}

TEST_F(RegistrationTest, HostCopyKeepsTheObjectAliveAfterDeleteMe) {
    PluginHandle hostCopy = *hostsim::createPlugin(*record);
    // A weak pointer watches the object without counting as an owner.
    std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watch = hostCopy;
    record->delFunc();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(hostCopy.use_count(), 1);
    hostCopy.reset();
    EXPECT_TRUE(watch.expired());
}

// Owners whose release is written down, so the order of releases shows.
template <typename T>
std::shared_ptr<T> watched(T* object, std::vector<std::string>& releases, std::string name) {
    // The deleter only notes the name and frees nothing, because the callers pass objects from
    // their own stack. It holds the list by reference, so the list must outlive each owner made
    // here.
    return std::shared_ptr<T>(object, [&releases, name](T*) { releases.push_back(name); });
}

TEST_F(RegistrationTest, TeardownReleasesTheConsoleHandleBeforeThePlugin) {
    hostsim::Game game;
    std::vector<std::string> releases;
    CVarManagerWrapper cvars(game);
    GameWrapper gameWrapper(game);
    {
        PluginHandle* handle = hostsim::createPlugin(*record);
        (*handle)->cvarManager = game.cvarManager();
        (*handle)->gameWrapper = game.gameWrapper();
        (*handle)->onLoad();  // publishes the console handle to the module
        game.dropPluginCallbacks();
        // Separate owners for the published handle and the object's own two.
        (*handle)->cvarManager = watched(&cvars, releases, "published console");
        (*handle)->onLoad();
        // The module still holds the published console, so replacing the object's own pointer next
        // releases nothing.
        game.dropPluginCallbacks();
        (*handle)->cvarManager = watched(&cvars, releases, "object's console");
        (*handle)->gameWrapper = watched(&gameWrapper, releases, "object's game");
    }
    ASSERT_TRUE(releases.empty());
    // Module teardown: neither deleteMe nor the host let go before it.
    module.close();
    EXPECT_EQ(releases,
              (std::vector<std::string>{"published console", "object's game", "object's console"}));
}

}  // namespace

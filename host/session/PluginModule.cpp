#include "PluginModule.h"

#include <fmt/format.h>

#include "ConsoleFormat.h"

bool PluginModule::load(const std::filesystem::path& path, hostsim::Game& game) {
    unload();
    if (!library_.open(path)) {
        error_ = fmt::format("cannot load module {}: {}", QuotedText{path.string()},
                             QuotedText{library_.error()});
        return false;
    }
    record_ = static_cast<const BakkesMod::Plugin::PluginInfo*>(library_.symbol("exports"));
    if (record_ == nullptr) {
        error_ = fmt::format("{} is not a plug-in module: it exports no registration record",
                             QuotedText{path.string()});
        library_.close();
        return false;
    }
    if (record_->apiBuildVersion != BAKKESMOD_PLUGIN_API_VERSION) {
        error_ = fmt::format("{} was built for plug-in interface {}, this host speaks {}",
                             QuotedText{path.string()}, record_->apiBuildVersion,
                             BAKKESMOD_PLUGIN_API_VERSION);
        record_ = nullptr;
        library_.close();
        return false;
    }
    hostsim::PluginHandle* handle = hostsim::createPlugin(*record_);
    if (handle == nullptr || !*handle) {
        error_ = fmt::format("{} did not create its plug-in", QuotedText{path.string()});
        record_ = nullptr;
        library_.close();
        return false;
    }
    plugin_ = *handle;
    game_ = &game;
    name_ = path.stem().string();
    plugin_->cvarManager = game.cvarManager();
    plugin_->gameWrapper = game.gameWrapper();
    // The module's code: an exception it lets out would reach the game,
    // which would crash there.
    try {
        plugin_->onLoad();
    } catch (...) {
        game.fault("an exception left onLoad");
    }
    return true;
}

void PluginModule::unload() {
    if (record_ == nullptr) {
        return;
    }
    try {
        plugin_->onUnload();
    } catch (...) {
        game_->fault("an exception left onUnload");
    }
    // The game goes on calling what is registered, into a module that is gone.
    if (game_->drawableCount() != 0) {
        game_->fault("the plug-in left its drawable registered after onUnload");
    }
    plugin_.reset();
    record_->delFunc();
    // The commands and the drawable are code of the module: gone before it is.
    game_->dropPluginCallbacks();
    record_ = nullptr;
    game_ = nullptr;
    library_.close();
}

#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "SharedLibrary.h"
#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "hostsim/Game.h"
#include "hostsim/PluginEntry.h"

// A plug-in module loaded the way the game's host loads one: open the
// library, read its registration record, create the plug-in through it, fill
// the plug-in's handles and call onLoad; at the end drop everything in
// reverse and unload.
class PluginModule {
public:
    PluginModule() = default;
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;
    ~PluginModule() { unload(); }

    // Returns false with a message in error() when the module is not usable.
    bool load(const std::filesystem::path& path, hostsim::Game& game);
    // As the game unloads a plug-in: onUnload, then the plug-in object and the module.
    void unload();
    bool loaded() const { return record_ != nullptr; }
    // The name the game's console gives it: the module's file name without its extension.
    const std::string& name() const { return name_; }

    const std::string& error() const { return error_; }

private:
    SharedLibrary library_;
    const BakkesMod::Plugin::PluginInfo* record_ = nullptr;
    hostsim::PluginHandle plugin_;
    hostsim::Game* game_ = nullptr;
    std::string name_;
    std::string error_;
};

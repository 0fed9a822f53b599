#pragma once

#include <string>

#include "PluginModule.h"
#include "SharedLibrary.h"
#include "hostsim/Game.h"
#include "support/TempFolder.h"

// The module built beside the benchmark program, loaded into a simulated game
// as the host program loads it, with a data folder of its own: the benchmarks
// time the code the game runs and link none of the plug-in's host-facing code
// themselves.
struct LoadedModule {
    LoadedModule() {
        game.setDataFolder(data.path());
        loaded = module.load(programFolder() / moduleFileName("flycue"), game);
    }
    ~LoadedModule() { module.unload(); }

    // Runs a console line's words; the lines the plug-in printed.
    const std::vector<std::string>& run(std::vector<std::string> words) {
        game.clearConsole();
        game.execute(std::move(words));
        return game.consoleLines();
    }

    TempFolder data;
    hostsim::Game game;
    PluginModule module;
    bool loaded = false;
};

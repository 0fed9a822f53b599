#pragma once

#include <cstddef>
#include <string_view>

#include "FlycueVersion.h"
#include "bakkesmod/plugin/bakkesmodplugin.h"

// The registration record is read in place by the host: its 64 bytes are an
// interface. Checked at compile time against whichever SDK the module is
// built with, so a header whose record differs cannot build the module.
using BakkesMod::Plugin::PluginInfo;

static_assert(sizeof(void*) == 8, "plug-in modules are 64-bit");
static_assert(sizeof(PluginInfo) == 64);
static_assert(offsetof(PluginInfo, apiBuildVersion) == 0);
static_assert(offsetof(PluginInfo, fileName) == 8);
static_assert(offsetof(PluginInfo, className) == 16);
static_assert(offsetof(PluginInfo, pluginName) == 24);
static_assert(offsetof(PluginInfo, pluginVersion) == 32);
static_assert(offsetof(PluginInfo, pluginType) == 40);
static_assert(offsetof(PluginInfo, initializeFunc) == 48);
static_assert(offsetof(PluginInfo, delFunc) == 56);

// The plug-in's title, which the host shows beside the project's version.
inline constexpr char pluginTitle[] = "Tessivane";

// The values the host reads: interface 95, the class (the project's name),
// the title and the project's version the host shows, the replay kind and the
// two entry points.
constexpr bool holdsFlycueRecord(const PluginInfo& record, BakkesMod::Plugin::GetPluginFunc create,
                                 BakkesMod::Plugin::deleteFunc destroy) {
    return record.apiBuildVersion == 95 &&
           std::string_view(record.className) == FLYCUE_PROJECT_NAME &&
           std::string_view(record.pluginName) == pluginTitle &&
           std::string_view(record.pluginVersion) == FLYCUE_VERSION_TEXT &&
           record.pluginType == 16 && record.initializeFunc == create && record.delFunc == destroy;
}

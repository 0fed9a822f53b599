#include "CommandTable.h"

namespace {

// Each row sits at its id's place, so that pluginCommand() finds it directly;
// a usage line starts with its command's name.
constexpr bool rowsInIdOrder() {
    std::size_t index = 0;
    for (const PluginCommand& command : pluginCommands) {
        if (static_cast<std::size_t>(command.id) != index++ ||
            !command.usage.starts_with(command.name)) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInIdOrder());

}  // namespace

const PluginCommand* findPluginCommand(std::string_view name) {
    for (const PluginCommand& command : pluginCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

bool takesArguments(const PluginCommand& command) {
    return command.usage.size() > command.name.size();
}

/*
 * Compares pluginCommands, entry by entry, with the places that repeat it. Some tests run the
 * code, through a loaded plug-in, a host session or the settings record, and compare names, output
 * or changed state. The others read the fuzz dictionary and the READMEs from the source tree as
 * text and pick out the command entries. A command added to the table therefore fails here until
 * those places agree with it.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandTable.h"
#include "DispatchedSettings.h"
#include "HostCommands.h"
#include "HostSession.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

// Everything that lists the plug-in's commands follows the one table: what the
// module registers, the usage lines its handlers print, the host program's
// completion and record of settings, the fuzz dictionary and the READMEs.

namespace {

using Lines = std::vector<std::string>;

std::filesystem::path sourceFile(const char* relative) {
    return std::filesystem::path(FLYCUE_SOURCE_DIR) / relative;
}

// A final line without a newline is still returned, and a trailing newline adds no empty line.
Lines fileLines(const std::filesystem::path& path) {
    std::istringstream in(readFile(path));
    Lines lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(CommandTableTest, ModuleRegistersTheTableInItsOrder) {
    PluginFixture fixture;
    const std::vector<hostsim::Command>& registered = fixture.game.commands();
    // Must stop the test on a mismatch, since the loop indexes the table by the registered count.
    ASSERT_EQ(registered.size(), std::size(pluginCommands));
    for (std::size_t i = 0; i < registered.size(); ++i) {
        SCOPED_TRACE(pluginCommands[i].name);
        EXPECT_EQ(registered[i].name, pluginCommands[i].name);
        EXPECT_EQ(registered[i].description, pluginCommands[i].description);
        EXPECT_EQ(registered[i].permission, commandPermission);
    }
}

TEST(CommandTableTest, TooManyWordsPrintTheTablesUsageLine) {
    for (const PluginCommand& command : pluginCommands) {
        if (!takesArguments(command)) {
            continue;  // the words are ignored
        }
        SCOPED_TRACE(command.name);
        // A fresh plug-in for each command, so nothing an earlier one did can reach this output.
        PluginFixture fixture;
        EXPECT_EQ(fixture.run(std::string(command.name) + " a b c d e"),
                  Lines{"Usage: " + std::string(command.usage)});
    }
}

TEST(CommandTableTest, HostCompletesTheHostsCommandsThenTheTables) {
    HostOptions options;
    options.modulePath = builtModulePath();
    std::ostringstream out;
    std::ostringstream err;
    HostSession session(options, out, err);
    ASSERT_TRUE(session.start()) << err.str();
    Lines expected;
    for (const auto& [name, description] : HostCommands::list()) {
        expected.push_back(name);
    }
    for (const PluginCommand& command : pluginCommands) {
        expected.emplace_back(command.name);
    }
    EXPECT_EQ(session.commandNames(), expected);
    session.finish();
}

// A line of each command that its rule accepts.
Lines acceptedLine(const PluginCommand& command) {
    Lines words{std::string(command.name)};
    // There is no default, so a compiler that warns about unhandled enumerators points here when a
    // CommandId is added. The commands that add no words are sent as the bare name.
    switch (command.id) {
        case CommandId::scale:
            words.push_back("2.5");
            break;
        case CommandId::rotation:
            words.insert(words.end(), {"1", "2", "3"});
            break;
        case CommandId::load:
        case CommandId::captureStart:
            words.push_back("shot.json");
            break;
        case CommandId::startTime:  // the clock's present time
        case CommandId::activate:
        case CommandId::deactivate:
        case CommandId::show:
        case CommandId::captureStop:
        case CommandId::probe:  // the default name
            break;
    }
    return words;
}

TEST(CommandTableTest, DispatchedSettingsChangeOnExactlyTheCommandsMarkedSo) {
    TempFolder data;
    // The file name has to match the one acceptedLine gives to the load command, and the file must
    // exist before the loop dispatches it.
    data.write("flycue/shot.json",
               R"([{"time": 0, "location": [0, 0, 0], "rotation": [1, 0, 0, 0], "fov": 1}])");
    for (const PluginCommand& command : pluginCommands) {
        SCOPED_TRACE(command.name);
        // Made anew for each command, so the legend before is the starting state. The values in
        // acceptedLine and the time 7 must differ from that state, or a command that sets them
        // would look as if it changed nothing.
        DispatchedSettings settings(data.path());
        PictureLegend before = settings.legend();
        settings.dispatch(acceptedLine(command), 7.0f);
        PictureLegend after = settings.legend();
        // Compared field by field: a setting added to the legend has to be added here as well, or
        // its changes go unnoticed.
        bool changed = after.file != before.file || after.scale != before.scale ||
                       after.rotation != before.rotation || after.startTime != before.startTime;
        // Fails both ways, for a marked command that changes nothing and for an unmarked one that
        // changes something.
        EXPECT_EQ(changed, command.changesSettings);
    }
}

// The dictionary's entries as written between their quotes.
std::set<std::string> dictionaryEntries(const std::filesystem::path& path) {
    std::set<std::string> entries;
    for (const std::string& line : fileLines(path)) {
        // A lone quote is both front and back of its line, so the length check keeps it from
        // counting as an entry. Comments and lines of the form name="value" do not start with a
        // quote and are passed over.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            entries.insert(line.substr(1, line.size() - 2));
        }
    }
    return entries;
}

TEST(CommandTableTest, FuzzDictionaryHoldsEveryCommandAsItIsTyped) {
    std::set<std::string> entries = dictionaryEntries(sourceFile("fuzz/console.dict"));
    // An empty set means no quoted line was found, and the comparisons below would only repeat
    // that.
    ASSERT_FALSE(entries.empty());
    // Each plug-in command once, followed by a space when it takes words.
    std::set<std::string> expected;
    for (const PluginCommand& command : pluginCommands) {
        expected.insert(std::string(command.name) + (takesArguments(command) ? " " : ""));
    }
    std::set<std::string> plugin;
    for (const std::string& entry : entries) {
        // The prefix separates the plug-in's entries from the rest, so the comparison finds a
        // stale plug-in entry as well as a missing one.
        if (entry.starts_with("flycue_")) {
            plugin.insert(entry);
        }
    }
    EXPECT_EQ(plugin, expected);
    for (const auto& [name, description] : HostCommands::list()) {
        // Either form will do, as the host's list gives a name and a description but not whether
        // words follow.
        EXPECT_TRUE(entries.contains(name) || entries.contains(name + " ")) << name;
    }
}

// The command column (the text between the first backticks of a row) and the
// description column of a README's rows that start with a plug-in command.
struct ReadmeRow {
    std::string usage;
    std::string description;
};

// In "| `flycue_x 1` | Text |" the usage starts at 3, close is 13 and end is 21: the usage is the
// 10 characters from 3, the description the 4 from 17.
std::vector<ReadmeRow> commandRows(const std::filesystem::path& path) {
    std::vector<ReadmeRow> rows;
    for (const std::string& line : fileLines(path)) {
        if (!line.starts_with("| `flycue_")) {
            continue;
        }
        std::size_t close = line.find("` | ", 3);
        std::size_t end = line.rfind(" |");
        // Without a closing bar, rfind lands on the separator between the columns, so end is close
        // + 1 and the row is refused. An empty description is refused too.
        if (close == std::string::npos || end <= close + 4) {
            // Marks the test as failed but reads on, so every malformed row is reported in one
            // run.
            ADD_FAILURE() << "not a table row: " << line;
            continue;
        }
        rows.push_back({line.substr(3, close - 3), line.substr(close + 4, end - close - 4)});
    }
    return rows;
}

TEST(CommandTableTest, ReadmeTableIsTheTable) {
    std::vector<ReadmeRow> rows = commandRows(sourceFile("README.md"));
    // Equal counts make the shared index valid for both; the rows must also stand in the table's
    // order and match its text exactly.
    ASSERT_EQ(rows.size(), std::size(pluginCommands));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(pluginCommands[i].name);
        EXPECT_EQ(rows[i].usage, pluginCommands[i].usage);
        EXPECT_EQ(rows[i].description, pluginCommands[i].description);
    }
}

TEST(CommandTableTest, BlenderReadmeTableHasEveryUsageLineOnce) {
    // In the order a user types them; the descriptions are the add-on's own.
    std::multiset<std::string> shown;
    for (const ReadmeRow& row : commandRows(sourceFile("blender/README.md"))) {
        shown.insert(row.usage);
    }
    std::multiset<std::string> expected;
    for (const PluginCommand& command : pluginCommands) {
        expected.emplace(command.usage);
    }
    EXPECT_EQ(shown, expected);
}

}  // namespace

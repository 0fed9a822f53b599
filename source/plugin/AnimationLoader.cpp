#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CommandTable.h"
#include "KeySelection.h"
#include "LoadPipeline.h"
#include "Logging.h"
#include "PlacementRules.h"
#include "bakkesmod/wrappers/GameWrapper.h"
#include "flycue.h"

namespace {

// Loads the named file and gives the line that reports it. Only when every
// key has been read are the frames replaced, with what one pass over their
// times finds, so that a failed load leaves the animation playing that was
// loaded before. Throws only std::bad_alloc.
std::string loadAndReport(GameWrapper& game, const std::string& name,
                          std::vector<CameraFrame>& frames, KeyTimeline& timeline) {
    try {
        LoadResult result = loadAnimationFile(game.GetDataFolder(), name);
        if (result.error) {
            return loadErrorLine(*result.error);
        }
        // Made before the frames change: the swap cannot fail, the line could.
        std::string line = loadedLine(result.frames.size());
        KeyTimeline loaded = keyTimeline(result.frames);
        frames.swap(result.frames);
        timeline = loaded;
        return line;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        // Only the host's own calls raise anything else.
        return unexpectedErrorLine(name, error.what());
    } catch (...) {
        return unexpectedErrorLine(name, "unknown error");
    }
}

}  // namespace

// No error leaves the handler: the host runs it as a callback and has no use
// for an exception.
void flycue::handleLoad(std::vector<std::string> words) {
    if (!loadNameFromWords(words)) {
        logLine("Usage: {}", pluginCommand(CommandId::load).usage);
        return;
    }
    // The report of exhausted memory is made first, so that giving it needs
    // no memory that the load could not get. When not even that can be
    // made, the load is not tried, and the report once more.
    std::string outOfMemory;
    try {
        outOfMemory = outOfMemoryLine(words[1]);
    } catch (const std::bad_alloc&) {
        try {
            logFinishedLine(outOfMemoryLine(words[1]));
        } catch (const std::bad_alloc&) {
        }
        return;
    }
    std::string line;
    try {
        line = loadAndReport(*gameWrapper, words[1], frames, frameTimeline);
    } catch (const std::bad_alloc&) {
        line = std::move(outOfMemory);
    }
    logFinishedLine(std::move(line));
}

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AnimationReader.h"
#include "CameraFrame.h"

// The steps of loading an animation file, each named by the failure that
// can end the load there.
enum class LoadStep {
    convertName,   // the typed name is not valid text in the code page of the file functions
    queryStatus,   // asking for the entry's status failed, other than with "not found"
    refuseDevice,  // the name leads to a device, a pipe or a socket, which is never opened
    open,          // the file cannot be opened: missing, a folder, no access
    read,          // reading the file failed part-way
    parse,         // the text is not one valid JSON value
    readKey,       // a key is malformed
};

struct LoadError {
    LoadStep step = LoadStep::open;
    std::filesystem::path path;  // the path tried; empty for convertName
    std::string key;     // readKey: the key's array index, or its member name in a top-level object
    std::string detail;  // the system's, the JSON library's or the host's reason
    // parse: where the JSON library stopped and its reason. The console line
    // leaves it out; the checker shows it.
    SyntaxError syntax;
};

struct LoadResult {
    std::vector<CameraFrame> frames;  // every key of the file, when there is no error
    std::optional<LoadError> error;
};

// Finds and reads an animation file as flycue_load does. With a data folder,
// the name is looked up in its "flycue" sub-folder first; when nothing is
// there, and without a data folder, the name as typed is used (relative to
// the current directory). An entry that is there is used whatever it is, so
// a folder fails to open; a device, a pipe or a socket is refused before it
// is opened. The file is parsed as it is read. Throws only std::bad_alloc.
LoadResult loadAnimationFile(const std::optional<std::filesystem::path>& dataFolder,
                             std::string_view name);

// The console lines that report a load. Every text quoted from the file or
// the console shows its control characters escaped, so each is one line.
std::string loadErrorLine(const LoadError& error);
std::string loadedLine(std::size_t frames);
// For memory that ran out anywhere in the load; made before the load starts,
// so that reporting it needs no memory the load could not get.
std::string outOfMemoryLine(std::string_view name);
// For an error of the host's that ended the load.
std::string unexpectedErrorLine(std::string_view name, std::string_view detail);

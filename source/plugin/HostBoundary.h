#pragma once

#include <string_view>

// The edge between the host and the plug-in's code. Every entry the host
// calls (each console command, the drawable, onLoad, onUnload) runs through
// callFromHost, so that no exception reaches the host, for which one would
// be a crash. What ran out of memory gives one short line, any other error
// (only the host's own calls raise one) one line with its message. An entry
// changes the plug-in's state only after its fallible part, so that one
// that fails leaves the state as it was.

// Writes the line for the exception being handled: "Error: not enough
// memory to WHAT" for std::bad_alloc. Nothing when even that cannot be made.
// Only inside a catch block.
void reportEscapedError(std::string_view what) noexcept;

// Runs entry. True when it returned; false when it threw, which is reported
// unless quiet (a drawable reports a run of failing frames once).
template <typename Entry>
bool callFromHost(std::string_view what, Entry&& entry, bool quiet = false) noexcept {
    try {
        entry();
        return true;
    } catch (...) {
        if (!quiet) {
            reportEscapedError(what);
        }
        return false;
    }
}

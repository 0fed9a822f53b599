#pragma once

#include <memory>
#include <string>

#include "ConsoleFormat.h"
#include "bakkesmod/wrappers/cvarmanagerwrapper.h"

// The console manager, published by onLoad so that code without the plug-in
// object can log.
extern std::shared_ptr<CVarManagerWrapper>& sharedCvarManager;

// Writes one console line: the format's {} placeholders filled in order.
// Relies on onLoad having set sharedCvarManager.
template <typename... Args>
void logLine(fmt::format_string<ConsoleValue<Args>...> format, Args&&... args) {
    sharedCvarManager->log(formatConsoleLine<Args...>(format, std::forward<Args>(args)...));
}

// Hands a line that is already formatted to the console. A console that
// cannot take it (its memory ran out) loses it: nothing is left that could
// report that, and no error may leave a host callback.
void logFinishedLine(std::string line) noexcept;

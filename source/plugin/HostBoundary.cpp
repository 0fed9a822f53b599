#include "HostBoundary.h"

#include <exception>
#include <new>
#include <string>

#include "ConsoleFormat.h"
#include "Logging.h"

void reportEscapedError(std::string_view what) noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            std::string line = "Error: not enough memory to ";
            line += what;
            logFinishedLine(std::move(line));
        } catch (const std::exception& error) {
            logFinishedLine(
                formatConsoleLine("Error: failed to {}: {}", what, QuotedText{error.what()}));
        } catch (...) {
            logFinishedLine(formatConsoleLine("Error: failed to {}: an unknown error", what));
        }
    } catch (...) {
        // Not even the line could be made: nothing is left that could say so.
    }
}

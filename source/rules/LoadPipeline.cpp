/*
 * Turns a typed name into an animation's frames, or into an error that records the step it stopped
 * at, and words both for the console. The name becomes a path first; a path is asked about before
 * it is opened, and readFile then opens it and parses while it reads. Failures are built by
 * failed, so that loadErrorLine can later word its line from the stored step, path, key and detail
 * alone. The functions return their results and lines, and print nothing themselves.
 */
#include "LoadPipeline.h"

#include <new>
#include <utility>

#include "AnimationReader.h"
#include "ConsoleFormat.h"
#include "FileLayer.h"

namespace {

using std::filesystem::path;

// The frames of the result stay empty. The parameters put the detail before the key, since only
// readKey passes a key, while LoadError stores the key first: the two strings must not be swapped
// here.
LoadResult failed(LoadStep step, path tried, std::string detail = {}, std::string key = {}) {
    LoadResult result;
    result.error = LoadError{step, std::move(tried), std::move(key), std::move(detail), {}};
    return result;
}

// Opens the chosen path and reads its keys.
LoadResult readFile(const path& chosen) {
    filelayer::TextFile file;
    switch (file.open(chosen)) {
        case filelayer::TextFile::OpenOutcome::opened:
            break;
        case filelayer::TextFile::OpenOutcome::failed:
            return failed(LoadStep::open, chosen);
        case filelayer::TextFile::OpenOutcome::device:
            return failed(LoadStep::refuseDevice, chosen);
    }
    LoadResult result;
    // The keys go straight into this result. Each failure below returns a fresh one from failed
    // instead, so keys read before the fault never reach the caller.
    AnimationReadResult read = readAnimation(file, result.frames);
    // A read that fails ends the text early: its failure is what counts.
    if (file.readError().code != 0) {
        return failed(LoadStep::read, chosen, file.readError().reason);
    }
    switch (read.outcome) {
        case AnimationReadResult::Outcome::loaded:
            return result;
        case AnimationReadResult::Outcome::unparsable: {
            // The syntax error is moved into its own field and the detail stays empty, which is
            // why the console line for this step ends after the path. The error can be
            // dereferenced because failed always sets it.
            LoadResult unparsable = failed(LoadStep::parse, chosen);
            unparsable.error->syntax = std::move(read.syntax);
            return unparsable;
        }
        case AnimationReadResult::Outcome::malformedKey:
            return failed(LoadStep::readKey, chosen, std::move(read.message), std::move(read.key));
    }
    return result;
}

}  // namespace

LoadResult loadAnimationFile(const std::optional<path>& dataFolder, std::string_view name) {
    filelayer::FileResult<path> typed = filelayer::pathFromText(name);
    if (!typed.ok()) {
        return failed(LoadStep::convertName, {}, std::move(typed.error.reason));
    }
    if (dataFolder) {
        path joined =
            filelayer::joinPath(filelayer::joinPath(*dataFolder, path("flycue")), typed.value);
        // Whatever is there is used, even a folder; only a missing entry
        // falls back to the name as typed, relative to the current directory.
        filelayer::FileResult<filelayer::PathKind> status = filelayer::queryStatus(joined);
        // A failed query ends the load here and does not fall back: the entry may exist, and the
        // fallback could load another file of the same name from the current directory.
        if (!status.ok()) {
            return failed(LoadStep::queryStatus, std::move(joined), std::move(status.error.reason));
        }
        if (status.value == filelayer::PathKind::device) {
            return failed(LoadStep::refuseDevice, std::move(joined));
        }
        if (status.value != filelayer::PathKind::notFound) {
            return readFile(joined);
        }
    }
    // The name as typed is asked about too, only so that a device is never
    // opened; any other answer leaves it to the opening.
    filelayer::FileResult<filelayer::PathKind> status = filelayer::queryStatus(typed.value);
    if (status.ok() && status.value == filelayer::PathKind::device) {
        return failed(LoadStep::refuseDevice, std::move(typed.value));
    }
    return readFile(typed.value);
}

std::string loadErrorLine(const LoadError& error) {
    // Handled before the rest because this error has no path to show, only the reason.
    if (error.step == LoadStep::convertName) {
        return formatConsoleLine("Error: failed to convert the file name to a path: {}",
                                 QuotedText{error.detail});
    }
    std::string failure;
    switch (error.step) {
        case LoadStep::convertName:
        case LoadStep::open:
            failure = "failed to open file";
            break;
        case LoadStep::queryStatus:
            failure = "failed to query file status";
            break;
        case LoadStep::refuseDevice:
            failure = "refused to open a device, a pipe or a socket";
            break;
        case LoadStep::read:
            failure = "failed to read file";
            break;
        case LoadStep::parse:
            failure = "failed to parse file";
            break;
        case LoadStep::readKey:
            // The key is quoted here, as it comes from the file; the lines below then insert the
            // finished phrase as plain text, without quoting it again.
            failure = formatConsoleLine("failed to read key {} of file", QuotedText{error.key});
            break;
    }
    filelayer::FileResult<std::string> shown = filelayer::textFromPath(error.path);
    if (!shown.ok()) {
        // The path cannot be put into the line: the line says so instead.
        if (error.detail.empty()) {
            return formatConsoleLine("Error: {} (its path cannot be converted to text: {})",
                                     failure, QuotedText{shown.error.reason});
        }
        return formatConsoleLine("Error: {} (its path cannot be converted to text: {}): {}",
                                 failure, QuotedText{shown.error.reason}, QuotedText{error.detail});
    }
    // Without a detail, as for a file that cannot be opened, the line ends after the path and
    // leaves no dangling colon.
    if (error.detail.empty()) {
        return formatConsoleLine("Error: {}: {}", failure, QuotedText{shown.value});
    }
    return formatConsoleLine("Error: {}: {}: {}", failure, QuotedText{shown.value},
                             QuotedText{error.detail});
}

std::string loadedLine(std::size_t frames) {
    return formatConsoleLine("Loaded {} frames", frames);
}

std::string outOfMemoryLine(std::string_view name) {
    return formatConsoleLine("Error: not enough memory to load file: {}", QuotedText{name});
}

std::string unexpectedErrorLine(std::string_view name, std::string_view detail) {
    return formatConsoleLine("Error: failed to load file: {}: {}", QuotedText{name},
                             QuotedText{detail});
}

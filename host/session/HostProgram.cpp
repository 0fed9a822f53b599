#include "HostProgram.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "ConsoleFormat.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "InteractiveConsole.h"
#include "Interrupts.h"
#include "LineReader.h"
#include "PreviewRun.h"
#include "ProgramVersion.h"

namespace {

// Runs the lines of a script or of standard input until its end or an
// interrupt; the message for input that could not be read, empty when it
// could.
std::string runLines(HostSession& session, std::istream& in, const std::string& name) {
    LineReader reader(in);
    std::string line;
    while (interrupts::requested() == 0) {
        LineReader::Result result = reader.next(line);
        if (interrupts::requested() != 0) {
            // No line starts once the run is asked to stop.
            break;
        }
        switch (result) {
            case LineReader::Result::line:
                session.runLine(line);
                break;
            case LineReader::Result::tooLong:
                session.refuseLongLine(fmt::format("line {} of {}", reader.lineNumber(), name),
                                       reader.length());
                break;
            case LineReader::Result::end:
                return "";
            case LineReader::Result::outOfMemory:
                return fmt::format("cannot read {}: memory ran out", name);
            case LineReader::Result::failed:
                return fmt::format("cannot read {}", name);
        }
    }
    return "";
}

// The script, opened before anything else runs, so that one that cannot be
// opened ends the run with every output as it was; the reason in error.
bool openScript(const std::string& name, std::ifstream& script, std::string& error) {
    std::error_code statusError;
    std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(name), statusError);
    if (std::filesystem::is_directory(status)) {
        error = fmt::format("cannot read the script {}: it is a folder", QuotedText{name});
        return false;
    }
    // A device never ends (/dev/zero, /dev/urandom) or waits on hardware; a
    // pipe is a script another program writes, and ends when it closes.
    if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status) ||
        std::filesystem::is_socket(status)) {
        error =
            fmt::format("cannot read the script {}: it is a device, not a file", QuotedText{name});
        return false;
    }
    errno = 0;
    script.open(name, std::ios::binary);
    if (!script) {
        std::string reason = errno != 0    ? std::strerror(errno)
                             : statusError ? statusError.message()
                                           : "it cannot be read";
        error = fmt::format("cannot open the script {}: {}", QuotedText{name}, reason);
        return false;
    }
    return true;
}

// Runs the lines of the script, of standard input, or of the person at the
// terminal; the message for input that could not be read, empty when it
// could.
std::string runInput(HostSession& session, const HostOptions& options, std::ifstream& script,
                     std::istream& in, std::ostream& out, std::ostream& err, bool interactive) {
    if (script.is_open()) {
        return runLines(session, script, fmt::format("the script {}", QuotedText{*options.script}));
    }
    if (options.script || options.lines.empty()) {
        if (interactive) {
            ConsoleTarget console{session.commandNames(),
                                  [&session](const std::string& line) { session.runLine(line); }};
            runInteractive(console, in, out, err);
            return "";
        }
        return runLines(session, in, "standard input");
    }
    return "";
}

// Standard output is checked last, after everything that writes to it.
int flushed(std::ostream& out, std::ostream& err, int status) {
    out.flush();
    if (!out) {
        err << "flycue-host: writing standard output failed\n";
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace

int runHost(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err, bool interactive) {
    std::string error;
    std::optional<HostOptions> options = parseHostOptions(args, error);
    if (!options) {
        err << "flycue-host: " << error << " (see flycue-host --help)\n";
        return 2;
    }
    if (options->help) {
        out << hostUsage;
        return flushed(out, err, 0);
    }
    if (options->version) {
        out << programVersionText("flycue-host");
        return flushed(out, err, 0);
    }
    interrupts::Catching catching;
    if (options->preview) {
        return flushed(out, err, runPreview(*options, out, err));
    }
    std::ifstream script;
    if (options->script && *options->script != "-" &&
        !openScript(*options->script, script, error)) {
        err << "flycue-host: " << error << '\n';
        return 2;
    }
    HostSession session(*options, out, err);
    if (!session.start()) {
        return flushed(out, err, 1);
    }
    for (const std::string& line : options->lines) {
        if (interrupts::requested() != 0) {
            break;
        }
        session.runLine(line);
    }
    if (interrupts::requested() == 0) {
        error = runInput(session, *options, script, in, out, err, interactive);
    }
    bool written = session.finish();
    // A script or -e runs unattended: a line that failed fails the run, as a
    // shell script's failing command would. At a terminal, the person saw it.
    bool fromTerminal = interactive && (!options->script || *options->script == "-");
    bool unattended = !options->lines.empty() || !fromTerminal;
    bool linesFailed = unattended && session.printedError();
    if (int signal = interrupts::requested()) {
        // Everything up to here is written: the lines run and the outputs as
        // far as the session got.
        err << fmt::format("flycue-host: stopped by {}; the outputs hold the session so far\n",
                           interrupts::signalName(signal));
        return flushed(out, err, interrupts::exitStatus(signal));
    }
    if (!error.empty()) {
        err << "flycue-host: " << error << '\n';
        return flushed(out, err, 2);
    }
    return flushed(out, err, written && !linesFailed ? 0 : 1);
}

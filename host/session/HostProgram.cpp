#include "HostProgram.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>

#include "HostOptions.h"
#include "HostSession.h"
#include "InteractiveConsole.h"
#include "PreviewRun.h"

namespace {

// False when the stream failed while reading (a folder, a device error);
// the end of the input is no failure.
bool runLines(HostSession& session, std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        session.runLine(line);
    }
    return !in.bad();
}

// Exit status 2 and the message for a script that cannot be read.
int scriptFailure(HostSession& session, std::ostream& err, const std::string& message) {
    err << "flycue-host: " << message << '\n';
    session.finish();
    return 2;
}

// Runs the lines of the script, of standard input, or of the person at the
// terminal; a status other than 0 when they could not be read.
int runInput(HostSession& session, const HostOptions& options, std::istream& in, std::ostream& out,
             std::ostream& err, bool interactive) {
    if (options.script && *options.script != "-") {
        const std::string& name = *options.script;
        std::error_code ignored;
        if (std::filesystem::is_directory(std::filesystem::path(name), ignored)) {
            return scriptFailure(session, err,
                                 "cannot read the script " + name + ": it is a folder");
        }
        std::ifstream script(name);
        if (!script) {
            return scriptFailure(session, err, "cannot open the script " + name);
        }
        if (!runLines(session, script)) {
            return scriptFailure(session, err, "cannot read the script " + name);
        }
    } else if (options.script || options.lines.empty()) {
        if (interactive) {
            ConsoleTarget console{session.commandNames(),
                                  [&session](const std::string& line) { session.runLine(line); }};
            runInteractive(console, in, out, err);
        } else if (!runLines(session, in)) {
            return scriptFailure(session, err, "cannot read standard input");
        }
    }
    return 0;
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
        err << "flycue-host: " << error << "\n\n" << hostUsage;
        return 2;
    }
    if (options->help) {
        out << hostUsage;
        return flushed(out, err, 0);
    }
    if (options->preview) {
        return flushed(out, err, runPreview(*options, out, err));
    }
    HostSession session(*options, out, err);
    if (!session.start()) {
        return flushed(out, err, 1);
    }
    for (const std::string& line : options->lines) {
        session.runLine(line);
    }
    int status = runInput(session, *options, in, out, err, interactive);
    if (status != 0) {
        return flushed(out, err, status);
    }
    return flushed(out, err, session.finish() ? 0 : 1);
}

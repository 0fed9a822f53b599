#include "InteractiveConsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string_view>

#include "ConsoleLine.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(FLYCUE_HAVE_LIBEDIT)
#include <editline/readline.h>
#endif

namespace {

constexpr const char* prompt = "flycue> ";

constexpr const char* plainGreeting =
    "flycue-host: type help for the commands; end of input (Ctrl-Z then Enter on Windows,\n"
    "Ctrl-D elsewhere) ends.\n";

void runPlain(const ConsoleTarget& target, std::istream& in, std::ostream& out, std::ostream& err) {
    err << plainGreeting << std::flush;
    std::string line;
    while (err << prompt << std::flush, std::getline(in, line)) {
        target.runLine(line);
        out.flush();
    }
}

#if defined(FLYCUE_HAVE_LIBEDIT)

constexpr const char* editingGreeting =
    "flycue-host: type help for the commands. Tab completes a command's name, Up and Down\n"
    "recall earlier lines, Ctrl-D ends.\n";

// The completion callbacks are plain C functions; the names they offer are
// those of the session running at the moment.
const std::vector<std::string>* completionNames = nullptr;

char* nextCommandName(const char* text, int state) {
    static std::size_t next;
    if (state == 0) {
        next = 0;
    }
    std::size_t length = std::strlen(text);
    while (next < completionNames->size()) {
        const std::string& name = (*completionNames)[next++];
        if (name.compare(0, length, text) == 0) {
            return strdup(name.c_str());  // the library frees it
        }
    }
    return nullptr;
}

char** completeCommandName(const char* text, int start, int) {
    // Only the first word is a command; arguments are numbers and file
    // names inside the data folder, which the library cannot know.
    rl_attempted_completion_over = 1;
    return start == 0 ? rl_completion_matches(text, nextCommandName) : nullptr;
}

// libedit cannot edit on a terminal that says it is dumb, and there it does
// not take Ctrl-D as the end of input either.
bool terminalCanEdit() {
    const char* term = std::getenv("TERM");
    return term == nullptr || std::string_view(term) != "dumb";
}

void runEdited(const ConsoleTarget& target, std::ostream& out, std::ostream& err) {
    err << editingGreeting << std::flush;
    completionNames = &target.commandNames;
    rl_readline_name = "flycue-host";
    rl_instream = stdin;
    rl_outstream = stderr;
    rl_attempted_completion_function = completeCommandName;
    std::string previous;
    while (char* entered = readline(prompt)) {
        std::string line(entered);
        std::free(entered);
        if (!isBlankLine(line) && line != previous) {
            add_history(line.c_str());
            previous = line;
        }
        target.runLine(line);
        out.flush();
    }
    clear_history();
    completionNames = nullptr;
}

#endif

}  // namespace

bool standardInputIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

void runInteractive(const ConsoleTarget& target, std::istream& in, std::ostream& out,
                    std::ostream& err) {
#if defined(FLYCUE_HAVE_LIBEDIT)
    if (terminalCanEdit()) {
        runEdited(target, out, err);
    } else {
        runPlain(target, in, out, err);
    }
#else
    runPlain(target, in, out, err);
#endif
    // End of input leaves the cursor after the prompt.
    err << '\n';
}

#include "InteractiveConsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string_view>

#include "ConsoleLine.h"
#include "Interrupts.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <csignal>

#if defined(FLYCUE_HAVE_LIBEDIT)
#include <editline/readline.h>
#endif

namespace {

constexpr const char* prompt = "flycue> ";

constexpr const char* plainGreeting =
    "flycue-host: type help for the commands; end of input (Ctrl-Z then Enter on Windows,\n"
    "Ctrl-D elsewhere) ends.\n";

// After a line has run: a Ctrl-C during it stopped the request and is
// answered; a request to end ends the console. False when the console ends.
bool answeredInterrupt() {
    int signal = interrupts::requested();
    if (signal == SIGINT) {
        interrupts::clear();
        return true;
    }
    return signal == 0;
}

// Whether a read that ended was cut short by Ctrl-C rather than by the end of
// input. On Windows the console's read returns at once and the runtime
// signals from another thread, which may come a moment later.
bool readInterrupted() {
#if defined(_WIN32)
    for (int wait = 0; wait < 100 && interrupts::requested() == 0; ++wait) {
        Sleep(1);
    }
#endif
    return interrupts::requested() == SIGINT;
}

void runPlain(const ConsoleTarget& target, std::istream& in, std::ostream& out, std::ostream& err) {
    err << plainGreeting << std::flush;
    std::string line;
    while (true) {
        err << prompt << std::flush;
        if (!std::getline(in, line)) {
            if (in.bad() || !readInterrupted()) {
                break;
            }
            // Ctrl-C: the line typed so far is dropped, and a new one begins.
            interrupts::clear();
            in.clear();
            err << '\n';
            continue;
        }
        if (interrupts::requested() != 0) {
            // It came while the line was being read: the line is dropped.
            if (!answeredInterrupt()) {
                break;
            }
            err << '\n';
            continue;
        }
        target.runLine(line);
        out.flush();
        if (!answeredInterrupt()) {
            break;
        }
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

// The line the editor handed over, and whether input ended instead.
struct EnteredLine {
    bool done = false;
    bool ended = false;
    std::string text;
};
EnteredLine* entered = nullptr;

void takeLine(char* line) {
    if (line == nullptr) {
        entered->ended = true;
    } else {
        entered->text = line;
        std::free(line);  // the library made it with malloc
    }
    entered->done = true;
    // The terminal goes back to its own line mode while the line runs, so
    // that a Ctrl-C then interrupts the request.
    rl_callback_handler_remove();
}

// Reads keys until a line is entered; false at the end of input or on a
// request to end. A Ctrl-C drops the line being edited and starts a new one,
// as shells do. The flag is looked at before every wait, and the wait ends
// at once for a Ctrl-C that came while a key was being handled
// (interrupts::waitForInput): else the keys typed after it would join the
// line it was meant to drop.
bool editLine(EnteredLine& line, std::ostream& err) {
    line = EnteredLine{};
    entered = &line;
    rl_callback_handler_install(prompt, takeLine);
    while (!line.done) {
        int signal = interrupts::requested();
        if (signal == SIGINT) {
            interrupts::clear();
            rl_callback_handler_remove();
            err << "^C\n" << std::flush;
            // Installing the handler again starts an empty line at a new prompt.
            rl_callback_handler_install(prompt, takeLine);
            continue;
        }
        if (signal != 0) {
            rl_callback_handler_remove();
            line.ended = true;
            break;
        }
        int events = interrupts::waitForInput(STDIN_FILENO);
        if (events > 0) {
            rl_callback_read_char();
            if (!line.done && (events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                rl_callback_handler_remove();
                line.ended = true;
                break;
            }
        } else if (events < 0) {
            rl_callback_handler_remove();
            line.ended = true;
            break;
        }
    }
    entered = nullptr;
    return !line.ended;
}

void runEdited(const ConsoleTarget& target, std::ostream& out, std::ostream& err) {
    err << editingGreeting << std::flush;
    completionNames = &target.commandNames;
    rl_readline_name = "flycue-host";
    rl_instream = stdin;
    rl_outstream = stderr;
    rl_attempted_completion_function = completeCommandName;
    // The host answers Ctrl-C itself; the library leaves the signals alone.
    rl_catch_signals = 0;
    std::string previous;
    EnteredLine line;
    while (editLine(line, err)) {
        if (!isBlankLine(line.text) && line.text != previous) {
            add_history(line.text.c_str());
            previous = line.text;
        }
        target.runLine(line.text);
        out.flush();
        if (!answeredInterrupt()) {
            break;
        }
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

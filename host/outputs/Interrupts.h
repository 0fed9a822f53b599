#pragma once

// Ctrl-C (SIGINT) and a request to end (SIGTERM), caught for the length of a
// run and kept as a flag that the session looks at between lines and between
// frames, so that a run stops cleanly: its complete lines flushed and its
// outputs written as far as it got.
namespace interrupts {

// Catches both signals from construction to destruction, then puts back the
// handling there was before. For the same span a write past the file size
// limit (SIGXFSZ, POSIX only) fails as any failed write does instead of
// ending the process.
class Catching {
public:
    Catching();
    ~Catching();
    Catching(const Catching&) = delete;
    Catching& operator=(const Catching&) = delete;
};

// The signal that asked the run to stop since the last clear(), 0 for none.
int requested();
// Forgets it, once it has been answered (a console line or request stopped).
void clear();
// The exit status of a run that a signal ended, as a shell reports one.
inline int exitStatus(int signal) {
    return 128 + signal;
}
// "SIGINT" or "SIGTERM".
const char* signalName(int signal);

#if !defined(_WIN32)
// Waits until fd can be read (or has hung up, or is no file) and gives its
// poll events; 0 once a caught signal asks the run to stop, before the wait
// or during it; -1 when the wait failed (errno says why). The two signals
// are let through only inside the wait, which ppoll opens and closes in one
// step, and the flag is looked at with them held: one that comes just
// before the wait ends it at once instead of going unseen until more input
// comes.
int waitForInput(int fd);
#endif

}  // namespace interrupts

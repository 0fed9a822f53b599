#include "Interrupts.h"

#include <atomic>
#include <csignal>

#if !defined(_WIN32)
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#endif

namespace interrupts {

namespace {

// Lock-free, so that the handler may store to it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

// A request to end outranks a Ctrl-C that came before it.
void remember(int signal) {
    if (signal == SIGTERM || caught.load() == 0) {
        caught.store(signal);
    }
}

#if defined(_WIN32)

using Previous = void (*)(int);
Previous previousInterrupt = SIG_DFL;
Previous previousTerminate = SIG_DFL;

extern "C" void onSignal(int signal) {
    remember(signal);
    // The C runtime resets a handler to the default before calling it.
    std::signal(signal, onSignal);
}

#else

struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};
struct sigaction previousFileSize {};

extern "C" void onSignal(int signal) {
    remember(signal);
}

#endif

}  // namespace

Catching::Catching() {
    caught.store(0);
#if defined(_WIN32)
    // The runtime answers a console's Ctrl-C and Ctrl-Break with SIGINT.
    previousInterrupt = std::signal(SIGINT, onSignal);
    previousTerminate = std::signal(SIGTERM, onSignal);
#else
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for input or for the encoder returns, to look at
    // the flag.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    // A write beyond the file size limit (ulimit -f) would end the process
    // without a word and leave its temporary files; ignored, the write fails
    // with EFBIG and says so, as a full disk does.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previousFileSize);
#endif
}

Catching::~Catching() {
#if defined(_WIN32)
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
#else
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    sigaction(SIGXFSZ, &previousFileSize, nullptr);
#endif
}

int requested() {
    return caught.load();
}

void clear() {
    caught.store(0);
}

const char* signalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : "SIGINT";
}

#if !defined(_WIN32)
int waitForInput(int fd) {
    sigset_t caughtSignals;
    sigemptyset(&caughtSignals);
    sigaddset(&caughtSignals, SIGINT);
    sigaddset(&caughtSignals, SIGTERM);
    sigset_t open;
    pthread_sigmask(SIG_BLOCK, &caughtSignals, &open);
    int events = 0;
    while (requested() == 0) {
        pollfd wanted{fd, POLLIN, 0};
        int ready = ppoll(&wanted, 1, nullptr, &open);
        if (ready > 0) {
            events = wanted.revents;
            break;
        }
        if (ready < 0 && errno != EINTR) {
            events = -1;
            break;
        }
    }
    int saved = errno;
    pthread_sigmask(SIG_SETMASK, &open, nullptr);
    errno = saved;
    return events;
}
#endif

}  // namespace interrupts

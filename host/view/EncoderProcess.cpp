#include "EncoderProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#if defined(_WIN32)

EncoderProcess::~EncoderProcess() = default;

bool EncoderProcess::start(const std::vector<std::string>&, const std::filesystem::path&, double) {
    error_ = "this build cannot start an encoder";
    return false;
}

bool EncoderProcess::write(const void*, std::size_t) {
    return false;
}

bool EncoderProcess::writeFrame(const void*, std::size_t) {
    return false;
}

bool EncoderProcess::finish() {
    return false;
}

#else

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration secondsOf(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::uintmax_t outputSize(const std::filesystem::path& path) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// A write into a pipe that its reader has closed raises SIGPIPE, which would
// end the host without a word: held back on this thread while bytes go to
// the program, and one that a write raised taken back, so that the write's
// error return alone reports it.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
    }
    ~PipeSignalHeld() {
        // Held back already before, a pending one is not ours to take.
        if (raised_ && sigismember(&previous_, SIGPIPE) == 0) {
            const timespec none{0, 0};
            sigtimedwait(&pipeSignal_, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

    void raised() { raised_ = true; }

private:
    sigset_t pipeSignal_;
    sigset_t previous_;
    bool raised_ = false;
};

#if defined(__linux__)
// The most a pipe may be made to hold without privileges (the kernel's
// fs.pipe-max-size by default).
constexpr std::size_t largestPipe = std::size_t{1} << 20;
constexpr std::size_t pageSize = 4096;
#endif

}  // namespace

EncoderProcess::~EncoderProcess() {
    if (process_ > 0) {
        finish();
    }
    if (log_ >= 0) {
        close(log_);
    }
}

void EncoderProcess::readMessages() {
    constexpr std::size_t limit = 400;
    if (log_ < 0 || lseek(log_, 0, SEEK_SET) != 0) {
        return;
    }
    char buffer[4096];
    ssize_t got = read(log_, buffer, sizeof buffer);
    for (ssize_t i = 0; i < got && messages_.size() < limit; ++i) {
        char c = buffer[i];
        if (c == '\n' || c == '\r') {
            if (!messages_.empty() && messages_.back() != ' ') {
                messages_ += "; ";
            }
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            messages_ += c;
        }
    }
    while (messages_.ends_with("; ") || messages_.ends_with(' ')) {
        messages_.pop_back();
    }
    if (messages_.ends_with(';')) {
        messages_.pop_back();
    }
}

bool EncoderProcess::start(const std::vector<std::string>& argv,
                           const std::filesystem::path& output, double stallSeconds) {
    output_ = output;
    stallSeconds_ = stallSeconds;
    // A pipe, so that frames can be lent to it (writeFrame); ends[1] is ours.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    // Our end never blocks: a wait for the program to read is a poll with a
    // deadline.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    std::error_code ignored;
    std::string name =
        (std::filesystem::temp_directory_path(ignored) / "flycue-encoder-XXXXXX").string();
    log_ = mkostemp(name.data(), O_CLOEXEC);
    if (log_ >= 0) {
        unlink(name.c_str());
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (log_ >= 0) {
        posix_spawn_file_actions_adddup2(&actions, log_, STDERR_FILENO);
    }
    // A process group of its own: a Ctrl-C at the terminal is the host's to
    // answer, and the encoder goes on until the host closes its input.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (failed != 0) {
        close(ends[1]);
        error_ = failed == ENOENT ? fmt::format("{} was not found on PATH", argv[0])
                                  : fmt::format("{}: {}", argv[0], std::strerror(failed));
        return false;
    }
    input_ = ends[1];
    process_ = pid;
    fittedFrame_ = 0;
    lending_ = false;
    return true;
}

void EncoderProcess::closeInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

bool EncoderProcess::waitUntilWritable() {
    Clock::time_point deadline = Clock::now() + secondsOf(stallSeconds_);
    while (true) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{input_, POLLOUT, 0};
        int ready = poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            // Writable, or an error that the next send reports.
            return true;
        }
    }
}

void EncoderProcess::fitInputTo(std::size_t frameSize) {
    fittedFrame_ = frameSize;
    lending_ = false;
#if defined(__linux__)
    // Once a frame has been handed over whole, what the pipe still holds is
    // of that frame alone when it holds less than a frame: every byte before
    // has been read, and the frame before may be drawn over. The pipe is made
    // as large as that allows, in whole pages, so that the program takes each
    // frame in few reads.
    std::size_t capacity = pageSize;
    while (2 * capacity < frameSize && 2 * capacity <= largestPipe) {
        capacity *= 2;
    }
    // Refused (a user's pipe allowance used up), the pipe keeps its size.
    fcntl(input_, F_SETPIPE_SZ, static_cast<int>(capacity));
    const int held = fcntl(input_, F_GETPIPE_SZ);
    lending_ = held > 0 && static_cast<std::size_t>(held) < frameSize;
#endif
}

bool EncoderProcess::send(const char* bytes, std::size_t size, bool lend) {
    PipeSignalHeld held;
    while (size > 0 && input_ >= 0) {
        ssize_t sent = 0;
#if defined(__linux__)
        if (lend) {
            // The pipe takes references to the pages, which the program's
            // reads copy from. (A program that passed them on unread, by
            // splicing its input into another pipe, would see them drawn
            // over; ffmpeg reads its input.)
            iovec part{const_cast<char*>(bytes), size};
            sent = vmsplice(input_, &part, 1, SPLICE_F_NONBLOCK);
        } else {
            sent = ::write(input_, bytes, size);
        }
#else
        sent = ::write(input_, bytes, size);
#endif
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitUntilWritable()) {
                continue;
            }
            stalled_ = true;
        } else if (sent < 0 && lend && (errno == ENOSYS || errno == EINVAL)) {
            // A system that lends no pages: copied from here on.
            lend = lending_ = false;
            continue;
        } else if (sent < 0 && errno == EPIPE) {
            held.raised();
        }
        closeInput();
        return false;
    }
    return input_ >= 0;
}

bool EncoderProcess::write(const void* data, std::size_t size) {
    return send(static_cast<const char*>(data), size, false);
}

bool EncoderProcess::writeFrame(const void* data, std::size_t size) {
    if (input_ >= 0 && size != fittedFrame_) {
        fitInputTo(size);
    }
    return send(static_cast<const char*>(data), size, lending_);
}

bool EncoderProcess::finish() {
    closeInput();
    if (process_ <= 0) {
        return false;
    }
    const auto pid = static_cast<pid_t>(process_);
    int status = 0;
    pid_t waited = 0;
    if (stalled_) {
        // It took no input for the whole allowance: waiting for it to finish
        // would be waiting again.
        kill(pid, SIGKILL);
    }
    // It ends once it has written what it was given; its file growing is
    // progress.
    std::uintmax_t written = outputSize(output_);
    Clock::time_point lastProgress = Clock::now();
    while (true) {
        waited = waitpid(pid, &status, stalled_ ? 0 : WNOHANG);
        if (waited == pid || (waited < 0 && errno != EINTR)) {
            break;
        }
        if (waited < 0) {
            continue;
        }
        poll(nullptr, 0, 20);
        std::uintmax_t now = outputSize(output_);
        if (now != written) {
            written = now;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress > secondsOf(stallSeconds_)) {
            stalled_ = true;
            kill(pid, SIGKILL);
        }
    }
    process_ = -1;
    readMessages();
    if (waited < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (stalled_) {
        error_ = fmt::format("it made no progress for {} s and was stopped", stallSeconds_);
        return false;
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) {
            return true;
        }
        error_ = fmt::format("it ended with exit status {}", WEXITSTATUS(status));
        return false;
    }
    if (WIFSIGNALED(status)) {
        error_ = fmt::format("it was ended by signal {}", WTERMSIG(status));
        return false;
    }
    error_ = "it ended abnormally";
    return false;
}

#endif

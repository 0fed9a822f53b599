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

bool EncoderProcess::finish() {
    return false;
}

#else

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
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
    // A socket rather than a pipe: writing with MSG_NOSIGNAL turns a program
    // that stopped reading into an error return instead of a SIGPIPE.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    shutdown(ends[0], SHUT_RD);
    shutdown(ends[1], SHUT_WR);
    // Our end never blocks: a wait for the program to read is a poll with a
    // deadline.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    std::error_code ignored;
    std::string name =
        (std::filesystem::temp_directory_path(ignored) / "flycue-encoder-XXXXXX").string();
    log_ = mkostemp(name.data(), O_CLOEXEC);
    if (log_ >= 0) {
        unlink(name.c_str());
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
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
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        error_ = failed == ENOENT ? fmt::format("{} was not found on PATH", argv[0])
                                  : fmt::format("{}: {}", argv[0], std::strerror(failed));
        return false;
    }
    input_ = ends[0];
    process_ = pid;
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

bool EncoderProcess::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && input_ >= 0) {
        ssize_t sent = send(input_, bytes, size, MSG_NOSIGNAL);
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
        }
        closeInput();
        return false;
    }
    return input_ >= 0;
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

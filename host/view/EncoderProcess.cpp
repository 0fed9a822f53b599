#include "EncoderProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#if defined(_WIN32)

EncoderProcess::~EncoderProcess() = default;

bool EncoderProcess::start(const std::vector<std::string>&) {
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
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

bool EncoderProcess::start(const std::vector<std::string>& argv) {
    // A socket rather than a pipe: writing with MSG_NOSIGNAL turns a program
    // that stopped reading into an error return instead of a SIGPIPE.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    shutdown(ends[0], SHUT_RD);
    shutdown(ends[1], SHUT_WR);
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
    if (log_ >= 0) {
        posix_spawn_file_actions_adddup2(&actions, log_, STDERR_FILENO);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        error_ = std::strerror(failed);
        return false;
    }
    input_ = ends[0];
    process_ = pid;
    return true;
}

bool EncoderProcess::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && input_ >= 0) {
        ssize_t sent = send(input_, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            close(input_);
            input_ = -1;
            return false;
        }
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return input_ >= 0;
}

bool EncoderProcess::finish() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    if (process_ <= 0) {
        return false;
    }
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(static_cast<pid_t>(process_), &status, 0);
    } while (waited < 0 && errno == EINTR);
    process_ = -1;
    readMessages();
    if (waited < 0) {
        error_ = std::strerror(errno);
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

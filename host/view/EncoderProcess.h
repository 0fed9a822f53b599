#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A program started with an argument vector (no shell) that reads what this
// process writes to its standard input: the video encoder. Its standard
// output is this process's; what it writes to standard error is kept, so
// that a failure can be reported in the host's own words.
class EncoderProcess {
public:
    EncoderProcess() = default;
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;
    // Ends a program still running: its input closes and it is waited for.
    ~EncoderProcess();

    // Starts argv[0], looked up on PATH. False, with the reason in error(),
    // when it cannot be started.
    bool start(const std::vector<std::string>& argv);
    // Hands the bytes to the program. False once the program stopped reading.
    bool write(const void* data, std::size_t size);
    // Closes the program's input and waits for it. True when it ended with
    // exit status 0; otherwise error() says how it ended.
    bool finish();

    const std::string& error() const { return error_; }
    // What the program wrote to its standard error, after finish(); its
    // lines joined by "; ", cut to a few hundred characters.
    const std::string& messages() const { return messages_; }

private:
    void readMessages();

    int input_ = -1;  // our end of the program's standard input
    int log_ = -1;    // an unnamed file that receives its standard error
    std::string messages_;
    long process_ = -1;
    std::string error_;
};

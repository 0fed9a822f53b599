#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// A program started with an argument vector (no shell) that reads what this
// process writes to its standard input: the video encoder. It gets no share
// of this process's standard output, which carries the plug-in's lines
// alone, nor of its terminal's Ctrl-C: the host decides when it ends. What it
// writes to standard error is kept, so that a failure can be reported in the
// host's own words. Every wait on it is bounded: a program that goes a stated
// time without progress (taking input, or growing its output file once its
// input is closed) is stopped.
class EncoderProcess {
public:
    EncoderProcess() = default;
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;
    // Ends a program still running: its input closes and it is waited for.
    ~EncoderProcess();

    // Starts argv[0], looked up on PATH; output is the file it writes, whose
    // growth counts as progress, and stallSeconds how long it may go without
    // any. False, with the reason in error(), when it cannot be started.
    bool start(const std::vector<std::string>& argv, const std::filesystem::path& output,
               double stallSeconds);
    // Hands the bytes to the program. False once the program stopped reading
    // or went stallSeconds without taking any (stalled() then).
    bool write(const void* data, std::size_t size);
    // The same for a frame, lent rather than copied where the system allows
    // it: the program's input then holds less than a frame, and it reads
    // from the frame's own memory. The bytes must stay unchanged until the
    // next frame of as many bytes has been handed over, or finish() has
    // returned; by then the program has read them.
    bool writeFrame(const void* data, std::size_t size);
    // Closes the program's input and waits for it. True when it ended with
    // exit status 0; otherwise error() says how it ended.
    bool finish();

    // Whether frames are lent rather than copied (writeFrame), as the frame
    // size handed over last allowed.
    bool lendsFrames() const { return lending_; }
    // Whether the program was stopped for going without progress.
    bool stalled() const { return stalled_; }
    double stallSeconds() const { return stallSeconds_; }
    const std::string& error() const { return error_; }
    // What the program wrote to its standard error, after finish(); its
    // lines joined by "; ", cut to a few hundred characters.
    const std::string& messages() const { return messages_; }

private:
    void readMessages();
    bool waitUntilWritable();
    void closeInput();
    bool send(const char* bytes, std::size_t size, bool lend);
    void fitInputTo(std::size_t frameSize);

    int input_ = -1;               // our end of the program's standard input, a pipe
    std::size_t fittedFrame_ = 0;  // the frame size the pipe was fitted to
    bool lending_ = false;         // frames are lent to it (vmsplice)
    int log_ = -1;                 // an unnamed file that receives its standard error
    std::string messages_;
    long process_ = -1;
    std::filesystem::path output_;
    double stallSeconds_ = 30.0;
    bool stalled_ = false;
    std::string error_;
};

// The video encoder as the host meets it: not there, talking on standard
// output, no longer reading, never finishing. Stand-ins for ffmpeg on PATH
// play each part.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EncoderProcess.h"
#include "ViewVideo.h"
#include "Yuv420.h"
#include "support/HostRunner.h"
#include "support/ScriptedInput.h"
#include "support/TempFolder.h"

#if !defined(_WIN32)

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "HostProgram.h"
#include "support/PluginFixture.h"

namespace {

namespace fs = std::filesystem;

// PATH holding only a folder of stand-ins, for the length of a test.
class StandInPath {
public:
    // The old PATH is copied before setenv, which may invalidate the pointer getenv returned. An
    // optional keeps an unset PATH apart from an empty one. Until ffmpeg() is called the bin
    // folder is empty, so a search of PATH finds nothing.
    StandInPath() {
        const char* path = std::getenv("PATH");
        saved_ = path != nullptr ? std::optional<std::string>(path) : std::nullopt;
        setenv("PATH", (folder_.path() / "bin").string().c_str(), 1);
        fs::create_directories(folder_.path() / "bin");
    }
    ~StandInPath() {
        if (saved_) {
            setenv("PATH", saved_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    // An ffmpeg that runs this shell script; "$out" is the file it was told
    // to write.
    void ffmpeg(const std::string& script) const {
        // The loop leaves the last argument in "out", without a leading "file:"; an argument
        // file:/tmp/view.mp4 becomes /tmp/view.mp4. The output must therefore come last on the
        // command line. Scripts name their tools by full path, because PATH holds nothing but this
        // folder.
        fs::path program = folder_.write("bin/ffmpeg",
                                         "#!/bin/sh\n"
                                         "for a; do out=\"${a#file:}\"; done\n" +
                                             script + "\n");
        // Without the execute bit the script could not be started as a program.
        chmod(program.c_str(), 0755);
    }

    const fs::path& folder() const { return folder_.path(); }

private:
    TempFolder folder_;
    std::optional<std::string> saved_;
};

// At 60 frames a second, 0.1 s of replay is six rendered frames; the size check on the finished
// video counts on that.
std::vector<std::string> videoRun(const std::string& video) {
    return {"--view-video", video, "-e", "replay_start", "-e", "replay_play 0.1"};
}

// The iteration order of a directory is unspecified, so the joined string can be compared as text
// only where one entry is expected.
std::string namesIn(const fs::path& folder) {
    std::string names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names += entry.path().filename().string() + ";";
    }
    return names;
}

class VideoEncoderTest : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running. PATH has already been replaced by then,
    // since the members are built before SetUp.
    void SetUp() override {
        if (!ViewVideo::available()) {
            GTEST_SKIP() << "this build draws no video";
        }
    }
    TempFolder folder;
    StandInPath path;
};

TEST_F(VideoEncoderTest, NoEncoderOnPathIsSaidSoAndTouchesNoOutput) {
    std::string video = folder.write("view.mp4", "the earlier video").string();
    std::string plot = folder.write("path.svg", "the earlier path").string();
    std::vector<std::string> args = videoRun(video);
    args.insert(args.begin(), {"--plot", plot});
    HostRun run = runHostWith(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "flycue-host: cannot start the encoder for " + video +
                           ": ffmpeg was not found on PATH\n");
    EXPECT_EQ(readFile(video), "the earlier video");
    EXPECT_EQ(readFile(plot), "the earlier path");
    // Two names may come in either order, so only the total length is compared; a leftover third
    // file would make it longer.
    EXPECT_EQ(namesIn(folder.path()).size(), std::string("view.mp4;path.svg;").size());
}

TEST_F(VideoEncoderTest, TheEncodersStandardOutputIsNotTheHosts) {
    // It also notes where its standard output goes.
    path.ffmpeg(
        "echo 'the encoder talking'\necho 'on its error stream' >&2\n"
        "where=$(/bin/readlink /proc/$$/fd/1)\necho \"$where\" > '" +
        (path.folder() / "its-output").string() + "'\n/bin/cat > \"$out\"");
    std::string video = (folder.path() / "view.mp4").string();
    std::vector<std::string> args = videoRun(video);
    args.insert(args.end(), {"-e", "flycue_start_time 1"});
    HostRun run = runHostWith(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Start time: 1.0\n") << "the plug-in's lines alone";
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(path.folder() / "its-output"), "/dev/null\n");
    // Built only to learn the width and height the host gives a 16:9 video.
    ViewVideo shape(video, 16.0 / 9.0, 60.0, 30.0, std::cerr);
    EXPECT_EQ(fs::file_size(video), 6u * yuv420Size(shape.width(), shape.height()))
        << "every frame, under the video's own name";
    EXPECT_EQ(namesIn(folder.path()), "view.mp4;");
}

TEST_F(VideoEncoderTest, AnEncoderWithoutProgressIsStoppedWithinTheStatedTime) {
    struct Case {
        const char* note;
        const char* script;
    };
    // The first script leaves the frames unread; the second takes all input to its end, so the
    // host is left waiting for an exit. With exec, sleep takes over the process the host started,
    // and stopping that process leaves no sleeping child behind.
    const Case cases[] = {
        {"it stops reading", "exec /bin/sleep 60"},
        {"it reads everything but never finishes", "/bin/cat > /dev/null\nexec /bin/sleep 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        path.ffmpeg(c.script);
        std::string video = folder.write("view.mp4", "the earlier video").string();
        std::vector<std::string> args = videoRun(video);
        args.insert(args.begin(), {"--encoder-wait", "0.5"});
        HostRun run = runHostWith(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "flycue-host: the encoder ffmpeg made no progress on " + video +
                               " for 0.5 s; it was stopped and the unfinished video removed\n");
        // A failed run must not cost the user the video that was there before.
        EXPECT_EQ(readFile(video), "the earlier video");
        EXPECT_EQ(namesIn(folder.path()), "view.mp4;") << "no unfinished file left";
    }
}

TEST_F(VideoEncoderTest, AnEncoderThatEndsEarlyIsReportedAndTheHostGoesOn) {
    // Its input closed under the host's writes: the host is not ended by
    // the broken pipe, says what happened and leaves no file.
    struct Case {
        const char* note;
        const char* script;
        std::string error;  // after "the encoder ffmpeg "
    };
    // In the first row the exit status and the line on the error stream both have to reach the
    // message. In the second, head takes 1000 bytes and exits with status 0 in silence, so the
    // message can only say that reading stopped.
    const Case cases[] = {
        {"it fails at once, saying why", "echo 'no such codec' >&2\nexit 3",
         "failed writing {}: it ended with exit status 3 (ffmpeg said: no such codec)"},
        {"it reads a little and ends without a word", "/usr/bin/head -c 1000 > /dev/null",
         "stopped reading frames for {}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        path.ffmpeg(c.script);
        std::string video = folder.write("view.mp4", "the earlier video").string();
        HostRun run = runHostWith(videoRun(video));
        EXPECT_EQ(run.status, 1);
        std::string error = c.error;
        // Each row's error must contain the braces: without them find returns npos and replace
        // throws.
        error.replace(error.find("{}"), 2, video);
        EXPECT_EQ(run.err, "flycue-host: the encoder ffmpeg " + error + "\n");
        EXPECT_EQ(readFile(video), "the earlier video");
        EXPECT_EQ(namesIn(folder.path()), "view.mp4;");
    }
}

TEST_F(VideoEncoderTest, FramesReachTheEncoderAsTheyWereHandedOver) {
    // The video draws each frame into one of two buffers in turn and lends
    // it to the encoder: a frame's buffer is drawn over once the next frame
    // has been handed over. An encoder that starts reading late still reads
    // every frame as it was, whether the frames were lent or copied.
    struct Case {
        const char* note;
        std::size_t size;
        bool lent;
    };
    const Case cases[] = {
        {"a 1280 x 720 frame, lent", yuv420Size(1280, 720), true},
        {"just more than the largest pipe holds, lent", (std::size_t{1} << 20) + 2, true},
        {"a frame smaller than the pipe's least, copied", 3000, false},
    };
    // The delay lets the host hand over frames before anything is read, which is when a buffer
    // drawn over too early would show in the output.
    path.ffmpeg("/bin/sleep 0.2\nexec /bin/cat > \"$out\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const fs::path out = folder.path() / "frames";
        EncoderProcess encoder;
        ASSERT_TRUE(encoder.start({"ffmpeg", "file:" + out.string()}, out, 30.0))
            << encoder.error();
        // With two buffers, six frames use each one three times, so four of the frames overwrite
        // an earlier one.
        constexpr int frames = 6;
        // The frame number shifts the pattern, so two frames differ at every byte: byte 2 is 14 in
        // frame 0 and 27 in frame 1. A stale or overwritten buffer thus cannot pass for the right
        // frame.
        auto content = [&](int frame, std::size_t i) {
            return static_cast<unsigned char>((i * 7 + static_cast<std::size_t>(frame) * 13) % 251);
        };
        std::vector<unsigned char> buffers[2] = {std::vector<unsigned char>(c.size),
                                                 std::vector<unsigned char>(c.size)};
        std::string want;
        for (int frame = 0; frame < frames; ++frame) {
            std::vector<unsigned char>& buffer = buffers[frame % 2];
            // Drawn over: first scribbled on, then the frame itself.
            std::fill(buffer.begin(), buffer.end(), 0xee);
            for (std::size_t i = 0; i < c.size; ++i) {
                buffer[i] = content(frame, i);
                want += static_cast<char>(buffer[i]);
            }
            ASSERT_TRUE(encoder.writeFrame(buffer.data(), buffer.size())) << frame;
#if defined(__linux__)
            // Whether frames are lent is checked on Linux alone; the bytes that arrive are
            // compared on every platform this test is built for.
            EXPECT_EQ(encoder.lendsFrames(), c.lent);
#endif
        }
        ASSERT_TRUE(encoder.finish()) << encoder.error();
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of frame data.
        EXPECT_TRUE(readFile(out) == want) << "the frames as they were handed over";
    }
}

TEST_F(VideoEncoderTest, AnInterruptedRunStillFinishesTheVideo) {
    path.ffmpeg("/bin/cat > \"$out\"");
    std::string video = (folder.path() / "view.mp4").string();
    std::vector<std::string> args = {"--module", builtModulePath(), "--view-video", video, "-"};
    // The interrupt is raised after 0.05 s of replay, three frames. The second entry would add 600
    // more, so the size check below also shows that it was not played.
    ScriptedInput in({{"replay_start\nreplay_play 0.05\n", ScriptedInput::Then::raiseInterrupt},
                      {"replay_play 10\n"}});
    std::ostringstream out;
    std::ostringstream err;
    // 130 is the shell's convention for an end by SIGINT, 128 plus signal number 2.
    EXPECT_EQ(runHost(args, in, out, err), 130);
    EXPECT_EQ(err.str(), "flycue-host: stopped by SIGINT; the outputs hold the session so far\n");
    ViewVideo shape(video, 16.0 / 9.0, 60.0, 30.0, std::cerr);
    EXPECT_EQ(fs::file_size(video), 3u * yuv420Size(shape.width(), shape.height()))
        << "the frames rendered before the interrupt, told to the encoder and finished";
}

}  // namespace

#endif

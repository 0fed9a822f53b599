#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileLayer.h"
#include "FileWriting.h"
#include "support/TempFolder.h"
#include "support/WriteCallsReplaced.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/types.h>
#endif

// The file layer's writing: a file replaced whole or not at all.
namespace {

namespace fs = std::filesystem;
using filelayer::ReplacingFile;

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(FileWritingTest, AFileIsWrittenBesideAndRenamedOverTheEarlierOne) {
    TempFolder folder;
    fs::path target = folder.write("capture.json", "earlier");
    ReplacingFile file;
    ASSERT_TRUE(file.open(target));
    EXPECT_EQ(readFile(target), "earlier") << "untouched while the new one is written";
    EXPECT_TRUE(fs::exists(ReplacingFile::temporaryPath(target)));
    ASSERT_TRUE(file.write("new "));
    ASSERT_TRUE(file.write("text"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(target), "new text");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"capture.json"});
    EXPECT_EQ(ReplacingFile::temporaryPath(target).filename().string(),
              "capture.json.flycue-partial");
}

TEST(FileWritingTest, AFileNotCommittedLeavesTheEarlierOneAndNoTemporary) {
    TempFolder folder;
    fs::path target = folder.write("capture.json", "earlier");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.open(target));
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"capture.json"});
}

// The system's own calls, and replacements that fail at one step.
const filelayer::WriteCalls systemCalls = filelayer::writeCalls;

int denied(const fs::path&, std::intptr_t&) {
    return writefaults::accessDenied;
}
int fullDisk(std::intptr_t, const char*, std::size_t) {
    return writefaults::diskFull;
}
// The bytes reach the disk only when the file is closed: a full disk can show there.
int closedOnAFullDisk(std::intptr_t handle) {
    systemCalls.close(handle);
    return writefaults::diskFull;
}
int renameDenied(const fs::path&, const fs::path&) {
    return writefaults::accessDenied;
}

TEST(FileWritingTest, EachFailureLeavesTheEarlierFileWholeAndSaysWhere) {
    struct Case {
        const char* guards;
        filelayer::WriteCalls calls;
        ReplacingFile::Step step;
        int code;
    };
    filelayer::WriteCalls createDenied = systemCalls;
    createDenied.create = denied;
    filelayer::WriteCalls writeFull = systemCalls;
    writeFull.write = fullDisk;
    filelayer::WriteCalls closeFull = systemCalls;
    closeFull.close = closedOnAFullDisk;
    filelayer::WriteCalls replaceDenied = systemCalls;
    replaceDenied.replace = renameDenied;
    const Case cases[] = {
        {"a folder without write access", createDenied, ReplacingFile::Step::create,
         writefaults::accessDenied},
        {"a full disk while writing", writeFull, ReplacingFile::Step::write, writefaults::diskFull},
        {"a full disk when the bytes reach it", closeFull, ReplacingFile::Step::write,
         writefaults::diskFull},
        {"a target that cannot be replaced", replaceDenied, ReplacingFile::Step::replace,
         writefaults::accessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        TempFolder folder;
        fs::path target = folder.write("capture.json", "earlier");
        bool committed = false;
        ReplacingFile file;
        {
            WriteCallsReplaced failing(c.calls);
            // Committed whatever came before, as a writer ends every file.
            bool wrote = file.open(target) && file.write("new text");
            committed = file.commit() && wrote;
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.failedStep(), c.step);
        EXPECT_EQ(file.error().code, c.code);
        EXPECT_EQ(file.error().reason, filelayer::systemError(c.code).reason);
        EXPECT_EQ(readFile(target), "earlier");
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"capture.json"});
    }
}

TEST(FileWritingTest, WhatTheSystemRefusesFailsAtOnce) {
    TempFolder folder;
    struct Case {
        const char* guards;
        fs::path target;
    };
    fs::create_directories(folder.path() / "folder.json.flycue-partial");
    const Case cases[] = {
        {"a folder that is not there", folder.path() / "missing" / "capture.json"},
        {"a folder in the temporary file's place", folder.path() / "folder.json"},
        {"a file where a folder should be", folder.write("file", "x") / "capture.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        ReplacingFile file;
        EXPECT_FALSE(file.open(c.target));
        EXPECT_EQ(file.failedStep(), ReplacingFile::Step::create);
        EXPECT_NE(file.error().code, 0);
        EXPECT_FALSE(file.write("x"));
        EXPECT_FALSE(file.commit());
        EXPECT_FALSE(fs::exists(c.target));
    }
}

#if !defined(_WIN32)
TEST(FileWritingTest, AFifoInTheTemporarysPlaceIsRefusedWithoutWaiting) {
    TempFolder folder;
    fs::path target = folder.path() / "capture.json";
    ASSERT_EQ(mkfifo(ReplacingFile::temporaryPath(target).c_str(), 0600), 0);
    ReplacingFile file;
    EXPECT_FALSE(file.open(target)) << "opening it for writing would wait for a reader";
    EXPECT_EQ(file.failedStep(), ReplacingFile::Step::create);
    EXPECT_FALSE(fs::exists(target));
}
#endif

}  // namespace

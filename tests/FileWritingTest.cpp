/*
 * Drives ReplacingFile through open, write and commit in temporary folders on the real disk, then
 * checks both the target's text and the names left in the folder, so a stray temporary counts as a
 * failure just as lost text does. Failures come from two sides: real conditions such as taken
 * names, a read-only target or a missing folder, and system calls swapped through
 * WriteCallsReplaced for faults a test cannot easily cause, such as a full disk. A swapped table
 * starts as a copy of systemCalls with one call changed, so the other steps still do real work on
 * the disk.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileLayer.h"
#include "FileWriting.h"
#include "support/TempFolder.h"
#include "support/WriteCallsReplaced.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

// The file layer's writing: a file replaced whole or not at all.
namespace {

namespace fs = std::filesystem;
using filelayer::ReplacingFile;

// Bare names in whatever order the system lists them. Comparing with a one-name vector is
// therefore exact, but a longer list has to be sorted first.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

#if defined(_WIN32)
// The process id is part of a temporary's name, which keeps two processes writing in one folder
// apart: process 4711 starts with ".flycue-4711-0.part".
const std::string process = std::to_string(_getpid());
#else
const std::string process = std::to_string(getpid());
#endif

TEST(FileWritingTest, AFileIsWrittenBesideAndRenamedOverTheEarlierOne) {
    TempFolder folder;
    fs::path target = folder.write("capture.json", "earlier");
    ReplacingFile file;
    ASSERT_TRUE(file.open(target));
    EXPECT_EQ(readFile(target), "earlier") << "untouched while the new one is written";
    EXPECT_EQ(file.temporary(), filelayer::temporaryPath(target, 0)) << "the first free name";
    EXPECT_EQ(file.temporary().filename().string(), ".flycue-" + process + "-0.part");
    // Staying in the target's folder keeps the rename within one file system, where it can replace
    // the earlier file in one step.
    EXPECT_EQ(file.temporary().parent_path(), target.parent_path()) << "beside it";
    EXPECT_TRUE(fs::exists(file.temporary()));
    ASSERT_TRUE(file.write("new "));
    ASSERT_TRUE(file.write("text"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(target), "new text");
    // One name left shows that the temporary became the target, and was not copied and left
    // behind.
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"capture.json"});
}

TEST(FileWritingTest, TwoWritesToOneNameAtOnceEachHaveTheirOwnTemporary) {
    TempFolder folder;
    fs::path target = folder.write("capture.json", "earlier");
    ReplacingFile first;
    ReplacingFile second;
    ASSERT_TRUE(first.open(target));
    // The first temporary already exists here, so number 0 is taken and the second open has to
    // move on to another name.
    ASSERT_TRUE(second.open(target));
    EXPECT_NE(first.temporary(), second.temporary());
    // Interleaved, as two sessions write: neither truncates nor mixes into the other.
    ASSERT_TRUE(first.write("the first "));
    ASSERT_TRUE(second.write("the second "));
    ASSERT_TRUE(first.write("session's text"));
    ASSERT_TRUE(second.write("session's text"));
    // The first commit must leave the second's temporary alone, or the second commit would have
    // nothing to rename.
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readFile(target), "the first session's text");
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(readFile(target), "the second session's text") << "whole: the later one";
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"capture.json"});
}

TEST(FileWritingTest, ATakenTemporaryNameIsPassedOverUntouched) {
    TempFolder folder;
    fs::path target = folder.path() / "capture.json";
    // What a name can be taken by: another write's file, a folder, and on
    // POSIX a FIFO (opening one for writing would wait for a reader) and a
    // link (never followed).
    fs::path other = folder.write("other.txt", "another file");
    folder.write(filelayer::temporaryPath(target, 0).filename(), "another write's");
    fs::create_directories(filelayer::temporaryPath(target, 1));
    // Numbers are taken from 0 upwards without a gap, so the count of taken names is also the
    // first free number: 2 on Windows, 4 elsewhere.
    std::size_t taken = 2;
#if !defined(_WIN32)
    ASSERT_EQ(mkfifo(filelayer::temporaryPath(target, 2).c_str(), 0600), 0);
    // The link points at a file that exists, so an open that followed it would show as changed
    // text in other.txt.
    fs::create_symlink(other, filelayer::temporaryPath(target, 3));
    taken = 4;
#endif
    std::vector<std::string> before = entries(folder.path());
    ReplacingFile file;
    ASSERT_TRUE(file.open(target));
    EXPECT_EQ(file.temporary(), filelayer::temporaryPath(target, static_cast<unsigned>(taken)));
    ASSERT_TRUE(file.write("new text"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(target), "new text");
    EXPECT_EQ(readFile(folder.path() / filelayer::temporaryPath(target, 0).filename()),
              "another write's");
    EXPECT_EQ(readFile(other), "another file") << "the link was not followed";
    std::vector<std::string> after = entries(folder.path());
    std::sort(before.begin(), before.end());
    before.push_back("capture.json");
    // The target is the one name expected to be added. Both lists are sorted because a folder's
    // listing order is not fixed.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "nothing else made or removed";
}

TEST(FileWritingTest, AFolderFullOfTakenNamesFailsWithTheLastRefusal) {
    TempFolder folder;
    fs::path target = folder.path() / "capture.json";
    // Takes numbers 0 to 99. This must cover every number open tries: if it went on to 100, it
    // would find that name free and succeed.
    for (unsigned number = 0; number < 100; ++number) {
        folder.write(filelayer::temporaryPath(target, number).filename(), "");
    }
    ReplacingFile file;
    EXPECT_FALSE(file.open(target));
    EXPECT_EQ(file.failedStep(), ReplacingFile::Step::create);
    EXPECT_EQ(file.error().code, filelayer::nameTaken);
    EXPECT_FALSE(fs::exists(target));
}

TEST(FileWritingTest, AReadOnlyFileIsNotReplaced) {
    TempFolder folder;
    fs::path target = folder.write("capture.json", "earlier");
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(target, readOnly);
    ReplacingFile file;
    // Making the temporary needs write access to the folder, not to the target, so the refusal
    // comes only at commit. On POSIX a rename would not mind the target's mode either, so commit
    // has to look at it for itself.
    ASSERT_TRUE(file.open(target)) << "the folder may be written";
    ASSERT_TRUE(file.write("new text"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.failedStep(), ReplacingFile::Step::replace);
    EXPECT_EQ(file.error().code, writefaults::accessDenied);
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, readOnly & fs::perms::all)
        << "its mode kept";
    // The file object is still alive here, so the failed commit itself has removed the temporary,
    // not the destructor.
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"capture.json"});
    // Write permission is given back so that the folder can be cleared away: Windows refuses to
    // delete a read-only file.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

TEST(FileWritingTest, WhatCountsAsAReadOnlyFile) {
    TempFolder folder;
    struct Case {
        const char* guards;
        fs::path path;
        fs::perms perms;  // set on a file; fs::perms::unknown: left as made
        bool readOnly;
    };
    fs::create_directories(folder.path() / "folder");
    // The files are made while the table is built, and missing.json is only named. A folder and a
    // missing path must both answer false; the latter lets a commit create a new target.
    const Case cases[] = {
        {"a file that may be written", folder.write("plain.json", "x"), fs::perms::unknown, false},
        {"no write permission for anyone", folder.write("locked.json", "x"),
         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
        {"readable by its owner only", folder.write("owner.json", "x"), fs::perms::owner_read,
         true},
        {"a folder", folder.path() / "folder", fs::perms::unknown, false},
        {"nothing there", folder.path() / "missing.json", fs::perms::unknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        if (c.perms != fs::perms::unknown) {
            fs::permissions(c.path, c.perms);
        }
        EXPECT_EQ(filelayer::isReadOnlyFile(c.path), c.readOnly);
        if (c.perms != fs::perms::unknown) {
            fs::permissions(c.path, fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

TEST(FileWritingTest, AFileNotCommittedLeavesTheEarlierOneAndNoTemporary) {
    TempFolder folder;
    fs::path target = folder.write("capture.json", "earlier");
    {
        // The inner block ends the object's life without a commit, so the checks after it see what
        // the destructor left.
        ReplacingFile file;
        ASSERT_TRUE(file.open(target));
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"capture.json"});
}

// The system's own calls, and replacements that fail at one step.
const filelayer::WriteCalls systemCalls = filelayer::writeCalls;

// Leaves the handle unset, as no file was opened.
int denied(const fs::path&, std::intptr_t&) {
    return writefaults::accessDenied;
}
int fullDisk(std::intptr_t, const char*, std::size_t) {
    return writefaults::diskFull;
}
// The bytes reach the disk only when the file is closed: a full disk can show there.
int closedOnAFullDisk(std::intptr_t handle) {
    // The real close still runs. Otherwise the handle would leak, and on Windows a file held open
    // could not be removed, so the temporary would stay behind.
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
    // In the close case write returns true and the fault surfaces only inside commit, yet the step
    // expected is write, since it is the bytes that were lost.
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
        // Declared outside the inner block so that its step and error can still be read once the
        // replaced calls have gone out of scope.
        ReplacingFile file;
        {
            WriteCallsReplaced failing(c.calls);
            // Committed whatever came before, as a writer ends every file.
            bool wrote = file.open(target) && file.write("new text");
            // commit stands on the left of && so that it runs even when wrote is false. It must
            // then fail too and keep the earlier fault: after a denied create, the step is still
            // create and not replace.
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
    const Case cases[] = {
        {"a folder that is not there", folder.path() / "missing" / "capture.json"},
        {"a file where a folder should be", folder.write("file", "x") / "capture.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guards);
        ReplacingFile file;
        EXPECT_FALSE(file.open(c.target));
        EXPECT_EQ(file.failedStep(), ReplacingFile::Step::create);
        // Only a code other than 0 is asked for, because the two cases, and the systems, give
        // different ones.
        EXPECT_NE(file.error().code, 0);
        // After a failed open, write and commit must refuse by returning false, so a caller may
        // check only the last result.
        EXPECT_FALSE(file.write("x"));
        EXPECT_FALSE(file.commit());
        EXPECT_FALSE(fs::exists(c.target));
    }
}

}  // namespace

// The host's output files: written beside their targets and put in place
// whole, or not at all.

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "OutputFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Every name in the folder, in order, to see what a write left there.
std::string namesIn(const fs::path& folder) {
    // directory_iterator gives entries in no set order, so the names pass through a set before
    // they are joined. Each name ends with a semicolon, so an expected folder reads as one string,
    // and an empty folder gives an empty string.
    std::set<std::string> sorted;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        sorted.insert(entry.path().filename().string());
    }
    std::string names;
    for (const std::string& name : sorted) {
        names += name + ";";
    }
    return names;
}

TEST(OutputFileTest, TheTargetChangesOnlyWhenTheFileIsComplete) {
    TempFolder folder;
    fs::path target = folder.write("picture.svg", "old picture");
    OutputFile file;
    ASSERT_TRUE(file.open(target));
    file.stream() << "new picture";
    // The flush pushes the text out of the stream's buffer. Without it the old picture could still
    // be there only because nothing had been written yet.
    file.stream().flush();
    EXPECT_EQ(readFile(target), "old picture") << "no half-written file under its name";
    EXPECT_EQ(file.writtenPath().parent_path(), target.parent_path()) << "written beside it";
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readFile(target), "new picture");
    EXPECT_EQ(namesIn(folder.path()), "picture.svg;") << "nothing else left behind";
}

// Two ways to end without a commit are tried together: discard() over a target that exists, and
// plain destruction for a target that does not. The inner block ends before the checks, so both
// objects are gone by then.
TEST(OutputFileTest, AnUncommittedFileLeavesTheTargetAsItWas) {
    TempFolder folder;
    fs::path target = folder.write("trace.csv", "old rows");
    fs::path fresh = folder.path() / "fresh.csv";
    {
        OutputFile kept;
        OutputFile made;
        ASSERT_TRUE(kept.open(target));
        ASSERT_TRUE(made.open(fresh));
        kept.stream() << "rows of a run that failed";
        made.stream() << "rows";
        kept.discard();
        // made goes out of scope uncommitted.
    }
    EXPECT_EQ(readFile(target), "old rows");
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(namesIn(folder.path()), "trace.csv;");
}

// The refusal must come from open() itself, before a row is written, and must leave the object
// closed.
TEST(OutputFileTest, TargetsThatCannotBeMadeAreRefusedAtOnce) {
    TempFolder folder;
    fs::create_directories(folder.path() / "a-folder");
    folder.write("a-file", "");
    struct Case {
        const char* note;
        fs::path target;
    };
    const Case cases[] = {
        {"a folder that is not there", folder.path() / "missing" / "x.csv"},
        {"a folder in the target's place", folder.path() / "a-folder"},
        {"a file in the folder's place", folder.path() / "a-file" / "x.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        OutputFile file;
        EXPECT_FALSE(file.open(c.target));
        EXPECT_FALSE(file.isOpen());
    }
    // Only the two entries made by the setup remain, with "a-file" first because i sorts before o.
    EXPECT_EQ(namesIn(folder.path()), "a-file;a-folder;") << "nothing left behind";
}

#if !defined(_WIN32)

TEST(OutputFileTest, ALinkIsFollowedAndADeviceWrittenInPlace) {
    TempFolder folder;
    fs::path real = folder.write("real.svg", "old");
    fs::create_symlink(real, folder.path() / "link.svg");
    OutputFile linked;
    ASSERT_TRUE(linked.open(folder.path() / "link.svg"));
    linked.stream() << "new";
    ASSERT_TRUE(linked.commit());
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.svg")) << "the link stays a link";
    // Reading the real file, not the link, shows that the commit went through to the place the
    // link points to.
    EXPECT_EQ(readFile(real), "new");

    // A device has no folder entry to replace: nothing is made beside it.
    OutputFile device;
    ASSERT_TRUE(device.open("/dev/null"));
    EXPECT_EQ(device.writtenPath(), fs::path("/dev/null"));
    device.stream() << "gone";
    EXPECT_TRUE(device.commit());
    // Still a character device after the commit, so no regular file was put in its place.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

#endif

}  // namespace

/*
 * Covers path handling as pure text first and then against a sandbox on disk. NormalizePath and
 * JoinPath build a string and answer with the size it needs, terminator included, so a caller can
 * measure first or notice a cut. ResolvePath puts the base directory chosen by the location flags
 * in front of a relative path. Listing, directory creation and copying then use real files, and
 * the copy tests also check what is left behind after a failure.
 */
#include "bkf/Fs.h"
#include "bkf/Globals.h"

#include "FileStreamFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

struct NormalizeCase {
    const char* path;
    const char* expected;
};

// A ".." removes the segment before it; at the root it is dropped, and in a relative path with
// nothing left to remove it stays. In "../a/../../b" the second ".." cancels "a" and the third
// remains, giving "../../b". Exactly two leading slashes are kept, three become one. An empty path
// gives ".", but a path that cancels out gives "".
TEST(FsNormalizePath, FollowsTheSegmentRules) {
    const NormalizeCase cases[] = {
        {"a//b/./c/", "a/b/c"},  {"/../x", "/x"}, {"../a/../../b", "../../b"},
        {"//srv/x/..", "//srv"}, {"a/..", ""},    {"", "."},
        {"///a", "/a"},          {"/", "/"},      {"./.", ""},
        {"a/b/../../..", ".."},  {"//", "//"},    {"/a/b/../../../c", "/c"},
    };
    for (const NormalizeCase& c : cases) {
        char out[bkf::Fs::kPathSize];
        const int answer = bkf::Fs::NormalizePath(out, sizeof(out), c.path);
        EXPECT_STREQ(out, c.expected) << c.path;
        // Counts the terminator: "a/b/c" has 5 characters and the answer is 6.
        EXPECT_EQ(answer, static_cast<int>(std::string(c.expected).size()) + 1) << c.path;
        EXPECT_EQ(bkf::Fs::NormalizePath(nullptr, 0, c.path), answer) << c.path;
    }
}

TEST(FsNormalizePath, ASmallBufferIsFilledAndTerminatedAndTheAnswerShowsTheCut) {
    char out[5];
    std::fill(std::begin(out), std::end(out), 'z');
    // The full result "abc/def" needs 8 bytes. Five are there, so four characters and the
    // terminator are stored.
    EXPECT_EQ(bkf::Fs::NormalizePath(out, sizeof(out), "abc/./def/"), 8);
    EXPECT_STREQ(out, "abc/");
    // Many segments need no fixed table.
    std::string deep;
    for (int i = 0; i < 100; ++i) {
        deep += "d/";
    }
    char large[bkf::Fs::kPathSize];
    // The ".." removes one of the 100 segments and "x" takes its place: 100 letters, 99 separators
    // and the terminator make 200.
    EXPECT_EQ(bkf::Fs::NormalizePath(large, sizeof(large), (deep + "../x").c_str()), 200);
}

struct JoinCase {
    const char* expected;
    // A plain function pointer, to which the lambdas convert as they capture nothing. This lets
    // every case pass a list of its own length.
    int (*join)(char* out, std::size_t size);
};

TEST(FsJoinPath, JoinsWithSingleSeparators) {
    const JoinCase cases[] = {
        {"dir/name",
         [](char* o, std::size_t n) {
             return bkf::JoinPath(o, n, {"dir/", "/name"});
         }},
        {"dir/name",
         [](char* o, std::size_t n) {
             return bkf::JoinPath(o, n, {"dir", "name/"});
         }},
        {"a/b",
         [](char* o, std::size_t n) {
             // Empty and null parts are skipped and leave no separator behind.
             return bkf::JoinPath(o, n, {"", "a", nullptr, "b"});
         }},
        {"/x",
         [](char* o, std::size_t n) {
             return bkf::JoinPath(o, n, {"/", "x"});
         }},
        {"a/b",
         [](char* o, std::size_t n) {
             return bkf::JoinPath(o, n, {"a", "/b"});
         }},
        // An empty last part leaves the separator in place.
        {"a/b/",
         [](char* o, std::size_t n) {
             return bkf::JoinPath(o, n, {"a", "b/", ""});
         }},
        {"/abs", [](char* o, std::size_t n) { return bkf::JoinPath(o, n, {"/abs/"}); }},
        {"", [](char* o, std::size_t n) { return bkf::JoinPath(o, n, {}); }},
    };
    for (const JoinCase& c : cases) {
        char out[bkf::Fs::kPathSize];
        const int answer = c.join(out, sizeof(out));
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(answer, static_cast<int>(std::string(c.expected).size()) + 1) << c.expected;
    }
}

TEST(FsJoinPath, ASmallBufferIsFilledAndTerminatedAndTheAnswerShowsTheCut) {
    char out[5];
    // "abc/def" and its terminator need 8 bytes, so an answer above the 5 given shows the cut.
    EXPECT_EQ(bkf::JoinPath(out, sizeof(out), {"abc", "def"}), 8);
    EXPECT_STREQ(out, "abc/");
    EXPECT_EQ(bkf::JoinPath(nullptr, 0, {"abc", "def"}), 8);
}

// Resolution against fixed directories; nothing on disk is needed.
class FsResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs.SetDataPath("/sb/Vesk3.app/");
        fs.SetSavePath("/sb/Documents/");
        fs.SetTempPath("/sb/temp/");
    }
    std::string Resolve(const char* path, uint32_t flags) {
        char out[bkf::Fs::kPathSize];
        // The flags come back unchanged on every call, also when the path does not fit and the
        // result is empty.
        EXPECT_EQ(fs.ResolvePath(path, flags, out), flags);
        return out;
    }
    bkf::Fs fs;
};

// No location bits mean the bundle, just like 0x800. With 0x1000 the path is left as it is.
// Absolute paths, the drive form "C:/x" among them, get no base directory whatever the location
// says.
TEST_F(FsResolveTest, EachLocationHasItsBaseDirectory) {
    struct Case {
        const char* path;
        uint32_t flags;
        const char* expected;
    } const cases[] = {
        {"levels/a.bin", 0x800, "/sb/Vesk3.app/levels/a.bin"},
        {"levels/a.bin", 0x000, "/sb/Vesk3.app/levels/a.bin"},
        {"levels/a.bin", 0x801, "/sb/Vesk3.app/levels/a.bin"}, // open-mode bits do not matter
        {"a1.dat", 0x400, "/sb/Documents/a1.dat"},
        {"x.tmp", 0xC00, "/sb/temp/x.tmp"},
        {"p.bin", 0x2000, "/sb/Documents/__data__/p.bin"},
        {"p.bin", 0x3000, "/sb/Documents/__data__/p.bin"},
        {"levels/a.bin", 0x1000, "levels/a.bin"},
        {"/tmp/x", 0x400, "/tmp/x"},
        {"/tmp/x", 0x800, "/tmp/x"},
        {"C:/x", 0x400, "C:/x"},
        {"/sb/Documents/a1.dat", 0x400, "/sb/Documents/a1.dat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Resolve(c.path, c.flags), c.expected) << c.path << " " << std::hex << c.flags;
    }
}

TEST_F(FsResolveTest, AResultThatDoesNotFitIsEmptyNotCut) {
    // Fits the buffer by itself, but not with the 14 characters of "/sb/Documents/" in front. A
    // cut path could name some other file, so the result is empty.
    const std::string longName(bkf::Fs::kPathSize - 5, 'n');
    EXPECT_EQ(Resolve(longName.c_str(), 0x400), "");
    EXPECT_EQ(Resolve(("/" + std::string(bkf::Fs::kPathSize, 'n')).c_str(), 0x400), "");
}

TEST_F(FsResolveTest, TheStaticFormUsesTheApplicationsService) {
    // The globals point at the fixture's object, which is why the static call below sees the
    // directories from SetUp.
    EXPECT_EQ(bkf::GetGlobals()->fs, &fs);
    char out[bkf::Fs::kPathSize];
    bkf::Fs::Resolve("a1.dat", 0x400, out);
    EXPECT_STREQ(out, "/sb/Documents/a1.dat");
}

// Listing, directory creation, existence and copying in a real sandbox.
class FsSandboxTest : public tests::FileStreamTest {
protected:
    // Collects into a set because the file system promises no order. The cursor is closed even
    // when FindFirst found nothing.
    std::set<std::string> List(const char* path, uint32_t flags) {
        std::set<std::string> names;
        bkf::Fs::FindData cursor;
        for (bool found = fs.FindFirst(cursor, path, flags); found; found = bkf::Fs::FindNext(cursor)) {
            names.insert(cursor.name);
        }
        bkf::Fs::FindClose(cursor);
        return names;
    }
};

TEST_F(FsSandboxTest, ListingReturnsFilesOrDirectoriesAsTheFlagsAsk) {
    sandbox.Write("Vesk3.app/levels/a.lvc", "12345");
    sandbox.Write("Vesk3.app/levels/b.lvc", "");
    sandbox.Write("Vesk3.app/levels/.hidden", "h");
    std::filesystem::create_directories(sandbox.Bundle() / "levels" / "d1");
    std::filesystem::create_directories(sandbox.Bundle() / "levels" / "d2");

    // 0x100 asks for files and 0x80 for directories. Names with a leading dot count as files, but
    // "." and ".." do not show up among the directories.
    EXPECT_EQ(List("levels", 0x800 | 0x100), (std::set<std::string>{".hidden", "a.lvc", "b.lvc"}));
    EXPECT_EQ(List("levels", 0x800 | 0x80), (std::set<std::string>{"d1", "d2"}));
    EXPECT_EQ(List("levels", 0x800 | 0x180 | 0x200), (std::set<std::string>{".hidden", "a.lvc", "b.lvc", "d1", "d2"}));
    // Without either kind bit nothing matches, though the directory has entries.
    EXPECT_TRUE(List("levels", 0x800).empty());
}

TEST_F(FsSandboxTest, AListedEntryCarriesItsPathSizeKindAndTimes) {
    sandbox.Write("Documents/a1.dat", "0123456789");
    bkf::Fs::FindData cursor;
    // An empty path lists the base directory itself.
    ASSERT_TRUE(fs.FindFirst(cursor, "", 0x400 | 0x100));
    EXPECT_STREQ(cursor.name, "a1.dat");
    EXPECT_EQ(std::string(cursor.fullPath), (sandbox.Documents() / "a1.dat").string());
    EXPECT_EQ(cursor.size, 10u);
    EXPECT_FALSE(cursor.directory);
    EXPECT_GT(cursor.modificationTime, 0);
    EXPECT_EQ(cursor.error, 0);
    // The cursor keeps the flags of the call: 0x400 | 0x100.
    EXPECT_EQ(cursor.flags, 0x500u);
    EXPECT_FALSE(bkf::Fs::FindNext(cursor));
}

TEST_F(FsSandboxTest, ListingFailuresSetTheirErrors) {
    bkf::Fs::FindData cursor;
    EXPECT_FALSE(fs.FindFirst(cursor, "missing", 0x400 | 0x100));
    EXPECT_EQ(cursor.error, 2);

    // A directory whose path nearly fills the buffer: an entry's full path would not fit.
    std::filesystem::path deep = sandbox.Documents();
    // Each round adds 51 characters, so the loop ends between 60 and 10 below the buffer size. The
    // directory itself still fits, and the 71 characters of separator and file name go past the
    // end.
    while (deep.string().size() < bkf::Fs::kPathSize - 60) {
        deep /= std::string(50, 'd');
    }
    std::filesystem::create_directories(deep);
    std::ofstream(deep / std::string(70, 'f')) << "x";
    EXPECT_FALSE(fs.FindFirst(cursor, deep.string().c_str(), 0x100));
    EXPECT_EQ(cursor.error, 14);
}

TEST_F(FsSandboxTest, DirectoriesAreMadeOnceAndThenExist) {
    char path[bkf::Fs::kPathSize];
    // MakeDirectory is given a full path, so the name has to be resolved first.
    fs.ResolvePath("saves", 0x400, path);
    EXPECT_FALSE(fs.Exists("saves", 0x400));
    EXPECT_TRUE(fs.GetImpl().MakeDirectory(path));
    // False here means that the directory is already there, so a caller cannot take it as proof
    // that there is none.
    EXPECT_FALSE(fs.GetImpl().MakeDirectory(path));
    EXPECT_TRUE(fs.Exists("saves", 0x400));
    struct stat status {};
    ASSERT_EQ(stat(path, &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // Just the owner's bits are compared, as the process umask may take away the others.
    EXPECT_EQ(status.st_mode & 0700, 0700u);

    sandbox.Write("Vesk3.app/gol.bin", "g");
    EXPECT_TRUE(fs.ExistsInData("gol.bin"));
    EXPECT_FALSE(fs.ExistsInData("gol2.bin"));
}

// Lists everything by name, so a temporary file left by a copy would show up.
std::set<std::string> Entries(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST_F(FsSandboxTest, CopyingWritesTheWholeFileAndLeavesNoTemporaryFile) {
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        // A step of 7 runs through all 256 byte values, zero included, so a copy that treats the
        // data as text would fail.
        content += static_cast<char>(i * 7);
    }
    sandbox.Write("Vesk3.app/data.dat", content);
    sandbox.Write("Documents/data.dat", "old");
    EXPECT_TRUE(fs.GetImpl().CopyFile("data.dat", 0x800, "data.dat", 0x400));
    EXPECT_EQ(sandbox.Read("Documents/data.dat"), content);
    EXPECT_EQ(Entries(sandbox.Documents()), std::set<std::string>{"data.dat"});
}

TEST_F(FsSandboxTest, AFailedCopyReportsFailureAndKeepsTheDestination) {
    sandbox.Write("Documents/keep.dat", "keep");
    // The source is missing, and the existing destination must come through untouched.
    EXPECT_FALSE(fs.GetImpl().CopyFile("missing.dat", 0x800, "keep.dat", 0x400));
    EXPECT_EQ(sandbox.Read("Documents/keep.dat"), "keep");

    // A destination that cannot be replaced: the copy is not renamed into place.
    sandbox.Write("Vesk3.app/src.dat", "new");
    // A directory with something in it cannot be replaced by renaming a file over it, so the copy
    // fails at its last step.
    std::filesystem::create_directories(sandbox.Documents() / "folder" / "inside");
    EXPECT_FALSE(fs.GetImpl().CopyFile("src.dat", 0x800, "folder", 0x400));
    // A destination folder that does not exist.
    EXPECT_FALSE(fs.GetImpl().CopyFile("src.dat", 0x800, "nowhere/x.dat", 0x400));
    // After three failed copies there is no temporary file and no new folder.
    EXPECT_EQ(Entries(sandbox.Documents()), (std::set<std::string>{"folder", "keep.dat"}));
}

} // namespace

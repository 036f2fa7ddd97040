/*
 * Checks how the default file system turns names into open files, both from disk and from members
 * of archives. A name is joined to the latest pushed prefix, and a flag then decides whether
 * archives or plain files are asked first. Small subclasses fix a member's place in known bytes
 * and put an archive straight into the file system. File systems made by the tests are freed
 * through a unique_ptr with the engine's deleter, while the installed singleton is freed by
 * DestroyFileSystem.
 */
#include "sonq/src/Archive.h"
#include "sonq/src/DefaultFileSystem.h"
#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqMemory.h"

#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using sonq::FileInterface;

using FileSystemPointer = std::unique_ptr<sonq::FileSystem, sonq::Deleter>;

// The whole content of an open file, from its current position.
std::string ReadRest(FileInterface& file) {
    std::string content;
    char buffer[64];
    // With an element size of 1 the result is a byte count, so a last chunk shorter than 64 bytes
    // is kept. The loop ends on 0 and also on a negative result.
    for (int read; (read = file.Read(buffer, 1, sizeof(buffer))) > 0;) {
        content.append(buffer, static_cast<size_t>(read));
    }
    return content;
}

TEST(FileSystem, ResolvesNamesAgainstTheLatestPrefixGluedAsItIs) {
    tests::TempSandbox sandbox;
    const std::string root = sandbox.Root().string();
    sandbox.Write("a.wav", "bare");
    sandbox.Write("snd/a.wav", "prefixed");
    sandbox.Write("snda.wav", "glued");
    FileSystemPointer fileSystem(sonq::CreateDefaultFileSystem());

    struct Step {
        const char* push; // null: pop
        const char* path; // what "a.wav" opens, below the root
        const char* content;
    };
    // Prefixes form a stack and are joined without adding a separator: "/snd" plus "a.wav" opens
    // "snda.wav", while "/snd/" reaches into the directory. A null push pops, which brings the
    // earlier prefix back into force.
    const Step steps[] = {
        {"/", "/a.wav", "bare"},
        {"/snd/", "/snd/a.wav", "prefixed"},
        {nullptr, "/a.wav", "bare"}, // back to the earlier prefix
        {"/snd", "/snda.wav", "glued"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        if (step.push != nullptr) {
            ASSERT_EQ(fileSystem->PushDirectory((root + step.push).c_str()), 0);
        } else {
            fileSystem->PopDirectory();
        }
        FileInterface* file = fileSystem->OpenFile("a.wav", sonq::kOpenRead);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetName(), root + step.path);
        EXPECT_FALSE(file->IsInArchive());
        EXPECT_EQ(ReadRest(*file), step.content);
        EXPECT_EQ(fileSystem->CloseFile(file), 0);
    }
    // Without any prefix the name is the path itself.
    for (int pops = 0; pops < 3; ++pops) {
        // Two prefixes are left after the steps, so the third pop meets an empty stack and must do
        // no harm.
        fileSystem->PopDirectory();
    }
    FileInterface* file = fileSystem->OpenFile((root + "/snd/a.wav").c_str(), sonq::kOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadRest(*file), "prefixed");
    fileSystem->CloseFile(file);

    EXPECT_EQ(fileSystem->PushDirectory(nullptr), -1);
    EXPECT_EQ(fileSystem->OpenFile("missing.wav", sonq::kOpenRead), nullptr);
    EXPECT_EQ(fileSystem->CloseFile(nullptr), -1);
}

TEST(FileSystem, OpenModesFollowTheTableAndTheFourUnusedOnesOpenNothing) {
    tests::TempSandbox sandbox;
    FileSystemPointer fileSystem(sonq::CreateDefaultFileSystem());
    struct ModeCase {
        int mode;
        bool opensExisting;
        bool createsMissing;
        bool writes;
    };
    // Modes 0 and 6 read existing files, 3 and 9 also write them, and 1, 4, 7 and 10 create
    // missing files as well. Modes 2, 5, 8 and 11 open nothing, and neither do 12 and -1, which
    // lie outside the table.
    const ModeCase cases[] = {
        {0, true, false, false},   {1, true, true, true},     {2, false, false, false}, {3, true, false, true},
        {4, true, true, true},     {5, false, false, false},  {6, true, false, false},  {7, true, true, true},
        {8, false, false, false},  {9, true, false, true},    {10, true, true, true},   {11, false, false, false},
        {12, false, false, false}, {-1, false, false, false},
    };
    for (const ModeCase& test : cases) {
        SCOPED_TRACE("mode " + std::to_string(test.mode));
        // Written afresh for each mode, so bytes changed by an earlier mode do not carry over. The
        // missing file's name contains the mode for the same reason: a file created by mode 1 must
        // not exist for mode 3.
        const std::string existing = sandbox.Write("existing.bin", "0123456789").string();
        FileInterface* file = fileSystem->OpenFile(existing.c_str(), test.mode);
        EXPECT_EQ(file != nullptr, test.opensExisting);
        if (file != nullptr) {
            // Two bytes written at the start replace "01" and leave the rest. The file is closed
            // before its content is read back, so buffered bytes have reached the disk.
            EXPECT_EQ(file->Write("ab", 1, 2), test.writes ? 2 : 0);
            fileSystem->CloseFile(file);
            // Existing contents remain: nothing truncates.
            EXPECT_EQ(sandbox.Read("existing.bin"), test.writes ? "ab23456789" : "0123456789");
        }
        const std::string missing = (sandbox.Root() / ("missing" + std::to_string(test.mode))).string();
        file = fileSystem->OpenFile(missing.c_str(), test.mode);
        EXPECT_EQ(file != nullptr, test.createsMissing);
        EXPECT_EQ(std::filesystem::exists(missing), test.createsMissing);
        // The file is null for modes that create nothing; CloseFile accepts that and answers -1.
        fileSystem->CloseFile(file);
    }
}

TEST(FileSystem, BoundOperationsReadWholeElementsAndReportFailedSeeks) {
    tests::TempSandbox sandbox;
    const std::string path = sandbox.Write("five.bin", "abcde").string();
    FileSystemPointer fileSystem(sonq::CreateDefaultFileSystem());
    FileInterface* file = fileSystem->OpenFile(path.c_str(), sonq::kOpenRead);
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(file->Read(buffer, 0, 5), 0); // an element size below 1 reads nothing
    EXPECT_EQ(file->Read(buffer, -2, 5), 0);
    EXPECT_EQ(file->Tell(), 0);
    EXPECT_EQ(file->Read(buffer, 3, 2), 1); // five bytes are one whole element of three
    EXPECT_EQ(file->Seek(-1, 0), -1);       // a failed move is reported
    // Origin 2 counts from the end: 5 - 2 = 3. The position after the short read above does not
    // matter here.
    EXPECT_EQ(file->Seek(-2, 2), 0);
    EXPECT_EQ(file->Tell(), 3);
    EXPECT_EQ(file->Read(nullptr, 1, 1), 0);
    fileSystem->CloseFile(file);

    // Objects without a handle answer their failure values.
    FileInterface detached("detached", nullptr);
    EXPECT_EQ(detached.Read(buffer, 1, 1), 0);
    EXPECT_EQ(detached.Write(buffer, 1, 1), 0);
    EXPECT_EQ(detached.Seek(0, 0), -1);
    EXPECT_EQ(detached.Tell(), -1);
}

// An archive file: 50 bytes before the member, the 100-byte member (bytes 0..99), 20 bytes after it.
std::string ArchiveBytes() {
    std::string bytes(50, 'x');
    for (int value = 0; value < 100; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes + std::string(20, 'y');
}

// An archive whose directory holds one member under the name it was given.
class OneMemberArchive : public sonq::Archive {
public:
    OneMemberArchive(const std::string& archivePath, std::string member)
        : Archive(archivePath.c_str(), false, false), m_member(std::move(member)) {
        // The name and the valid flag are set directly, with no directory read from the file.
        // Lookup supplies the place instead, so its offset 50 and size 100 must stay in step with
        // ArchiveBytes.
        m_name = archivePath;
        m_valid = 1;
    }
    bool Lookup(const char* name, int* dataOffset, int* size) override {
        // Only the exact name matches, and on a miss the outputs are left untouched.
        if (m_member != name) {
            return false;
        }
        *dataOffset = 50;
        *size = 100;
        return true;
    }

private:
    std::string m_member;
};

// The default file system with archives put in place by the test.
class ArchiveFileSystem : public sonq::DefaultFileSystem {
public:
    void Add(sonq::Archive* archive, bool archivesFirst) {
        // Archives add up, but the search order is one flag that each call overwrites, so the
        // latest call decides for all of them.
        m_archives.push_back(archive);
        m_archivesFirst = archivesFirst ? 1 : 0;
    }
};

TEST(FileSystem, ArchiveMembersAreReadInWholeElementsAndSeekWithinTheMember) {
    tests::TempSandbox sandbox;
    const std::string archive = sandbox.Write("pack.bin", ArchiveBytes()).string();
    sonq::BindFileCallbacksToFramework();
    auto* fileSystem = sonq::New<ArchiveFileSystem>();
    FileSystemPointer owner(fileSystem);
    fileSystem->Add(sonq::New<OneMemberArchive>(archive, "music/a.wav"), true);
    FileInterface* file = fileSystem->OpenFile("music/a.wav", sonq::kOpenRead);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->IsInArchive());
    EXPECT_STREQ(file->GetName(), "music/a.wav");

    uint8_t buffer[100] = {};
    // Twelve elements of 8 are 96 of the 100 bytes. The next read finds 4 left and returns 0
    // without moving, so the position stays 96.
    EXPECT_EQ(file->Read(buffer, 8, 12), 12);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[95], 95);
    EXPECT_EQ(file->Read(buffer, 8, 2), 0); // four bytes left: no whole element of eight
    EXPECT_EQ(file->Tell(), 96);
    EXPECT_EQ(file->Write(buffer, 1, 1), 0);

    struct SeekCase {
        int offset;
        int origin;
        int result;
        int position;
        int readable; // bytes a read of 10 gets from there
    };
    // A target past the end fails but leaves the position at 100, whereas one before the start
    // fails and leaves it at -1, where nothing can be read. Rows with origin 1 build on the row
    // before: -40 from position 40 gives 0, then 101 from 0 overshoots. The unknown origin 7 fails
    // with the position still at 100.
    const SeekCase cases[] = {
        {100, 0, 0, 100, 0}, {101, 0, -1, 100, 0}, {-1, 0, -1, -1, 0},   {-4, 2, 0, 96, 4},
        {1, 2, -1, 100, 0},  {0, 2, 0, 100, 0},    {-101, 2, -1, -1, 0}, {40, 0, 0, 40, 10},
        {-40, 1, 0, 0, 10},  {101, 1, -1, 100, 0}, {3, 7, -1, 100, 0},
    };
    for (const SeekCase& test : cases) {
        SCOPED_TRACE("offset " + std::to_string(test.offset) + " origin " + std::to_string(test.origin));
        EXPECT_EQ(file->Seek(test.offset, test.origin), test.result);
        EXPECT_EQ(file->Tell(), test.position);
        const int read = file->Read(buffer, 1, 10);
        EXPECT_EQ(read, test.readable);
        if (read > 0) {
            EXPECT_EQ(buffer[0], test.position); // the member's own bytes, never its neighbours'
        }
        // Undoes the read, which moved the position by up to 10 bytes. Without this the row of -40
        // would start from 50 and land on 10. After a failed seek to before the start, 0 brings
        // the file back to a usable position.
        file->Seek(test.position >= 0 ? test.position : 0, 0);
    }
    fileSystem->CloseFile(file);
}

TEST(FileSystem, ArchivesAreSearchedBeforeOrAfterPlainFilesAsTheLatestCallSaid) {
    tests::TempSandbox sandbox;
    const std::string root = sandbox.Root().string() + "/";
    const std::string archive = sandbox.Write("pack.bin", ArchiveBytes()).string();
    sandbox.Write("a.wav", "plain");
    sonq::BindFileCallbacksToFramework();
    struct SearchCase {
        const char* name;
        bool archivesFirst;
        bool fromArchive;
    };
    const SearchCase cases[] = {
        {"a.wav", false, false}, // the plain file wins
        {"a.wav", true, true},   // the member wins
        {"b.wav", false, true},  // no plain file: the archive still has it
    };
    for (const SearchCase& test : cases) {
        SCOPED_TRACE(std::string(test.name) + (test.archivesFirst ? " archives first" : " plain first"));
        // A fresh file system for each case, so neither archives nor prefixes from the previous
        // one take part in the search.
        auto* fileSystem = sonq::New<ArchiveFileSystem>();
        FileSystemPointer owner(fileSystem);
        fileSystem->PushDirectory(root.c_str());
        // The archive is asked with the resolved path.
        fileSystem->Add(sonq::New<OneMemberArchive>(archive, root + test.name), test.archivesFirst);
        FileInterface* file = fileSystem->OpenFile(test.name, sonq::kOpenRead);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->IsInArchive(), test.fromArchive);
        // The member begins with the bytes 0 and 1. The explicit length of 2 is needed because a
        // string built from the literal alone would end at the leading zero.
        EXPECT_EQ(ReadRest(*file).substr(0, 2), test.fromArchive ? std::string("\0\1", 2) : "pl");
        fileSystem->CloseFile(file);
    }
}

TEST(FileSystem, TheSingletonIsTheInstalledOneOrAMadeDefault) {
    // Removes a singleton that an earlier test may have left, since an install is refused while
    // one is in place.
    sonq::DestroyFileSystem();
    auto* installed = sonq::New<ArchiveFileSystem>();
    EXPECT_TRUE(sonq::InstallFileSystem(installed));
    EXPECT_EQ(sonq::GetFileSystem(), installed);
    auto* second = sonq::New<ArchiveFileSystem>();
    EXPECT_FALSE(sonq::InstallFileSystem(second)); // the first one owns the engine's file access
    // A refused file system still belongs to the caller and is deleted here. The accepted one is
    // not: DestroyFileSystem frees it, and the next GetFileSystem then makes a default and keeps
    // returning that same object.
    sonq::Delete(second);
    sonq::DestroyFileSystem();
    sonq::FileSystem* made = sonq::GetFileSystem();
    EXPECT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<sonq::DefaultFileSystem*>(made), nullptr);
    EXPECT_EQ(sonq::GetFileSystem(), made);
    sonq::DestroyFileSystem();
}

} // namespace

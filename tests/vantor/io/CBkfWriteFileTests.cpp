/*
 * These tests write through files from createWriteFile, let them close at the end of a scope, and
 * then compare the bytes on disk and the checksum registry with what was expected. The first flag
 * chooses between truncating and appending, the second whether the registry's checksum follows the
 * writes. The checksum tests share a fixture that starts from a registered file whose content and
 * checksum agree, so each change in the registry comes from the test itself.
 */
#include "vantor/io/CBkfWriteFile.h"

#include "vantor/io/CBkfReadFile.h"

#include "tests/bkf/FileStreamFixture.h"

#include <string>

namespace {

using tests::FileStreamTest;
using vantor::Ptr;
using vantor::io::createReadFile;
using vantor::io::createWriteFile;
using vantor::io::IWriteFile;

// A failed ASSERT leaves only this helper, not the calling test, which carries on with its later
// checks.
void writeText(IWriteFile& file, const std::string& text) {
    ASSERT_EQ(file.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
}

uint32_t crcOf(const std::string& text) {
    return bkf::CrcRegistry::Checksum(text.data(), text.size());
}

TEST_F(FileStreamTest, AWriteFileCreatesOrTruncatesItsFile) {
    // Longer than the text written next, so a file that was not truncated would keep a visible
    // tail.
    sandbox.Write("Vesk3.app/out.txt", "old content that is longer");
    {
        Ptr<IWriteFile> file = createWriteFile("out.txt", false, false);
        ASSERT_NE(file, nullptr);
        writeText(*file, "new");
        EXPECT_EQ(file->getPos(), 3);
        EXPECT_STREQ(file->getFileName(), "out.txt");
        EXPECT_EQ(std::string(file->getFullPath()), (sandbox.Bundle() / "out.txt").string());
        file->flush();
    }
    EXPECT_EQ(sandbox.Read("Vesk3.app/out.txt"), "new");

    {
        Ptr<IWriteFile> file = createWriteFile("fresh.txt", false, false);
        ASSERT_NE(file, nullptr);
        writeText(*file, "abcdef");
        // Traced on "abcdef": X at 2 gives "abXdef" and position 3, the relative step goes to 4,
        // and Y there gives "abXdYf" and position 5. The refused seek leaves the 5 alone.
        EXPECT_TRUE(file->seek(2));
        writeText(*file, "X");
        EXPECT_TRUE(file->seek(1, true));
        writeText(*file, "Y");
        EXPECT_FALSE(file->seek(-1));
        EXPECT_EQ(file->getPos(), 5);
    }
    EXPECT_EQ(sandbox.Read("Vesk3.app/fresh.txt"), "abXdYf");
}

TEST_F(FileStreamTest, AppendingWritesAtTheEndOfAnExistingFileOnly) {
    sandbox.Write("Vesk3.app/log.txt", "first ");
    {
        Ptr<IWriteFile> file = createWriteFile("log.txt", true, false);
        ASSERT_NE(file, nullptr);
        // Six is the length of "first ", so an appending file starts at the end and not at zero.
        EXPECT_EQ(file->getPos(), 6);
        writeText(*file, "second");
    }
    EXPECT_EQ(sandbox.Read("Vesk3.app/log.txt"), "first second");
    // Appending needs an existing file; the refusal must not leave an empty one behind either.
    EXPECT_EQ(createWriteFile("missing.txt", true, false), nullptr);
    EXPECT_FALSE(std::filesystem::exists(sandbox.Bundle() / "missing.txt"));
    EXPECT_EQ(createWriteFile("", false, false), nullptr);
    EXPECT_EQ(createWriteFile(nullptr, false, true), nullptr);
}

TEST_F(FileStreamTest, AWriteFileThatDidNotOpenWritesNothing) {
    // The parent folder does not exist, so the open fails and the object stays usable but inert.
    vantor::io::CBkfWriteFile file("no/such/folder/file.txt", false);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.write("x", 1), 0);
    EXPECT_FALSE(file.seek(0));
    EXPECT_EQ(file.getPos(), 0);
}

// A registered save, its checksum list and its content, all matching.
class ChecksumWriteFileTest : public FileStreamTest {
protected:
    // The list must be on disk before Load reads it. The final open shows that the file passes its
    // check before a test changes anything.
    void SetUp() override {
        FileStreamTest::SetUp();
        sandbox.Write("Vesk3.app/save.dat", kOriginal);
        sandbox.Write("Vesk3.app/sums.dyn.crc", "save.dat " + std::to_string(crcOf(kOriginal)) + "\n");
        ASSERT_TRUE(bkf::CrcRegistry::Load("sums.dyn.crc", true));
        ASSERT_NE(createReadFile("save.dat"), nullptr);
    }

    const std::string kOriginal = "original save";
};

TEST_F(ChecksumWriteFileTest, RewritingARegisteredFileRestartsItsChecksumAndItReadsBack) {
    {
        Ptr<IWriteFile> file = createWriteFile("save.dat", false, true);
        ASSERT_NE(file, nullptr);
        bool tracked = false;
        // Truncating resets the checksum to 0 at once, before the first write, while the name
        // stays tracked.
        EXPECT_EQ(bkf::CrcRegistry::GetChecksum("save.dat", &tracked), 0u);
        EXPECT_TRUE(tracked);
        // Two writes, so the checksum has to be carried from one to the next to equal that of "new
        // save" in one piece.
        writeText(*file, "new ");
        writeText(*file, "save");
    }
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("save.dat"), crcOf("new save"));
    // Opening for reading checks the content against the registry, so success shows that file and
    // updated checksum agree.
    Ptr<vantor::io::IReadFile> reread = createReadFile("save.dat");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getSize(), 8);
}

TEST_F(ChecksumWriteFileTest, AppendingContinuesTheChecksumFromTheExistingContent) {
    {
        Ptr<IWriteFile> file = createWriteFile("save.dat", true, true);
        ASSERT_NE(file, nullptr);
        // Opening to append changes nothing yet; the old checksum is the starting value that the
        // next write extends.
        EXPECT_EQ(bkf::CrcRegistry::GetChecksum("save.dat"), crcOf(kOriginal));
        writeText(*file, " plus more");
    }
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("save.dat"), crcOf(kOriginal + " plus more"));
    EXPECT_NE(createReadFile("save.dat"), nullptr);
}

TEST_F(ChecksumWriteFileTest, AppendingToAFileWhoseContentWasChangedIsRefused) {
    sandbox.Write("Vesk3.app/save.dat", "tampered save");
    // The existing bytes are compared with the registered checksum before an append is allowed,
    // and on a mismatch the file is left as it was.
    EXPECT_EQ(createWriteFile("save.dat", true, true), nullptr);
    EXPECT_EQ(sandbox.Read("Vesk3.app/save.dat"), "tampered save");
}

TEST_F(ChecksumWriteFileTest, APlainWriteFileRewritesARegisteredFileWithoutTouchingTheRegistry) {
    {
        Ptr<IWriteFile> file = createWriteFile("save.dat", false, false);
        ASSERT_NE(file, nullptr);
        writeText(*file, "other");
    }
    EXPECT_EQ(sandbox.Read("Vesk3.app/save.dat"), "other");
    // The registry still holds the checksum of the former content, since only a file opened with
    // the last flag set updates it.
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("save.dat"), crcOf(kOriginal));
}

TEST_F(FileStreamTest, AChecksumWriteFileLeavesUnregisteredNamesOutOfTheRegistry) {
    {
        Ptr<IWriteFile> file = createWriteFile("notes.txt", false, true);
        ASSERT_NE(file, nullptr);
        writeText(*file, "text");
    }
    // The last flag updates names the registry already knows; it does not add new ones.
    EXPECT_FALSE(bkf::CrcRegistry::IsRegistered("notes.txt"));
    EXPECT_EQ(sandbox.Read("Vesk3.app/notes.txt"), "text");
}

} // namespace

/*
 * Writes sound archives and plain ZIP files into a sandbox, opens them and compares the members
 * found with the bytes written. An archive takes its members from the index at the end of the file
 * when there is one, and otherwise scans the local entries from the front; either way a lookup
 * yields an offset and a size into the file. The two flags given at opening decide how names
 * become keys. Messages run through the log sink into m_log, which is cleared where only the next
 * step's messages should count.
 */
#include "sonq/src/Archive.h"
#include "sonq/src/DefaultFileSystem.h"
#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqLog.h"

#include "tests/support/TempSandbox.h"
#include "tools/sound/SoundArchiveWriter.h"
#include "tools/sound/WavWriter.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tools::SoundArchiveMember;
using tools::SoundArchiveWriter;

// Archives are opened through the engine's default file system; its messages are kept.
class ArchiveTest : public ::testing::Test {
protected:
    // A file system left by an earlier test goes first, before the sink is set, so the test starts
    // with a fresh one and an empty log.
    void SetUp() override {
        sonq::DestroyFileSystem();
        sonq::SetLogSink([this](const std::string& line) { m_log.push_back(line); });
    }
    // The sink's lambda holds this, so it is removed before the fixture goes; messages from the
    // destruction that follows no longer reach m_log.
    void TearDown() override {
        sonq::SetLogSink({});
        sonq::DestroyFileSystem();
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        return m_sandbox.Write(name, bytes).string();
    }

    // The member's bytes as the archive locates them, or "<none>".
    static std::string Member(sonq::Archive& archive, const std::string& bytes, const char* name) {
        int offset = -1;
        int size = -1;
        if (!archive.Lookup(name, &offset, &size)) {
            return "<none>";
        }
        // The bytes must be those the archive was opened on. An offset beyond their end makes
        // substr throw, while a size that is too large is only clipped.
        return bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
    }

    tests::TempSandbox m_sandbox;
    std::vector<std::string> m_log;
};

TEST_F(ArchiveTest, NamesFoldCaseAndDropPathsAsTheArchiveWasMade) {
    SoundArchiveWriter writer;
    writer.add("Music/A.wav", "first").add("b.WAV", "bee").add("\xC3\x84.wav", "umlaut");
    writer.add({.name = "other/a.wav", .data = "later", .ownSignature = true}); // same key as Music/A.wav
    writer.add({.name = "sized.wav", .data = "sizes after the name", .sizesAfterName = true, .extraField = "xx"});
    struct LookupCase {
        bool ignoreCase;
        bool ignorePaths;
        const char* name;
        const char* member;
    };
    // The name asked for is folded by the same flags as the stored ones, so x/A.WAV finds the key
    // a.wav, and a backslash ends a path like a slash. With paths dropped, Music/A.wav and
    // other/a.wav share a key and the later one wins; with paths kept, both can be reached.
    const LookupCase cases[] = {
        {true, true, "a.wav", "later"},         {true, true, "x/A.WAV", "later"},
        {true, true, "x\\a.wav", "later"},      {true, true, "B.wav", "bee"},
        {true, true, "\xC3\xA4.wav", "<none>"}, // only A-Z fold
        {true, true, "\xC3\x84.wav", "umlaut"}, {true, true, "sized.wav", "sizes after the name"},
        {true, false, "music/a.wav", "first"},  {true, false, "a.wav", "<none>"},
        {false, false, "Music/A.wav", "first"}, {false, false, "music/a.wav", "<none>"},
        {false, true, "b.wav", "<none>"},       {false, true, "dir/b.WAV", "bee"},
    };
    for (bool withIndex : {false, true}) {
        const std::string bytes = writer.write(withIndex);
        const std::string path = Write("sounds.zip", bytes);
        for (const LookupCase& test : cases) {
            SCOPED_TRACE(std::string(withIndex ? "indexed " : "scanned ") + test.name +
                         (test.ignoreCase ? " ignoring case" : "") + (test.ignorePaths ? " ignoring paths" : ""));
            sonq::Archive archive(path.c_str(), test.ignoreCase, test.ignorePaths);
            ASSERT_TRUE(archive.IsValid());
            EXPECT_EQ(archive.IsIndexed(), withIndex);
            EXPECT_EQ(archive.GetName(), path);
            EXPECT_EQ(Member(archive, bytes, test.name), test.member);
        }
    }
    sonq::Archive archive(Write("sounds.zip", writer.write(false)).c_str(), true, true);
    // Only the key is folded: the entry keeps its full name, its directory and the signature it
    // was written with. The reference points into the archive, which has to outlive it.
    const sonq::ArchiveEntry& entry = archive.GetEntries().at("a.wav");
    EXPECT_EQ(entry.fullName, "other/a.wav");
    EXPECT_EQ(entry.directory, "other/");
    EXPECT_EQ(entry.header.signature, sonq::ArchiveEntryHeader::kOwnSignature);
}

TEST_F(ArchiveTest, DirectoriesAreScannedFromZipFilesAndTheirCentralDirectoryEndsTheScan) {
    const std::string zip = tools::ZipArchiveWriter()
                                .addStored("music/a.wav", "stored")
                                .addDeflated("music/z.wav", std::string(500, 'z'))
                                .addStored("music/c.wav", "third")
                                .write();
    const std::string path = Write("plain.zip", zip);
    sonq::Archive archive(path.c_str(), true, true);
    ASSERT_TRUE(archive.IsValid());
    EXPECT_FALSE(archive.IsIndexed());
    // The deflated member is listed too. It is refused, with a message, only when it is looked up.
    EXPECT_EQ(archive.GetEntries().size(), 3u);
    EXPECT_EQ(Member(archive, zip, "a.wav"), "stored");
    EXPECT_EQ(Member(archive, zip, "c.wav"), "third");
    m_log.clear();
    EXPECT_EQ(Member(archive, zip, "z.wav"), "<none>");
    EXPECT_EQ(m_log, (std::vector<std::string>{"[SONQ W2] Archive file z.wav has unsupported compression method."}));

    // A central directory in front of every local entry: valid, no members.
    const std::string directoryFirst = zip.substr(zip.find("PK\1\2"));
    // The scan meets the central directory at offset 0 and stops there. That is a proper end and
    // not damage, so the archive counts as valid.
    sonq::Archive empty(Write("directory.zip", directoryFirst).c_str(), true, true);
    EXPECT_TRUE(empty.IsValid());
    EXPECT_TRUE(empty.GetEntries().empty());
}

TEST_F(ArchiveTest, DamagedIndexesAndEntriesAreRefusedWithoutReadingPastTheFile) {
    SoundArchiveWriter two;
    two.add("a.wav", "0123456789").add("b.wav", "abc");
    const std::string good = two.write(true);
    const std::string local = two.write(false);
    // Both versions share the local entries, so the difference is the index and its trailer of 8
    // bytes. Here the index has a count of 4 bytes and two entries of 4 + 5 + 18, 58 in all. The
    // trailer's length includes the trailer itself: 66.
    const size_t indexSize = good.size() - local.size() - 8;
    // The second index entry names 1024 bytes: the index ends there, the first entry stays.
    std::string longName = good;
    // Steps over the count (4), the first entry's name length (4), its name a.wav (5) and its
    // fixed fields (18), which leads to the second entry's name length.
    longName.replace(local.size() + 4 + 4 + 5 + 18, 4, tools::LittleEndian32(1024));
    // The index block loses its last three bytes: the second entry is cut short.
    const std::string cutIndex =
        good.substr(0, good.size() - 8 - 3) + "ZET_" + tools::LittleEndian32(static_cast<uint32_t>(indexSize - 3 + 8));
    // Only the index entry of b.wav gets the false offset; a.wav stays intact to show that one bad
    // entry does not cost the others.
    auto withOffset = [](uint32_t offset) {
        return SoundArchiveWriter()
            .add("a.wav", "0123456789")
            .add({.name = "b.wav", .data = "abc", .indexOffset = offset})
            .write(true);
    };

    struct DamageCase {
        const char* what;
        std::string bytes;
        bool valid;
        const char* a; // the members found
        const char* b;
    };
    // A false trailer length or a count too large for the index refuses the whole archive, while
    // damage in one entry costs that entry and keeps the ones before it. The offset 0xFFFFFFF0 is
    // -16 when read as a signed number, which a plain comparison with the file size would let
    // pass. An empty file has no trailer and nothing to scan, so it is valid without members.
    const DamageCase cases[] = {
        {"intact", good, true, "0123456789", "abc"},
        {"trailer length 8", SoundArchiveWriter(two).setTrailerLength(8).write(true), false, "<none>", "<none>"},
        {"trailer length 0", SoundArchiveWriter(two).setTrailerLength(0).write(true), false, "<none>", "<none>"},
        {"length beyond the file", SoundArchiveWriter(two).setTrailerLength(1u << 30).write(true), false, "<none>",
         "<none>"},
        {"count 2^31", SoundArchiveWriter(two).setIndexCount(1u << 31).write(true), false, "<none>", "<none>"},
        {"count beyond its bytes", SoundArchiveWriter(two).setIndexCount(3).write(true), false, "<none>", "<none>"},
        {"count one", SoundArchiveWriter(two).setIndexCount(1).write(true), true, "0123456789", "<none>"},
        {"index cut short", cutIndex, true, "0123456789", "<none>"},
        {"name of 1024 bytes", longName, true, "0123456789", "<none>"},
        {"offset beyond the file", withOffset(1000), true, "0123456789", "<none>"},
        {"offset beyond 32 bits", withOffset(0xFFFFFFF0u), true, "0123456789", "<none>"},
        {"scan cut inside the data", local.substr(0, local.size() - 1), true, "0123456789", "<none>"},
        {"empty file", "", true, "<none>", "<none>"},
    };
    for (const DamageCase& test : cases) {
        SCOPED_TRACE(test.what);
        sonq::Archive archive(Write("damaged.zip", test.bytes).c_str(), false, false);
        EXPECT_EQ(archive.IsValid(), test.valid);
        EXPECT_EQ(Member(archive, test.bytes, "a.wav"), test.a);
        EXPECT_EQ(Member(archive, test.bytes, "b.wav"), test.b);
    }

    m_log.clear();
    sonq::Archive missing((m_sandbox.Root() / "missing.zip").c_str(), false, false);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(m_log,
              std::vector<std::string>{"[SONQ W2] Could not load file " + (m_sandbox.Root() / "missing.zip").string()});
}

TEST_F(ArchiveTest, TheFileSystemReadsMembersAndFallsBackPastCompressedOnes) {
    const std::string root = m_sandbox.Root().string() + "/";
    const std::string zip = tools::ZipArchiveWriter().addDeflated("snd/shot.wav", std::string(300, 's')).write();
    Write("first.zip", zip);
    Write("second.bin", SoundArchiveWriter().add("sfx/shot.wav", "from the second").write(true));
    sonq::FileSystem* fileSystem = sonq::GetFileSystem();
    // The archives are named without a path below, so their directory has to be pushed first.
    fileSystem->PushDirectory(root.c_str());
    ASSERT_EQ(fileSystem->SetArchive("first.zip", true, true, true), 0);
    ASSERT_EQ(fileSystem->AddArchive("second.bin", true, true, true), 0);
    // An archive that cannot be opened gives -1 and a message, and leaves the two before it in
    // use.
    EXPECT_EQ(fileSystem->AddArchive("none.bin", true, true, true), -1);
    sonq::FileInterface* file = fileSystem->OpenFile("SHOT.wav", sonq::kOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsInArchive());
    char buffer[32] = {};
    // The buffer is larger than the member: the read stops at the member's end, after 15 bytes,
    // and does not run on into the index that follows.
    EXPECT_EQ(file->Read(buffer, 1, sizeof buffer), 15);
    EXPECT_EQ(std::string(buffer, 15), "from the second");
    fileSystem->CloseFile(file);
    EXPECT_EQ(m_log, (std::vector<std::string>{"[SONQ W2] Could not load file none.bin",
                                               "[SONQ W2] Archive file shot.wav has unsupported compression method."}));
}

TEST_F(ArchiveTest, AFixedIndexedArchiveIsReadByItsIndex) {
    // One local entry "a" holding "xy" at offset 31, and an index that names it "A".
    const std::string bytes("QL\4\5"
                            "\x14\0"
                            "\0\0"
                            "\0\0"
                            "\0\0\0\0"
                            "\0\0\0\0"
                            "\2\0\0\0"
                            "\2\0\0\0"
                            "\1\0"
                            "\0\0"
                            "a"
                            "xy"
                            "\1\0\0\0"
                            "\1\0\0\0"
                            "A"
                            "\x1F\0\0\0"
                            "\0\0"
                            "\0\0"
                            "\2\0\0\0"
                            "\2\0\0\0"
                            "\0\0"
                            "ZET_"
                            "\x23\0\0\0",
                            68);
    // The 68 bytes are 33 of local entry (30 + 1 of name + 2 of data), 27 of index (4 + 4 + 1 +
    // 18) and 8 of trailer, whose length 0x23 = 35 is 27 + 8. The data starts at 30 + 1 = 31.
    sonq::Archive archive(Write("fixed.bin", bytes).c_str(), false, false);
    ASSERT_TRUE(archive.IsValid());
    EXPECT_TRUE(archive.IsIndexed());
    EXPECT_EQ(Member(archive, bytes, "A"), "xy");
    EXPECT_EQ(Member(archive, bytes, "a"), "<none>");
    const sonq::ArchiveEntryHeader& header = archive.GetEntries().at("A").header;
    // The four bytes QL, 4, 5 read as a little endian number. Version and checksum are 20 and 0 in
    // the local entry; the expected values of all ones show that they were not taken from there.
    EXPECT_EQ(header.signature, 0x05044C51u);
    EXPECT_EQ(header.version, 0xFFFF);
    EXPECT_EQ(header.crc32, 0xFFFFFFFFu);
    EXPECT_EQ(header.nameLength, 1);
}

} // namespace

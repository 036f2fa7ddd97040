/*
 * Checks the ZIP archive reader on archives that ZipArchiveWriter builds in memory, from
 * well-formed ones to damaged ones. A test mounts the bytes with ZipReaderOver(), finds members by
 * name or index, opens them and compares what they read with what was put in; many refusals are
 * also checked in the captured log. Stored members come back as windows onto the archive file and
 * deflated ones as memory files, so the tests that look at pool handles use stored members.
 * Minizip and the Info-ZIP tools serve as a second opinion on the writer and the reader.
 */
#include "vantor/io/CZipReader.h"

#include "vantor/io/CLimitReadFile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CZipPoolReadFile.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/io/ReadAll.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using tests::ReadAll;
using tools::ZipArchiveWriter;
using tools::ZipMember;
using vantor::Ptr;
using vantor::io::CLimitReadFile;
using vantor::io::CZipPoolReadFile;
using vantor::io::CZipReader;
using vantor::io::IReadFile;
using vantor::testing::ScopedCapturingLogSink;

// Bytes that deflate barely shrinks.
std::string Noise(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on each run, and the C++ standard fixes the sequence of
    // mt19937, so a failure can be repeated elsewhere.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// A reader over the archive's bytes, which must outlive it.
Ptr<CZipReader> ZipReaderOver(const std::string& bytes, bool ignoreCase = true, bool ignorePaths = true,
                              int32_t poolSize = 0) {
    // The local pointer is released on return, so the reader has to keep its own reference to the
    // file.
    Ptr<IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "archive.zip", false);
    return Ptr<CZipReader>(new CZipReader(file.get(), ignoreCase, ignorePaths, poolSize));
}

std::string ReadWhole(IReadFile& file) {
    // Asks for one byte more than the size, so a file that yields bytes past its reported end
    // gives a longer string and fails the comparison. Reading starts at the current position.
    return ReadAll(file, file.getSize() + 1);
}

std::string SimpleNameOf(const CZipReader& reader, int32_t index) {
    // A failed findFile() returns -1, for which getEntry() gives null, so a miss can be passed
    // straight in and shows as the text for no entry.
    const auto* entry = reader.getEntry(index);
    return entry != nullptr ? std::string(entry->simpleFileName) : "<none>";
}

TEST(CZipReader, LookupsFoldCaseAndSeparatorsWhenTheArchiveIgnoresThem) {
    const std::string bytes = ZipArchiveWriter().addStored("B.txt", "bee").addStored("a/c.txt", "sea").write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 2);
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"A\\C.TXT", "c.txt"}, {"x/c.txt", "c.txt"}, {"b.txt", "b.txt"}, {"B.TXT", "b.txt"}, {"c.tx", "<none>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SimpleNameOf(*reader, reader->findFile(c.name)), c.found) << c.name;
    }
    const auto* entry = reader->getEntry(reader->findFile("c.txt"));
    EXPECT_EQ(entry->zipFileName, "a/c.txt");
    EXPECT_EQ(entry->path, "a/");
    Ptr<IReadFile> file = reader->openFile("A\\C.TXT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadWhole(*file), "sea");
}

TEST(CZipReader, WithoutIgnoringPathsOrCaseTheWholeStoredNameIsTheKey) {
    const std::string bytes = ZipArchiveWriter().addStored("B.txt", "bee").addStored("a/c.txt", "sea").write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes, false, false);
    // The simple name now holds the folder too, since it is the whole key. A backslash is not
    // folded to a slash and case counts, so the next three lookups miss.
    EXPECT_EQ(SimpleNameOf(*reader, reader->findFile("a/c.txt")), "a/c.txt");
    EXPECT_EQ(reader->findFile("c.txt"), -1);
    EXPECT_EQ(reader->findFile("a\\c.txt"), -1);
    EXPECT_EQ(reader->findFile("b.txt"), -1);
    EXPECT_EQ(SimpleNameOf(*reader, reader->findFile("B.txt")), "B.txt");
}

TEST(CZipReader, TheTableIsSortedByteWiseWithShorterNamesFirst) {
    ZipArchiveWriter writer;
    // The names go in unsorted. In byte order Z (5A) comes before the underscore (5F) and that
    // before a (61); a comes before ab because it is its prefix.
    for (const char* name : {"zz", "ab", "a", "b/ab", "_", "Z"}) {
        writer.addStored(name, name);
    }
    const std::string bytes = writer.write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes, false, false);
    std::vector<std::string> names;
    for (int32_t i = 0; i < reader->getFileCount(); ++i) {
        names.push_back(SimpleNameOf(*reader, i));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "_", "a", "ab", "b/ab", "zz"}));
    for (int32_t i = 0; i < reader->getFileCount(); ++i) {
        EXPECT_EQ(reader->findFile(names[static_cast<std::size_t>(i)].c_str()), i);
    }
}

TEST(CZipReader, AMemberWithAnEmptyNameHasAnEmptySimpleNameAndPath) {
    const std::string bytes = ZipArchiveWriter().addStored("", "anonymous").write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 1);
    EXPECT_EQ(reader->getEntry(0)->simpleFileName, "");
    EXPECT_EQ(reader->getEntry(0)->path, "");
}

TEST(CZipReader, StoredMembersAreWindowsAndDeflatedOnesAreInflatedIntoMemory) {
    const std::string text(5000, 'x');
    const std::string noise = Noise(70000, 3);
    // Three megabytes from a few kilobytes of stream: the output block grows several times as it inflates.
    std::string counted;
    // One round of 0 to 999 is 20 + 270 + 3600 = 3890 characters, so the text repeats about 771
    // times; that is what lets deflate shrink it so far.
    for (int i = 0; counted.size() < 3000000; ++i) {
        counted += std::to_string(i % 1000) + ' ';
    }
    ZipMember withExtra("dir/extra.bin", "after the extra field");
    // The extra field stands between the name and the data in the local header. A reader that
    // skipped only the name would start nine bytes early.
    withExtra.extraField = std::string(9, '\x7f');
    const std::string bytes = ZipArchiveWriter()
                                  .addStored("Stored.TXT", text)
                                  .addDeflated("dir/Noise.bin", noise)
                                  .addDeflated("empty", "")
                                  .add(withExtra)
                                  .addDeflated("counted.txt", counted)
                                  .write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 5);

    Ptr<IReadFile> stored = reader->openFile("stored.txt");
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(dynamic_cast<CLimitReadFile*>(stored.get()), nullptr);
    EXPECT_STREQ(stored->getFileName(), "stored.txt");
    EXPECT_STREQ(stored->getFullPath(), "archive.zip/stored.txt");
    EXPECT_EQ(ReadWhole(*stored), text);

    Ptr<IReadFile> inflated = reader->openFile("noise.bin");
    ASSERT_NE(inflated, nullptr);
    EXPECT_TRUE(inflated->isMemoryFile());
    EXPECT_STREQ(inflated->getFileName(), "dir/noise.bin"); // the zip file name
    EXPECT_EQ(ReadWhole(*inflated), noise);

    Ptr<IReadFile> empty = reader->openFile("empty");
    ASSERT_NE(empty, nullptr);
    // An empty member opens as a file of size 0; null is kept for failures.
    EXPECT_EQ(empty->getSize(), 0);
    Ptr<IReadFile> extra = reader->openFile("extra.bin");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(ReadWhole(*extra), "after the extra field");
    Ptr<IReadFile> large = reader->openFile("counted.txt");
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(ReadWhole(*large), counted);
}

// Each case changes one member's header or data so that the two disagree. The reader still lists
// the member when the archive is mounted and refuses it only at openFile(), with null and exactly
// one error line that names it.
TEST(CZipReader, MembersWhoseDataDoesNotMatchTheirHeaderAreRefused) {
    const std::string content = "the member's real content, long enough to deflate: " + std::string(300, 'q');
    const std::string deflated = tools::DeflateRaw(content);
    const auto size = static_cast<uint32_t>(content.size());
    const struct {
        const char* what;
        std::function<void(ZipMember&)> damage;
        const char* message;
    } cases[] = {
        {"wrong CRC", [](ZipMember& m) { m.crc = 0x12345678; }, "Error decompressing"},
        {"size above the inflated size", [&](ZipMember& m) { m.uncompressedSize = size + 1; }, "Error decompressing"},
        {"size below the inflated size", [&](ZipMember& m) { m.uncompressedSize = size - 1; }, "Error decompressing"},
        {"data that is no deflate stream", [](ZipMember& m) { m.data = std::string(40, '\xff'); },
         "Error decompressing"},
        {"a stream cut short", [&](ZipMember& m) { m.data = deflated.substr(0, deflated.size() / 2); },
         "Error decompressing"},
        {"a size no deflate stream of that length can reach", [](ZipMember& m) { m.uncompressedSize = 0x7FFFFFF0; },
         "Error decompressing"},
        {"a size beyond a memory file", [](ZipMember& m) { m.uncompressedSize = 0xFFFFFFF0; }, "Error decompressing"},
        {"compression method 12", [](ZipMember& m) { m.method = 12; }, "file has unsupported compression method."},
        {"stored sizes that disagree",
         [&](ZipMember& m) {
             // Stored data is not transformed, so its compressed and uncompressed sizes must be
             // equal; ten more in one of them is a contradiction.
             m.method = 0;
             m.uncompressedSize = size + 10;
         },
         "Stored member sizes do not agree"},
    };
    for (const auto& c : cases) {
        ScopedCapturingLogSink sink;
        ZipMember member("m", content);
        c.damage(member);
        const std::string bytes = ZipArchiveWriter().add(member).addStored("next", "fine").write();
        Ptr<CZipReader> reader = ZipReaderOver(bytes);
        ASSERT_EQ(reader->getFileCount(), 2) << c.what;
        EXPECT_EQ(reader->openFile("m"), nullptr) << c.what;
        ASSERT_EQ(sink->messages.size(), 1u) << c.what;
        EXPECT_EQ(sink->messages[0].text, c.message) << c.what;
        EXPECT_EQ(sink->messages[0].hint, "m") << c.what;
        EXPECT_EQ(sink->messages[0].level, vantor::ELL_ERROR) << c.what;
        // The member after it is unharmed.
        Ptr<IReadFile> next = reader->openFile("next");
        ASSERT_NE(next, nullptr) << c.what;
        EXPECT_EQ(ReadWhole(*next), "fine") << c.what;
    }
}

TEST(CZipReader, MembersWithADataDescriptorAreReadThroughTheCentralDirectory) {
    const std::string noise = Noise(3000, 5);
    ZipArchiveWriter writer;
    ZipMember deflated("deflated", noise);
    ZipMember stored("stored", "stored bytes", 0);
    ZipMember bare("bare", std::string(200, 'b'));
    // With a data descriptor the CRC and sizes follow the data instead of standing in the local
    // header, so the length of the stored member, which has no end mark of its own, has to come
    // from the central directory.
    deflated.dataDescriptor = stored.dataDescriptor = bare.dataDescriptor = true;
    // The ZIP format makes the descriptor's signature optional, so one signed descriptor and two
    // bare ones are covered.
    stored.descriptorSignature = bare.descriptorSignature = false;
    writer.add(deflated).add(stored).add(bare);
    writer.addStored("last", "plain member after them");
    const std::string bytes = writer.write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 4);
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"deflated", noise},
        {"stored", "stored bytes"},
        {"bare", std::string(200, 'b')},
        {"last", "plain member after them"},
    };
    for (const auto& c : cases) {
        Ptr<IReadFile> file = reader->openFile(c.name);
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(ReadWhole(*file), c.content) << c.name;
    }
}

TEST(CZipReader, AMemberWithADataDescriptorButNoCentralRecordEndsTheScan) {
    ScopedCapturingLogSink sink;
    ZipArchiveWriter writer;
    writer.addStored("first", "kept");
    ZipMember streamed("streamed", "unknown length", 0);
    streamed.dataDescriptor = true;
    writer.add(streamed);
    writer.addStored("after", "unreachable");
    // Written without a central directory, so the reader has to walk the local headers. It cannot
    // tell where the streamed member ends and therefore cannot find the next header; the member
    // after it is lost as well.
    const std::string bytes = writer.write(false);
    Ptr<CZipReader> reader = ZipReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 1);
    EXPECT_EQ(SimpleNameOf(*reader, 0), "first");
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].hint, "streamed");
}

// Archives written in the large-file (zip64) form, and members streamed with their sizes after the
// data, are read whole: each member is found from the central directory, whatever comes after it.
TEST(CZipReader, LargeFileFormsAndStreamedMembersAreReadWhole) {
    const std::string noise = Noise(5000, 9);
    const auto member = [&](const char* name, uint16_t method, bool largeFile, bool descriptor, bool signature) {
        // The member called noise gets 5000 bytes that hardly compress, the others a short text
        // made from their name; m.content then serves as the expected result.
        ZipMember m(name, name == std::string("noise") ? noise : std::string("content of ") + name, method);
        m.largeFile = largeFile;
        m.dataDescriptor = descriptor;
        m.descriptorSignature = signature;
        return m;
    };
    const struct {
        const char* what;
        std::vector<ZipMember> members;
        bool largeFileEnd;
    } cases[] = {
        {"large-file sizes, stored and deflated",
         {member("stored", 0, true, false, false), member("noise", 8, true, false, false)},
         false},
        {"streamed large-file members with 24-byte descriptors",
         {member("noise", 8, true, true, true), member("stored", 0, true, true, true)},
         false},
        {"streamed large-file member without the descriptor's signature",
         {member("noise", 8, true, true, false)},
         false},
        {"large-file end records",
         {member("stored", 0, true, false, false), member("plain", 8, false, false, false)},
         true},
        {"every form at once",
         {member("noise", 8, true, true, true), member("plain", 8, false, true, false),
          member("stored", 0, true, false, false)},
         true},
    };
    for (const auto& c : cases) {
        ZipArchiveWriter writer;
        for (const ZipMember& m : c.members) {
            writer.add(m);
        }
        writer.addStored("last", "after them all").largeFileEnd(c.largeFileEnd);
        const std::string bytes = writer.write();
        ScopedCapturingLogSink sink;
        Ptr<CZipReader> reader = ZipReaderOver(bytes);
        ASSERT_EQ(reader->getFileCount(), static_cast<int32_t>(c.members.size() + 1)) << c.what;
        for (const ZipMember& m : c.members) {
            Ptr<IReadFile> file = reader->openFile(m.name.c_str());
            ASSERT_NE(file, nullptr) << c.what << ": " << m.name;
            EXPECT_EQ(ReadWhole(*file), m.content) << c.what << ": " << m.name;
        }
        Ptr<IReadFile> last = reader->openFile("last");
        ASSERT_NE(last, nullptr) << c.what;
        EXPECT_EQ(ReadWhole(*last), "after them all") << c.what;
        // The message after the macro is evaluated only when the check fails, so the first entry
        // of an empty list is not touched on success.
        EXPECT_TRUE(sink->messages.empty()) << c.what << ": " << sink->messages[0].text;
    }
}

// The bytes of a one-member archive in the large-file form, field by field from the ZIP format.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i < hex.size();) {
        // Spaces may separate groups but not split a pair of digits: 504b 03 gives the bytes 50,
        // 4B and 03.
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

// The offsets add up from the record lengths: 30 + 5 + 20 + 2 = 57 for the local part, 46 + 5 + 28
// = 79 for the directory, 56 for the large-file end record, 20 for the locator and 22 for the last
// record, 234 in all. A change to one length moves the records after it, and the stored offsets
// have to follow.
const std::string kLargeFileArchive = FromHex(
    // Local header: signature, version 45, flags, stored, time 12:00, date 2024-01-01, CRC-32 of "hi",
    // both sizes saturated, name length 5, extra length 20; the name; the large-file extra field
    // (id 1, 16 bytes: uncompressed size 2, compressed size 2); the data.
    "504b0304 2d00 0000 0000 0060 2158 ac2a93d8 ffffffff ffffffff 0500 1400 612e747874"
    "0100 1000 0200000000000000 0200000000000000 6869"
    // Central directory record at 57: made by and needed 45, the same fields, extra length 28, no
    // comment, disk 0, attributes 0, the offset saturated; the name; the large-file extra field
    // (id 1, 24 bytes: uncompressed size, compressed size, local header offset 0).
    "504b0102 2d00 2d00 0000 0000 0060 2158 ac2a93d8 ffffffff ffffffff 0500 1c00 0000 0000 0000 00000000 ffffffff"
    "612e747874 0100 1800 0200000000000000 0200000000000000 0000000000000000"
    // Large-file end record at 136: its size 44, versions 45, disks 0, one entry on this disk and in
    // all, the directory's size 79 and offset 57.
    "504b0606 2c00000000000000 2d00 2d00 00000000 00000000 0100000000000000 0100000000000000"
    "4f00000000000000 3900000000000000"
    // Its locator at 192: disk 0, the record at 136, one disk.
    "504b0607 00000000 8800000000000000 01000000"
    // End record at 212: disks 0, counts, size and offset saturated, no comment.
    "504b0506 0000 0000 ffff ffff ffffffff ffffffff 0000");

TEST(CZipReader, TheLargeFileFormIsPinnedByItsBytes) {
    ASSERT_EQ(kLargeFileArchive.size(), 234u);
    ZipMember member("a.txt", "hi", 0);
    member.largeFile = true;
    // The writer must give exactly these bytes before the reader is tried on them; a round trip
    // alone would not notice an error the two share.
    EXPECT_EQ(ZipArchiveWriter().add(member).largeFileEnd().write(), kLargeFileArchive);
    Ptr<CZipReader> reader = ZipReaderOver(kLargeFileArchive);
    ASSERT_EQ(reader->getFileCount(), 1);
    // The 32-bit size fields hold FFFFFFFF here, so the value 2 comes from the large-file extra
    // field.
    EXPECT_EQ(reader->getEntry(0)->header.uncompressedSize, 2u);
    EXPECT_EQ(reader->getEntry(0)->header.compressedSize, 2u);
    Ptr<IReadFile> file = reader->openFile("a.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadWhole(*file), "hi");
}

// Every member of the archive file as zlib's minizip reads it (minizip 1.1 does not read the
// large-file extra field: it serves the other forms).
std::map<std::string, std::string> ReadWithMinizip(const std::string& path) {
    std::map<std::string, std::string> members;
    unzFile archive = unzOpen64(path.c_str());
    // An archive that cannot be opened gives an empty map, which fails the caller's comparison.
    if (archive == nullptr) {
        return members;
    }
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        char name[256];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // Takes at most 1u << 20 = 1048576 bytes of a member, which keeps a wrong size from asking
        // for a huge buffer. A larger member would be cut here; those compared have 700 bytes or
        // fewer.
        std::string content(std::min<uint64_t>(info.uncompressed_size, 1u << 20), '\0');
        if (unzOpenCurrentFile(archive) == UNZ_OK) {
            const int got = unzReadCurrentFile(archive, content.data(), static_cast<unsigned>(content.size()));
            content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            members[name] = content;
            unzCloseCurrentFile(archive);
        }
    }
    unzClose(archive);
    return members;
}

// Every member of the archive's bytes as this reader reads it.
std::map<std::string, std::string> ReadWithReader(const std::string& bytes) {
    std::map<std::string, std::string> members;
    // No folding of case or paths: the map is keyed by the whole stored name, as in
    // ReadWithMinizip().
    Ptr<CZipReader> reader = ZipReaderOver(bytes, false, false);
    for (int32_t i = 0; i < reader->getFileCount(); ++i) {
        Ptr<IReadFile> file = reader->openFileByIndex(i);
        members[std::string(reader->getEntry(i)->zipFileName)] = file != nullptr ? ReadWhole(*file) : "<null>";
    }
    return members;
}

TEST(CZipReader, MinizipReadsTheWrittenStreamedMembersAsTheReaderDoes) {
    tests::TempSandbox sandbox;
    ZipArchiveWriter writer;
    std::map<std::string, std::string> expected;
    for (const bool signature : {false, true}) {
        for (const uint16_t method : {0, 8}) {
            // The four combinations get distinct names, such as dir/8signed and dir/0bare, and the
            // method doubles as the seed, so stored and deflated members hold different bytes.
            ZipMember member("dir/" + std::to_string(method) + (signature ? "signed" : "bare"), Noise(700, method),
                             method);
            member.dataDescriptor = true;
            member.descriptorSignature = signature;
            writer.add(member);
            expected[member.name] = member.content;
        }
    }
    writer.addStored("plain", "plain member");
    expected["plain"] = "plain member";
    const std::string bytes = writer.write();
    EXPECT_EQ(ReadWithMinizip(sandbox.Write("streamed.zip", bytes).string()), expected);
    EXPECT_EQ(ReadWithReader(bytes), expected);
}

bool HasCommand(const char* name) {
    // The POSIX shell's command -v exits with 0 when it finds the program; std::system() hands the
    // line to a shell, which is what makes this work.
    return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

// Info-ZIP's unzip reads the large-file forms the writer writes, as the reader does.
TEST(CZipReader, InfoZipUnzipReadsTheWrittenLargeFileForms) {
    if (!HasCommand("unzip")) {
        GTEST_SKIP() << "unzip is not installed";
    }
    tests::TempSandbox sandbox;
    ZipMember streamed("streamed.bin", Noise(3000, 4));
    streamed.largeFile = streamed.dataDescriptor = true;
    ZipMember large("large.txt", "large-file sizes", 0);
    large.largeFile = true;
    ZipMember plain("plain.txt", std::string(500, 'p'));
    const std::string bytes = ZipArchiveWriter().add(streamed).add(large).add(plain).largeFileEnd().write();
    sandbox.Write("temp/forms.zip", bytes);
    const std::map<std::string, std::string> expected = {
        {"streamed.bin", streamed.content}, {"large.txt", large.content}, {"plain.txt", plain.content}};
    for (const auto& [name, content] : expected) {
        // The option -p sends only the member's bytes to standard output. The archive was written
        // under temp, the folder the command changes to, and each round overwrites member.out, so
        // it is read back at once.
        const std::string command =
            "cd '" + sandbox.Temp().string() + "' && unzip -p forms.zip '" + name + "' > member.out 2> /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << name;
        EXPECT_EQ(sandbox.Read("temp/member.out"), content) << name;
    }
    EXPECT_EQ(ReadWithReader(bytes), expected);
}

// Archives made by Info-ZIP's zip, when it is installed: forced large-file form, and members streamed
// through a pipe (their sizes follow the data, in 24-byte descriptors for the large-file form).
TEST(CZipReader, ArchivesOfInfoZipAreReadWhole) {
    if (!HasCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    tests::TempSandbox sandbox;
    const std::string folder = sandbox.Temp().string();
    sandbox.Write("temp/a.txt", "hello world hello world\n");
    sandbox.Write("temp/b.bin", Noise(20000, 6));
    const struct {
        const char* what;
        const char* command;
        std::map<std::string, std::string> members; // member name and the file it holds
    } cases[] = {
        {"forced large-file form", "zip -q -fz made.zip a.txt b.bin", {{"a.txt", "a.txt"}, {"b.bin", "b.bin"}}},
        {"files streamed to a pipe", "zip -q - a.txt b.bin | cat > made.zip", {{"a.txt", "a.txt"}, {"b.bin", "b.bin"}}},
        {"standard input streamed to a pipe", "cat b.bin | zip -q - - | cat > made.zip", {{"-", "b.bin"}}},
        {"standard input streamed, large-file form forced",
         "cat a.txt | zip -q -fz - - | cat > made.zip",
         {{"-", "a.txt"}}},
    };
    for (const auto& c : cases) {
        // The old archive is removed first, because zip adds to an archive that already exists and
        // members of the case before would remain.
        const std::string command = "cd '" + folder + "' && rm -f made.zip && " + c.command;
        // A pipeline's exit status is that of its last command, cat, so a failing zip in the piped
        // cases shows only in the comparison below.
        ASSERT_EQ(std::system(command.c_str()), 0) << c.what;
        ScopedCapturingLogSink sink;
        const std::map<std::string, std::string> read = ReadWithReader(sandbox.Read("temp/made.zip"));
        std::map<std::string, std::string> expected;
        for (const auto& [name, source] : c.members) {
            // Input from a pipe has no file name, and zip calls it a dash; the table therefore
            // maps each member name to the file that supplied its bytes.
            expected[name] = sandbox.Read("temp/" + source);
        }
        EXPECT_EQ(read, expected) << c.what;
        EXPECT_TRUE(sink->messages.empty()) << c.what;
    }
}

// Only what cannot be read is refused, each with a line in the log; the members around it stay.
TEST(CZipReader, MembersThatCannotBeReadAreRefusedAloneWithALogLine) {
    // The header sizes given here contradict the single byte of data. The large-file form is
    // needed to write them, because 0x100000000, that is 2 to the power of 32, does not fit the
    // ordinary 32-bit field.
    const auto largeFile = [](uint64_t compressedSize, uint64_t uncompressedSize) {
        ZipMember m("bad", "x", 0);
        m.largeFile = true;
        m.compressedSize = compressedSize;
        m.uncompressedSize = uncompressedSize;
        return m;
    };
    std::string noLocalHeader = ZipArchiveWriter().addStored("bad", "x").addStored("good", "fine").write();
    // Breaks the signature of the first local header while the directory still points to it, so
    // the mismatch shows only when the member is opened.
    noLocalHeader[0] = 'X';
    const struct {
        const char* what;
        std::string bytes;
        int32_t members;
        const char* message; // at mount, or at the open of "bad"
    } cases[] = {
        {"a size beyond 32 bits",
         ZipArchiveWriter().add(largeFile(1, 0x100000000ull)).addStored("good", "fine").write(), 1,
         "Zip member is too large"},
        {"data beyond the archive",
         ZipArchiveWriter().add(largeFile(0x80000000ull, 1)).addStored("good", "fine").write(), 1,
         "Zip member runs past the end of the archive"},
        {"no local header where the directory says", noLocalHeader, 2, "Zip member has no local header"},
    };
    for (const auto& c : cases) {
        ScopedCapturingLogSink sink;
        Ptr<CZipReader> reader = ZipReaderOver(c.bytes);
        EXPECT_EQ(reader->getFileCount(), c.members) << c.what;
        EXPECT_EQ(reader->openFile("bad"), nullptr) << c.what;
        // One line covers mount and open together. The first two cases are refused at mount, so
        // bad is not in the table and its lookup adds no second line; the third is listed and is
        // refused at open.
        ASSERT_EQ(sink->messages.size(), 1u) << c.what;
        EXPECT_EQ(sink->messages[0].text, c.message) << c.what;
        EXPECT_EQ(sink->messages[0].hint, "bad") << c.what;
        Ptr<IReadFile> good = reader->openFile("good");
        ASSERT_NE(good, nullptr) << c.what;
        EXPECT_EQ(ReadWhole(*good), "fine") << c.what;
    }
}

TEST(CZipReader, ACentralDirectoryOutsideTheArchiveLeavesTheHeadersToScan) {
    std::string bytes = ZipArchiveWriter().addStored("one", "first").addDeflated("two", "second").write();
    // The end record has 22 bytes: the offset is at 16 to 19 and the comment length after it, so
    // the third byte from the end is the offset's highest byte. The offset becomes at least
    // 0x7F000000, and the reader falls back to the local headers, where it finds both members.
    bytes[bytes.size() - 3] = '\x7f'; // the directory's offset, far past the end
    ScopedCapturingLogSink sink;
    Ptr<CZipReader> reader = ZipReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 2);
    EXPECT_EQ(ReadWhole(*reader->openFile("two")), "second");
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].text, "Zip central directory lies outside the archive");
}

TEST(CZipReader, DamagedArchivesKeepTheMembersBeforeTheDamage) {
    ZipMember big("big", "y", 0);
    // The largest signed 32-bit value: adding the position of the data to it in a 32-bit int would
    // overflow, so this size also tries the arithmetic of the check against the end.
    big.compressedSize = big.uncompressedSize = 0x7FFFFFFF;
    // No central directory, so the members are found by scanning. The cut name keeps 30 + 3 + 5
    // bytes of the first member, the 30-byte header of the second and one letter of its name, 69
    // bytes in all.
    const std::string whole = ZipArchiveWriter().addStored("one", "first").addStored("two", Noise(100, 1)).write(false);
    const struct {
        const char* what;
        std::string bytes;
        int32_t members;
    } cases[] = {
        {"not a ZIP archive", "PK\x05\x06 and then something else", 0},
        {"shorter than a header", "PK\x03\x04", 0},
        {"the second member's data cut", whole.substr(0, whole.size() - 10), 1},
        {"the second member's name cut", whole.substr(0, 30 + 3 + 5 + 30 + 1), 1},
        {"a size past the end", ZipArchiveWriter().addStored("one", "x").add(big).write(), 1},
    };
    for (const auto& c : cases) {
        Ptr<CZipReader> reader = ZipReaderOver(c.bytes);
        EXPECT_EQ(reader->getFileCount(), c.members) << c.what;
        EXPECT_EQ(reader->openFile("two"), nullptr) << c.what;
        EXPECT_EQ(reader->openFile("big"), nullptr) << c.what;
    }
}

TEST(CZipReader, IsZipFileLooksAtTheStartAndKeepsThePosition) {
    const std::string zip = ZipArchiveWriter().addStored("a", "0123456789").write();
    const struct {
        std::string bytes;
        bool expected;
    } cases[] = {{zip, true}, {"PK\x03", false}, {"PK\x03\x05 rest", false}, {"", false}};
    for (const auto& c : cases) {
        Ptr<IReadFile> file =
            vantor::io::createMemoryReadFile(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), "f", false);
        // Starting in the middle shows that the check goes to the start of the file itself and
        // puts the position back afterwards; for the empty file the middle is 0.
        const int32_t middle = file->getSize() / 2;
        file->seek(middle);
        EXPECT_EQ(vantor::io::isZipFile(file.get()), c.expected) << c.bytes;
        EXPECT_EQ(file->getPos(), middle);
    }
    EXPECT_FALSE(vantor::io::isZipFile(nullptr));
}

// The archive file, or the pool clone, a pooled member reads through.
IReadFile* HandleOf(const Ptr<IReadFile>& member) {
    // The cast is unchecked, so it fits only members that read through a window onto the archive.
    // An inflated member is a memory file and must not come here.
    return static_cast<CLimitReadFile*>(member.get())->getUnderlyingFile();
}

int32_t HandleIdOf(const Ptr<IReadFile>& member) {
    // Needs a member opened from a reader with a pool, since this cast is unchecked too.
    return static_cast<CZipPoolReadFile*>(member.get())->getHandleId();
}

TEST(CZipReader, APoolServesMembersOpenAtOnceFromDistinctHandlesAndReusesFreedOnes) {
    const std::string bytes = ZipArchiveWriter()
                                  .addStored("a", "AAAA")
                                  .addStored("b", "BBBB")
                                  .addStored("c", "CCCC")
                                  .addStored("d", "DDDD")
                                  .write();
    // The first member reads through the archive file itself and the next two through clones, so
    // three open members make two clones.
    Ptr<CZipReader> reader = ZipReaderOver(bytes, true, true, 3);
    Ptr<IReadFile> a = reader->openFile("a");
    Ptr<IReadFile> b = reader->openFile("b");
    Ptr<IReadFile> c = reader->openFile("c");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<CZipPoolReadFile*>(a.get()), nullptr);
    EXPECT_EQ(HandleOf(a), reader->getArchiveFile());
    EXPECT_EQ(std::set<IReadFile*>({HandleOf(a), HandleOf(b), HandleOf(c)}).size(), 3u);
    EXPECT_EQ(reader->getPoolCloneCount(), 2);
    EXPECT_EQ(reader->getOpenCount(), 3);

    // Reads in turns: each window keeps its own place.
    EXPECT_EQ(ReadAll(*a, 2), "AA");
    EXPECT_EQ(ReadAll(*c, 2), "CC");
    EXPECT_EQ(ReadAll(*b, 4), "BBBB");
    // Asks for four bytes but a has two left after its first read of two; the reads of b and c in
    // between have not moved its place.
    EXPECT_EQ(ReadAll(*a, 4), "AA");

    // Kept as an address to compare with and not read through. Closing b gives the handle back,
    // and the clone stays in the pool for the next member.
    IReadFile* freed = HandleOf(b);
    const int32_t freedId = HandleIdOf(b);
    b = nullptr;
    Ptr<IReadFile> d = reader->openFile("d");
    EXPECT_EQ(HandleOf(d), freed);
    EXPECT_EQ(HandleIdOf(d), freedId);
    EXPECT_EQ(reader->getPoolCloneCount(), 2);
    EXPECT_EQ(ReadWhole(*d), "DDDD");
}

// Opens and closes members at random from a fixed seed. Up to five are open on a pool of 2, so the
// reader also has to serve more members than the pool size.
TEST(CZipReader, MembersClosedOutOfOrderNeverLeaveTwoOpenMembersOnOneHandle) {
    ZipArchiveWriter writer;
    for (int i = 0; i < 6; ++i) {
        writer.addStored("m" + std::to_string(i), std::string(16, static_cast<char>('a' + i)));
    }
    const std::string bytes = writer.write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes, true, true, 2);
    std::mt19937 generator(11);
    std::vector<std::pair<int, Ptr<IReadFile>>> open;
    for (int step = 0; step < 300; ++step) {
        // The test for an empty list comes first, since the modulo below would divide by zero.
        // With five open a member is always closed, otherwise an even draw decides.
        if (!open.empty() && (open.size() >= 5 || generator() % 2 == 0)) {
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(generator() % open.size()));
        } else {
            const int member = static_cast<int>(generator() % 6);
            open.emplace_back(member, reader->openFile(("m" + std::to_string(member)).c_str()));
            ASSERT_NE(open.back().second, nullptr);
        }
        std::set<IReadFile*> handles;
        for (const auto& [member, file] : open) {
            handles.insert(HandleOf(file));
        }
        // A set drops repeats, so equal sizes mean that no two open members share a handle, even
        // when the same member is open twice.
        ASSERT_EQ(handles.size(), open.size()) << "step " << step;
        ASSERT_EQ(reader->getOpenCount(), static_cast<int32_t>(open.size()));
        for (const auto& [member, file] : open) {
            // The position is reset because an earlier step may have read this member to its end.
            // Its 16 bytes are one letter, so a read through a wrong window would show at once.
            file->seek(0);
            ASSERT_EQ(ReadAll(*file, 16), std::string(16, static_cast<char>('a' + member)));
        }
    }
}

TEST(CZipReader, TrimmingReleasesTheUnusedClonesOnlyWhileTwoMembersAreOpen) {
    const std::string bytes = ZipArchiveWriter().addStored("a", "A").addStored("b", "B").addStored("c", "C").write();
    Ptr<CZipReader> reader = ZipReaderOver(bytes, true, true, 4);
    Ptr<IReadFile> a = reader->openFile("a");
    Ptr<IReadFile> b = reader->openFile("b");
    Ptr<IReadFile> c = reader->openFile("c");
    Ptr<IReadFile> d = reader->openFile("a");
    d = nullptr;
    c = nullptr;
    EXPECT_EQ(reader->getPoolCloneCount(), 3);
    // With a and b open, the clones that served c and d are unused and go: 3 - 2 leaves the one
    // that b reads through.
    EXPECT_EQ(reader->trimPool(), 2);
    EXPECT_EQ(reader->getPoolCloneCount(), 1);
    EXPECT_EQ(ReadWhole(*b), "B");

    b = nullptr; // its clone is free now, with one member open
    // With a single member open trimming does nothing, so the free clone stays in the pool.
    EXPECT_EQ(reader->trimPool(), 0);
    EXPECT_EQ(reader->getPoolCloneCount(), 1);
    EXPECT_EQ(ReadWhole(*a), "A");
}

TEST(CZipReader, OpenMembersOutliveTheirReader) {
    const std::string bytes = ZipArchiveWriter().addStored("s", "stored").addDeflated("d", "deflated").write();
    for (const int32_t poolSize : {0, 2}) {
        Ptr<CZipReader> reader = ZipReaderOver(bytes, true, true, poolSize);
        Ptr<IReadFile> stored = reader->openFile("s");
        Ptr<IReadFile> deflated = reader->openFile("d");
        // Drops the test's reference to the reader. The stored member still reads archive bytes
        // afterwards, so it has to hold what it reads through; the deflated one already has its
        // bytes in memory.
        reader = nullptr;
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(ReadWhole(*stored), "stored") << poolSize;
        EXPECT_EQ(ReadWhole(*deflated), "deflated") << poolSize;
    }
}

} // namespace

/*
 * Builds small pak archives in memory, some with a header or entry field deliberately falsified,
 * and checks which entries CPakReader lists, finds and opens. PakReaderOver wraps the archive's
 * bytes in a memory file and gives that to the reader, whose opened entries are windows onto the
 * same bytes. A damaged archive is expected to yield fewer entries or none, not a failed
 * construction, so those tests look at getFileCount first.
 */
#include "vantor/io/CPakReader.h"

#include "vantor/io/CMemoryReadFile.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/io/ReadAll.h"
#include "tools/vantor/PakArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tests::ReadAll;
using tools::PakArchiveWriter;
using vantor::Ptr;
using vantor::io::CPakReader;
using vantor::io::IReadFile;

// A reader over the archive's bytes, which must outlive it.
Ptr<CPakReader> PakReaderOver(const std::string& bytes, bool ignoreCase = true, bool ignorePaths = true) {
    // The local pointer lets go of the file on return, so the reader has to hold a reference of
    // its own.
    Ptr<IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "archive.pak", false);
    return Ptr<CPakReader>(new CPakReader(file.get(), ignoreCase, ignorePaths));
}

TEST(CPakReader, EntriesAreServedAsWindowsNamedWithTheirSimpleNames) {
    const std::string bytes =
        PakArchiveWriter().add("Maps/Level1.BIN", "level one").add("readme", "hello").add("empty", "").write();
    Ptr<CPakReader> reader = PakReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 3);
    // The name asked for is folded like the stored ones: a backslash separates directories as a
    // slash does, and case is ignored.
    const auto* entry = reader->getEntry(reader->findFile("MAPS\\LEVEL1.bin"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->pakFileName, "maps/level1.bin");
    EXPECT_EQ(entry->simpleFileName, "level1.bin");
    EXPECT_EQ(entry->path, "maps/");

    Ptr<IReadFile> file = reader->openFile("level1.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->getFileName(), "level1.bin");
    EXPECT_STREQ(file->getFullPath(), "archive.pak/level1.bin");
    // Asking for 100 bytes yields nine: the window ends with its entry and does not run on into
    // the next one's "hello".
    EXPECT_EQ(ReadAll(*file, 100), "level one");
    EXPECT_EQ(ReadAll(*reader->openFile("readme"), 100), "hello");
    // An empty entry still opens, as a file of size 0; a null result is kept for names that are
    // not in the archive.
    EXPECT_EQ(reader->openFile("empty")->getSize(), 0);
    EXPECT_EQ(reader->openFile("missing"), nullptr);
}

TEST(CPakReader, TheDirectoryLengthCountsWholeRecordsOnly) {
    const std::string content = "0123456789";
    // A directory record takes 64 bytes and the count is the length divided by 64, rounded down:
    // 127 / 64 gives 1, and the 63 bytes left over are ignored.
    const struct {
        uint32_t length;
        int32_t entries;
    } cases[] = {{0, 0}, {63, 0}, {64, 1}, {127, 1}, {128, 2}};
    for (const auto& c : cases) {
        const std::string bytes =
            PakArchiveWriter().add("a", content).add("b", content).setDirectoryLength(c.length).write();
        Ptr<CPakReader> reader = PakReaderOver(bytes);
        EXPECT_EQ(reader->getFileCount(), c.entries) << c.length;
    }
}

TEST(CPakReader, AFiftySixCharacterNameIsReadWhole) {
    // The name fills its whole field, 64 bytes less 4 each for offset and length, so no
    // terminating zero follows it and the reader must stop by length.
    const std::string name(56, 'n');
    const std::string bytes = PakArchiveWriter().add(name, "long").write();
    Ptr<CPakReader> reader = PakReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 1);
    EXPECT_EQ(std::string(reader->getEntry(0)->pakFileName), name);
    // The first content follows the 12-byte header directly: four bytes of tag, then the
    // directory's offset and length.
    EXPECT_EQ(reader->getEntry(0)->offset, 12u);
    EXPECT_EQ(reader->getEntry(0)->length, 4u);
}

TEST(CPakReader, EntriesThatFoldToOneSimpleNameAreBothKeptAndOneIsFound) {
    const std::string bytes = PakArchiveWriter().add("Sound/Shot.wav", "first").add("shot.wav", "second").write();
    Ptr<CPakReader> reader = PakReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 2);
    EXPECT_EQ(reader->getEntry(0)->simpleFileName, "shot.wav");
    EXPECT_EQ(reader->getEntry(1)->simpleFileName, "shot.wav");
    Ptr<IReadFile> file = reader->openFile("SHOT.WAV");
    ASSERT_NE(file, nullptr);
    const std::string content = ReadAll(*file, 10);
    // Which of two equal names is found is left open, so a change in how entries are sorted or
    // searched does not break this test.
    EXPECT_TRUE(content == "first" || content == "second") << content;
}

TEST(CPakReader, EitherTagByteAcceptsTheArchive) {
    // An archive is turned away only when the first and second tag bytes are both wrong: PXCK
    // passes on its P, XACK on its A. The comparison is case-sensitive, so "pack" fails.
    const struct {
        const char* tag;
        int32_t entries;
    } cases[] = {{"PACK", 1}, {"PXCK", 1}, {"XACK", 1}, {"XXCK", 0}, {"pack", 0}};
    for (const auto& c : cases) {
        const std::string bytes = PakArchiveWriter().add("a", "x").setTag(c.tag).write();
        EXPECT_EQ(PakReaderOver(bytes)->getFileCount(), c.entries) << c.tag;
    }
}

TEST(CPakReader, OpeningAnEntryTwiceGivesIndependentWindows) {
    const std::string bytes = PakArchiveWriter().add("a", "abcdefgh").write();
    Ptr<CPakReader> reader = PakReaderOver(bytes);
    Ptr<IReadFile> first = reader->openFile("a");
    Ptr<IReadFile> second = reader->openFile("a");
    EXPECT_EQ(ReadAll(*first, 3), "abc");
    EXPECT_EQ(ReadAll(*second, 2), "ab");
    // The first window goes on at its own position 3, unmoved by the two bytes read through the
    // second.
    EXPECT_EQ(ReadAll(*first, 3), "def");
    // A window must keep the archive file alive by itself, since it is read on after the reader is
    // gone.
    reader = nullptr;
    EXPECT_EQ(ReadAll(*second, 10), "cdefgh");
}

TEST(CPakReader, OffsetsAndSizesOutsideTheFileAreRefused) {
    // A bad entry is left out alone and "good" stays, while a bad directory or header empties the
    // list. The offset 0xFFFFFFC0 plus one record of 64 bytes is exactly 2^32, which wraps to 0 in
    // 32 bits, so a range check done in that width would let it through.
    const struct {
        const char* what;
        std::string bytes;
        int32_t entries;
    } cases[] = {
        {"an entry's size past the end",
         PakArchiveWriter().add("good", "g").add({"bad", "b", std::nullopt, 1000}).write(), 1},
        {"an entry's offset past the end",
         PakArchiveWriter().add("good", "g").add({"bad", "b", 0xFFFFFFF0, std::nullopt}).write(), 1},
        {"a directory past the end", PakArchiveWriter().add("good", "g").setDirectoryLength(640).write(), 0},
        {"a directory offset near 2^32", PakArchiveWriter().add("good", "g").setDirectoryOffset(0xFFFFFFC0).write(), 0},
        {"a header cut short", "PACK\x0c", 0},
    };
    for (const auto& c : cases) {
        vantor::testing::ScopedCapturingLogSink sink;
        Ptr<CPakReader> reader = PakReaderOver(c.bytes);
        EXPECT_EQ(reader->getFileCount(), c.entries) << c.what;
        EXPECT_EQ(reader->openFile("bad"), nullptr) << c.what;
    }
}

TEST(CPakReader, ANullFileGivesAnEmptyReader) {
    CPakReader reader(nullptr, true, true);
    EXPECT_EQ(reader.getFileCount(), 0);
    EXPECT_EQ(reader.findFile("a"), -1);
}

} // namespace

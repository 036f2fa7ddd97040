/*
 * Proves that archives built by CustomPakWriter come back through CCustomPakReader with their
 * names and contents, and that DescrambleBytes undoes tools::ScrambleBytes. A test writes an
 * archive into a string, ReaderOver opens it through a memory file, and OpenPakEntry and
 * PakEntryNames turn the results into strings that can be compared. Fixed byte vectors tie the
 * scrambler to existing packs, since a round trip alone would still pass if both directions
 * changed together. Archives with damaged headers, directories or data check which entries survive
 * and what GetDamage reports.
 */
#include "Data/CCustomPakReader.h"
#include "Data/DescrambleBytes.h"
#include "Data/PackScrambleKey.h"

#include "vantor/io/CMemoryReadFile.h"

#include "tests/vantor/io/ReadAll.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/data/ScrambleBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tests::ReadAll;
using tools::CustomPakWriter;
using vantor::Ptr;
using vantor::io::IReadFile;

// A reader over the archive's bytes, which must outlive it.
Ptr<CCustomPakReader> ReaderOver(const std::string& bytes, bool ignoreCase = true, bool ignorePaths = true,
                                 bool ownHandles = false) {
    Ptr<IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "pack.bka", false);
    return Ptr<CCustomPakReader>(new CCustomPakReader(file.get(), ignoreCase, ignorePaths, ownHandles));
}

// A missing entry gives "<null>" and an empty one gives "", so the two cannot be confused. One
// byte more than the size is asked for, so a file that reads on past its end would show up as a
// longer string.
std::string OpenPakEntry(CCustomPakReader& reader, const char* name) {
    Ptr<IReadFile> file = reader.OpenFile(name);
    return file != nullptr ? ReadAll(*file, file->getSize() + 1) : "<null>";
}

// The names are listed in the order of the reader's directory, which need not be the order in
// which they were added.
std::vector<std::string> PakEntryNames(const CCustomPakReader& reader) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < reader.GetEntryCount(); ++i) {
        names.emplace_back(reader.GetEntry(i).name);
    }
    return names;
}

TEST(DescrambleBytes, RestoresWhatTheWriterScrambledForEveryTailLength) {
    // Data is scrambled in words of four bytes with a shorter tail, so lengths 0 to 11 cover none,
    // one and two whole words, each with tails of 0 to 3 bytes.
    for (std::size_t length = 0; length <= 11; ++length) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) {
            // Steps of 7 through the 26 letters give a, h, o, v, c and so on. No letter repeats
            // within 11 characters, so swapped or repeated bytes are noticed.
            plain.push_back(static_cast<char>('a' + i * 7 % 26));
        }
        // Besides the seed of the packs, the smallest and the largest 32-bit seeds are tried.
        for (const uint32_t seed : {PackScramble::kSeed, 0u, 0xFFFFFFFFu}) {
            const std::string scrambled = tools::ScrambleBytes(plain, seed);
            ASSERT_EQ(scrambled.size(), length);
            // Shorter texts are left out: an empty one must equal its scrambled form, and one of a
            // few bytes might do so by chance.
            if (length >= 4) {
                EXPECT_NE(scrambled, plain) << length;
            }
            std::string restored(length, '\0');
            DescrambleBytes(scrambled.data(), length, restored.data(), seed);
            EXPECT_EQ(restored, plain) << "length " << length << " seed " << seed;
            // In place, as the reader restores its name table.
            std::string inPlace = scrambled;
            // Source and target are the same buffer here, so DescrambleBytes must not need
            // scrambled bytes that it has already overwritten.
            DescrambleBytes(inPlace.data(), length, inPlace.data(), seed);
            EXPECT_EQ(inPlace, plain);
        }
    }
}

// The scrambled forms of existing packs: a change of the scrambler's constants must fail here, not
// only make every pack built before it unreadable.
TEST(DescrambleBytes, FixedVectorsPinTheScrambler) {
    // Two hexadecimal digits make one byte, so "ba0d" becomes 0xBA and 0x0D. The text needs an
    // even number of digits, and stoi throws if a pair does not start with one.
    const auto fromHex = [](const std::string& hex) {
        std::string bytes;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        return bytes;
    };
    // The lengths 1, 2, 3, 8 and 11 cover tails of every size and a text without a tail.
    // "actors.bdae" and "abc" appear under two seeds, which shows that the seed changes the
    // result.
    const struct {
        const char* plain;
        uint32_t seed;
        const char* scrambled;
    } cases[] = {
        {"actors.bdae", PackScramble::kSeed, "ba0d1dc9d49dc7c1429b7b"},
        {"sprites.bka", PackScramble::kSeed, "2a952df9e5849fb572cb5b"},
        {"lut3.bka", PackScramble::kSeed, "d0bd1d29d9ed82d5"},
        {"abc", PackScramble::kSeed, "eceea4"},
        {"a", 0, "d0"},
        {"ab", 0, "370d"},
        {"abc", 0, "c30d74"},
        {"actors.bdae", 0, "f8b03bbac53dac69e067f7"},
    };
    for (const auto& c : cases) {
        const std::string scrambled = fromHex(c.scrambled);
        std::string restored(scrambled.size(), '\0');
        DescrambleBytes(scrambled.data(), scrambled.size(), restored.data(), c.seed);
        EXPECT_EQ(restored, c.plain) << c.scrambled;
        // Both directions are compared with the fixed bytes, so the writer and the reader cannot
        // drift away from existing packs together.
        EXPECT_EQ(tools::ScrambleBytes(c.plain, c.seed), scrambled) << c.plain;
    }
    EXPECT_EQ(PackScramble::kSeed, 0x7A3C19E5u);
}

// The reader restores many separate pieces, so no key state may carry over from one call to the
// next; if it did, the second result would differ from the first.
TEST(DescrambleBytes, EveryCallStartsAfreshFromItsSeed) {
    const std::string scrambled = tools::ScrambleBytes("actors.bdae", PackScramble::kSeed);
    std::string first(scrambled.size(), '\0');
    std::string second(scrambled.size(), '\0');
    DescrambleBytes(scrambled.data(), scrambled.size(), first.data(), PackScramble::kSeed);
    DescrambleBytes(scrambled.data(), scrambled.size(), second.data(), PackScramble::kSeed);
    EXPECT_EQ(first, "actors.bdae");
    EXPECT_EQ(second, first);
}

TEST(CCustomPakReader, NamesAreStoredScrambledAndEntriesOpenRestored) {
    const std::string bytes = CustomPakWriter()
                                  .add("sprites.bsprite", "plain bytes")
                                  .add("strings.bin", "scrambled bytes", true)
                                  .add("empty.txt", "")
                                  .write();
    // Neither the names nor the scrambled data stand in the file in plain.
    EXPECT_EQ(bytes.find("sprites.bsprite"), std::string::npos);
    // Only strings.bin was added with the scramble flag, so the content "plain bytes" is not
    // searched for.
    EXPECT_EQ(bytes.find("scrambled bytes"), std::string::npos);

    Ptr<CCustomPakReader> reader = ReaderOver(bytes);
    ASSERT_EQ(reader->GetEntryCount(), 3);
    // The directory is sorted by name: empty.txt was added last but comes first.
    EXPECT_EQ(PakEntryNames(*reader), (std::vector<std::string>{"empty.txt", "sprites.bsprite", "strings.bin"}));
    EXPECT_EQ(OpenPakEntry(*reader, "sprites.bsprite"), "plain bytes");
    EXPECT_EQ(OpenPakEntry(*reader, "strings.bin"), "scrambled bytes");
    EXPECT_EQ(OpenPakEntry(*reader, "empty.txt"), "");
    EXPECT_EQ(OpenPakEntry(*reader, "missing.txt"), "<null>");
    // With three entries the valid indices are 0 to 2, so -1 and 3 are the nearest ones outside. A
    // null name is answered with -1, like a name that is not found.
    EXPECT_EQ(reader->FindEntry(nullptr), -1);
    EXPECT_EQ(reader->OpenEntry(-1), nullptr);
    EXPECT_EQ(reader->OpenEntry(3), nullptr);

    Ptr<IReadFile> file = reader->OpenFile("strings.bin");
    EXPECT_STREQ(file->getFileName(), "strings.bin");
    // The bytes of a scrambled entry differ from those in the archive, so the opened file serves a
    // restored copy from memory.
    EXPECT_TRUE(file->isMemoryFile());
    EXPECT_STREQ(reader->OpenFile("sprites.bsprite")->getFileName(), "sprites.bsprite");
}

TEST(CCustomPakReader, LookupsFoldCaseAndDropFoldersAsTheFlagsSay) {
    const std::string bytes = CustomPakWriter().add("Wall.TGA", "wall").add("floor.tga", "floor").write();
    // With ignorePaths everything up to the last slash or backslash is dropped, so "a/b\FLOOR.TGA"
    // is looked up as FLOOR.TGA, and ignoreCase then matches it to floor.tga. Without ignorePaths
    // the folder stays part of the name and the lookup fails.
    const struct {
        bool ignoreCase;
        bool ignorePaths;
        const char* request;
        const char* expected;
    } cases[] = {
        {true, true, "Textures\\Wall.TGA", "wall"},
        {true, true, "textures/WALL.tga", "wall"},
        {true, true, "a/b\\FLOOR.TGA", "floor"},
        {true, false, "textures/wall.tga", "<null>"},
        {true, false, "WALL.TGA", "wall"},
        {false, true, "Textures/Wall.TGA", "wall"},
        {false, true, "Textures/wall.tga", "<null>"},
        {false, false, "Wall.TGA", "wall"},
        {false, false, "wall.tga", "<null>"},
    };
    for (const auto& c : cases) {
        // Both flags are fixed when the reader is constructed, so each case needs its own reader
        // over the same bytes.
        Ptr<CCustomPakReader> reader = ReaderOver(bytes, c.ignoreCase, c.ignorePaths);
        EXPECT_EQ(OpenPakEntry(*reader, c.request), c.expected)
            << c.request << " case " << c.ignoreCase << " paths " << c.ignorePaths;
    }
}

TEST(CCustomPakReader, ManyEntriesAddedInAnyOrderAreAllFound) {
    CustomPakWriter writer;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        // 17 and 40 share no factor, so each number from 0 to 39 comes up exactly once but out of
        // order: 0, 17, 34, 11 and so on. Every third entry is scrambled, which mixes both kinds
        // in one archive.
        names.push_back("entry" + std::to_string((i * 17) % 40) + ".bin");
        writer.add(names.back(), "content of " + names.back(), i % 3 == 0);
    }
    const std::string bytes = writer.write();
    Ptr<CCustomPakReader> reader = ReaderOver(bytes);
    ASSERT_EQ(reader->GetEntryCount(), 40);
    for (const std::string& name : names) {
        EXPECT_EQ(OpenPakEntry(*reader, name.c_str()), "content of " + name);
    }
    // A directory of one entry is searched as well.
    const std::string single = CustomPakWriter().add("only.bin", "only").write();
    // single is a named string because its bytes are still read while the entry is opened; the
    // reader itself lasts until the end of this statement.
    EXPECT_EQ(OpenPakEntry(*ReaderOver(single), "only.bin"), "only");
}

TEST(CCustomPakReader, PlainEntriesOpenedTogetherReadTheirOwnBytes) {
    const std::string bytes = CustomPakWriter().add("a.bin", "aaaaaaaa").add("b.bin", "bbbbbbbb").write();
    // The same reads must work whether or not the reader is asked for own handles.
    for (const bool ownHandles : {false, true}) {
        Ptr<CCustomPakReader> reader = ReaderOver(bytes, true, true, ownHandles);
        Ptr<IReadFile> a = reader->OpenFile("a.bin");
        Ptr<IReadFile> b = reader->OpenFile("b.bin");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(ReadAll(*a, 4), "aaaa");
        EXPECT_EQ(ReadAll(*b, 4), "bbbb");
        // The reads alternate, so each file must keep its own position: a goes on at its fifth
        // byte although b was read in between. Of the 100 bytes asked for, only the remaining 4
        // come back.
        EXPECT_EQ(ReadAll(*a, 100), "aaaa");
        EXPECT_EQ(ReadAll(*b, 100), "bbbb");
    }
}

TEST(CCustomPakReader, ATableWithoutItsLastZeroByteCutsTheLastName) {
    const std::string bytes =
        CustomPakWriter().add("first.bin", "1").add("second.bin", "2").dropLastTerminator().write();
    Ptr<CCustomPakReader> reader = ReaderOver(bytes);
    ASSERT_EQ(reader->GetEntryCount(), 2);
    EXPECT_STREQ(reader->GetEntry(0).name, "first.bin");
    // The last name loses its last byte; its whole words still restore.
    const std::string last = reader->GetEntry(1).name;
    // The name has 10 characters, but the last byte of the table is taken as its terminator, which
    // leaves 9. The first 8 are two whole words. The ninth is not compared, because a tail of one
    // byte scrambles differently from a tail of two: with seed 0, "a" gives d0 but "ab" starts
    // with 37.
    EXPECT_EQ(last.size(), 9u);
    EXPECT_EQ(last.substr(0, 8), "second.b");
    EXPECT_EQ(OpenPakEntry(*reader, "second.bin"), "<null>");
}

// Damaged packs: each gives an empty reader (or leaves out the damaged entry) instead of reading
// outside the file or the name table.
TEST(CCustomPakReader, DamagedDirectoriesFailCleanlyAndSayWhatIsDamaged) {
    // An empty optional leaves the writer's own value in place, so each case damages just the
    // field it names. The content is "data" throughout, which is what surviving entries are
    // compared with.
    const auto entry = [](const char* name, std::optional<uint32_t> offset, std::optional<uint32_t> size,
                          std::optional<uint32_t> nameOffset) {
        CustomPakWriter::Entry e;
        e.name = name;
        e.content = "data";
        e.offset = offset;
        e.size = size;
        e.nameOffset = nameOffset;
        return e;
    };
    // The layout is a 16-byte header, two entries of 16 bytes and the names from byte 48. Cutting
    // at 10, 30 and 52 thus ends inside the header, the first entry and the first name. Dropping
    // the last 2 bytes harms only the data of b.bin.
    const std::string good = CustomPakWriter().add("a.bin", "data").add("b.bin", "data").write();
    const struct {
        const char* what;
        // An archive contains zero bytes, so it is kept as a std::string with its length and not
        // as a C string.
        std::string bytes;
        // The entries expected to survive. Damage to the header, the entry count or the name table
        // leaves none, while a single entry whose data lies outside the file is dropped alone and
        // the damage is still reported.
        std::vector<std::string> names;
        EPackDamage damage;
    } cases[] = {
        {"no entries", CustomPakWriter().write(), {}, EPackDamage::DamagedHeader},
        {"count 0", CustomPakWriter().add("a.bin", "x").setEntryCount(0).write(), {}, EPackDamage::DamagedHeader},
        {"negative count",
         CustomPakWriter().add("a.bin", "x").setEntryCount(-5).write(),
         {},
         EPackDamage::DamagedHeader},
        {"count beyond the file",
         CustomPakWriter().add("a.bin", "x").setEntryCount(0x7FFFFFFF).write(),
         {},
         EPackDamage::DamagedDirectory},
        {"count one too many",
         CustomPakWriter().add("a.bin", "x").setEntryCount(2).write(),
         {},
         EPackDamage::DamagedDirectory},
        {"empty name table",
         CustomPakWriter().add("a.bin", "x").setNameTableBounds(48, 48).write(),
         {},
         EPackDamage::DamagedHeader},
        {"negative name table",
         CustomPakWriter().add("a.bin", "x").setNameTableBounds(48, 10).write(),
         {},
         EPackDamage::DamagedHeader},
        {"name table beyond the file",
         CustomPakWriter().add("a.bin", "x").setNameTableBounds(0, 0x7FFFFFF0).write(),
         {},
         EPackDamage::DamagedDirectory},
        {"cut in the entries", good.substr(0, 30), {}, EPackDamage::DamagedDirectory},
        {"cut in the names", good.substr(0, 52), {}, EPackDamage::DamagedDirectory},
        {"cut header", good.substr(0, 10), {}, EPackDamage::DamagedHeader},
        {"name offset beyond the table",
         CustomPakWriter().add(entry("a.bin", {}, {}, 0)).add(entry("b.bin", {}, {}, 500)).write(),
         {},
         EPackDamage::DamagedDirectory},
        {"name offsets out of order",
         CustomPakWriter().add(entry("a.bin", {}, {}, 6)).add(entry("b.bin", {}, {}, 0)).write(),
         {},
         EPackDamage::DamagedDirectory},
        {"two names at one offset",
         CustomPakWriter().add(entry("a.bin", {}, {}, 0)).add(entry("b.bin", {}, {}, 0)).write(),
         {},
         EPackDamage::DamagedDirectory},
        {"data beyond the file",
         CustomPakWriter().add(entry("a.bin", 0xFFFFFFF0u, {}, {})).add("b.bin", "data").write(),
         {"b.bin"},
         EPackDamage::DamagedDirectory},
        {"size beyond the file",
         CustomPakWriter().add(entry("a.bin", {}, 0x7FFFFFFFu, {})).add("b.bin", "data").write(),
         {"b.bin"},
         EPackDamage::DamagedDirectory},
        {"data cut off", good.substr(0, good.size() - 2), {"a.bin"}, EPackDamage::DamagedDirectory},
    };
    // The undamaged archive must report None, or the damage reported below would prove nothing.
    EXPECT_EQ(ReaderOver(good)->GetDamage(), EPackDamage::None);
    for (const auto& c : cases) {
        Ptr<CCustomPakReader> reader = ReaderOver(c.bytes);
        EXPECT_EQ(PakEntryNames(*reader), c.names) << c.what;
        EXPECT_EQ(reader->GetDamage(), c.damage) << c.what;
        for (const std::string& name : c.names) {
            EXPECT_EQ(OpenPakEntry(*reader, name.c_str()), "data") << c.what;
        }
    }
}

TEST(CCustomPakReader, ANameWhoseTerminatorIsDamagedStillEndsAtItsTerminator) {
    std::string bytes = CustomPakWriter().add("a.bin", "1").add("b.bin", "2").write();
    // The zero bytes after both names: after the 16-byte header and two entries.
    bytes[48 + 5] = 'X';
    // The names start at 48, after 16 + 2 * 16 bytes. "a.bin" fills bytes 0 to 4 of the table with
    // its zero at 5, and "b.bin" fills 6 to 10 with its zero at 11. Where a name ends follows from
    // the offsets and the table's end, so the overwritten zeros do no harm.
    bytes[48 + 11] = 'Y';
    Ptr<CCustomPakReader> reader = ReaderOver(bytes);
    EXPECT_EQ(PakEntryNames(*reader), (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST(CCustomPakReader, ANullFileGivesAnEmptyReader) {
    Ptr<CCustomPakReader> reader(new CCustomPakReader(nullptr, true, true, false));
    // A null file is accepted by the constructor and acts like an archive without entries, so
    // callers can look names up without a check of their own.
    EXPECT_EQ(reader->GetEntryCount(), 0);
    EXPECT_EQ(reader->OpenFile("a.bin"), nullptr);
}

} // namespace

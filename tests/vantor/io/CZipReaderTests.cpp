#include "vantor/io/CZipReader.h"

#include "vantor/io/CLimitReadFile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CZipPoolReadFile.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/io/ReadAll.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// A reader over the archive's bytes, which must outlive it.
Ptr<CZipReader> ReaderOver(const std::string& bytes, bool ignoreCase = true, bool ignorePaths = true,
                           int32_t poolSize = 0) {
    Ptr<IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "archive.zip", false);
    return Ptr<CZipReader>(new CZipReader(file.get(), ignoreCase, ignorePaths, poolSize));
}

std::string ReadWhole(IReadFile& file) {
    return ReadAll(file, file.getSize() + 1);
}

std::string SimpleNameOf(const CZipReader& reader, int32_t index) {
    const auto* entry = reader.getEntry(index);
    return entry != nullptr ? std::string(entry->simpleFileName) : "<none>";
}

TEST(CZipReader, LookupsFoldCaseAndSeparatorsWhenTheArchiveIgnoresThem) {
    const std::string bytes = ZipArchiveWriter().addStored("B.txt", "bee").addStored("a/c.txt", "sea").write();
    Ptr<CZipReader> reader = ReaderOver(bytes);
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
    Ptr<CZipReader> reader = ReaderOver(bytes, false, false);
    EXPECT_EQ(SimpleNameOf(*reader, reader->findFile("a/c.txt")), "a/c.txt");
    EXPECT_EQ(reader->findFile("c.txt"), -1);
    EXPECT_EQ(reader->findFile("a\\c.txt"), -1);
    EXPECT_EQ(reader->findFile("b.txt"), -1);
    EXPECT_EQ(SimpleNameOf(*reader, reader->findFile("B.txt")), "B.txt");
}

TEST(CZipReader, TheTableIsSortedByteWiseWithShorterNamesFirst) {
    ZipArchiveWriter writer;
    for (const char* name : {"zz", "ab", "a", "b/ab", "_", "Z"}) {
        writer.addStored(name, name);
    }
    const std::string bytes = writer.write();
    Ptr<CZipReader> reader = ReaderOver(bytes, false, false);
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
    Ptr<CZipReader> reader = ReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 1);
    EXPECT_EQ(reader->getEntry(0)->simpleFileName, "");
    EXPECT_EQ(reader->getEntry(0)->path, "");
}

TEST(CZipReader, StoredMembersAreWindowsAndDeflatedOnesAreInflatedIntoMemory) {
    const std::string text(5000, 'x');
    const std::string noise = Noise(70000, 3);
    ZipMember withExtra("dir/extra.bin", "after the extra field");
    withExtra.extraField = std::string(9, '\x7f');
    const std::string bytes = ZipArchiveWriter()
                                  .addStored("Stored.TXT", text)
                                  .addDeflated("dir/Noise.bin", noise)
                                  .addDeflated("empty", "")
                                  .add(withExtra)
                                  .write();
    Ptr<CZipReader> reader = ReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 4);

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
    EXPECT_EQ(empty->getSize(), 0);
    Ptr<IReadFile> extra = reader->openFile("extra.bin");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(ReadWhole(*extra), "after the extra field");
}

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
        Ptr<CZipReader> reader = ReaderOver(bytes);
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
    deflated.dataDescriptor = stored.dataDescriptor = bare.dataDescriptor = true;
    stored.descriptorSignature = bare.descriptorSignature = false;
    writer.add(deflated).add(stored).add(bare);
    writer.addStored("last", "plain member after them");
    const std::string bytes = writer.write();
    Ptr<CZipReader> reader = ReaderOver(bytes);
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
    const std::string bytes = writer.write(false);
    Ptr<CZipReader> reader = ReaderOver(bytes);
    ASSERT_EQ(reader->getFileCount(), 1);
    EXPECT_EQ(SimpleNameOf(*reader, 0), "first");
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].hint, "streamed");
}

TEST(CZipReader, DamagedArchivesKeepTheMembersBeforeTheDamage) {
    ZipMember big("big", "y", 0);
    big.compressedSize = big.uncompressedSize = 0x7FFFFFFF;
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
        Ptr<CZipReader> reader = ReaderOver(c.bytes);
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
        const int32_t middle = file->getSize() / 2;
        file->seek(middle);
        EXPECT_EQ(vantor::io::isZipFile(file.get()), c.expected) << c.bytes;
        EXPECT_EQ(file->getPos(), middle);
    }
    EXPECT_FALSE(vantor::io::isZipFile(nullptr));
}

// The archive file, or the pool clone, a pooled member reads through.
IReadFile* HandleOf(const Ptr<IReadFile>& member) {
    return static_cast<CLimitReadFile*>(member.get())->getUnderlyingFile();
}

int32_t HandleIdOf(const Ptr<IReadFile>& member) {
    return static_cast<CZipPoolReadFile*>(member.get())->getHandleId();
}

TEST(CZipReader, APoolServesMembersOpenAtOnceFromDistinctHandlesAndReusesFreedOnes) {
    const std::string bytes = ZipArchiveWriter()
                                  .addStored("a", "AAAA")
                                  .addStored("b", "BBBB")
                                  .addStored("c", "CCCC")
                                  .addStored("d", "DDDD")
                                  .write();
    Ptr<CZipReader> reader = ReaderOver(bytes, true, true, 3);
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
    EXPECT_EQ(ReadAll(*a, 4), "AA");

    IReadFile* freed = HandleOf(b);
    const int32_t freedId = HandleIdOf(b);
    b = nullptr;
    Ptr<IReadFile> d = reader->openFile("d");
    EXPECT_EQ(HandleOf(d), freed);
    EXPECT_EQ(HandleIdOf(d), freedId);
    EXPECT_EQ(reader->getPoolCloneCount(), 2);
    EXPECT_EQ(ReadWhole(*d), "DDDD");
}

TEST(CZipReader, MembersClosedOutOfOrderNeverLeaveTwoOpenMembersOnOneHandle) {
    ZipArchiveWriter writer;
    for (int i = 0; i < 6; ++i) {
        writer.addStored("m" + std::to_string(i), std::string(16, static_cast<char>('a' + i)));
    }
    const std::string bytes = writer.write();
    Ptr<CZipReader> reader = ReaderOver(bytes, true, true, 2);
    std::mt19937 generator(11);
    std::vector<std::pair<int, Ptr<IReadFile>>> open;
    for (int step = 0; step < 300; ++step) {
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
        ASSERT_EQ(handles.size(), open.size()) << "step " << step;
        ASSERT_EQ(reader->getOpenCount(), static_cast<int32_t>(open.size()));
        for (const auto& [member, file] : open) {
            file->seek(0);
            ASSERT_EQ(ReadAll(*file, 16), std::string(16, static_cast<char>('a' + member)));
        }
    }
}

TEST(CZipReader, TrimmingReleasesTheUnusedClonesOnlyWhileTwoMembersAreOpen) {
    const std::string bytes = ZipArchiveWriter().addStored("a", "A").addStored("b", "B").addStored("c", "C").write();
    Ptr<CZipReader> reader = ReaderOver(bytes, true, true, 4);
    Ptr<IReadFile> a = reader->openFile("a");
    Ptr<IReadFile> b = reader->openFile("b");
    Ptr<IReadFile> c = reader->openFile("c");
    Ptr<IReadFile> d = reader->openFile("a");
    d = nullptr;
    c = nullptr;
    EXPECT_EQ(reader->getPoolCloneCount(), 3);
    EXPECT_EQ(reader->trimPool(), 2);
    EXPECT_EQ(reader->getPoolCloneCount(), 1);
    EXPECT_EQ(ReadWhole(*b), "B");

    b = nullptr; // its clone is free now, with one member open
    EXPECT_EQ(reader->trimPool(), 0);
    EXPECT_EQ(reader->getPoolCloneCount(), 1);
    EXPECT_EQ(ReadWhole(*a), "A");
}

TEST(CZipReader, OpenMembersOutliveTheirReader) {
    const std::string bytes = ZipArchiveWriter().addStored("s", "stored").addDeflated("d", "deflated").write();
    for (const int32_t poolSize : {0, 2}) {
        Ptr<CZipReader> reader = ReaderOver(bytes, true, true, poolSize);
        Ptr<IReadFile> stored = reader->openFile("s");
        Ptr<IReadFile> deflated = reader->openFile("d");
        reader = nullptr;
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(ReadWhole(*stored), "stored") << poolSize;
        EXPECT_EQ(ReadWhole(*deflated), "deflated") << poolSize;
    }
}

} // namespace

/*
 * Builds small scrambled archives in memory, damages or cuts some of them, and checks what the
 * reader lists, opens and reports. Most tests follow one path: a writer is given members and turns
 * them into bytes for a particular archive name, a helper wraps those bytes in a memory file under
 * a name, and members are then opened through the reader and compared with what went in. The name
 * given to the writer and the one given to the reader have to agree, because the headers are
 * scrambled with it. The last tests share one reader between threads and check the detection
 * function against files on disk.
 */
#include "Data/CScrambledZipReader.h"

#include "vantor/io/CMemoryReadFile.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/io/ReadAll.h"
#include "tools/data/ScrambledZipWriter.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using tests::ReadAll;
using tools::ScrambledZipWriter;
using vantor::Ptr;
using vantor::io::IReadFile;
using Member = ScrambledZipWriter::Member;

// Used both for writing and as the default name for reading, so the headers restore unless a test
// passes another name.
constexpr const char* kArchiveName = "menus.bka";

// A reader over the archive's bytes (which must outlive it), opened under the given file name.
Ptr<CScrambledZipReader> ScrambledReaderOver(const std::string& bytes, const char* name = kArchiveName,
                                             bool ignoreCase = true, bool ignorePaths = true) {
    Ptr<IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), name, false);
    // The local Ptr lets go of the file on return, while the tests open members afterwards, so the
    // reader has to keep the file alive itself.
    return Ptr<CScrambledZipReader>(new CScrambledZipReader(file.get(), ignoreCase, ignorePaths, true));
}

std::string OpenZipEntry(CScrambledZipReader& reader, const char* name) {
    Ptr<IReadFile> file = reader.OpenFile(name);
    // The marker separates a failed open from an empty member, which comes back as an empty
    // string.
    return file != nullptr ? ReadAll(*file, file->getSize() + 1) : "<null>";
}

std::vector<std::string> ZipEntryNames(const CScrambledZipReader& reader) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < reader.GetEntryCount(); ++i) {
        names.emplace_back(reader.GetEntry(i).name);
    }
    return names;
}

// Whole 44-character phrases are appended until the length is reached, then the text is cut: for
// 200, five copies give 220 characters and the last 20 go. The repetition makes the content
// compress well.
std::string Repeated(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += "the quick brown fox jumps over the lazy dog ";
    }
    return text.substr(0, size);
}

TEST(CScrambledZipReader, StoredAndDeflatedMembersOpenAsMemoryFiles) {
    const std::string big = Repeated(5000);
    // Covers deflated and stored members, each with content and empty. They are added out of
    // alphabetical order, so the list expected below also shows that the reader sorts its entries
    // by name.
    const std::string bytes = ScrambledZipWriter()
                                  .add("menus.lvc", big)
                                  .add("title.png", "stored bytes", false)
                                  .add("empty.txt", "", false)
                                  .add("empty_deflated.txt", "")
                                  .write(kArchiveName);
    // The headers are scrambled: the names do not stand in the file.
    EXPECT_EQ(bytes.find("menus.lvc"), std::string::npos);

    Ptr<CScrambledZipReader> reader = ScrambledReaderOver(bytes);
    EXPECT_EQ(ZipEntryNames(*reader),
              (std::vector<std::string>{"empty.txt", "empty_deflated.txt", "menus.lvc", "title.png"}));
    EXPECT_EQ(reader->GetArchiveName(), kArchiveName);
    EXPECT_EQ(OpenZipEntry(*reader, "menus.lvc"), big);
    EXPECT_EQ(OpenZipEntry(*reader, "title.png"), "stored bytes");
    EXPECT_EQ(OpenZipEntry(*reader, "empty.txt"), "");
    EXPECT_EQ(OpenZipEntry(*reader, "empty_deflated.txt"), "");
    EXPECT_EQ(OpenZipEntry(*reader, "missing.txt"), "<null>");
    EXPECT_EQ(reader->FindEntry(nullptr), -1);
    // Four entries have indices 0 to 3, so 4 is the first one out of range and must give null.
    EXPECT_EQ(reader->OpenEntry(4), nullptr);

    Ptr<IReadFile> file = reader->OpenFile("title.png");
    EXPECT_STREQ(file->getFileName(), "title.png");
    EXPECT_TRUE(file->isMemoryFile());
    // The compression method travels as a flag bit inside compressedSize, so code that needs the
    // plain length has to mask kDeflated out first.
    EXPECT_NE(reader->GetEntry(reader->FindEntry("menus.lvc")).compressedSize & CScrambledZipReader::kDeflated, 0u);
    EXPECT_EQ(reader->GetEntry(reader->FindEntry("title.png")).compressedSize & CScrambledZipReader::kDeflated, 0u);
}

TEST(CScrambledZipReader, MemberNamesAreFoldedAndCutAsTheFlagsSay) {
    // One member with mixed case and a path serves all the rows. With both flags on, it and the
    // request "Other/TITLE.png" both come down to "title.png" and match, although the folders
    // differ. With paths kept, a bare "title.png" finds nothing, and with case kept, "title.png"
    // does not match "Title.PNG".
    const std::string bytes = ScrambledZipWriter().add("Data\\Menus\\Title.PNG", "title").write(kArchiveName);
    const struct {
        bool ignoreCase;
        bool ignorePaths;
        const char* request;
        const char* expected;
    } cases[] = {
        {true, true, "title.png", "title"},
        {true, true, "Other/TITLE.png", "title"},
        {true, false, "data\\menus\\title.png", "title"},
        {true, false, "title.png", "<null>"},
        {false, true, "Title.PNG", "title"},
        {false, true, "title.png", "<null>"},
        {false, false, "Data\\Menus\\Title.PNG", "title"},
    };
    for (const auto& c : cases) {
        Ptr<CScrambledZipReader> reader = ScrambledReaderOver(bytes, kArchiveName, c.ignoreCase, c.ignorePaths);
        EXPECT_EQ(OpenZipEntry(*reader, c.request), c.expected)
            << c.request << " case " << c.ignoreCase << " paths " << c.ignorePaths;
    }
}

TEST(CScrambledZipReader, AnArchiveReadsOnlyUnderTheNameItWasBuiltFor) {
    const std::string bytes = ScrambledZipWriter().add("a.txt", "a").add("b.txt", "b").write(kArchiveName);
    vantor::testing::ScopedCapturingLogSink log;
    // Only the part after the last slash or backslash counts as the archive's name, so the same
    // bytes read from any folder.
    EXPECT_EQ(ScrambledReaderOver(bytes, "Vesk3.app/menus.bka")->GetEntryCount(), 2);
    EXPECT_EQ(ScrambledReaderOver(bytes, "Vesk3.app\\menus.bka")->GetEntryCount(), 2);
    // Under another name the headers restore to something else: the members are not found.
    EXPECT_EQ(OpenZipEntry(*ScrambledReaderOver(bytes, "other.bka"), "a.txt"), "<null>");
    // "other.bka" is as long as "menus.bka" and "x.bka" is shorter, so a wrong name is tried both
    // with and without a matching length.
    EXPECT_EQ(OpenZipEntry(*ScrambledReaderOver(bytes, "x.bka"), "a.txt"), "<null>");
    EXPECT_EQ(ScrambledReaderOver(bytes, "")->GetEntryCount(), 0);
    // Nothing follows the slash, so no name is left to restore the headers with and no member is
    // listed.
    EXPECT_EQ(ScrambledReaderOver(bytes, "dir/")->GetEntryCount(), 0);
}

TEST(CScrambledZipReader, AMemberWithTheDescriptorFlagTakesItsSizesFromTheDescriptor) {
    Member member;
    member.name = "level.bin";
    member.content = Repeated(300);
    member.descriptor = true;
    // The extra field lengthens the header, so the content reads correctly only if the start of
    // the data allows for it.
    member.extraField = "extra";
    const std::string bytes = ScrambledZipWriter().add(member).add("next.txt", "next", false).write(kArchiveName);
    Ptr<CScrambledZipReader> reader = ScrambledReaderOver(bytes);
    ASSERT_EQ(reader->GetEntryCount(), 2);
    const SCustomScrambledZipEntry& entry = reader->GetEntry(reader->FindEntry("level.bin"));
    EXPECT_EQ(entry.uncompressedSize, 300u);
    EXPECT_EQ(OpenZipEntry(*reader, "level.bin"), member.content);
    // Opening the following member shows that the scan stepped over the descriptor and landed
    // exactly on the next header.
    EXPECT_EQ(OpenZipEntry(*reader, "next.txt"), "next");
}

TEST(CScrambledZipReader, TheScanStopsAtTheFirstPositionWithoutTheSignature) {
    const std::string members = ScrambledZipWriter().add("a.txt", "a").write(kArchiveName);
    // The temporary string lives until the end of the full expression, so the count is taken in
    // the same statement. A reader kept in a variable here would be left over freed bytes.
    EXPECT_EQ(ScrambledReaderOver(members + "PK\x03\x04 trailing")->GetEntryCount(), 1);
    // A leading "SEND" yields no members, even though IsScrambledZipFile accepts a file that
    // starts with it.
    EXPECT_EQ(ScrambledReaderOver("SEND" + members)->GetEntryCount(), 0);
    EXPECT_EQ(ScrambledReaderOver(tools::ZipArchiveWriter().addStored("a.txt", "a").write())->GetEntryCount(), 0);
    EXPECT_EQ(ScrambledReaderOver("")->GetEntryCount(), 0);
    Ptr<CScrambledZipReader> none(new CScrambledZipReader(nullptr, true, true, true));
    EXPECT_EQ(none->GetEntryCount(), 0);
}

// Damaged members: the scan keeps the members before the damage, an open that cannot give the
// stated bytes answers null, and each failure leaves a log line.
TEST(CScrambledZipReader, DamagedMembersFailCleanly) {
    // Starts from a valid 200-byte member and applies one change, so each row fails for the reason
    // it names.
    const auto member = [](auto change) {
        Member m;
        m.name = "bad.bin";
        m.content = Repeated(200);
        change(m);
        return m;
    };
    const std::string compressed = tools::DeflateRaw(Repeated(200));
    const struct {
        const char* what;
        Member bad;
        bool scanned; // the member is listed
        // False in every row: a damaged member may be listed, but opening it must still give null.
        bool opens;
    } cases[] = {
        {"header shorter than its fixed part", member([](Member& m) { m.headerLength = 20; }), false, false},
        {"header longer than allowed", member([](Member& m) { m.headerLength = 1089; }), false, false},
        {"negative name length", member([](Member& m) { m.nameLength = 0xFFF0; }), false, false},
        {"name longer than allowed", member([](Member& m) {
             // The real name is 1024 characters long as well, so it agrees with the stated length
             // and only the limit can reject it.
             m.name = std::string(1024, 'n');
             m.nameLength = 1024;
         }),
         false, false},
        {"name beyond the header", member([](Member& m) { m.nameLength = 200; }), false, false},
        {"data beyond the file", member([](Member& m) { m.compressedSize = 100000; }), false, false},
        {"size with bit 31 set", member([](Member& m) { m.compressedSize = 0x80000010u; }), false, false},
        {"stated size too large", member([](Member& m) { m.uncompressedSize = 201; }), true, false},
        {"stated size too small", member([](Member& m) { m.uncompressedSize = 199; }), true, false},
        {"stated size beyond any ratio", member([](Member& m) { m.uncompressedSize = 0x7FFFFFFF; }), true, false},
        {"deflate stream cut", member([&](Member& m) { m.data = compressed.substr(0, compressed.size() / 2); }), true,
         false},
        {"not deflate at all", member([](Member& m) { m.data = std::string(64, '\xFF'); }), true, false},
        // A stored member's sizes must agree: a claimed size is never allocated before its data is seen.
        {"stored size beyond the file", member([](Member& m) {
             // A stored member's two sizes can be compared without inflating anything, so 100000
             // claimed for 200 bytes is refused during the scan. The deflated rows with a wrong
             // uncompressed size are listed and fail only when opened.
             m.deflated = false;
             m.uncompressedSize = 100000;
         }),
         false, false},
        {"stored size of 2 GiB", member([](Member& m) {
             m.deflated = false;
             m.uncompressedSize = 0x7FFFFFFF;
         }),
         false, false},
        {"stored size below the data", member([](Member& m) {
             m.deflated = false;
             m.uncompressedSize = 10;
         }),
         false, false},
    };
    for (const auto& c : cases) {
        const std::string bytes = ScrambledZipWriter().add("good.txt", "good").add(c.bad).write(kArchiveName);
        // Installed before the reader is made, so that errors from the scan are captured as well
        // as those from the open.
        vantor::testing::ScopedCapturingLogSink log;
        Ptr<CScrambledZipReader> reader = ScrambledReaderOver(bytes);
        EXPECT_EQ(OpenZipEntry(*reader, "good.txt"), "good") << c.what;
        // For the row with the 1024-character name this lookup would miss in any case; there the
        // damage check below is what proves the scan stopped.
        EXPECT_EQ(reader->FindEntry("bad.bin") >= 0, c.scanned) << c.what;
        // A member the scan stops at damages the directory; the one before it stays.
        EXPECT_EQ(reader->GetDamage(), c.scanned ? EPackDamage::None : EPackDamage::DamagedDirectory) << c.what;
        const std::string opened = OpenZipEntry(*reader, "bad.bin");
        EXPECT_EQ(opened != "<null>", c.opens) << c.what;
        EXPECT_FALSE(log->messages.empty()) << c.what;
        for (const auto& message : log->messages) {
            EXPECT_EQ(message.level, vantor::ELL_ERROR) << c.what;
        }
    }
}

TEST(CScrambledZipReader, ACutArchiveKeepsTheMembersBeforeTheCut) {
    const std::string bytes =
        ScrambledZipWriter().add("a.txt", "first").add("b.txt", Repeated(400)).write(kArchiveName);
    // The length of an archive holding just the first member gives the offset where the second one
    // starts. This relies on the writer adding nothing after the last member.
    const std::size_t firstEnd = ScrambledZipWriter().add("a.txt", "first").write(kArchiveName).size();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        vantor::testing::ScopedCapturingLogSink log;
        // Declared before the reader, so it is destroyed after it and the bytes stay valid
        // throughout.
        const std::string part = bytes.substr(0, cut);
        Ptr<CScrambledZipReader> reader = ScrambledReaderOver(part);
        // The loop stops short of the full size, so the second member always lacks at least its
        // last byte and can never be listed.
        ASSERT_LE(reader->GetEntryCount(), 1) << cut;
        // Cut before a member's signature is whole: the scan ends there. Cut after it, the member is
        // damaged: the first one's header, or (after a whole member) the directory.
        const bool endsBeforeASignature = cut < 2 || cut == firstEnd || cut == firstEnd + 1;
        // Cuts at 0 or 1, or at firstEnd or one byte past it, leave no whole two-byte signature to
        // judge, so nothing counts as damaged. At firstEnd + 2 the signature is there without its
        // header, and with one entry listed that is a damaged directory.
        const EPackDamage damage = endsBeforeASignature      ? EPackDamage::None
                                   : reader->GetEntryCount() ? EPackDamage::DamagedDirectory
                                                             : EPackDamage::DamagedHeader;
        EXPECT_EQ(reader->GetDamage(), damage) << cut;
        if (reader->GetEntryCount() == 1) {
            EXPECT_EQ(OpenZipEntry(*reader, "a.txt"), "first") << cut;
        }
    }
}

// All threads go through one reader over one file, so an open that mixed its reads with another's
// would return the wrong bytes.
TEST(CScrambledZipReader, OpensFromSeveralThreadsReadTheirOwnMembers) {
    ScrambledZipWriter writer;
    for (int i = 0; i < 8; ++i) {
        // Each member has its own letter and length, such as 2000 of 'a' for m0 and 2001 of 'b'
        // for m1, so a mix-up cannot pass unnoticed. Even numbers are deflated and odd ones
        // stored.
        writer.add("m" + std::to_string(i) + ".txt", std::string(2000 + i, static_cast<char>('a' + i)), i % 2 == 0);
    }
    const std::string bytes = writer.write(kArchiveName);
    Ptr<CScrambledZipReader> reader = ScrambledReaderOver(bytes);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads run.
        // The rest is captured by reference, which holds because the threads are joined before
        // those locals go away.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round) {
                // Shifts each thread by one member: in round 6, thread 3 opens (6 + 3) % 8 = 1
                // while thread 0 opens 6.
                const int i = (round + t) % 8;
                const std::string name = "m" + std::to_string(i) + ".txt";
                if (OpenZipEntry(*reader, name.c_str()) != std::string(2000 + i, static_cast<char>('a' + i))) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

class IsScrambledZipFileTest : public tests::FileStreamTest {};

// Two bytes "SB" are enough, while the other mark needs all four of "SEND". A true result says
// nothing about the members, since "SB" alone holds none.
TEST_F(IsScrambledZipFileTest, LooksAtTheFirstBytesOfTheFileOnDisk) {
    const struct {
        const char* name;
        std::string bytes;
        bool expected;
    } cases[] = {
        {"members.bka", ScrambledZipWriter().add("a.txt", "a").write("members.bka"), true},
        {"sb.bka", "SB", true},
        {"send.bka", "SEND and more", true},
        {"sen.bka", "SEN", false},
        {"s.bka", "S", false},
        {"zip.bka", tools::ZipArchiveWriter().addStored("a.txt", "a").write(), false},
        {"empty.bka", "", false},
    };
    for (const auto& c : cases) {
        // The file is written below "Vesk3.app/" but asked for by its bare name, so the function
        // has to find that folder itself.
        sandbox.Write(std::string("Vesk3.app/") + c.name, c.bytes);
        EXPECT_EQ(IsScrambledZipFile(c.name), c.expected) << c.name;
    }
    EXPECT_FALSE(IsScrambledZipFile("missing.bka"));
    EXPECT_FALSE(IsScrambledZipFile(nullptr));
}

} // namespace

/*
 * These tests mount archives and directories built on the spot and check which source answers when
 * a name is opened through CFileSystem. A lookup walks the mounted zip archives, then the pak
 * archives, then the directories, and ends at the bundle's own files; a source that cannot open
 * the name passes the search on. Mounting an archive opens it through the same lookup, so archives
 * can nest and are subject to the checksum registry. That registry and the working directory are
 * shared state outside a single file system object, which is why some tests clear them or create a
 * second object. Further tests cover path handling, checksum files, XML, file pools and concurrent
 * opening.
 */
#include "vantor/io/CFileSystem.h"

#include "bkf/CrcRegistry.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/CUnzipReadFile.h"
#include "vantor/io/CZipPoolReadFile.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/vantor/io/ReadAll.h"
#include "tools/vantor/ChecksumListWriter.h"
#include "tools/vantor/PakArchiveWriter.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using tests::ReadAll;
using tools::PakArchiveWriter;
using tools::ZipArchiveWriter;
using vantor::Ptr;
using vantor::core::stringc;
using vantor::io::CFileSystem;
using vantor::io::IReadFile;

// Gives each test a fresh file system over the sandbox. Names passed to WriteData and Open are
// both relative to the bundle, so a file written with one can be opened with the other.
class CFileSystemTest : public tests::FileStreamTest {
protected:
    // The archives' files close before the fixture checks that no stream is left open.
    void TearDown() override {
        fileSystem = nullptr;
        FileStreamTest::TearDown();
    }

    // The content of the named file as the file system opens it; "<null>" when it does not open.
    std::string Open(const char* name) {
        Ptr<IReadFile> file = fileSystem->createAndOpenFile(name);
        // Asks for one byte more than the reported size, so a file that delivers more than it
        // claims would show up in the comparison.
        return file != nullptr ? ReadAll(*file, file->getSize() + 1) : "<null>";
    }
    void WriteData(const std::string& name, const std::string& bytes) { sandbox.Write("Vesk3.app/" + name, bytes); }

    // Built along with the fixture, before SetUp runs, so tests can mount straight away.
    Ptr<CFileSystem> fileSystem{new CFileSystem(fs)};
};

TEST_F(CFileSystemTest, TheFirstMountedArchiveSuppliesANameAndTheNextOneAfterItsRemoval) {
    WriteData("first.zip", ZipArchiveWriter().addStored("same.txt", "from first").write());
    // The member differs from the first archive's only in case. The flags given at mounting make
    // the lookup ignore that, so both archives compete for one name.
    WriteData("second.zip", ZipArchiveWriter().addDeflated("Same.TXT", "from second").write());
    WriteData("same.txt", "from the bundle");
    ASSERT_TRUE(fileSystem->addZipArchive("first.zip", true, true, 0));
    ASSERT_TRUE(fileSystem->addZipArchive("second.zip", true, true, 0));

    // Mount order decides between archives of the same kind: the earlier one wins even though the
    // later one and the bundle have the name too.
    EXPECT_EQ(Open("same.txt"), "from first");
    // An archive is removed by the full name it was mounted with; leaving out the extension
    // matches nothing.
    EXPECT_FALSE(fileSystem->removeArchive("second"));
    EXPECT_TRUE(fileSystem->removeArchive("first.zip"));
    EXPECT_EQ(Open("SAME.txt"), "from second");
    EXPECT_TRUE(fileSystem->removeArchive("second.zip"));
    // The entry is gone after the first removal, so a second one reports failure.
    EXPECT_FALSE(fileSystem->removeArchive("second.zip"));
    EXPECT_EQ(Open("same.txt"), "from the bundle");
}

TEST_F(CFileSystemTest, ZipArchivesComeBeforePakArchivesBeforeDirectoriesBeforeTheBundle) {
    // Each name is missing from one more of the leading sources: zip.txt exists in all four,
    // pak.txt in the last three, dir.txt in the last two and bundle.txt in the bundle alone. The
    // content names its source, so the text read tells which one answered.
    WriteData("a.zip", ZipArchiveWriter().addStored("zip.txt", "zip").write());
    WriteData("a.pak", PakArchiveWriter().add("zip.txt", "pak").add("pak.txt", "pak").write());
    WriteData("dir/zip.txt", "dir");
    WriteData("dir/pak.txt", "dir");
    WriteData("dir/dir.txt", "dir");
    WriteData("zip.txt", "bundle");
    WriteData("pak.txt", "bundle");
    WriteData("dir.txt", "bundle");
    WriteData("bundle.txt", "bundle");
    // Mounted in the reverse of the search order.
    ASSERT_TRUE(fileSystem->addUnzippedArchive("dir", true, true));
    ASSERT_TRUE(fileSystem->addPakArchive("a.pak", true, true));
    ASSERT_TRUE(fileSystem->addZipArchive("a.zip", true, true, 0));

    const struct {
        const char* name;
        const char* from;
    } cases[] = {
        {"zip.txt", "zip"}, {"pak.txt", "pak"}, {"dir.txt", "dir"}, {"bundle.txt", "bundle"}, {"none", "<null>"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.name), c.from) << c.name;
    }
    Ptr<IReadFile> fromDirectory = fileSystem->createAndOpenFile("dir.txt");
    // The text "dir" alone would not show which class served it. The cast and the name below check
    // that a mounted directory yields its own file type, reporting the name inside the mount and
    // not "dir/dir.txt".
    ASSERT_NE(dynamic_cast<vantor::io::CUnzipReadFile*>(fromDirectory.get()), nullptr);
    EXPECT_STREQ(fromDirectory->getFileName(), "dir.txt");
}

TEST_F(CFileSystemTest, AMemberThatCannotBeOpenedLetsTheSearchGoOn) {
    // The 12 makes a member that the archive lists but cannot open. The zip comes first in the
    // search and has the name, so only a search that continues after a failed open reaches the
    // pak.
    WriteData("a.zip", ZipArchiveWriter().add(tools::ZipMember{"item", "zip", 12}).write());
    WriteData("a.pak", PakArchiveWriter().add("item", "pak").write());
    ASSERT_TRUE(fileSystem->addZipArchive("a.zip", true, true, 0));
    ASSERT_TRUE(fileSystem->addPakArchive("a.pak", true, true));
    EXPECT_EQ(Open("item"), "pak");
}

TEST_F(CFileSystemTest, ExistenceCountsArchiveNamesAndEmptyFilesThatDoNotOpen) {
    WriteData("a.zip", ZipArchiveWriter().add(tools::ZipMember{"broken", "x", 12}).write());
    WriteData("empty.bin", "");
    ASSERT_TRUE(fileSystem->addZipArchive("a.zip", true, true, 0));
    // Existing and opening are separate questions. A listed member counts as existing although it
    // does not open, an empty file is on disk but yields no read file, and a mounted archive can
    // still be opened as a plain file.
    const struct {
        const char* name;
        bool exists;
        bool opens;
    } cases[] = {{"broken", true, false},
                 {"BROKEN", true, false},
                 {"empty.bin", true, false},
                 {"a.zip", true, true},
                 {"missing", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(fileSystem->fileExists(c.name), c.exists) << c.name;
        // Both overloads, for a plain character pointer and for stringc, have to give the same
        // answer.
        EXPECT_EQ(fileSystem->fileExists(stringc(c.name)), c.exists) << c.name;
        EXPECT_EQ(fileSystem->createAndOpenFile(c.name) != nullptr, c.opens) << c.name;
    }
}

TEST_F(CFileSystemTest, MountingAFileThatDoesNotOpenMountsNothing) {
    EXPECT_FALSE(fileSystem->addZipArchive("missing.zip", true, true, 0));
    EXPECT_FALSE(fileSystem->addPakArchive("missing.pak", true, true));
    // A failed mount must not leave an entry behind; if it did, this removal would succeed.
    EXPECT_FALSE(fileSystem->removeArchive("missing.zip"));
    // A file that is no archive still mounts, with nothing in it.
    WriteData("text.zip", "just text");
    EXPECT_TRUE(fileSystem->addZipArchive("text.zip", true, true, 0));
    EXPECT_TRUE(fileSystem->removeArchive("text.zip"));
}

TEST_F(CFileSystemTest, AnArchiveMayLieInsideAMountedArchive) {
    const std::string inner = PakArchiveWriter().add("deep.txt", "inside the inner archive").write();
    const std::string zipInZip = ZipArchiveWriter().addStored("nested.zip", "").write();
    // The same inner archive is put in twice, once stored and once deflated, so mounting is tried
    // on a member read as it lies and on one that has to be unpacked first.
    WriteData("outer.zip", ZipArchiveWriter().addStored("inner.pak", inner).addDeflated("inner2.pak", inner).write());
    ASSERT_TRUE(fileSystem->addZipArchive("outer.zip", true, true, 0));
    // No inner.pak exists in the bundle itself, so the mount succeeds only because the name is
    // looked up in outer.zip.
    ASSERT_TRUE(fileSystem->addPakArchive("inner.pak", true, true));
    EXPECT_EQ(Open("deep.txt"), "inside the inner archive");
    // Unmounted by the name of the member it lies in.
    EXPECT_TRUE(fileSystem->removeArchive("inner.pak"));
    // With inner.pak unmounted, deep.txt can now come only from the deflated copy.
    ASSERT_TRUE(fileSystem->addPakArchive("inner2.pak", true, true));
    EXPECT_EQ(Open("deep.txt"), "inside the inner archive");
}

TEST_F(CFileSystemTest, AnUnzippedDirectoryIsRemovedByItsTextWithTheSlash) {
    WriteData("data/x.txt", "x");
    // A directory is kept under its name with a slash added, so "data" is stored as "data/" and
    // removal needs that exact text.
    ASSERT_TRUE(fileSystem->addUnzippedArchive("data", true, true));
    EXPECT_FALSE(fileSystem->removeArchive("data"));
    EXPECT_EQ(Open("x.txt"), "x");
    EXPECT_TRUE(fileSystem->removeArchive("data/"));
    // There is no x.txt at the top of the bundle, so nothing answers once the directory is gone.
    EXPECT_EQ(Open("x.txt"), "<null>");

    // A name that already ends in a backslash gets no further slash, and the backslash is not
    // turned into one.
    ASSERT_TRUE(fileSystem->addUnzippedArchive("data\\", true, true));
    EXPECT_FALSE(fileSystem->removeArchive("data\\/"));
    EXPECT_TRUE(fileSystem->removeArchive("data\\"));
}

TEST_F(CFileSystemTest, PathPartsSplitAtTheLaterSeparator) {
    // Whichever separator comes last splits the path, so "a/b\c.txt" parts at the backslash. A
    // path without a separator has the directory ".", while "/c" has an empty one, as the
    // separator is its first character. Only the last dot starts an extension: "b.tar.gz" loses
    // ".gz" alone, and the dot in "dir.d/file" is ignored because it belongs to the directory.
    const struct {
        const char* path;
        const char* directory;
        const char* base;
        const char* baseWithoutExtension;
    } cases[] = {
        {"a/b\\c.txt", "a/b", "c.txt", "c"},
        {"c.txt", ".", "c.txt", "c"},
        {"/c", "", "c", "c"},
        {"dir.d/file", "dir.d", "file", "file"},
        {"a/b.tar.gz", "a", "b.tar.gz", "b.tar"},
        {"a\\b/", "a\\b", "", ""},
        {"", ".", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileSystem->getDirectoryPart(c.path), c.directory) << c.path;
        EXPECT_EQ(fileSystem->getBaseName(c.path, true), c.base) << c.path;
        EXPECT_EQ(fileSystem->getBaseName(c.path, false), c.baseWithoutExtension) << c.path;
    }
}

TEST_F(CFileSystemTest, ResolvingANameFindsItsArchiveEntryOrItsPlatformPath) {
    WriteData("a.zip", ZipArchiveWriter().addStored("Maps/Level.BIN", "l").write());
    WriteData("paths.zip", ZipArchiveWriter().addStored("Keep/Path.txt", "p").write());
    WriteData("dir/inside.txt", "i");
    ASSERT_TRUE(fileSystem->addZipArchive("a.zip", true, true, 0));
    // Mounted with both flags off, unlike the other two, so this archive's entries keep their
    // folders and their case.
    ASSERT_TRUE(fileSystem->addZipArchive("paths.zip", false, false, 0));
    ASSERT_TRUE(fileSystem->addUnzippedArchive("dir", true, true));
    const std::string bundle = sandbox.Bundle().string();
    // Four outcomes. An archive mounted with both flags answers with the bare name in lower case,
    // whatever folders were asked for. One mounted without them answers with the full entry, its
    // backslash turned into a slash. A name found in a mounted directory gives its path on disk. A
    // name found nowhere still gives a path below the bundle, with "." and ".." worked out in the
    // text: a\.\b\..\plain.txt becomes a/plain.txt, though no such file exists.
    const struct {
        const char* name;
        std::string resolved;
    } cases[] = {
        {"x\\maps\\LEVEL.bin", "level.bin"},
        {"Keep\\Path.txt", "Keep/Path.txt"},
        {"sub/../inside.txt", bundle + "/dir/inside.txt"},
        {"a\\.\\b\\..\\plain.txt", bundle + "/a/plain.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(fileSystem->resolvePath(c.name)), c.resolved) << c.name;
    }
}

TEST_F(CFileSystemTest, AFileListOfTheWorkingDirectoryListsDirectoriesFirstThenNamesWithoutCase) {
    // Both files are empty and could not be opened for reading, yet a listing includes them.
    WriteData("listed/b", "");
    WriteData("listed/A", "");
    std::filesystem::create_directories(sandbox.Bundle() / "listed/Z");
    EXPECT_STREQ(fileSystem->getWorkingDirectory(), "");
    // The list is made from the working directory as it stands when createFileList is called, so
    // this has to come first.
    ASSERT_TRUE(fileSystem->setWorkingDirectory("listed"));
    EXPECT_STREQ(fileSystem->getWorkingDirectory(), "listed");

    Ptr<vantor::io::IFileList> list = fileSystem->createFileList();
    // Three entries leave no room for "." and "..".
    ASSERT_EQ(list->getFileCount(), 3);
    // Z leads although it sorts after both files by name, because directories are placed ahead of
    // files.
    EXPECT_STREQ(list->getFileName(0), "Z");
    EXPECT_TRUE(list->isDirectory(0));
    EXPECT_STREQ(list->getFileName(1), "A");
    EXPECT_STREQ(list->getFileName(2), "b");
    EXPECT_FALSE(list->isDirectory(2));
    EXPECT_EQ(std::string(list->getFullFileName(2)), (sandbox.Bundle() / "listed/b").string());
    // Valid indexes run from 0 to 2. One past the end and a negative one give null or false
    // instead of reading outside the list.
    EXPECT_EQ(list->getFileName(3), nullptr);
    EXPECT_EQ(list->getFullFileName(-1), nullptr);
    EXPECT_FALSE(list->isDirectory(3));
}

TEST_F(CFileSystemTest, TheWorkingDirectoryIsSharedClearedByANewFileSystemAndNeverCut) {
    ASSERT_TRUE(fileSystem->setWorkingDirectory("somewhere"));
    // The longest name accepted has 1023 characters. A longer one is refused whole, and the
    // previous directory stays in force.
    EXPECT_FALSE(fileSystem->setWorkingDirectory(std::string(1024, 'd').c_str()));
    EXPECT_STREQ(fileSystem->getWorkingDirectory(), "somewhere");
    EXPECT_TRUE(fileSystem->setWorkingDirectory(std::string(1023, 'd').c_str()));
    // Constructing any file system resets the shared directory, so the first object loses its
    // setting as well. Create file systems before setting the directory.
    Ptr<CFileSystem> another(new CFileSystem(fs));
    EXPECT_STREQ(fileSystem->getWorkingDirectory(), "");
}

// Prepares the two lists that go with a checksum file called "sums": sums.crc, which here only
// names the files to check, and sums.dyn.crc, which carries name and number pairs. Each test
// writes "sums" itself, and loadChecksumList then reads all three.
class CFileSystemChecksumTest : public CFileSystemTest {
protected:
    // The same key must be used for writing a checksum file and for loading it; another one makes
    // the load fail.
    static constexpr int32_t kKey = 0x1234;

    void SetUp() override {
        CFileSystemTest::SetUp();
        WriteData("checked.bin", "checked content");
        WriteData("other.bin", "other content");
        WriteData("sums.crc", "checked.bin other.bin");
        WriteData("sums.dyn.crc", "state.bin 7");
    }
    // The registry's own function, so expected values are computed as the check on opening
    // computes them.
    static uint32_t CrcOf(const std::string& bytes) { return bkf::CrcRegistry::Checksum(bytes.data(), bytes.size()); }
};

TEST_F(CFileSystemChecksumTest, AChecksumFileSetsTheChecksumsOfTheListedNames) {
    // Only checked.bin gets its true checksum; other.bin gets a wrong one, which the last lines
    // rely on.
    const uint32_t checked = CrcOf("checked content");
    WriteData("sums",
              tools::WriteChecksumList(
                  {{"t1", "checked.bin", checked}, {"t2", "other.bin", 0x80000001u}, {"t3", "unlisted.bin", 5}}, kKey));
    ASSERT_TRUE(fileSystem->loadChecksumList("sums", kKey));
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("checked.bin"), checked);
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("other.bin"), 0x80000001u);
    // A record sets the checksum of a name that sums.crc has registered; it does not register a
    // new name.
    EXPECT_FALSE(bkf::CrcRegistry::IsRegistered("unlisted.bin"));
    bool tracked = false;
    // Names from the .dyn.crc list take their number from that list and are marked as tracked.
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("state.bin", &tracked), 7u);
    EXPECT_TRUE(tracked);

    // Files are now checked as they open.
    EXPECT_EQ(Open("checked.bin"), "checked content");
    // The stored 0x80000001 does not fit the content, so the open is refused, and no other source
    // has the name.
    EXPECT_EQ(Open("other.bin"), "<null>");
}

TEST_F(CFileSystemChecksumTest, AWrongMarkerKeepsTheListsButNoChecksums) {
    const std::string good = tools::WriteChecksumList({{"t", "checked.bin", 99}}, kKey);
    // Three ways for the marker check to fail: a key that is off by one, a file cut to three
    // bytes, and a complete file whose last byte is replaced.
    const struct {
        const char* what;
        std::string bytes;
        int32_t key;
    } cases[] = {
        {"another key", good, kKey + 1},
        {"no marker", tools::WriteChecksumList({}, kKey).substr(0, 3), kKey},
        {"a damaged marker", good.substr(0, good.size() - 1) + "?", kKey},
    };
    for (const auto& c : cases) {
        // The registry outlives a single load, so without this the names found below could be left
        // over from the previous case.
        bkf::CrcRegistry::Clear();
        WriteData("sums", c.bytes);
        EXPECT_FALSE(fileSystem->loadChecksumList("sums", c.key)) << c.what;
        EXPECT_TRUE(bkf::CrcRegistry::IsRegistered("checked.bin")) << c.what;
        EXPECT_TRUE(bkf::CrcRegistry::IsRegistered("state.bin")) << c.what;
        // The first and last cases do hold a record giving checked.bin the value 99. Zero shows
        // that records are not applied when the marker is wrong, even though the names from the
        // lists stay registered.
        EXPECT_EQ(bkf::CrcRegistry::GetChecksum("checked.bin"), 0u) << c.what;
    }
    bkf::CrcRegistry::Clear();
    // Neither the checksum file nor its lists exist under this name.
    EXPECT_FALSE(fileSystem->loadChecksumList("absent", kKey));
}

TEST_F(CFileSystemChecksumTest, MalformedRecordsAreSkippedAndAShortLastRecordIsIgnored) {
    // Of the four records only the second is usable: -2147483647 becomes 4294967296 - 2147483647 =
    // 2147483649, which is 0x80000001. The first has no number, the third exceeds 32 bits and the
    // last ends before its number.
    const std::string text = "t checked.bin notanumber\n"
                             "t other.bin -2147483647\n"
                             "t checked.bin 99999999999\n"
                             "t checked.bin";
    WriteData("sums", tools::ScrambleChecksumText(text, kKey));
    // Bad records do not fail the load; they just leave their name's checksum at 0.
    ASSERT_TRUE(fileSystem->loadChecksumList("sums", kKey));
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("other.bin"), 0x80000001u);
    EXPECT_EQ(bkf::CrcRegistry::GetChecksum("checked.bin"), 0u);
}

// A number reads the same in a checksum file as in a framework checksum list: the names of the ".crc"
// list take it from the checksum file, the pairs of the ".dyn.crc" list carry it themselves.
TEST_F(CFileSystemChecksumTest, ChecksumFilesAndChecksumListsReadNumbersAlike) {
    // Accepted are decimal numbers from -2147483648 to 4294967295, negative ones wrapping to 32
    // bits, so -1 reads as 0xFFFFFFFF. Leading zeros are fine; a plus sign, a hexadecimal prefix,
    // trailing letters and a lone minus are not.
    const struct {
        const char* token;
        bool read;
        uint32_t checksum;
    } cases[] = {
        {"7", true, 7},
        {"007", true, 7},
        {"-1", true, 0xFFFFFFFFu},
        {"4294967295", true, 0xFFFFFFFFu},
        {"-2147483648", true, 0x80000000u},
        {"+7", false, 0},
        {"4294967296", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"0x10", false, 0},
        {"12x", false, 0},
        {"-", false, 0},
    };
    std::string names;
    std::string pairs;
    std::string records;
    // Each token is used twice under its index: for "listed" names through the checksum file and
    // for "paired" names directly in the .dyn.crc list. That lets one row of the table check both
    // readers.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string index = std::to_string(i);
        names += "listed" + index + " ";
        pairs += "paired" + index + " " + cases[i].token + "\n";
        records += "t listed" + index + " " + cases[i].token + "\n";
    }
    WriteData("numbers.crc", names);
    WriteData("numbers.dyn.crc", pairs);
    WriteData("numbers", tools::ScrambleChecksumText(records, kKey));
    ASSERT_TRUE(fileSystem->loadChecksumList("numbers", kKey));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string index = std::to_string(i);
        const auto& c = cases[i];
        // Starts as true so that the call has to clear it; a listed name is registered but not
        // tracked.
        bool tracked = true;
        EXPECT_EQ(bkf::CrcRegistry::GetChecksum(("listed" + index).c_str(), &tracked), c.checksum) << c.token;
        EXPECT_FALSE(tracked) << c.token;
        // A bad number has a different effect in each place. The listed name stays registered with
        // checksum 0, while the pair is dropped and its name never registered.
        EXPECT_EQ(bkf::CrcRegistry::IsRegistered(("paired" + index).c_str()), c.read) << c.token;
        EXPECT_EQ(bkf::CrcRegistry::GetChecksum(("paired" + index).c_str()), c.checksum) << c.token;
    }
}

TEST_F(CFileSystemChecksumTest, AnArchiveThatFailsItsChecksumDoesNotMount) {
    const std::string archive = ZipArchiveWriter().addStored("m", "member").write();
    // Replaces the list from SetUp, so it must be written before loadChecksumList reads it.
    WriteData("sums.crc", "good.zip bad.zip");
    // Both archives have identical bytes, so only the recorded checksum, right for one and 1 for
    // the other, decides which mounts.
    WriteData("good.zip", archive);
    WriteData("bad.zip", archive);
    WriteData("sums", tools::WriteChecksumList({{"t", "good.zip", CrcOf(archive)}, {"t", "bad.zip", 1}}, kKey));
    ASSERT_TRUE(fileSystem->loadChecksumList("sums", kKey));
    EXPECT_FALSE(fileSystem->addZipArchive("bad.zip", true, true, 0));
    ASSERT_TRUE(fileSystem->addZipArchive("good.zip", true, true, 0));
    EXPECT_EQ(Open("m"), "member");
}

TEST_F(CFileSystemTest, XMLReadersAndWritersGoThroughTheFileSystem) {
    WriteData("ui.zip", ZipArchiveWriter().addDeflated("menu.xml", "<menu id=\"7\"/>").write());
    ASSERT_TRUE(fileSystem->addZipArchive("ui.zip", true, true, 0));
    // The member is deflated and asked for in another case, so the reader gets its text only if it
    // opens the name through the mounted archive.
    Ptr<vantor::io::IXMLReaderChar> reader = fileSystem->createCharXMLReader("MENU.xml");
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->skipToElement());
    EXPECT_STREQ(reader->getElementName(), "menu");
    EXPECT_EQ(reader->findAttributeInt("id"), 7);
    Ptr<vantor::io::IXMLReaderWide> wide = fileSystem->createWideXMLReader("menu.xml");
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(wide->skipToElement());
    EXPECT_STREQ(wide->getElementName(), L"menu");

    EXPECT_EQ(fileSystem->createCharXMLReader("missing.xml"), nullptr);
    EXPECT_EQ(fileSystem->createWideXMLReader("missing.xml"), nullptr);
    // The cast selects the overload that takes a file, as a bare nullptr would also fit the one
    // taking a name.
    EXPECT_EQ(fileSystem->createCharXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);
    EXPECT_EQ(fileSystem->createWideXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);

    {
        // The inner scope ends the writer, and with it the file, before the output is read back.
        Ptr<vantor::io::IXMLWriter> writer = fileSystem->createXMLWriter("out.xml");
        ASSERT_NE(writer, nullptr);
        writer->writeElement(L"saved", true);
    }
    // Looks for a single letter only, which holds whatever width the written characters have.
    EXPECT_NE(sandbox.Read("Vesk3.app/out.xml").find('s'), std::string::npos);
    EXPECT_NE(fileSystem->createXMLWriter(""), nullptr); // a writer that writes nothing
    Ptr<vantor::io::IAttributes> attributes = fileSystem->createAttributes(nullptr);
    ASSERT_NE(attributes, nullptr);
    // The caller's pointer is the sole owner, so the object goes away when that pointer does.
    EXPECT_EQ(attributes->getReferenceCount(), 1);
    EXPECT_EQ(attributes->getCount(), 0);
    EXPECT_EQ(fileSystem->createReservedObject(), nullptr);
}

TEST_F(CFileSystemTest, MemoryAndWriteFilesAreMadeForTheCaller) {
    static const char bytes[] = "in memory";
    Ptr<IReadFile> memory = fileSystem->createMemoryReadFile(bytes, 9, "mem", false);
    ASSERT_NE(memory, nullptr);
    // Twenty bytes are asked for and nine come back, so the size given at creation is the limit.
    EXPECT_EQ(ReadAll(*memory, 20), "in memory");
    EXPECT_EQ(fileSystem->createMemoryReadFile(nullptr, 9, "mem", false), nullptr);

    Ptr<vantor::io::IWriteFile> file = fileSystem->createAndWriteFile("written.bin", false, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->write("abc", 3), 3);
    // Releasing the last reference closes the file, so that its bytes are on disk for the
    // comparison.
    file = nullptr;
    EXPECT_EQ(sandbox.Read("Vesk3.app/written.bin"), "abc");
}

TEST_F(CFileSystemTest, TrimmingReachesTheZipArchivesPools) {
    WriteData("pooled.zip", ZipArchiveWriter().addStored("a", "A").addStored("b", "B").addStored("c", "C").write());
    // The last argument starts the pool with three entries. Four files are then held open at once,
    // "a" twice, and all of them still have to be pooled files.
    ASSERT_TRUE(fileSystem->addZipArchive("pooled.zip", true, true, 3));
    std::vector<Ptr<IReadFile>> open;
    for (const char* name : {"a", "b", "c", "a"}) {
        open.push_back(fileSystem->createAndOpenFile(name));
        ASSERT_NE(dynamic_cast<vantor::io::CZipPoolReadFile*>(open.back().get()), nullptr);
    }
    // Each file dropped leaves one idle entry, which the next trim gives up and counts. The first
    // trim names its archive, so "other.zip" finds nothing to do; the second goes through all
    // archives.
    open.pop_back();
    EXPECT_EQ(fileSystem->trimFilePool("other.zip"), 0);
    EXPECT_EQ(fileSystem->trimFilePool("pooled.zip"), 1);
    open.pop_back();
    EXPECT_EQ(fileSystem->trimFilePools(), 1);
    // Trimming must leave entries in use alone: "b" is still open after two trims and reads its
    // content.
    EXPECT_EQ(ReadAll(*open[1], 2), "B");
}

TEST_F(CFileSystemTest, ThreadsOpenMembersOfOnePooledArchiveAtOnce) {
    ZipArchiveWriter writer;
    for (int i = 0; i < 8; ++i) {
        // Each member is 64 copies of one letter, lower case for stored and upper case for
        // deflated, so a read mixed up with another thread's member shows at once.
        writer.addStored("s" + std::to_string(i), std::string(64, static_cast<char>('a' + i)));
        writer.addDeflated("d" + std::to_string(i), std::string(64, static_cast<char>('A' + i)));
    }
    WriteData("shared.zip", writer.write());
    ASSERT_TRUE(fileSystem->addZipArchive("shared.zip", true, true, 4));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds only because all threads are joined before the test
        // ends.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round) {
                // Threads start one member apart and alternate between stored and deflated. In
                // round 3, thread 2 gets i = 5 and an odd round, so it opens "d5" and expects 64
                // times 'F'. Threads 0 and 1 alone already cover all sixteen members.
                const int i = (round + t) % 8;
                const bool stored = (round % 2) == 0;
                const std::string name = (stored ? "s" : "d") + std::to_string(i);
                Ptr<IReadFile> file = fileSystem->createAndOpenFile(name.c_str());
                const char expected = static_cast<char>((stored ? 'a' : 'A') + i);
                if (file == nullptr || ReadAll(*file, 100) != std::string(64, expected)) {
                    // Failures are only counted here and judged once, after the joins, which is
                    // why the counter is atomic.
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

} // namespace

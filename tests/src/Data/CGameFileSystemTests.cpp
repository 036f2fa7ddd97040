/*
 * Checks how CGameFileSystem turns a requested name into an opened file: which variant names it
 * tries, which archives it searches before the disk, and which disk paths it refuses. A test
 * writes files and archives into a temporary sandbox, registers the archives and compares what it
 * can open with the expected content. That content often names its own source, so it tells which
 * candidate won. The fixture's options and the game thread state steer the lookup from outside, so
 * tests that loop over cases set what they depend on again for each one.
 */
#include "Data/CGameFileSystem.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/vantor/io/ReadAll.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/data/ScrambledZipWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using tests::ReadAll;
using tests::TempSandbox;
using tools::CustomPakWriter;
using tools::ScrambledZipWriter;
using vantor::Ptr;
using vantor::core::stringc;
using vantor::io::IReadFile;

// Lets tests choose what the application never changes: any texture format, and the game's archives
// switched off as while an archive's own file is opened.
class TestGameFileSystem : public CGameFileSystem {
public:
    using CGameFileSystem::CGameFileSystem;
    // Sets the number that chooses the texture extension. Tests that just need pvr names call
    // UsePvrTextures instead.
    void SetTextureFormat(uint32_t format) { m_textureFormat = format; }
    void SetCustomLookup(bool on) { m_customLookup = on; }
};

// Gives each test its own options and a file system with no archives registered yet; sandbox and
// fs come from the base fixture.
class CGameFileSystemTest : public tests::FileStreamTest {
protected:
    void TearDown() override {
        // Dropped before the base fixture tears down, because it was built on fs. The game thread
        // state is not part of the fixture, so it is reset as well; otherwise a SetDeviceReady in
        // one test would change which batch file a later one opens.
        fileSystem = nullptr;
        ResetGameThreadState();
        FileStreamTest::TearDown();
    }

    // Vesk3.app is the bundle folder that serves as the data root, so a name given here is the
    // same one that a test later requests.
    void WriteData(const std::string& name, const std::string& bytes) { sandbox.Write("Vesk3.app/" + name, bytes); }
    // Each file holds its own name, so a test sees which variant was opened.
    void WriteNamed(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            WriteData(name, name);
        }
    }
    std::string Open(const char* name) {
        // Takes the full route through name variants, archives and disk. A file that cannot be
        // opened gives a fixed marker text, so success and failure both fit into one string
        // comparison.
        Ptr<IReadFile> file = fileSystem->createAndOpenFile(name);
        // Asks for one byte more than the reported size, so that data beyond that size is not cut
        // off unnoticed.
        return file != nullptr ? ReadAll(*file, file->getSize() + 1) : "<null>";
    }

    // Never passed to the file system, yet changing these fields before a call changes which names
    // it tries.
    DeviceOptions options;
    Ptr<TestGameFileSystem> fileSystem{new TestGameFileSystem(fs)};
};

TEST_F(CGameFileSystemTest, TextureNamesOpenOnlyTheDevicesFormat) {
    // Format 3 maps texture names to pvr, trying pvr2 first if compression is 1; format 4 maps to
    // etc, format 2 to pvx, and format 0 keeps the name. The tga is no fallback: format 3 with
    // only tex.tga present finds nothing. In format 2 a dds request opens the dds although a pvx
    // exists. The extension is also found inside a name, so tex.tga.bak becomes tex.pvr, while png
    // is not mapped.
    const struct {
        uint32_t format;
        int compression;
        std::vector<const char*> files;
        const char* request;
        const char* expected;
    } cases[] = {
        {3, 1, {"tex.pvr2", "tex.pvr", "tex.tga"}, "tex.tga", "tex.pvr2"},
        {3, 1, {"tex.pvr", "tex.tga"}, "tex.tga", "tex.pvr"},
        {3, 1, {"tex.tga"}, "tex.tga", "<null>"},
        {3, 0, {"tex.pvr2", "tex.pvr"}, "tex.tga", "tex.pvr"},
        {3, 0, {"tex.pvr"}, "tex.TGA", "tex.pvr"},
        {3, 0, {"tex.pvr"}, "tex.psd", "tex.pvr"},
        {3, 0, {"tex.pvr"}, "tex.dds", "tex.pvr"},
        {3, 0, {"tex.pvr"}, "tex.pvx", "tex.pvr"},
        {3, 0, {"tex.pvr"}, "tex.tga.bak", "tex.pvr"},
        {4, 0, {"tex.etc", "tex.tga"}, "tex.tga", "tex.etc"},
        {2, 0, {"tex.pvx", "tex.dds"}, "tex.dds", "tex.dds"},
        {2, 0, {"tex.pvx", "tex.tga"}, "tex.tga", "tex.pvx"},
        {0, 0, {"tex.tga", "tex.pvr"}, "tex.tga", "tex.tga"},
        {3, 0, {"tex.png", "tex.pvr"}, "tex.png", "tex.png"},
        {3, 0, {"Textures/Wall.pvr"}, "Textures/Wall.tga", "Textures/Wall.pvr"},
    };
    for (const auto& c : cases) {
        // Each case gets a new file system and sandbox, so files of an earlier case cannot answer.
        // The shared fs has to be pointed at the new bundle, with the closing slash, before
        // anything is opened.
        TestGameFileSystem system(fs);
        system.SetTextureFormat(c.format);
        options.textureCompression = c.compression;
        TempSandbox files;
        fs.SetDataPath((files.Bundle().string() + "/").c_str());
        for (const char* name : c.files) {
            files.Write(std::string("Vesk3.app/") + name, name);
        }
        Ptr<IReadFile> file = system.createAndOpenFile(c.request);
        EXPECT_EQ(file != nullptr ? ReadAll(*file, 100) : "<null>", c.expected)
            << c.request << " format " << c.format << " compression " << c.compression;
    }
}

TEST_F(CGameFileSystemTest, PackLookupsFoldCaseAndDropFoldersOfMappedTextureNames) {
    // The pack holds the bare lower-case name. Data\Textures\WALL.tga loses its folders, with
    // either kind of slash, is lowered and mapped to wall.pvr. A png name is not mapped, so
    // wall.png does not reach the pvr.
    WriteData("textures.bka", CustomPakWriter().add("wall.pvr", "wall in the pack", true).write());
    fileSystem->UsePvrTextures();
    ASSERT_TRUE(fileSystem->AddPackArchive("textures.bka", true, true, false));
    EXPECT_EQ(Open("Data\\Textures\\WALL.tga"), "wall in the pack");
    EXPECT_EQ(Open("data/textures/Wall.TGA"), "wall in the pack");
    EXPECT_EQ(Open("wall.png"), "<null>");
}

TEST_F(CGameFileSystemTest, AboveShaderLevelOneOnlyMandatoryNormalMapsLoad) {
    WriteNamed({"wall_nrm.pvr", "Wall_N.pvr", "floor_nm.pvr", "rock_nrm.pvr", "plain.pvr"});
    fileSystem->UsePvrTextures();
    // The endings _nrm, _n and _nm mark a normal map, in either letter case. A mandatory name is
    // the lower-case base without that ending: wall admits both wall_nrm and Wall_N but not
    // rock_nrm. Without such an ending plain.tga loads at level 2, and at level 1 a normal map
    // loads with an empty list.
    const struct {
        int shadersLevel;
        std::vector<std::string> mandatory;
        const char* request;
        const char* expected;
    } cases[] = {
        {2, {}, "wall_nrm.tga", "<null>"},
        {2, {}, "Wall_N.TGA", "<null>"},
        {2, {}, "floor_nm.tga", "<null>"},
        {2, {}, "plain.tga", "plain.pvr"},
        {2, {"wall"}, "wall_nrm.tga", "wall_nrm.pvr"},
        {2, {"wall"}, "Wall_N.tga", "Wall_N.pvr"},
        {2, {"wall"}, "rock_nrm.tga", "<null>"},
        {1, {}, "wall_nrm.tga", "wall_nrm.pvr"},
    };
    for (const auto& c : cases) {
        // Both fields are set for each case because options lasts for the whole test, and a list
        // left over from an earlier case would admit files.
        options.shadersLevel = c.shadersLevel;
        options.mandatoryNormalMaps = c.mandatory;
        EXPECT_EQ(Open(c.request), c.expected) << c.request << " level " << c.shadersLevel;
    }
}

TEST_F(CGameFileSystemTest, ShaderBatchAndGeometryVariantsComeBeforeTheRequestedName) {
    // The shader level decides where the search begins: 3 at _very_low, 2 at _low, 1 at _medium, 0
    // at the plain name. At level 2 fx_low.glsl opens even though fx_very_low.glsl exists. From
    // level 3 the search moves on through each milder variant to the plain name. A geometry level
    // above 0 puts _low first for bdae and col files. Batch and btsegs files try _gl2 once the
    // device is ready, and batch files _gl1 before that.
    const struct {
        int shadersLevel;
        int geometryLevel;
        bool gameThreadReady;
        std::vector<const char*> files;
        const char* request;
        const char* expected;
    } cases[] = {
        {3, 0, false, {"fx_very_low.glsl", "fx_low.glsl", "fx_medium.glsl", "fx.glsl"}, "fx.glsl", "fx_very_low.glsl"},
        {3, 0, false, {"fx_low.glsl", "fx_medium.glsl", "fx.glsl"}, "fx.glsl", "fx_low.glsl"},
        {3, 0, false, {"fx_medium.glsl", "fx.glsl"}, "fx.glsl", "fx_medium.glsl"},
        {3, 0, false, {"fx.glsl"}, "fx.glsl", "fx.glsl"},
        {2, 0, false, {"fx_very_low.glsl", "fx_low.glsl", "fx.glsl"}, "fx.glsl", "fx_low.glsl"},
        {1, 0, false, {"fx_low.glsl", "fx_medium.glsl", "fx.glsl"}, "fx.glsl", "fx_medium.glsl"},
        {0, 0, false, {"fx_medium.glsl", "fx.glsl"}, "fx.glsl", "fx.glsl"},
        {0, 1, false, {"gun_low.bdae", "gun.bdae"}, "gun.bdae", "gun_low.bdae"},
        {0, 0, false, {"gun_low.bdae", "gun.bdae"}, "gun.bdae", "gun.bdae"},
        {0, 1, false, {"gun.bdae"}, "gun.bdae", "gun.bdae"},
        {0, 2, false, {"wall_low.col", "wall.col"}, "wall.col", "wall_low.col"},
        {0, 0, false, {"wall_low.col", "wall.col"}, "wall.col", "wall.col"},
        {0, 0, true, {"a_gl2.batch", "a_gl1.batch", "a.batch"}, "a.batch", "a_gl2.batch"},
        {0, 0, false, {"a_gl2.batch", "a_gl1.batch", "a.batch"}, "a.batch", "a_gl1.batch"},
        {0, 0, true, {"a_gl2.batch"}, "a.batch.old", "a_gl2.batch"},
        {0, 0, false, {"a.batch"}, "a.batch", "a.batch"},
        {0, 0, true, {"s_gl2.btsegs", "s.btsegs"}, "s.btsegs", "s_gl2.btsegs"},
        {0, 1, false, {"x.bin"}, "x.bin", "x.bin"},
        {0, 1, false, {"ab"}, "ab", "ab"},
    };
    for (const auto& c : cases) {
        options.shadersLevel = c.shadersLevel;
        options.geometryLevel = c.geometryLevel;
        // Undoes the SetDeviceReady of an earlier case. Without it a case that expects a_gl1.batch
        // would open a_gl2.batch.
        ResetGameThreadState();
        if (c.gameThreadReady) {
            SetDeviceReady();
        }
        TempSandbox files;
        fs.SetDataPath((files.Bundle().string() + "/").c_str());
        for (const char* name : c.files) {
            files.Write(std::string("Vesk3.app/") + name, name);
        }
        EXPECT_EQ(Open(c.request), c.expected)
            << c.request << " shaders " << c.shadersLevel << " geometry " << c.geometryLevel;
    }
}

TEST_F(CGameFileSystemTest, TheShaderMapAndConfigurationAreNeverFound) {
    // Both files exist, so the failure to open them comes from their names and not from missing
    // files.
    WriteNamed({"glsl.config", "GLSL/file.map"});
    EXPECT_EQ(Open("glsl.config"), "<null>");
    EXPECT_EQ(Open("GLSL/file.map"), "<null>");
    EXPECT_EQ(Open(nullptr), "<null>");
    // OpenFile does not apply the name rule and reaches the disk. The size 11 is the length of
    // glsl.config, which the file holds as its content.
    EXPECT_EQ(fileSystem->OpenFile("glsl.config")->getSize(), 11);
}

TEST_F(CGameFileSystemTest, APackComesBeforeTheDiskUnlessTheGamesArchivesAreOff) {
    WriteData("data.bka", CustomPakWriter().add("same.txt", "from the pack").write());
    WriteData("same.txt", "from the disk");
    ASSERT_TRUE(fileSystem->RegisterArchive("data.bka", false, false, false, false, false));
    EXPECT_EQ(Open("same.txt"), "from the pack");
    // OpenFile goes past the game's archives even while they are switched on.
    EXPECT_EQ(ReadAll(*fileSystem->OpenFile("same.txt"), 100), "from the disk");
    // The pack stays registered; the switch alone makes the full route end at the disk.
    fileSystem->SetCustomLookup(false);
    EXPECT_EQ(Open("same.txt"), "from the disk");
}

TEST_F(CGameFileSystemTest, PacksComeBeforeScrambledArchivesInRegistrationOrder) {
    WriteData("first.bka", CustomPakWriter().add("a.txt", "first pack").write());
    WriteData("second.bka", CustomPakWriter().add("a.txt", "second pack").add("b.txt", "second pack").write());
    // The writer is given the name under which the archive is then stored. The tests here keep the
    // two the same.
    WriteData("zipped.bka",
              ScrambledZipWriter().add("a.txt", "zip").add("b.txt", "zip").add("c.txt", "zip").write("zipped.bka"));
    // The scrambled archive goes in first to show that the kind of archive outranks the order of
    // registration. Among the packs the earlier one wins, so a.txt comes from first.bka. The zip
    // answers for c.txt because neither pack holds it, and the upper-case request shows that case
    // is folded there too.
    ASSERT_TRUE(fileSystem->RegisterArchive("zipped.bka", false, false, false, false, false));
    ASSERT_TRUE(fileSystem->RegisterArchive("first.bka", false, false, false, false, false));
    ASSERT_TRUE(fileSystem->RegisterArchive("second.bka", false, false, false, false, false));
    EXPECT_EQ(fileSystem->GetPackArchiveCount(), 2);
    EXPECT_EQ(fileSystem->GetScrambledZipArchiveCount(), 1);
    EXPECT_EQ(Open("a.txt"), "first pack");
    EXPECT_EQ(Open("b.txt"), "second pack");
    EXPECT_EQ(Open("C.TXT"), "zip");
}

TEST_F(CGameFileSystemTest, RegisteringAskedVariantsNeedsEachOfThem) {
    // The flags after the archive name ask in turn for the format variant, the fifth and the
    // sixth, and then for leaving out the plain name. With pvr textures the format variant of
    // weapons.bka is weapons3.bka and the fifth is weapons5.bka.
    WriteData("weapons.bka", CustomPakWriter().add("w.txt", "plain").write());
    WriteData("weapons3.bka", CustomPakWriter().add("w3.txt", "format").write());
    fileSystem->UsePvrTextures();
    // The fifth variant is missing: false, and what came before stays.
    EXPECT_FALSE(fileSystem->RegisterArchive("weapons.bka", true, true, false, false, false));
    EXPECT_EQ(fileSystem->GetPackArchiveCount(), 2);
    EXPECT_EQ(Open("w3.txt"), "format");

    WriteData("weapons5.bka", CustomPakWriter().add("w5.txt", "five").write());
    // A new file system starts without archives, so the count below is not mixed with the two
    // packs mounted above.
    TestGameFileSystem system(fs);
    system.UsePvrTextures();
    EXPECT_TRUE(system.RegisterArchive("weapons.bka", true, true, false, false, false));
    EXPECT_EQ(system.GetPackArchiveCount(), 3);
    // A sixth variant alone is not acted on; skipping the plain name registers only the variants.
    TestGameFileSystem other(fs);
    other.UsePvrTextures();
    EXPECT_TRUE(other.RegisterArchive("weapons.bka", false, false, true, false, false));
    EXPECT_EQ(other.GetPackArchiveCount(), 1);
    EXPECT_TRUE(other.RegisterArchive("weapons.bka", true, false, false, true, false));
    EXPECT_EQ(other.GetPackArchiveCount(), 2);
    // The plain archive was mounted first and has index 0, so the variant weapons3.bka has 1. The
    // flag makes the lookup search for the variant's name.
    EXPECT_EQ(other.GetArchiveIndex("weapons.bka", true), 1);
    EXPECT_FALSE(other.RegisterArchive("missing.bka", false, false, false, false, false));
}

TEST_F(CGameFileSystemTest, NumberedPartsAreAddedUntilOneIsMissingAndHaveTheirOwnParts) {
    // Parts are tried as _p1, _p2 and so on until one is missing: without _p3, actors_p4.bka is
    // not reached. A part is searched for parts of its own before the next one is taken, so
    // actors_p1_p1.bka comes between actors_p1.bka and actors_p2.bka.
    for (const char* name : {"actors.bka", "actors_p1.bka", "actors_p2.bka", "actors_p1_p1.bka", "actors_p4.bka"}) {
        WriteData(name, CustomPakWriter().add(std::string(name) + ".txt", name).write());
    }
    ASSERT_TRUE(fileSystem->RegisterArchive("actors.bka", false, false, false, false, false));
    std::vector<std::string> names;
    // Collects the names in index order, which is also the order in which packs are searched.
    for (int32_t i = 0; i < fileSystem->GetPackArchiveCount(); ++i) {
        names.emplace_back(fileSystem->GetPackArchive(i)->GetArchiveFile()->getFileName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"actors.bka", "actors_p1.bka", "actors_p1_p1.bka", "actors_p2.bka"}));
    EXPECT_EQ(Open("actors_p1_p1.bka.txt"), "actors_p1_p1.bka");

    const std::string zipped = ScrambledZipWriter().add("z.txt", "z").write("zip.bka");
    WriteData("zip.bka", zipped);
    // Scrambled archives follow the same numbering, so zip.bka and its part count as two.
    WriteData("zip_p1.bka", ScrambledZipWriter().add("z1.txt", "part one").write("zip_p1.bka"));
    ASSERT_TRUE(fileSystem->RegisterArchive("zip.bka", false, false, false, false, false));
    EXPECT_EQ(fileSystem->GetScrambledZipArchiveCount(), 2);
    EXPECT_EQ(Open("z1.txt"), "part one");
}

TEST_F(CGameFileSystemTest, ArchiveIndicesNumberPacksThenScrambledArchivesFrom1024) {
    WriteData("sprites.bka", CustomPakWriter().add("s.txt", "s").write());
    WriteData("lut3.bka", CustomPakWriter().add("l.txt", "l").write());
    WriteData("one.bka", ScrambledZipWriter().add("a.txt", "a").write("one.bka"));
    WriteData("two.bka", ScrambledZipWriter().add("b.txt", "b").write("two.bka"));
    fileSystem->UsePvrTextures();
    ASSERT_TRUE(fileSystem->RegisterArchive("sprites.bka", false, false, false, false, false));
    // Asks for the format variant and leaves out the plain name, so lut3.bka alone is mounted and
    // takes index 1. That is why lut.bka is found below with the flag and gives -1 without it.
    ASSERT_TRUE(fileSystem->RegisterArchive("lut.bka", true, false, false, true, false));
    ASSERT_TRUE(fileSystem->RegisterArchive("one.bka", false, false, false, false, false));
    ASSERT_TRUE(fileSystem->RegisterArchive("two.bka", false, false, false, false, false));
    EXPECT_EQ(fileSystem->GetArchiveIndex("sprites.bka", false), 0);
    EXPECT_EQ(fileSystem->GetArchiveIndex("lut.bka", true), 1);
    EXPECT_EQ(fileSystem->GetArchiveIndex("lut.bka", false), -1);
    // Scrambled archives count up from 1024 in their own order. Mounting one does not shift the
    // index of a pack, and the two ranges can be told apart by value.
    EXPECT_EQ(fileSystem->GetArchiveIndex("one.bka", false), 1024);
    EXPECT_EQ(fileSystem->GetArchiveIndex("two.bka", false), 1025);
    EXPECT_EQ(fileSystem->GetArchiveIndex("three.bka", false), -1);
}

TEST_F(CGameFileSystemTest, ListingArchivedFilesMatchesStemAndExtensions) {
    WriteData("a.bka", CustomPakWriter().add("hud_ammo.pvr", "").add("hud_life.tga", "").add("menu.pvr", "").write());
    WriteData("z.bka", ScrambledZipWriter().add("hud_zip.pvr", "").add("hud.bsprite", "").write("z.bka"));
    fileSystem->UsePvrTextures();
    ASSERT_TRUE(fileSystem->RegisterArchive("a.bka", false, false, false, false, false));
    ASSERT_TRUE(fileSystem->RegisterArchive("z.bka", false, false, false, false, false));
    // A pattern is split into stem and extension. HUD.tga finds names that begin with hud and end
    // in tga or, with pvr textures, in pvr, so hud.bsprite is not among them. An empty stem takes
    // any name with the extension, while a pattern without an extension finds nothing.
    const struct {
        const char* pattern;
        std::vector<stringc> expected;
    } cases[] = {
        {"HUD.tga", {"hud_ammo.pvr", "hud_life.tga", "hud_zip.pvr"}},
        {".pvr", {"hud_ammo.pvr", "menu.pvr", "hud_zip.pvr"}},
        {"hud.bsprite", {"hud.bsprite"}},
        {"hud", {}},
        {"none.tga", {}},
    };
    for (const auto& c : cases) {
        // The element already present shows that results are appended and the list is not cleared
        // first. Matches from packs come before those from scrambled archives, which fixes the
        // expected order.
        std::vector<stringc> names{"kept"};
        fileSystem->ListArchivedFiles(c.pattern, names);
        std::vector<stringc> expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(names, expected) << c.pattern;
    }
}

TEST_F(CGameFileSystemTest, ExistenceLooksForTheTextureFormatInTheGamesArchives) {
    WriteData("t.bka", CustomPakWriter().add("wall.pvr", "").add("glow.pvx", "").write());
    WriteData("disk.tga", "");
    fileSystem->UsePvrTextures();
    ASSERT_TRUE(fileSystem->RegisterArchive("t.bka", false, false, false, false, false));
    // Compression 1 puts pvr2 names first, but the pack has none, so the checks below also cover
    // falling back to pvr.
    options.textureCompression = 1;
    EXPECT_TRUE(fileSystem->fileExists("Wall.TGA"));
    // The folder is dropped and dds is mapped as tga is, so the packed wall.pvr answers.
    EXPECT_TRUE(fileSystem->fileExists(stringc("textures/wall.dds")));
    EXPECT_TRUE(fileSystem->fileExists("wall.pvr"));
    // The pack has glow as pvx alone, which is not what a tga name is mapped to with pvr textures.
    // Asking for the pvx by its own name finds it.
    EXPECT_FALSE(fileSystem->fileExists("glow.tga"));
    EXPECT_TRUE(fileSystem->fileExists("glow.pvx"));
    // No archive holds this texture; the disk has it under the very name that was asked for.
    EXPECT_TRUE(fileSystem->fileExists("disk.tga"));
    EXPECT_FALSE(fileSystem->fileExists("missing.tga"));
    // The pack alone holds wall.pvr, so with the archives off it no longer exists for the caller.
    fileSystem->SetCustomLookup(false);
    EXPECT_FALSE(fileSystem->fileExists("wall.pvr"));
}

// Plain entries of a pack share the archive's one handle: read on two threads at once, each still
// reads its own bytes.
TEST_F(CGameFileSystemTest, PlainPackEntriesSharingTheArchiveReadTheirOwnBytesOnSeveralThreads) {
    // 48 * 1024 bytes are exactly 12 chunks of 4096, so each read must return a full chunk. The
    // two patterns differ, so bytes taken from the other entry show up as a mismatch.
    const std::string first = Pattern(48 * 1024, 1);
    const std::string second = Pattern(48 * 1024, 2);
    WriteData("shared.bka", CustomPakWriter().add("first.bin", first).add("second.bin", second).write());
    ASSERT_TRUE(fileSystem->RegisterArchive("shared.bka", false, false, false, false, false));
    // Both threads may add to it, so the counter has to be atomic.
    std::atomic<int> wrong{0};
    // Each thread opens its own file object over the shared archive handle. If one thread moved
    // that handle between the other's seek and read, the other would get wrong bytes. Sixty rounds
    // of 12 reads give such an overlap many chances to happen.
    const auto readRepeatedly = [&](const char* name, const std::string& expected) {
        Ptr<IReadFile> file = fileSystem->OpenFromArchives(name);
        if (file == nullptr) {
            ++wrong;
            return;
        }
        std::string chunk(4096, '\0');
        for (int round = 0; round < 60; ++round) {
            file->seek(0);
            for (std::size_t at = 0; at < expected.size(); at += chunk.size()) {
                if (file->read(chunk.data(), static_cast<int32_t>(chunk.size())) !=
                        static_cast<int32_t>(chunk.size()) ||
                    expected.compare(at, chunk.size(), chunk) != 0) {
                    ++wrong;
                }
            }
        }
    };
    // std::thread copies its arguments, so cref is needed to pass the string itself. The lambda
    // refers to the counter and the file system as well, and these have to outlive the thread.
    std::thread other(readRepeatedly, "first.bin", std::cref(first));
    readRepeatedly("second.bin", second);
    // Joining first makes the count final before it is checked and ends the thread before the
    // locals it uses go away.
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(CGameFileSystemTest, RemovingAnArchiveByItsFileNameTakesTheLatestFirst) {
    WriteData("a.bka", CustomPakWriter().add("x.txt", "pack").write());
    WriteData("z.bka", ScrambledZipWriter().add("x.txt", "zip").write("z.bka"));
    ASSERT_TRUE(fileSystem->AddPackArchive("a.bka", true, true, false));
    // The same file can be mounted twice, and each removal below takes away one of the two mounts.
    ASSERT_TRUE(fileSystem->AddPackArchive("a.bka", true, true, false));
    ASSERT_TRUE(fileSystem->AddScrambledZipArchive("z.bka", true, true, true));
    EXPECT_TRUE(fileSystem->removeArchive("a.bka"));
    EXPECT_EQ(fileSystem->GetPackArchiveCount(), 1);
    EXPECT_TRUE(fileSystem->removeArchive("a.bka"));
    // With both packs gone, the entry of the same name in the scrambled archive comes into view.
    EXPECT_EQ(Open("x.txt"), "zip");
    EXPECT_TRUE(fileSystem->removeArchive("z.bka"));
    EXPECT_FALSE(fileSystem->removeArchive("z.bka"));
    EXPECT_EQ(Open("x.txt"), "<null>");
}

TEST_F(CGameFileSystemTest, AFileWithoutTheSignatureIsNoScrambledArchive) {
    WriteData("pack.bka", CustomPakWriter().add("p.txt", "pack").write());
    // A pack is a readable file of another kind. It fails just as the missing file does, and
    // neither leaves an archive behind in the count.
    EXPECT_FALSE(fileSystem->AddScrambledZipArchive("pack.bka", true, true, true));
    EXPECT_FALSE(fileSystem->AddScrambledZipArchive("missing.bka", true, true, true));
    EXPECT_EQ(fileSystem->GetScrambledZipArchiveCount(), 0);
    // The game's archives are switched off while an archive's own file is opened. A failed attempt
    // has to switch them on again too, or later lookups would pass over the archives.
    EXPECT_TRUE(fileSystem->IsCustomLookup());
    // "SEND" passes the signature test and mounts empty.
    WriteData("send.bka", "SEND");
    EXPECT_TRUE(fileSystem->AddScrambledZipArchive("send.bka", true, true, true));
    EXPECT_EQ(fileSystem->GetScrambledZipArchive(0)->GetEntryCount(), 0);
}

TEST_F(CGameFileSystemTest, TheDiskIsReachedOnlyInsideTheDataRoot) {
    // This file lies in the folder that contains the bundle and must stay out of reach. Documents
    // and temp lie beside the bundle as well, but requests may enter those two.
    sandbox.Write("secret.txt", "outside the bundle");
    sandbox.Write("Documents/save.dat", "a save");
    sandbox.Write("temp/scratch.bin", "scratch");
    WriteData("dir/file.txt", "inside");
    // A path is judged by where it ends once its .. steps are resolved. dir/../dir/file.txt stays
    // inside, while dir/../../secret.txt ends one level above the bundle. Going through Documents
    // changes nothing, as ../Documents/../secret.txt ends at the same file, and leaving and coming
    // back by ../Vesk3.app is allowed. A backslash counts as a separator here too.
    const struct {
        const char* request;
        const char* expected;
    } cases[] = {
        {"dir/file.txt", "inside"},
        {"dir/../dir/file.txt", "inside"},
        {"./dir/file.txt", "inside"},
        {"../Documents/save.dat", "a save"},
        {"../temp/scratch.bin", "scratch"},
        {"../secret.txt", "<null>"},
        {"dir/../../secret.txt", "<null>"},
        {"..\\secret.txt", "<null>"},
        {"../Documents/../secret.txt", "<null>"},
        {"../Vesk3.app/dir/file.txt", "inside"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.request), c.expected) << c.request;
        // Existence answers as opening does.
        EXPECT_EQ(fileSystem->fileExists(c.request), std::string(c.expected) != "<null>") << c.request;
    }
    // The file exists at this absolute path, so a refusal cannot be mistaken for a missing file.
    const std::string absolute = (sandbox.Root() / "secret.txt").string();
    EXPECT_EQ(Open(absolute.c_str()), "<null>");
    EXPECT_FALSE(fileSystem->fileExists(absolute.c_str()));
    EXPECT_FALSE(fileSystem->fileExists("/etc/hostname"));
    EXPECT_FALSE(fileSystem->fileExists("../../../../../../../../etc/hostname"));
    // The limit on disk paths does not depend on the archive lookup: with it off, the outside file
    // stays hidden and the inside one is still found.
    fileSystem->SetCustomLookup(false);
    EXPECT_FALSE(fileSystem->fileExists("../secret.txt"));
    EXPECT_TRUE(fileSystem->fileExists("dir/file.txt"));
    // A path that starts with a drive letter is refused like one that starts with a slash, and an
    // empty name does not count as inside either.
    EXPECT_FALSE(fileSystem->IsInsideDataRoot("C:/secret.txt"));
    EXPECT_FALSE(fileSystem->IsInsideDataRoot(""));
    // An archive named from data cannot be mounted from outside either.
    sandbox.Write("outside.bka", CustomPakWriter().add("o.txt", "o").write());
    EXPECT_FALSE(fileSystem->RegisterArchive("../outside.bka", false, false, false, false, false));
}

TEST_F(CGameFileSystemTest, FullPathsAreLowerCased) {
    WriteData("a.bka", CustomPakWriter().add("x.txt", "x").write());
    // The file does not exist, so lowering the path cannot depend on finding it.
    EXPECT_EQ(fileSystem->resolvePath("Some/Missing/File.TXT"), fileSystem->resolvePath("some/missing/file.txt"));
    const stringc path = fileSystem->resolvePath("A.BKA");
    // Searches the whole result for capitals, so whatever stands in front of the requested name
    // has to be lowered as well.
    EXPECT_EQ(path.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), stringc::npos) << path;
}

TEST(GetLowerBaseName, DropsFolderAndExtensionAndLowersTheRest) {
    // Either kind of slash ends a folder, and the extension starts at the last dot: a\b\C.d.E
    // gives c.d. A path that ends in a slash has no base name and gives an empty string, as null
    // does below.
    const std::pair<const char*, const char*> cases[] = {
        {"Textures/Wall.TGA", "wall"}, {"a\\b\\C.d.E", "c.d"}, {"NoExt", "noext"}, {"dir/", ""}, {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(GetLowerBaseName(path), expected) << path;
    }
    EXPECT_EQ(GetLowerBaseName(nullptr), "");
}

} // namespace

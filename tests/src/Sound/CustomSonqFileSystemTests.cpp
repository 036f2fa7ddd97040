/*
 * Exercises the sound engine's file access over pak files written to a sandboxed app bundle. Each
 * test writes its packs, puts a CustomSonqFileSystem over the fixture's game file system, then
 * opens members by name through the engine's own interfaces. The first test covers the search
 * across packs, the second seeking and reading inside one member. The third goes through the
 * engine's global file system slot and ends with a sound pack description parsed out of a pak.
 * Packs must be on disk before SetArchive or AddArchive is called.
 */
#include "Data/CGameFileSystem.h"
#include "Sound/CustomSonqFileInterface.h"
#include "Sound/CustomSonqFileSystem.h"

#include "sonq/src/SonqEngine.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/SoundPack.h"
#include "tests/bkf/FileStreamFixture.h"
#include "tools/data/CustomPakWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::CustomPakWriter;

class CustomSonqFileSystemTest : public tests::FileStreamTest {
protected:
    // The third test gives the engine a file system built on gameFileSystem's raw pointer, so the
    // engine is reset while that object is still held, and the base fixture goes last.
    void TearDown() override {
        sonq::ResetSonqForTests();
        gameFileSystem = nullptr;
        FileStreamTest::TearDown();
    }

    void WritePack(const std::string& name, const CustomPakWriter& writer) {
        sandbox.Write("Vesk3.app/" + name, writer.write());
    }
    // The whole member through the engine's file interface, or "<null>".
    static std::string ReadMember(sonq::FileSystem& fileSystem, const char* name) {
        sonq::FileInterface* file = fileSystem.OpenFile(name, sonq::kOpenRead);
        if (file == nullptr) {
            return "<null>";
        }
        // Elements are one byte, so Read's result is the length: "one" gives 3 and the string
        // shrinks from 64 to 3. A member longer than 64 bytes would be cut.
        std::string content(64, '\0');
        content.resize(static_cast<size_t>(file->Read(content.data(), 1, 64)));
        fileSystem.CloseFile(file);
        return content;
    }

    vantor::Ptr<CGameFileSystem> gameFileSystem{new CGameFileSystem(fs)};
};

TEST_F(CustomSonqFileSystemTest, PacksAreSearchedInTheOrderTheyWereAdded) {
    WritePack("sounds_hi.bka", CustomPakWriter().add("shot.wav", "first pack").add("only1.wav", "one", true));
    WritePack("sounds_hi_p1.bka", CustomPakWriter().add("shot.wav", "second pack").add("only2.wav", "two"));
    CustomSonqFileSystem fileSystem(gameFileSystem.get());
    EXPECT_EQ(fileSystem.SetArchive("sounds_hi.bka", true, true, false), 0);
    EXPECT_EQ(fileSystem.SetArchive("sounds_hi_p1.bka", true, true, false), 0); // keeps the first
    // No pack of this name was written, so the call returns 1 and the count stays at two.
    EXPECT_EQ(fileSystem.AddArchive("sounds_hi_p2.bka", true, true, false), 1);
    EXPECT_EQ(fileSystem.GetPackCount(), 2u);

    struct OpenCase {
        const char* name;
        const char* content;
    };
    // Letter case and directories do not matter to the lookup, and a name in both packs comes from
    // the first. "only2.wav" shows that a miss there goes on to the second.
    const OpenCase cases[] = {
        {"SHOT.wav", "first pack"}, {"any/dir/shot.wav", "first pack"}, {"only1.wav", "one"},
        {"only2.wav", "two"},       {"missing.wav", "<null>"},
    };
    for (const OpenCase& test : cases) {
        EXPECT_EQ(ReadMember(fileSystem, test.name), test.content) << test.name;
    }
    EXPECT_EQ(fileSystem.CloseFile(nullptr), 0);
}

TEST_F(CustomSonqFileSystemTest, MembersSeekFromTheirEndAndReadWholeElements) {
    WritePack("sounds_hi.bka", CustomPakWriter().add("ten.wav", "0123456789"));
    CustomSonqFileSystem fileSystem(gameFileSystem.get());
    ASSERT_EQ(fileSystem.AddArchive("sounds_hi.bka", true, true, false), 0);
    sonq::FileInterface* file = fileSystem.OpenFile("ten.wav", sonq::kOpenRead);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetName(), "");
    EXPECT_NE(file->GetHandle(), nullptr);
    EXPECT_FALSE(file->IsInArchive());

    struct SeekCase {
        int offset;
        int origin;
        int result;
        int position;
    };
    // Each row starts where the last one left the position. In ten bytes, -4 from the end is 6;
    // -11 would be -1, so it is refused and 6 stays. The end itself, 10, is allowed. Then 3 from
    // the start and 2 onward give 5, which the unknown origin 7 leaves alone.
    const SeekCase cases[] = {
        {-4, 2, 0, 6}, {-11, 2, -1, 6}, {0, 2, 0, 10}, {3, 0, 0, 3}, {2, 1, 0, 5}, {1, 7, -1, 5},
    };
    for (const SeekCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.offset) + " from " + std::to_string(test.origin));
        EXPECT_EQ(file->Seek(test.offset, test.origin), test.result);
        EXPECT_EQ(file->Tell(), test.position);
    }
    char buffer[16] = {};
    EXPECT_EQ(file->Read(nullptr, 1, 4), 0);
    EXPECT_EQ(file->Read(buffer, 0, 4), 0); // no division by a zero element size
    EXPECT_EQ(file->Read(buffer, -3, 4), 0);
    EXPECT_EQ(file->Tell(), 5);
    // The result counts elements, not bytes: two of two bytes move the position from 5 to 9.
    EXPECT_EQ(file->Read(buffer, 2, 2), 2);
    EXPECT_EQ(std::string(buffer, 4), "5678");
    EXPECT_EQ(file->Read(buffer, 4, 1), 0); // one byte left: no whole element
    EXPECT_EQ(file->Write("x", 1, 1), 0);
    EXPECT_EQ(fileSystem.CloseFile(file), 0);
}

TEST_F(CustomSonqFileSystemTest, TheInstalledFileSystemGivesTheEngineTheSoundPackFromThePacks) {
    // The install below succeeds only while no file system is set, so the engine starts clean.
    sonq::ResetSonqForTests();
    WritePack("sounds_hi.bka",
              CustomPakWriter().add("VESK3_SONQ_SDD.xml",
                                    R"(<soundpack><sounds size="1"><sound uid="0" label="Shot" format="ogg"/></sounds>
                                       </soundpack>)",
                                    true));
    ASSERT_TRUE(InstallCustomSonqFileSystem());
    EXPECT_FALSE(InstallCustomSonqFileSystem()); // the first one stays
    auto* fileSystem = dynamic_cast<CustomSonqFileSystem*>(sonq::GetFileSystem());
    ASSERT_NE(fileSystem, nullptr);
    // Without an engine device there is no game file system to open packs through.
    EXPECT_EQ(fileSystem->SetArchive("sounds_hi.bka", true, true, false), 1);

    // The slot has to be emptied before another file system can take it, this time one with a game
    // file system behind it.
    sonq::DestroyFileSystem();
    ASSERT_TRUE(sonq::InstallFileSystem(sonq::New<CustomSonqFileSystem>(gameFileSystem.get())));
    ASSERT_EQ(sonq::GetFileSystem()->SetArchive("sounds_hi.bka", true, true, false), 0);
    sonq::SoundPack pack;
    ASSERT_TRUE(pack.Load("VESK3_SONQ_SDD.xml"));
    // The label is found whatever its case, while the file name keeps the label's own spelling and
    // adds the format: "Shot" and "ogg" give "Shot.ogg".
    EXPECT_EQ(pack.FindSoundByLabel("shot"), 0);
    EXPECT_STREQ(pack.GetSound(0)->fileName, "Shot.ogg");
}

} // namespace

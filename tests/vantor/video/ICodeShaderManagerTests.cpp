/*
 * Exercises the shader code manager on real files in a sandbox folder. A map read by loadShaderPak
 * turns into entries that findPakEntry looks up by program, stage, options and extra text, while
 * the text read by loadConfig takes part in those lookups and in the names built by makeCodeName.
 * A separate test covers the registry of shader codes, which hands out ids and drops codes nobody
 * else holds. The tests share one fixture that builds device, driver and manager in that order and
 * takes them apart in reverse.
 */
#include "vantor/video/ICodeShaderManager.h"

#include "vantor/io/CFileSystem.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/support/QuietDevice.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using vantor::Ptr;
using namespace vantor::video;

namespace {

class CodeShaderDevice : public tests::QuietDevice {
public:
    // Reads go through the fs handed in, so the files a test writes to its sandbox are the ones
    // the manager opens.
    explicit CodeShaderDevice(bkf::Fs& fs) { m_fileSystem = new vantor::io::CFileSystem(fs); }
};

// The manager's part that the GLSL manager completes.
class TestCodeShaderManager : public ICodeShaderManager {
public:
    // The tests here never ask for a shader, so a null result is enough to make the class
    // concrete.
    Ptr<IShader> createShader(const char*) override { return nullptr; }
};

class TestShaderCode : public IShaderCode {
public:
    explicit TestShaderCode(const char* name) : IShaderCode(name) {}
};

class ICodeShaderManagerTest : public tests::FileStreamTest {
protected:
    void SetUp() override {
        FileStreamTest::SetUp();
        // The order matters: the driver is built on the device's pointer, and the manager is then
        // given the driver's.
        device = new CodeShaderDevice(fs);
        driver = new CNullDriver(device.get(), {4, 4});
        manager.setDriver(driver.get(), false);
    }
    void TearDown() override {
        // The manager is a member and outlives this call, so it has to let go of the driver before
        // the driver and its device are released.
        manager.setDriver(nullptr, false);
        driver = nullptr;
        device = nullptr;
        FileStreamTest::TearDown();
    }
    // Names are relative to the Vesk3.app folder: "GLSL/file.map" here is the file that
    // loadShaderPak("GLSL") reads.
    void WriteData(const std::string& name, const std::string& text) { sandbox.Write("Vesk3.app/" + name, text); }
    const ICodeShaderManager::SShaderInfo* Find(const char* name, uint32_t stage, const char* options,
                                                const char* extra) const {
        return manager.findPakEntry(name, std::strlen(name), stage, options, std::strlen(options), extra,
                                    std::strlen(extra));
    }

    vantor::testing::ScopedCapturingLogSink log;
    Ptr<CodeShaderDevice> device;
    Ptr<CNullDriver> driver;
    TestCodeShaderManager manager;
};

TEST_F(ICodeShaderManagerTest, PackMapLinesAreFoundByProgramStageOptionsAndTexts) {
    // Fields are the file, two flags, the program with its stage extension, the options and the
    // extra text. The lines end in different ways on purpose (\n, \r\n, \n\r and nothing at all),
    // and two of them have too few fields.
    WriteData("GLSL/file.map", "water.glsl;1;0;water.frag;;\n"
                               "sky.glsl;0;1;sky.vert;FOG;a^b\r\n"
                               "again.glsl;0;0;water.frag;;\n\r"
                               "no separator here\n"
                               "short;1\n"
                               "last.glsl;0;0;last.vert;;");
    manager.loadShaderPak("GLSL");
    ASSERT_TRUE(manager.isShaderPakLoaded());

    // The stage is part of the key: 7 matches the .frag line, while 6 finds nothing for the same
    // program and texts.
    const ICodeShaderManager::SShaderInfo* water = Find("water", 7, "", "");
    ASSERT_NE(water, nullptr);
    EXPECT_STREQ(water->file, "water.glsl"); // the first line of a key counts
    // The two flags come from the second and third fields: 1;0 for water gives true and false, 0;1
    // for sky the reverse.
    EXPECT_TRUE(water->isPreprocessed());
    EXPECT_FALSE(water->getSecondFlag());
    EXPECT_EQ(Find("water", 6, "", ""), nullptr); // the vertex stage

    // The map writes this extra text as a^b; the caret stands for a line break, so the lookup has
    // to pass a\nb.
    const ICodeShaderManager::SShaderInfo* sky = Find("sky", 0, "FOG", "a\nb");
    ASSERT_NE(sky, nullptr);
    EXPECT_FALSE(sky->isPreprocessed());
    EXPECT_TRUE(sky->getSecondFlag());
    EXPECT_EQ(Find("sky", 0, "", "a\nb"), nullptr);

    // This entry follows the two short lines and has no line end, so finding it shows that neither
    // stops the parsing.
    ASSERT_NE(Find("last", 0, "", ""), nullptr);
    EXPECT_STREQ(Find("last", 0, "", "")->file, "last.glsl");
}

TEST_F(ICodeShaderManagerTest, ConfigurationJoinsKeysAndCodeNames) {
    WriteData("glsl.config", "#define A^#define B^");
    WriteData("GLSL/file.map", "fog.glsl;1;1;fog.vert;;x^#define A^#define B^\n");
    // The result is the length of the text: two runs of 9 characters, each with a caret that
    // becomes one line break, give 20.
    EXPECT_EQ(manager.loadConfig("glsl.config"), 20);
    EXPECT_STREQ(manager.getConfig(), "#define A\n#define B\n");
    manager.loadShaderPak("GLSL");
    // The lookup passes just x and a line break, yet the map's field also contains both defines:
    // the loaded configuration counts as part of the key.
    EXPECT_NE(Find("fog", 1, "", "x\n"), nullptr);

    std::size_t length = 0;
    // The name is program, extension, extra text and configuration in a row, here 3 + 5 + 0 + 20 =
    // 28 characters without the terminator. The caller has to give the buffer back with
    // releaseProcessBuffer.
    char* name = manager.makeCodeName("fog", 3, ".vert", 5, "", 0, &length);
    EXPECT_STREQ(name, "fog.vert#define A\n#define B\n");
    EXPECT_EQ(length, std::strlen(name));
    vantor::core::releaseProcessBuffer(name);
}

// Both files are optional: their hints are information.
TEST_F(ICodeShaderManagerTest, MissingFilesLogTheirHintsOnceAndAreTriedAgain) {
    // A missing file gives -1, which cannot be mistaken for a text length; the one-character file
    // further down gives 1.
    EXPECT_EQ(manager.loadConfig("glsl.config"), -1);
    EXPECT_EQ(manager.loadConfig("glsl.config"), -1);
    manager.loadShaderPak("GLSL");
    manager.loadShaderPak("GLSL");
    EXPECT_FALSE(manager.isShaderPakLoaded());
    // Level and whole text must both match, so a hint that is reworded or logged at another level
    // counts as zero.
    const auto count = [this](const char* text) {
        return std::count_if(log->messages.begin(), log->messages.end(), [text](const auto& message) {
            return message.level == vantor::ELL_INFORMATION && message.text == text;
        });
    };
    EXPECT_EQ(count("glsl.config not found; if you do not need one, create an empty one"), 1);
    EXPECT_EQ(count("GLSL/file.map not found; if you do not use a shader pak, provide an GLSL/file.map (which can "
                    "be empty in some cases)"),
              1);

    // The engine's file streams do not open empty files: a map of one blank line stands for an empty one.
    WriteData("glsl.config", "^");
    WriteData("GLSL/file.map", "\n");
    EXPECT_EQ(manager.loadConfig("glsl.config"), 1);
    manager.loadShaderPak("GLSL");
    EXPECT_TRUE(manager.isShaderPakLoaded());
    EXPECT_EQ(Find("water", 7, "", ""), nullptr);
}

TEST_F(ICodeShaderManagerTest, CodesAreKeptByNameAndIdUntilOnlyTheManagerHoldsThem) {
    const Ptr<IShaderCode> first(new TestShaderCode("a.vert"));
    Ptr<IShaderCode> second(new TestShaderCode("b.frag"));
    EXPECT_EQ(manager.addCode(first), 0);
    EXPECT_EQ(manager.addCode(second), 1);
    EXPECT_EQ(manager.findCode("b.frag"), second);
    EXPECT_EQ(manager.findCode("c.frag"), nullptr);

    // Without force, a code that someone besides the manager holds stays registered; with force it
    // leaves the registry although first still refers to it.
    EXPECT_FALSE(manager.removeCode(0, false)); // still held here
    EXPECT_TRUE(manager.removeCode(0, true));
    EXPECT_EQ(manager.addCode(Ptr<IShaderCode>(new TestShaderCode("c.frag"))), 0); // the lowest free id

    // a.vert is already gone by force and c.frag was added from a temporary, so after this line
    // the manager is the sole holder of both remaining codes and the count drops to 0.
    second = nullptr;
    manager.removeUnusedShaders();
    EXPECT_EQ(manager.getCodeCount(), 0);
    EXPECT_EQ(manager.findCode("b.frag"), nullptr);
}

} // namespace

/*
 * Checks how the game's graphics and sound options are chosen for a device: a table matches the
 * renderer name and screen size to a profile, then further profiles for processor, memory and
 * renderer override it. LoadDeviceTables reads the table and takes the renderer name from the
 * video driver, and ApplyDeviceProfile loads the chain of files through LoadProfileFile, which
 * follows includes and writes each setting into the options. Some settings also reach the engine
 * device or the physics world at once, so a device has to exist first. Renderer name, device
 * classes and screen size are global and are reset after each test.
 */
#include "Device/DeviceOptions.h"

#include "Data/CGameFileSystem.h"
#include "Device/DeviceInfo.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Physics/CPhysicsWorld.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/EglDisplay.h"
#include "vantor/CBkfDevice.h"
#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/video/IVideoDriver.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;

// The game with an engine device on the null driver whose file system reads a fresh bundle.
class DeviceOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { StartDevice(0); }
    void TearDown() override {
        // The device was created from the game, so it is released before the game is destroyed.
        // The calls after that restore globals which the tests overwrite.
        SetEngineDevice(nullptr);
        DestroyGame();
        DeviceOptions::SetRendererName("");
        ScreenWidth = -1;
        ScreenHeight = -1;
        ResetDeviceInfo();
    }

    void StartDevice(uint32_t driverMask) {
        // Lets go of the old device first, so that two are not alive together when a test starts a
        // second one.
        SetEngineDevice(nullptr);
        CGame* game = GetGame();
        game->SetSurface(960, 640, 2.0f);
        // The surface, driver mask and data path are set before createDevice, which is handed the
        // game they are stored in. Mask 0 gives the null driver.
        game->GetCreationSettings().driverMask = driverMask;
        game->GetFs().SetDataPath((sandbox.Bundle().string() + "/").c_str());
        SetEngineDevice(vantor::createDevice(*game));
        ASSERT_NE(GetEngineDevice(), nullptr);
    }
    // The name is relative to the bundle folder. A file outside the bundle has to be written
    // through the sandbox directly.
    void WriteData(const std::string& name, const std::string& bytes) { sandbox.Write("Vesk3.app/" + name, bytes); }
    // A profile file of the given settings (name, value) and includes ("profile", file).
    void WriteProfile(const std::string& name, const std::vector<std::pair<std::string, std::string>>& children) {
        // Children are written in the order given, which decides what overrides what. Names and
        // values are not escaped, so they must not contain characters special to XML.
        std::string xml = "<attributes>\n";
        for (const auto& [key, value] : children) {
            xml += key == "profile" ? "  <profile name=\"" + value + "\"/>\n"
                                    : "  <setting name=\"" + key + "\" value=\"" + value + "\"/>\n";
        }
        WriteData(name, xml + "</attributes>\n");
    }

    tests::TempSandbox sandbox;
    // Constructed before SetUp, so its defaults are chosen while no device exists and the screen
    // size is still unset.
    DeviceOptions options;
};

TEST_F(DeviceOptionsTest, TheGpuSetsScreenSizeProfileIsTheFirstWhoseMaxExceedsTheLargerSide) {
    // One GPU is listed in two sets on purpose, and the unknown element between them has to be
    // skipped without ending the list.
    WriteData("GPUs.xml", R"(<profiles>
  <gpu_set><gpu name="Other GPU"/><screen_size max="9000" profile="other"/></gpu_set>
  <gpu_set><gpu name="Some GPU"/><gpu name="PowerVR SGX 543"/>
    <screen_size max="1000" profile="small"/><screen_size max="2100" profile="large"/></gpu_set>
  <ignored/>
  <gpu_set><gpu name="PowerVR SGX 543"/><screen_size max="5000" profile="later"/></gpu_set>
</profiles>)");
    for (const char* profile : {"small", "large", "later", "other", "GPU_5"}) {
        // Each profile stores the character code of its own first letter, so the level read back
        // tells which file was applied: 's' for small, 'G' for the fallback GPU_5.
        WriteProfile(std::string(profile) + ".xml", {{"LOD start level", std::to_string(profile[0])}});
    }
    DeviceOptions::SetRendererName("PowerVR SGX 543");
    // Overwrites the renderer name just set, so the cases below set theirs after loading.
    options.LoadDeviceTables();
    // The renderer name comes from the video driver: the null driver reports none.
    EXPECT_EQ(DeviceOptions::GetRendererName(), "");
    ASSERT_EQ(options.gpuSets.size(), 3u);
    EXPECT_EQ(options.gpuSets[1].gpus, (std::vector<std::string>{"Some GPU", "PowerVR SGX 543"}));
    ASSERT_EQ(options.gpuSets[1].profiles.size(), 2u);
    EXPECT_EQ(options.gpuSets[1].profiles[1].max, 2100);
    EXPECT_EQ(options.gpuSets[1].profiles[1].profile, "large");

    // A max equal to the larger side still matches: 2100 takes "large". At 5000 the GPU's first
    // set has no match, and the later set, whose max is 5000, is not tried, so the fallback
    // applies. Names are compared with case.
    const struct {
        const char* renderer;
        int width;
        int height;
        char profile;
    } cases[] = {
        {"PowerVR SGX 543", 960, 640, 's'},   {"PowerVR SGX 543", 640, 960, 's'},
        {"PowerVR SGX 543", 2048, 1536, 'l'}, {"PowerVR SGX 543", 2100, 1600, 'l'},
        {"PowerVR SGX 543", 5000, 100, 'G'},  {"Other GPU", 960, 640, 'o'},
        {"powervr sgx 543", 960, 640, 'G'},   {"", 960, 640, 'G'},
    };
    for (const auto& c : cases) {
        DeviceOptions::SetRendererName(c.renderer);
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        // Cleared so that a case in which no profile is applied cannot pass on the previous
        // result.
        options.lodStartLevel = 0;
        options.ApplyDeviceProfile();
        EXPECT_EQ(options.lodStartLevel, c.profile) << c.renderer << " " << c.width << "x" << c.height;
    }
}

TEST_F(DeviceOptionsTest, LaterFilesOfTheChainOverrideEarlierOnes) {
    // Each file leaves out one setting of the file before it, so the value that survives shows the
    // last file to set it. For the first case SoundLevel goes 5, 2, 3 and Anisotropy 5, 2, 3, 9.
    WriteProfile("GPU_5.xml", {{"Max Decals", "5"}, {"PS level", "5"}, {"SoundLevel", "5"}, {"Anisotropy", "5"}});
    WriteProfile("CPU_M.xml", {{"PS level", "2"}, {"SoundLevel", "2"}, {"Anisotropy", "2"}});
    WriteProfile("CPU_S.xml", {{"PS level", "1"}});
    WriteProfile("MEM_512.xml", {{"SoundLevel", "3"}, {"Anisotropy", "3"}});
    WriteProfile("MEM_256.xml", {{"SoundLevel", "7"}});
    WriteProfile("Fancy_GPU_960x640.xml", {{"Anisotropy", "9"}});
    WriteProfile("Fancy_GPU.xml", {{"Anisotropy", "8"}});
    ScreenWidth = 960;
    ScreenHeight = 640;
    // Processor class 1 picks CPU_S and 2 picks CPU_M; memory class 0 picks MEM_256 and 1 picks
    // MEM_512. With memory class 2 none of the files here applies and SoundLevel stays at CPU_M's
    // 2. At height 600 no name with the size fits, so the plain renderer file gives 8.
    const struct {
        int cpuClass;
        int memoryClass;
        int height;
        int psLevel;
        int soundLevel;
        int anisotropy;
    } cases[] = {
        {2, 1, 640, 2, 3, 9}, {1, 1, 640, 1, 3, 9}, {2, 0, 640, 2, 7, 9}, {2, 2, 640, 2, 2, 9}, {2, 1, 600, 2, 3, 8},
    };
    for (const auto& c : cases) {
        DeviceOptions::SetRendererName("Fancy GPU");
        DeviceCpuClass = c.cpuClass;
        DeviceMemoryClass = c.memoryClass;
        ScreenHeight = c.height;
        // New options for each case, because a setting that no file names keeps the value it had.
        DeviceOptions fresh;
        fresh.ApplyDeviceProfile();
        EXPECT_EQ(fresh.maxDecals, 5);
        EXPECT_EQ(fresh.psLevel, c.psLevel) << c.cpuClass;
        EXPECT_EQ(fresh.soundLevel, c.soundLevel) << c.memoryClass;
        EXPECT_EQ(fresh.anisotropy, c.anisotropy) << c.height;
    }
}

TEST_F(DeviceOptionsTest, ARendererNameWithFolderSeparatorsNamesOneFileOfTheBundle) {
    // This file lies outside the bundle. If the separators in the renderer name were followed as a
    // path, its 99 could turn up.
    sandbox.Write("x.xml", "<attributes><setting name=\"Max Decals\" value=\"99\"/></attributes>");
    WriteProfile("Mesa_.._.._x.xml", {{"Max Decals", "7"}});
    // Each slash and backslash becomes an underscore while the dots stay, which gives
    // Mesa_.._.._x, a single file name.
    DeviceOptions::SetRendererName("Mesa/../..\\x");
    options.ApplyDeviceProfile();
    EXPECT_EQ(options.maxDecals, 7);
}

TEST_F(DeviceOptionsTest, SettingsAreStoredByNameAndTheirEffectsApplied) {
    // Made threaded beforehand so that the profile's "false" has a visible effect. The options are
    // not handed this world; they reach it on their own.
    CPhysicsWorld world;
    world.SetThreaded(true);
    WriteProfile("all.xml", {
                                {"Post Effects - Radial Blur", "True"},
                                {"Post Effects - Sepia", "false"},
                                {"Post Effects - Hud - Damage", "TRUE"},
                                {"Animation streaming cache size", "2.5"},
                                {"Camera Far settings", "1500.7"},
                                {"LOD distance factor", "0.75"},
                                {"Shaders level", "2"},
                                {"Use physics thread", "false"},
                                {"Shadows", "yes"},
                                {"Reverb", "true"},
                                {"Max Decals", "many"},
                                {"Geometry level", "2"},
                                {"Unknown setting", "5"},
                                {"shadows", "true"},
                            });
    // Unknown names, and known ones in the wrong case such as "shadows", are skipped without
    // failing the file.
    ASSERT_TRUE(options.LoadProfileFile("all.xml"));
    // Just the exact text "true" switches something on. "True" and "TRUE" count as false, so they
    // clear bits that are set by default.
    EXPECT_EQ(options.postEffects & DeviceOptions::PE_RADIAL_BLUR, 0u);
    EXPECT_EQ(options.postEffects & DeviceOptions::PE_SEPIA, 0u);
    EXPECT_EQ(options.postEffects & DeviceOptions::PE_HUD_DAMAGE, 0u);
    // Putting the three cleared bits back gives all ones, which shows that no other effect was
    // touched.
    EXPECT_EQ(options.postEffects | DeviceOptions::PE_RADIAL_BLUR | DeviceOptions::PE_SEPIA |
                  DeviceOptions::PE_HUD_DAMAGE,
              0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(options.animationStreamingCacheSize, 2.5f);
    // The setting is in megabytes and the manager counts bytes: 2.5 * 1024 * 1024 = 2621440.
    EXPECT_EQ(GetEngineDevice()->getAnimationStreamingManager()->getMaximumCacheSize(), 2621440u);
    // The value is read as a whole number although the field is a float, so the fraction of 1500.7
    // is lost.
    EXPECT_FLOAT_EQ(options.cameraFar, 1500.0f);
    EXPECT_FLOAT_EQ(options.lodDistanceFactor, 0.75f);
    EXPECT_EQ(options.shadersLevel, 2);
    // Level 2 raises the driver's flag at once, and level 1 in the second file lowers it again.
    EXPECT_TRUE(GetEngineDevice()->getVideoDriver()->getShaderLevelFlag());
    EXPECT_FALSE(options.usePhysicsThread);
    EXPECT_FALSE(world.IsThreaded());
    EXPECT_FALSE(options.shadows);
    EXPECT_TRUE(options.reverb);
    // Text that is not a number is stored as 0; it does not leave the default of 50 in place.
    EXPECT_EQ(options.maxDecals, 0);
    EXPECT_EQ(options.geometryLevel, 2);

    WriteProfile("more.xml", {{"Post Effects - Radial Blur", "true"}, {"Shaders level", "1"}});
    ASSERT_TRUE(options.LoadProfileFile("more.xml"));
    EXPECT_NE(options.postEffects & DeviceOptions::PE_RADIAL_BLUR, 0u);
    EXPECT_FALSE(GetEngineDevice()->getVideoDriver()->getShaderLevelFlag());
}

TEST_F(DeviceOptionsTest, AnIncludeIsAppliedWhereverAndAsOftenAsItIsNamed) {
    // d sets the value; b overrides it after including d; c includes d again, so d's value wins.
    WriteProfile("d.xml", {{"Max Decals", "4"}, {"SoundLevel", "1"}});
    WriteProfile("b.xml", {{"profile", "d.xml"}, {"Max Decals", "2"}, {"SoundLevel", "2"}});
    WriteProfile("c.xml", {{"profile", "d.xml"}});
    WriteProfile("a.xml", {{"profile", "b.xml"}, {"profile", "c.xml"}});
    // e includes d, sets a value, then includes d again.
    WriteProfile("e.xml", {{"profile", "d.xml"}, {"Max Decals", "7"}, {"profile", "d.xml"}});
    // f includes d twice through one file, and sets nothing itself.
    WriteProfile("twice.xml", {{"profile", "d.xml"}, {"SoundLevel", "9"}, {"profile", "d.xml"}});
    WriteProfile("f.xml", {{"Max Decals", "8"}, {"profile", "twice.xml"}});

    // Applying each file just once would give 7 decals for e.xml and SoundLevel 9 for f.xml,
    // because the second include of d.xml is what sets them back to 4 and 1.
    const struct {
        const char* file;
        int maxDecals;
        int soundLevel;
    } cases[] = {{"a.xml", 4, 1}, {"b.xml", 2, 2}, {"e.xml", 4, 1}, {"f.xml", 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DeviceOptions fresh;
        ASSERT_TRUE(fresh.LoadProfileFile(c.file));
        EXPECT_EQ(fresh.maxDecals, c.maxDecals);
        EXPECT_EQ(fresh.soundLevel, c.soundLevel);
    }
}

TEST_F(DeviceOptionsTest, CyclesOfIncludesAreRefusedAndChainsStopAtTheDepthLimit) {
    // a includes b, b includes a and itself: the cycle ends, both apply, later lines still apply.
    WriteProfile("a.xml", {{"PS level", "1"}, {"profile", "b.xml"}, {"Max Decals", "10"}});
    WriteProfile("b.xml", {{"profile", "a.xml"}, {"profile", "b.xml"}, {"SoundLevel", "4"}, {"Max Decals", "3"}});
    // An include is refused while the file it names is still being applied, so b.xml can open
    // neither a.xml nor itself. Repeats of a finished file remain allowed.
    ASSERT_TRUE(options.LoadProfileFile("a.xml"));
    EXPECT_EQ(options.psLevel, 1);
    EXPECT_EQ(options.soundLevel, 4);
    // b.xml sets 3 in the middle of a.xml, and the line after the include then sets 10.
    EXPECT_EQ(options.maxDecals, 10);

    // A chain deeper than the limit stops at it.
    const int length = DeviceOptions::kMaxProfileDepth + 5;
    for (int i = 0; i < length; ++i) {
        WriteProfile("chain" + std::to_string(i) + ".xml",
                     {{"Max texture size", std::to_string(i)}, {"profile", "chain" + std::to_string(i + 1) + ".xml"}});
    }
    ASSERT_TRUE(options.LoadProfileFile("chain0.xml"));
    EXPECT_EQ(options.maxTextureSize, DeviceOptions::kMaxProfileDepth);

    // A longer cycle ends too, and each file of it applies once.
    WriteProfile("x.xml", {{"profile", "y.xml"}, {"LOD start level", "1"}});
    WriteProfile("y.xml", {{"profile", "z.xml"}, {"Details level", "2"}});
    WriteProfile("z.xml",
                 {{"profile", "x.xml"}, {"profile", "y.xml"}, {"LOD start level", "3"}, {"Details level", "3"}});
    // z.xml is reached last, its two includes are refused and it sets 3 and 3. Going back up,
    // y.xml sets the details to 2 and x.xml the LOD to 1.
    ASSERT_TRUE(options.LoadProfileFile("x.xml"));
    EXPECT_EQ(options.lodStartLevel, 1);
    EXPECT_EQ(options.detailsLevel, 2);

    // A missing include does not fail the file.
    WriteProfile("c.xml", {{"profile", "missing.xml"}, {"Mipmaps to skip", "2"}});
    EXPECT_TRUE(options.LoadProfileFile("c.xml"));
    EXPECT_EQ(options.mipmapsToSkip, 2);
}

TEST_F(DeviceOptionsTest, IncludesThatNameFilesAgainAndAgainStopAtTheLimitOfFiles) {
    // Each level names the next twice: 2^13 - 1 applications without a limit.
    constexpr int kLevels = 13;
    for (int i = 0; i < kLevels; ++i) {
        const std::string next = "tree" + std::to_string(i + 1) + ".xml";
        // Here the number is stored after the includes, the reverse of the chain test, so the top
        // file writes last and leaves 0.
        WriteProfile("tree" + std::to_string(i) + ".xml",
                     {{"profile", next}, {"profile", next}, {"Max texture size", std::to_string(i)}});
    }
    vantor::testing::ScopedCapturingLogSink sink;
    ASSERT_TRUE(options.LoadProfileFile("tree0.xml"));
    EXPECT_EQ(options.maxTextureSize, 0) << "the top file's own settings still come last";
    ASSERT_FALSE(sink->messages.empty());
    EXPECT_NE(sink->messages[0].text.find("after 64 files were applied; not followed"), std::string::npos);
    // Every file is applied once per naming until the limit: the limit's 64 files, then one refusal per
    // include left in the files being applied.
    EXPECT_LE(sink->messages.size(), static_cast<std::size_t>(2 * kLevels));
}

TEST_F(DeviceOptionsTest, AFileThatIsNoProfileAnswersFalse) {
    WriteData("empty.xml", "");
    // The setting itself is complete and just the closing tags are missing, which tests that a
    // file is checked as a whole before anything of it is stored.
    WriteData("broken.xml", "<attributes><setting name=\"Max Decals\" value=\"1\">");
    WriteData("other.xml", "<profiles><setting name=\"Max Decals\" value=\"1\"/></profiles>");
    WriteData("bare.xml", "<attributes/>");
    vantor::testing::ScopedCapturingLogSink sink;
    EXPECT_FALSE(options.LoadProfileFile("missing.xml"));
    EXPECT_FALSE(options.LoadProfileFile("empty.xml"));
    EXPECT_FALSE(options.LoadProfileFile("broken.xml"));
    EXPECT_FALSE(options.LoadProfileFile("other.xml"));
    EXPECT_FALSE(options.LoadProfileFile(nullptr));
    // A root element without settings is a valid profile that changes nothing.
    EXPECT_TRUE(options.LoadProfileFile("bare.xml"));
    EXPECT_EQ(options.maxDecals, 50);
    // A damaged file is named with the reason; a missing one (most are optional) is not.
    ASSERT_EQ(sink->messages.size(), 2u);
    EXPECT_EQ(sink->messages[0].text,
              "DeviceOptions: broken.xml is damaged (Start-end tags mismatch at byte 48); it is not applied");
    EXPECT_EQ(sink->messages[1].text,
              "DeviceOptions: other.xml is damaged (no attributes element at byte 0); it is not applied");
    EXPECT_EQ(sink->messages[0].level, vantor::ELL_ERROR);
}

TEST_F(DeviceOptionsTest, ADamagedGpuTableIsLoggedAndListsNoGpu) {
    // The gpu element is not closed. The set read up to that point must not be kept either.
    WriteData("GPUs.xml", "<profiles><gpu_set><gpu name=\"x\"></profiles>");
    vantor::testing::ScopedCapturingLogSink sink;
    options.LoadDeviceTables();
    EXPECT_TRUE(options.gpuSets.empty());
    ASSERT_FALSE(sink->messages.empty());
    EXPECT_NE(sink->messages[0].text.find("DeviceOptions: GPUs.xml is damaged ("), std::string::npos);
}

TEST_F(DeviceOptionsTest, MandatoryNormalMapsAreReadOneALineWhateverTheLineEnds) {
    // CR, LF and the pair of both each end a line, blank lines give no name, and a last line
    // without an end still counts.
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"weapon_\r\nhands\r\n", {"weapon_", "hands"}},
        {"weapon_\nhands", {"weapon_", "hands"}},
        {"weapon_\rhands\r", {"weapon_", "hands"}},
        {"\r\n\r\nweapon_\r\n\r\n", {"weapon_"}},
        {"x", {"x"}},
        {"\n", {}},
    };
    for (const auto& c : cases) {
        WriteData("MandatoryNormalMaps.keep", c.text);
        // An old entry shows that loading replaces the list. The file holding just a line end
        // leaves it empty, unlike an empty file.
        options.mandatoryNormalMaps = {"old"};
        options.LoadDeviceTables();
        EXPECT_EQ(options.mandatoryNormalMaps, c.names) << c.text;
    }
    // A missing or empty file leaves the list as it was.
    for (const char* text : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        if (text != nullptr) {
            WriteData("MandatoryNormalMaps.keep", text);
        } else {
            std::filesystem::remove(sandbox.Bundle() / "MandatoryNormalMaps.keep");
        }
        options.mandatoryNormalMaps = {"old"};
        options.LoadDeviceTables();
        EXPECT_EQ(options.mandatoryNormalMaps, std::vector<std::string>{"old"});
    }

    // Each entry may match anywhere in the path, so "weapon_" is found behind the folder name and
    // "hands" in the middle of a file name.
    options.mandatoryNormalMaps = {"weapon_", "hands"};
    EXPECT_TRUE(options.IsMandatoryNormalMap("textures/weapon_rifle_nrm.tga"));
    EXPECT_TRUE(options.IsMandatoryNormalMap("player_hands_n.pvr"));
    EXPECT_FALSE(options.IsMandatoryNormalMap("wall_nrm.tga"));
    EXPECT_FALSE(options.IsMandatoryNormalMap(nullptr));
    options.mandatoryNormalMaps.clear();
    // An empty list matches nothing, even a name that an entry above would have matched.
    EXPECT_FALSE(options.IsMandatoryNormalMap("weapon_nrm.tga"));
}

TEST_F(DeviceOptionsTest, DefaultsHoldUntilAProfileSetsThem) {
    // Constructing options records them as the instance, and the most recently constructed ones
    // win, as "huge" shows at the end.
    EXPECT_EQ(DeviceOptions::GetInstance(), &options);
    EXPECT_TRUE(options.batching);
    EXPECT_EQ(options.maxDecals, 50);
    EXPECT_EQ(options.textureMinFilter, 1);
    EXPECT_EQ(options.anisotropy, 2);
    EXPECT_FLOAT_EQ(options.animationStreamingCacheSize, 5.0f);
    EXPECT_EQ(options.postEffects, 0xFFFFFFFFu);
    EXPECT_FALSE(options.smallGpu);
    EXPECT_FALSE(options.useHugeFontsInGame);
    // The constructor reads the width, so it has to be set before the options are made. The
    // fixture's options were made with -1 and keep the small fonts.
    ScreenWidth = 2048;
    DeviceOptions huge;
    EXPECT_TRUE(huge.useHugeFontsInGame);
    EXPECT_EQ(DeviceOptions::GetInstance(), &huge);
}

TEST_F(DeviceOptionsTest, NoGpuTableChoosesTheFallbackProfile) {
    WriteProfile("GPU_5.xml", {{"Details level", "2"}});
    options.LoadDeviceTables();
    EXPECT_TRUE(options.gpuSets.empty());
    options.ApplyDeviceProfile();
    EXPECT_EQ(options.detailsLevel, 2);
}

// On this machine the renderer name is Mesa's, read from a real OpenGL ES context.
TEST_F(DeviceOptionsTest, TheRendererNameComesFromTheVideoDriversContext) {
    if (!platform::gl::EglDisplay::IsAvailable()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    std::unique_ptr<platform::gl::EAGLContext> context =
        platform::gl::EAGLContext::initWithAPI(platform::gl::EAGLRenderingAPI::OpenGLES2);
    ASSERT_NE(context, nullptr);
    // The context has to be current before the device starts, because the driver asks it for the
    // renderer name.
    ASSERT_TRUE(platform::gl::EAGLContext::setCurrentContext(context.get()));
    // Replaces the null-driver device from SetUp with one on the OpenGL ES driver.
    StartDevice(2);
    options.LoadDeviceTables();
    const std::string renderer = DeviceOptions::GetRendererName();
    EXPECT_FALSE(renderer.empty());
    EXPECT_EQ(renderer, GetEngineDevice()->getVideoDriver()->getRendererName());
    EXPECT_FALSE(options.smallGpu);

    // The device's own profile is found under the renderer's name made safe.
    std::string stem = renderer;
    for (char& c : stem) {
        if (c == ' ' || c == '/' || c == '\\') {
            c = '_';
        }
    }
    ScreenWidth = 960;
    ScreenHeight = 640;
    WriteProfile(stem + "_960x640.xml", {{"HardwareSkinning", "true"}});
    options.ApplyDeviceProfile();
    EXPECT_TRUE(options.hardwareSkinning);
    // The device goes while its context is still current, since the driver needs one to release
    // its OpenGL objects.
    SetEngineDevice(nullptr);
    platform::gl::EAGLContext::setCurrentContext(nullptr);
}

} // namespace

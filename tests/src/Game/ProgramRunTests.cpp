// The whole program, run as a separate process on a sandbox of this test: its command line, and its
// saves across two runs. The saves are checked with the game's own readers.

#include "Progress/CConsumableInventory.h"
#include "SandboxGameFixture.h"
#include "Save/SaveFileContainer.h"
#include "Screens/CGameSettings.h"
#include "tests/support/ProgramRun.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/data/ScrambledZipWriter.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"
#include "tools/media/MovieWriter.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace gametest {
namespace {

using tests::ProgramRun;

// The program under test, with the arguments.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                      bool signalAtStart = false) {
    return tests::RunProgram(VESK3_PROGRAM, arguments, outputFile, signalAtStart);
}

class ProgramRunTest : public SandboxGameTest {
protected:
    ProgramRun Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--sandbox", sandbox.Root().string()});
        return RunProgram(arguments, sandbox.Temp() / "run.log");
    }
};

TEST_F(ProgramRunTest, ALifeCycleSavesTheSettingsAndStatisticsAndTheNextRunReadsThemBack) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun first =
        Run({"--virtual-time", "--lifecycle", "10:resign,11:background,20:foreground,30:terminate"});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("GAME END"), std::string::npos) << first.output;

    // Both files are in the save container: their format numbers are right and their checks hold.
    CGameSettings& settings = game->GetSettings();
    ASSERT_TRUE(settings.Load());
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 0);
    EXPECT_EQ(game->GetLanguage(), 0); // chosen from the device's language by the first run

    // Values that the second run can only write back by having read them.
    game->SetCoinsCount(4321);
    ASSERT_TRUE(game->SaveStatistics());
    const std::string statistics = ReadDocument("a5.dat");
    settings.controlSensitivity = 0.625f;
    settings.selectedKillSignature = -5; // read as 0, so the run writes other bytes back
    game->SetLanguage(3);
    ASSERT_TRUE(settings.Save());
    const std::string settingsFile = ReadDocument("a4.dat");

    // The game data loads once the main thread has started (here: not found) the logo movie.
    const ProgramRun second = Run({"--virtual-time", "--lifecycle", "100:resign,101:terminate"});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(ReadDocument("a5.dat"), statistics) << "the second run wrote its statistics";
    game->SetCoinsCount(0);
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 4321);
    settings.controlSensitivity = 1.0f;
    game->SetLanguage(0);
    EXPECT_NE(ReadDocument("a4.dat"), settingsFile) << "the second run wrote its settings";
    ASSERT_TRUE(settings.Load());
    EXPECT_FLOAT_EQ(settings.controlSensitivity, 0.625f);
    EXPECT_EQ(game->GetLanguage(), 3);
}

TEST_F(ProgramRunTest, ALevelNamedOnTheCommandLineLoadsRunsItsScriptAndPlays) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::filesystem::path picture = sandbox.Temp() / "level.png";
    const ProgramRun run =
        Run({"--level", "sample", "--frames", "200", "--virtual-time", "--picture", picture.string() + "@150"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = {"[level] loading sample.lvc",
                                            "[level] sample.lvc loaded: 12 records, 2 zones",
                                            tools::kSampleLevelScriptLine, "GAME END"};
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t at = run.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        from = at;
    }
    EXPECT_EQ(run.output.find("could not be loaded"), std::string::npos) << run.output;

    // The level's camera looks from the player start at the two pieces of scenery of its zone, 2.5 units either
    // side of its line of sight; the landscape projection turns them a quarter on the portrait screen, so
    // their blue backdrops stand one above the other about the centre, with the clear colour between them.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, picture.c_str()), 0) << run.output;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 960u);
    // The mean of a channel over a block of 20 by 10 pixels.
    const auto mean = [&](int x0, int y0, int c) {
        int total = 0;
        for (int y = y0; y < y0 + 10; ++y) {
            for (int x = x0; x < x0 + 20; ++x) {
                total += pixels[(static_cast<std::size_t>(y) * 640 + x) * 4 + c];
            }
        }
        return total / 200;
    };
    EXPECT_GT(mean(335, 425, 2), 40) << "the first backdrop";
    EXPECT_GT(mean(335, 555, 2), 40) << "the second backdrop";
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(mean(310, 475, c), 8) << "between them, channel " << c;
        EXPECT_LT(mean(100, 475, c), 8) << "beside them, channel " << c;
    }

    // A level the bundle does not have ends the run at once, with a message and status 1.
    const ProgramRun unknown = Run({"--level", "nowhere", "--frames", "200", "--virtual-time"});
    EXPECT_EQ(unknown.status, 1) << unknown.output;
    EXPECT_NE(unknown.output.find("no level named \"nowhere\""), std::string::npos) << unknown.output;
}

// The sample level played from the bundle's input script: the player walks toward the dummy through the trigger
// (whose hook then waits for the dummy's death), raises the iron sight and shoots it down; the hook sees it die
// before the run ends, without an engine error on the way (the decals' and trails' textures among them), and
// every run logs the same script lines, whether the physics world steps on its worker or on the game thread.
//
// The second run is the program with the tests' allocation counter (vesk3_allocation_probe), which also shows
// that once every step of the script has been taken (the walk, the sight, the three shots and the fall), the
// game thread's frames take nothing from the heap: frames 300 to 400 allocate nothing.
TEST_F(ProgramRunTest, TheSamplePlayerWalksAimsAndShootsTheDummyDownTheSameInEveryRun) {
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(bundle.WriteAll());
    std::vector<std::string> arguments = {"--sandbox",     sandbox.Root().string(),     "--level",  "sample",
                                          "--input",       SAMPLE_WALK_AIM_SHOOT_INPUT, "--frames", "400",
                                          "--virtual-time"};
    std::vector<std::string> outcomes;
    // The first run's processor profile steps the physics world on its worker thread, the second's on the game
    // thread (whichever of the profiles this machine's class reads).
    constexpr const char* kWorkerLine = "[physics] the world steps on its worker thread";
    for (int run = 0; run < 2; ++run) {
        for (const char* profile : {"CPU_S_u800.xml", "CPU_S.xml", "CPU_M.xml"}) {
            ASSERT_TRUE(bundle.Write(profile, std::string("<attributes><setting name=\"Use physics thread\" value=\"") +
                                                  (run == 0 ? "true" : "false") + "\"/></attributes>"));
        }
        ::setenv("VESK_ALLOCATION_FRAMES", "300:400", 1);
        const ProgramRun played =
            tests::RunProgram(run == 0 ? VESK3_PROGRAM : VESK3_ALLOCATION_PROBE, arguments, sandbox.Temp() / "run.log");
        ::unsetenv("VESK_ALLOCATION_FRAMES");
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find(kWorkerLine) != std::string::npos, run == 0) << played.output;
        size_t from = 0;
        for (const char* line :
             {tools::kSampleLevelScriptLine, tools::kSampleTriggerLine, tools::kSampleTargetDownLine, "GAME END"}) {
            const size_t at = played.output.find(line, from);
            ASSERT_NE(at, std::string::npos) << line << "\n" << played.output;
            from = at;
        }
        EXPECT_EQ(played.output.find("[engine error]"), std::string::npos) << played.output;
        if (run == 1) {
            EXPECT_NE(played.output.find("[allocations] game thread, frames 300 to 400: 0\n"), std::string::npos)
                << played.output;
        }
        // The lines the level's scripts printed, in order.
        std::string lines;
        for (size_t at = played.output.find("[script]"); at != std::string::npos;
             at = played.output.find("[script]", at + 1)) {
            lines += played.output.substr(at, played.output.find('\n', at) - at) + "\n";
        }
        outcomes.push_back(lines);
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
}

// The sample player walks into the trigger (its hook waits for the dummy's death), turns back into the hazard
// and dies: the mission-failed screen comes up, its restart brings the player back alive at the level's start
// spawn point (the checkpoint) with nothing of the first life running, and the player walks into the trigger
// again and shoots the dummy down. The trigger's hook runs again, and "target down" comes once, from it.
TEST_F(ProgramRunTest, TheSamplePlayerWhoDiesRestartsAtTheCheckpointWithNothingOfTheFirstLifeRunning) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun played =
        Run({"--level", "sample", "--input", SAMPLE_DIE_AND_RESTART_INPUT, "--frames", "700", "--virtual-time"});
    ASSERT_EQ(played.status, 0) << played.output;
    size_t from = 0;
    for (const char* line : {tools::kSampleTriggerLine, tools::kSampleHazardLine, "[level] the player died",
                             "[level] mission failed: restart from the checkpoint or quit",
                             "[level] the player restarts at spawn point 200 (100.0, 0.0, -10.0)",
                             tools::kSampleTriggerLine, tools::kSampleTargetDownLine, "GAME END"}) {
        const size_t at = played.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << played.output;
        from = at + 1;
    }
    const auto count = [&](const std::string& line) {
        int found = 0;
        for (size_t at = played.output.find(line); at != std::string::npos; at = played.output.find(line, at + 1)) {
            ++found;
        }
        return found;
    };
    // One death, one menu; the first life's hook never finishes, the second life's does.
    EXPECT_EQ(count("[level] the player died"), 1) << played.output;
    EXPECT_EQ(count(tools::kSampleTriggerLine), 2) << played.output;
    EXPECT_EQ(count(tools::kSampleTargetDownLine), 1) << played.output;
    EXPECT_EQ(played.output.find("[engine error]"), std::string::npos) << played.output;
}

TEST_F(ProgramRunTest, TheConsumablesAreKeptAcrossRunsAndADamagedLevelProgressIsRefusedAndKeptAside) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun first = Run({"--virtual-time", "--lifecycle", "10:terminate"});
    ASSERT_EQ(first.status, 0) << first.output;
    {
        CConsumableInventory consumables;
        ASSERT_TRUE(consumables.Load()) << "the first run wrote them";
        EXPECT_EQ(consumables.GetCount(4), 1);
        consumables.SetCount(4, 7);
        ASSERT_TRUE(consumables.Save());
    }
    // Format 2, a length of 8 and bytes that are no sealed stream.
    const std::string damaged = std::string("\x02\0\0\0\x08\0\0\0", 8) + "not a sealed stream";
    sandbox.Write("Documents/a3.dat", damaged);

    const ProgramRun second = Run({"--virtual-time", "--lifecycle", "10:terminate"});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("Save ../Documents/a3.dat is damaged (its seal does not match its content): kept "
                                 "aside as ../Documents/a3.dat.damaged-1"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(ReadDocument("a3.dat.damaged-1"), damaged);
    CConsumableInventory consumables;
    ASSERT_TRUE(consumables.Load());
    EXPECT_EQ(consumables.GetCount(4), 7);
}

TEST_F(ProgramRunTest, DamagedSavesAreLoggedAndKeptAsideAndTheRunGoesOnFromTheirPreviousGoodCopies) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    // Two good generations of the statistics and the settings, the newest of each then damaged.
    CGameSettings& settings = game->GetSettings();
    game->SetCoinsCount(98765);
    settings.controlSensitivity = 0.625f;
    for (int generation = 0; generation < 2; ++generation) {
        ASSERT_TRUE(game->SaveStatistics());
        ASSERT_TRUE(settings.Save());
    }
    std::string statistics = ReadDocument("a5.dat");
    statistics[20] ^= 0x01;
    sandbox.Write("Documents/a5.dat", statistics);
    const std::string foreign = std::string("\x09\0\0\0", 4) + ReadDocument("a4.dat").substr(4); // another format
    sandbox.Write("Documents/a4.dat", foreign);

    // Paused, resumed and ended: each of these writes the statistics and the settings again.
    const ProgramRun run = Run({"--virtual-time", "--lifecycle",
                                "100:resign,101:background,110:foreground,"
                                "111:active,120:terminate"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"Save ../Documents/a5.dat is damaged (its seal does not match its content): kept aside "
                             "as ../Documents/a5.dat.damaged-1",
                             "Save ../Documents/a5.dat: its previous good copy is used",
                             "Save ../Documents/a4.dat is damaged (it holds another format): kept aside as "
                             "../Documents/a4.dat.damaged-1",
                             "Save ../Documents/a4.dat: its previous good copy is used"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_EQ(ReadDocument("a5.dat.damaged-1"), statistics);
    EXPECT_EQ(ReadDocument("a4.dat.damaged-1"), foreign);
    EXPECT_TRUE(IsValidSaveContainer(ReadDocument("a5.dat.previous")));
    EXPECT_TRUE(IsValidSaveContainer(ReadDocument("a4.dat.previous")));
    game->SetCoinsCount(0);
    settings.controlSensitivity = 1.0f;
    ASSERT_TRUE(game->LoadStatistics());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(game->GetCoinsCount(), 98765) << "the balance came through the run";
    EXPECT_FLOAT_EQ(settings.controlSensitivity, 0.625f);
}

TEST_F(ProgramRunTest, TheLogoMoviePlaysToItsEndOrFailsAtOnceAndTheGameDataLoadsAfterIt) {
    // The default screen (960 x 640 pixels) plays the 640 x 960 logo; real time, as a person sees it.
    const std::string logo = "LOGO_Brenmark_640x960.mp4";
    for (const bool damaged : {false, true}) {
        ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        std::filesystem::remove(sandbox.Documents() / "a5.dat");
        if (damaged) {
            sandbox.Write("Vesk3.app/" + logo, "not a movie");
        } else {
            std::string error;
            ASSERT_TRUE(tools::WriteMovie((sandbox.Bundle() / logo).string(), 64, 96, 6, 30, error)) << error;
        }
        // Frames come at the screen's 60 Hz: 1.5 s, the movie's 0.2 s and the loading after it.
        const ProgramRun run = Run({"--frames", "90"});
        ASSERT_EQ(run.status, 0) << run.output;
        const char* expected = damaged ? "the movie cannot be opened" : "played to its end (0.200 s)";
        EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
        EXPECT_TRUE(DocumentExists("a5.dat")) << "the statistics were read after the logo, so the end wrote them";
    }
}

// The first screen is cleared and presented through the driver: an opaque frame with the bundle's sample scene
// loaded, its camera looking at it, and its panels drawn by the game's frame with their lit, textured effect,
// whose only light is the one the frame chooses for each panel and hands it through its "L0_*" parameters. The
// scene's animation compiles into a set whose three channels (a panel's angle, the other's height, the light's
// intensity) bind the scene's nodes and light.
TEST_F(ProgramRunTest, ThePictureIsTheOpaqueFrameTheDriverPresented) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::filesystem::path picture = sandbox.Temp() / "first.png";
    const ProgramRun run = Run({"--frames", "12", "--virtual-time", "--picture", picture.string() + "@8"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Under virtual time the limit is exact: the game thread runs no frame past it.
    EXPECT_NE(run.output.find("[app] ended after 12 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[scene] sample_meshes.bdae: 3 meshes, 1 lights, 1 cameras, 3 animation tracks, 3 of 3 "
                              "channels bound"),
              std::string::npos)
        << run.output;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, picture.c_str()), 0) << run.output;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    std::size_t transparent = 0;
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        transparent += pixels[i] != 255 ? 1 : 0;
    }
    EXPECT_EQ(transparent, 0u) << "of " << pixels.size() / 4 << " pixels";

    // The sample panels, textured and lit, on the portrait screen (the landscape projection turns the scene a
    // quarter): the backdrop covers x 174-466, y 334-626, the red tile x 174-349, y 532-708 and the green one
    // x 291-466, y 252-427; around them the clear colour.
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 960u);
    const auto channel = [&](int x, int y, int c) { return pixels[(static_cast<std::size_t>(y) * 640 + x) * 4 + c]; };
    const auto sum = [&](int x0, int y0, int c) {
        int total = 0;
        for (int y = y0; y < y0 + 40; ++y) {
            for (int x = x0; x < x0 + 40; ++x) {
                total += channel(x, y, c);
            }
        }
        return total;
    };
    const struct {
        const char* what;
        int x, y, channel;
    } panels[] = {{"red tile", 210, 630, 0}, {"green tile", 400, 280, 1}, {"blue backdrop", 410, 430, 2}};
    for (const auto& panel : panels) {
        const int own = sum(panel.x, panel.y, panel.channel);
        for (int other = 0; other < 3; ++other) {
            if (other != panel.channel) {
                EXPECT_GT(own, 2 * sum(panel.x, panel.y, other)) << panel.what << ", channel " << other;
            }
        }
    }
    EXPECT_EQ(channel(20, 20, 0) + channel(20, 20, 1) + channel(20, 20, 2), 0);
    // A row across the backdrop's checker cells goes from light to dark cells by the texture's 150 / 255.
    int darkest = 255;
    int lightest = 0;
    for (int x = 360; x < 460; ++x) {
        darkest = std::min<int>(darkest, channel(x, 450, 2));
        lightest = std::max<int>(lightest, channel(x, 450, 2));
    }
    EXPECT_NEAR(static_cast<double>(darkest) / lightest, 150.0 / 255.0, 0.12) << darkest << " / " << lightest;
    // The key light hangs close before one corner of the backdrop (bottom right here): its light cells there are
    // far brighter than those of the opposite corner. The red tile, lit by the same light through its own
    // parameters, is brighter toward it (top right here) too.
    const auto lightestIn = [&](int x0, int y0, int c) {
        int value = 0;
        for (int y = y0; y < y0 + 60; ++y) {
            for (int x = x0; x < x0 + 60; ++x) {
                value = std::max<int>(value, channel(x, y, c));
            }
        }
        return value;
    };
    EXPECT_GT(lightestIn(400, 560, 2), lightestIn(180, 340, 2) * 3 / 2);
    EXPECT_GT(lightestIn(285, 540, 0), lightestIn(178, 645, 0) * 5 / 4);
}

// The engine's messages reach the program's log from its start, each with its level: a damaged data file
// of each kind is named there with the reason.
TEST_F(ProgramRunTest, DamagedDataFilesAreNamedInTheLogWithTheirReason) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::string library = sandbox.Read("Vesk3.app/gol.bin");
    sandbox.Write("Vesk3.app/gol.bin", library.substr(0, 3));
    const std::string shader = sandbox.Read("Vesk3.app/MeshLit.frag");
    sandbox.Write("Vesk3.app/MeshLit.frag", shader.substr(0, shader.size() / 2));
    // The effects pack as a scrambled ZIP archive whose effects library is no deflate stream.
    tools::ScrambledZipWriter::Member effects;
    effects.name = "effects.bin";
    effects.content = "the effects library";
    effects.data = std::string(19, '\xff');
    sandbox.Write("Vesk3.app/effects.bka", tools::ScrambledZipWriter().add(effects).write("effects.bka"));

    const ProgramRun run = Run({"--virtual-time", "--frames", "30"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"[engine info] Vantor Engine version 0.1.0.2",
                             "[engine error] CGameObjectManager: gol.bin is not an object library (magic 0x4449)",
                             "[engine error] compiling GLSL fragment shader \"MeshLit.frag",
                             "[engine error] Could not find shader, using pink wireframe...",
                             "[engine error] Error decompressing: effects.bin"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }

    // An empty texture is told apart from a missing one.
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    sandbox.Write("Vesk3.app/panel.png", "");
    const ProgramRun texture = Run({"--virtual-time", "--frames", "30"});
    ASSERT_EQ(texture.status, 0) << texture.output;
    EXPECT_NE(texture.output.find("[engine error] Could not open texture file (empty or unreadable): ./panel.png"),
              std::string::npos)
        << texture.output;
}

TEST_F(ProgramRunTest, BadOptionsAndSandboxesEndTheRunWithAClearMessage) {
    const std::string file = sandbox.Write("temp/a-file", "not a folder").string();
    const std::string folder = sandbox.Temp().string();
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"--frame", "10"}, 2, "unknown option --frame"},
        {{"10"}, 2, "unexpected argument 10"},
        {{"--frames", "99999999999999999999"}, 2, "bad value for --frames"},
        {{"--frames", " 10"}, 2, "bad value for --frames"},
        {{"--frames", "+5"}, 2, "bad value for --frames"},
        {{"--system-version", "banana"}, 2, "bad value for --system-version"},
        {{"--system-version", ""}, 2, "bad value for --system-version"},
        {{"--lifecycle", "40:resign,30:active"}, 2, "bad value for --lifecycle"},
        {{"--frames", "5", "--frames", "6"}, 2, "--frames is given more than once"},
        {{"--input", folder}, 2, "is a folder, not a file"},
        {{"--frames", "1", "--sandbox", file}, 1, "cannot be made: a file is in the way"},
        {{"--help"}, 0, "usage: vesk3 [OPTION]..."},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.arguments, sandbox.Temp() / "run.log");
        EXPECT_EQ(run.status, c.status) << c.arguments[0] << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("GAME END"), std::string::npos) << "nothing ran";
    }
}

// A level script that loops in a pattern (stopped only by a limit of the sandbox) does not keep the run from
// ending at SIGTERM: the run ends with its saves and its last line.
TEST_F(ProgramRunTest, ASignalWhileALevelScriptLoopsInAPatternEndsTheRunWithItsSaves) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    tools::SampleBundle bundle(sandbox.Root());
    constexpr const char* kLooping = "level script: looping in a pattern";
    ASSERT_TRUE(tools::WriteSampleLocation(
        bundle, tools::WriteSampleLevel(std::string("print('") + kLooping +
                                        "')\nwhile true do string.find(('a'):rep(40), ('a*'):rep(40) .. 'b') end\n")));
    const ProgramRun run = tests::RunProgramUntilOutput(
        VESK3_PROGRAM, {"--sandbox", sandbox.Root().string(), "--level", "sample", "--virtual-time"},
        sandbox.Temp() / "run.log", kLooping);
    ASSERT_GE(run.signalToExitMs, 0) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[app] SIGTERM received: terminating"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("GAME END"), std::string::npos) << run.output;
    // The loop ends by a stop of the sandbox: the ending program's, or the call's time limit when a loaded
    // machine delivers the signal after it. How long the exit took is recorded, not checked: a wall-clock
    // bound fails under load; the sandbox's own tests pin the stop at the ending.
    EXPECT_NE(run.output.find("script stopped: "), std::string::npos) << run.output;
    RecordProperty("signal_to_exit_ms", run.signalToExitMs);
    EXPECT_FALSE(ReadDocument("a5.dat").empty()) << "the statistics were saved";
    EXPECT_FALSE(ReadDocument("a4.dat").empty()) << "the settings were saved";
}

TEST_F(ProgramRunTest, ASignalBeforeTheStartUpEndsTheRunCleanly) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun run = RunProgram({"--sandbox", sandbox.Root().string(), "--virtual-time", "--frames", "600"},
                                      sandbox.Temp() / "run.log", true);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[app] SIGTERM received: terminating"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("600 frames run"), std::string::npos) << run.output;
}

} // namespace
} // namespace gametest

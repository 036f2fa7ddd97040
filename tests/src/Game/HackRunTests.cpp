// The sample level's terminal hacked by touch, as a player would: the program itself on the default screen's points at
// scale 1 (480 x 320 landscape pixels) with tools/bundle/hack.input and variants of it, its frames read where the
// minigame puts the board, its sound file read for the minigame's tones, the level's hum and its music, and its log for
// the states and the level script's lines.

#include "tests/src/Game/RunFramePixels.h"
#include "tests/src/Game/ToneAnalysis.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/bundle/SampleSounds.h"
#include "tools/bundle/SampleSprites.h"
#include "tools/level/SampleTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace hackrun {
namespace {

// The screen: the default's points at scale 1, a quarter of its pixels for the software rasteriser to draw. The
// minigame's sprites keep their sizes in pixels and the game places them by the screen's pixels.
constexpr const char* kScreen = "320x480@1";
constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr int kPixelsPerPoint = 1;
const int kRunFrames = tests::FindSampleRun("hack").Frames();
// The board: 8 x 6 cells of 32 pixels, at the right of the screen with its right margin equal to its top margin.
constexpr int kCell = 32;
constexpr int kBoardWidth = 8 * kCell;
constexpr int kBoardHeight = 6 * kCell;
constexpr int kMargin = (kHeight - kBoardHeight) / 2;
constexpr int kBoardX = kWidth - kBoardWidth - kMargin;
constexpr int kBoardY = kMargin;
// Frames of the minigame sheet.
constexpr int kPacketFrame = 1;
constexpr int kHorizontalBeamFrame = 23;
// A corner of orientation o shows frame 2 + 2 o: the board's corner unturned ('3') and turned once ('2').
constexpr int kUnturnedCornerFrame = 8;
constexpr int kTurnedCornerFrame = 6;

SPoint CellCentre(int row, int column) {
    return {kBoardX + column * kCell + kCell / 2, kBoardY + row * kCell + kCell / 2};
}

// A touch line of an input script at a landscape pixel, in the script's points of the portrait view
// (landscape x = y, y = 320 - x at scale 1).
std::string TouchLine(int frame, const char* phase, int finger, SPoint at) {
    return std::to_string(frame) + " touch-" + phase + " " + std::to_string(finger) + " " +
           std::to_string((kHeight - at.y) / kPixelsPerPoint) + " " + std::to_string(at.x / kPixelsPerPoint) + "\n";
}

// A touch line's frame and phase, and whether its point lies on the board; false for any other line.
bool ReadBoardTouch(const std::string& line, int& frame, std::string& phase) {
    char text[16] = {};
    int finger = 0;
    float x = 0.0f;
    float y = 0.0f;
    if (line.empty() || line[0] == '#' ||
        std::sscanf(line.c_str(), "%d touch-%15s %d %f %f", &frame, text, &finger, &x, &y) != 5) {
        return false;
    }
    phase = text;
    const int screenX = static_cast<int>(y) * kPixelsPerPoint;
    const int screenY = kHeight - static_cast<int>(x) * kPixelsPerPoint;
    return screenX >= kBoardX && screenX < kBoardX + kBoardWidth && screenY >= kBoardY &&
           screenY < kBoardY + kBoardHeight;
}

bool IsBlack(const tests::PngPicture& picture, SPoint at) {
    return NearColor(picture, at, 0x000000FF, 0);
}

// The hack script's touch on the board: the frames of its press and release.
struct SBoardTap {
    int press = 0;
    int release = 0;
};

SBoardTap BoardTapOf(const std::string& script) {
    SBoardTap tap;
    std::istringstream lines(script);
    std::string line;
    int frame = 0;
    std::string phase;
    while (std::getline(lines, line)) {
        if (ReadBoardTouch(line, frame, phase)) {
            (phase == "began" ? tap.press : tap.release) = frame;
        }
    }
    return tap;
}

// The script with its board touches left out, or moved to another point at the same frames.
std::string WithBoardTap(const std::string& script, const SPoint* at) {
    std::ostringstream out;
    std::istringstream lines(script);
    std::string line;
    int frame = 0;
    std::string phase;
    while (std::getline(lines, line)) {
        if (!ReadBoardTouch(line, frame, phase)) {
            out << line << "\n";
        } else if (at != nullptr) {
            out << TouchLine(frame, phase.c_str(), 3, *at);
        }
    }
    return out.str();
}

// The log's lines with the run's own sandbox, the times of day and the durations taken out.
std::vector<std::string> LinesWithoutTimes(const std::string& log) {
    static const std::regex times(R"(\d+(\.\d+)?\s?(ms|s)\b|\d\d:\d\d:\d\d|vesk-sandbox-\w+)");
    std::vector<std::string> lines;
    std::istringstream text(log);
    std::string line;
    while (std::getline(text, line)) {
        lines.push_back(std::regex_replace(line, times, "T"));
    }
    return lines;
}

struct SHackRun {
    std::string log;
    std::filesystem::path frames;
    std::string wav;
    // The frame at which the sound file starts (the log's "[audio] output started at frame N").
    int audioStart = 0;

    tests::PngPicture Frame(int frame) const { return tests::ReadPngPicture(frames / FrameName(frame)); }
    double TimeOfFrame(int frame) const { return (frame - audioStart) / 60.0; }
};

class HackRunTest : public ::testing::Test {
protected:
    // A run of the sample level from a fresh sandbox (the sample bundle, no saves) with the input, on the run's
    // screen, every frame written; the sound written when asked.
    SHackRun Run(const std::string& name, const std::filesystem::path& input, bool withSound, int frames = kRunFrames) {
        const tests::TempSandbox sandbox;
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        SHackRun run;
        run.frames = m_outputs.Temp() / name;
        std::vector<std::string> arguments = {
            "--sandbox",      sandbox.Root().string(), "--level",           "sample",
            "--input",        input.string(),          "--frames",          std::to_string(frames),
            "--virtual-time", "--frame-output",        run.frames.string(), "--screen",
            kScreen};
        const std::filesystem::path wav = sandbox.Temp() / "h.wav";
        if (withSound) {
            arguments.insert(arguments.end(), {"--audio-output", wav.string()});
        }
        const tests::ProgramRun program = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
        EXPECT_EQ(program.status, 0) << program.output;
        for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
            EXPECT_EQ(program.output.find(report), std::string::npos) << program.output;
        }
        run.log = program.output;
        if (withSound) {
            run.wav = ReadText(wav);
            constexpr const char* kStartLine = "[audio] output started at frame ";
            const size_t started = run.log.find(kStartLine);
            EXPECT_NE(started, std::string::npos) << run.log;
            if (started != std::string::npos) {
                run.audioStart = std::atoi(run.log.c_str() + started + std::string(kStartLine).size());
            }
        }
        return run;
    }

    std::filesystem::path WriteInput(const std::string& name, const std::string& script) {
        return m_outputs.Write("temp/" + name, script);
    }

    const tests::TempSandbox m_outputs;
    const std::string m_script = ReadText(tests::FindSampleRun("hack").Input());
    const SBoardTap m_tap = BoardTapOf(m_script);
};

// The frames that the minigame covers the screen: from the first frame whose left part is black to the last.
std::pair<int, int> MinigameFrames(const SHackRun& run, int from, int to) {
    int first = -1;
    int last = -1;
    for (int frame = from; frame < to; ++frame) {
        const std::filesystem::path file = run.frames / FrameName(frame);
        if (!std::filesystem::exists(file)) {
            continue;
        }
        const tests::PngPicture picture = tests::ReadPngPicture(file);
        const bool covered = IsBlack(picture, {kBoardX / 2, kHeight / 2}) && IsBlack(picture, {kBoardX - 1, kBoardY});
        if (covered) {
            first = first < 0 ? frame : first;
            last = frame;
        }
    }
    return {first, last};
}

// The first frame at or after `from` that shows the lost packet (frame 30) anywhere on the board; -1 for none.
int LossFrame(const SHackRun& run, int from, int to) {
    const uint32_t lost = tools::SampleMinigameFrameRgba(30);
    for (int frame = from; frame < to; ++frame) {
        const tests::PngPicture picture = run.Frame(frame);
        for (int y = kBoardY; y < kBoardY + kBoardHeight; y += 4) {
            for (int x = kBoardX; x < kBoardX + kBoardWidth; x += 4) {
                if (NearColor(picture, {x, y}, lost)) {
                    return frame;
                }
            }
        }
    }
    return -1;
}

// The run of tools/bundle/hack.input: the player walks to the terminal, the use button opens the minigame over the
// level, a tap turns the board's corner, the packet reaches the exit and the level's script hears the win.
// - The log: the minigame on top, then the game-play state again and the script's win line, then the end.
// - The frame before the tap: the board (frame 0, its ground showing between the channel cells) fills its 256 x 192
//   rectangle at the screen's right with its right margin equal to its top margin, nothing of it outside; the corner
//   shows its first orientation's colour; the beam's colour lies on the lit channel; the screen left of the board
//   is the minigame's black.
// - The frame of the tap's release: the corner shows the turned orientation's colour; any other pixel of the board
//   that changed is the moving packet's.
// - The sound: the switch's tone starts within one engine pass and one output buffer of the tap's release; the
//   machine's hum (group 6) stops while the minigame runs and comes back after it; the music (group 1) goes on.
// - A second run gives the same frames, sound file and log, times aside.
TEST_F(HackRunTest, TheTerminalIsHackedByTouchTheSameInEveryRun) {
    ASSERT_GT(m_tap.press, 0);
    ASSERT_GT(m_tap.release, m_tap.press);
    const SHackRun run = Run("first", tests::FindSampleRun("hack").Input(), true);
    size_t from = 0;
    for (const char* line : {"[states] top 5", "[states] top 2", tools::kSampleTerminalHackedLine, "GAME END"}) {
        const size_t at = run.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.log;
        from = at;
    }
    EXPECT_EQ(run.log.find(tools::kSampleHackFailedLine), std::string::npos);

    const tests::PngPicture before = run.Frame(m_tap.press - 1);
    ASSERT_EQ(before.width, kWidth);
    ASSERT_EQ(before.height, kHeight);
    // The board's four edges: inside, the board; one pixel out, black.
    for (const auto& [inside, outside] :
         {std::pair{SPoint{kBoardX, kBoardY + kCell}, SPoint{kBoardX - 1, kBoardY + kCell}},
          {SPoint{kBoardX + kBoardWidth - 1, kBoardY + kCell}, SPoint{kBoardX + kBoardWidth, kBoardY + kCell}},
          {SPoint{kBoardX + kCell, kBoardY}, SPoint{kBoardX + kCell, kBoardY - 1}},
          {SPoint{kBoardX + kCell, kBoardY + kBoardHeight - 1}, SPoint{kBoardX + kCell, kBoardY + kBoardHeight}}}) {
        EXPECT_FALSE(IsBlack(before, inside)) << ColorAt(before, inside);
        EXPECT_TRUE(IsBlack(before, outside)) << ColorAt(before, outside);
    }
    // The channel cells of the packet's row (no piece over them) show the board's ground round their centres.
    for (int column = 1; column < tools::kSampleBoardCorner; ++column) {
        const SPoint centre = CellCentre(tools::kSampleBoardRow, column);
        const SPoint ground{centre.x - kCell / 2, centre.y - kCell / 2};
        EXPECT_TRUE(NearColor(before, ground, tools::kSampleMinigameBoardRgba)) << ColorAt(before, ground);
    }
    const SPoint corner = CellCentre(tools::kSampleBoardRow, tools::kSampleBoardCorner);
    EXPECT_TRUE(NearColor(before, corner, tools::SampleMinigameFrameRgba(kUnturnedCornerFrame)))
        << ColorAt(before, corner);
    for (int column = 1; column < 8; ++column) {
        const SPoint lit = CellCentre(tools::kSampleBeamRow, column);
        EXPECT_TRUE(NearColor(before, lit, tools::SampleMinigameFrameRgba(kHorizontalBeamFrame)))
            << ColorAt(before, lit);
    }
    for (const SPoint left : {SPoint{10, 10}, SPoint{kBoardX / 2, kHeight / 2}, SPoint{kBoardX - 1, kBoardY + kCell}}) {
        EXPECT_TRUE(IsBlack(before, left)) << ColorAt(before, left);
    }

    const tests::PngPicture turned = run.Frame(m_tap.release);
    EXPECT_TRUE(NearColor(turned, corner, tools::SampleMinigameFrameRgba(kTurnedCornerFrame)))
        << ColorAt(turned, corner);
    const uint32_t packet = tools::SampleMinigameFrameRgba(kPacketFrame);
    int changed = 0;
    for (int y = kBoardY; y < kBoardY + kBoardHeight; ++y) {
        for (int x = kBoardX; x < kBoardX + kBoardWidth; ++x) {
            const SPoint at{x, y};
            const bool inCorner = x >= corner.x - kCell / 2 && x < corner.x + kCell / 2 && y >= corner.y - kCell / 2 &&
                                  y < corner.y + kCell / 2;
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                differs = differs || before.At(x, y, c) != turned.At(x, y, c);
            }
            if (differs && !inCorner) {
                ++changed;
                EXPECT_TRUE(NearColor(before, at, packet) || NearColor(turned, at, packet))
                    << ColorAt(before, at) << " became " << ColorAt(turned, at);
            }
        }
    }
    EXPECT_GT(changed, 0) << "the packet moves on";

    // The sound, against the frames the minigame covers.
    const auto [shownFrom, shownTo] = MinigameFrames(run, m_tap.press - 120, kRunFrames);
    ASSERT_GT(shownFrom, 0);
    ASSERT_LT(shownFrom, m_tap.press);
    ASSERT_GT(shownTo, m_tap.release);
    ASSERT_LT(shownTo, kRunFrames - 30) << "the game goes back to the level";
    const StereoSound sound = ParseStereoWav(run.wav);
    ASSERT_EQ(sound.rate, 44100);
    const ToneLevels switchTone = MeasureTone(sound, kSampleSwitchToneHz, 0.005, 0.001);
    double loudest = 0.0;
    for (size_t i = 0; i < switchTone.at.size(); ++i) {
        loudest = std::max(loudest, switchTone.Mean(i));
    }
    ASSERT_GT(loudest, kSilentLevel) << "the switch is heard";
    const std::vector<ToneBurst> switches = FindBursts(switchTone, 0.6 * loudest);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_GE(switches.front().start, run.TimeOfFrame(m_tap.release) - 0.002);
    EXPECT_LE(switches.front().start, run.TimeOfFrame(m_tap.release) + kLatestStartSeconds);

    const ToneLevels hum = MeasureTone(sound, kSampleAmbienceToneHz, 0.05, 0.01);
    const ToneLevels music = MeasureTone(sound, kSampleMusicToneHz, 0.05, 0.01);
    const double shownStart = run.TimeOfFrame(shownFrom);
    const double shownEnd = run.TimeOfFrame(shownTo + 1);
    const double humBefore = hum.MeanOver(shownStart - 0.6, shownStart - 0.1);
    EXPECT_GT(humBefore, kSilentLevel) << "the hum plays before the minigame";
    EXPECT_LT(hum.MeanOver(shownStart + 0.1, shownEnd - 0.1), 0.02 * humBefore) << "the hum pauses";
    EXPECT_GT(hum.MeanOver(shownEnd + 0.2, shownEnd + 0.6), 0.5 * humBefore) << "the hum resumes";
    // The music, still fading in from the level's start, never falls while the minigame runs.
    const double musicBefore = music.MeanOver(shownStart - 0.2, shownStart);
    EXPECT_GT(musicBefore, kSilentLevel / 2) << "the music plays before the minigame";
    for (size_t i = 0; i < music.at.size(); ++i) {
        if (music.at[i] >= shownStart && music.at[i] <= shownEnd + 0.5) {
            ASSERT_GT(music.Mean(i), 0.9 * musicBefore) << "the music at " << music.at[i];
        }
    }

    const SHackRun again = Run("second", tests::FindSampleRun("hack").Input(), true);
    const std::vector<std::string> lines = LinesWithoutTimes(run.log);
    const std::vector<std::string> linesAgain = LinesWithoutTimes(again.log);
    ASSERT_EQ(linesAgain.size(), lines.size()) << again.log;
    for (size_t line = 0; line < lines.size(); ++line) {
        ASSERT_EQ(linesAgain[line], lines[line]) << "log line " << line;
    }
    EXPECT_TRUE(again.wav == run.wav) << "the same sound file";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run.frames)) {
        const std::filesystem::path other = again.frames / entry.path().filename();
        ASSERT_TRUE(std::filesystem::exists(other)) << entry.path().filename();
        const tests::PngPicture picture = tests::ReadPngPicture(entry.path());
        ASSERT_EQ(picture.rgba, tests::ReadPngPicture(other).rgba) << entry.path().filename();
        // No pixel of flat pure magenta, which a person reads as a texture gone missing: not the board's blocks,
        // not the loading spinner.
        int magenta = 0;
        for (size_t at = 0; at + 3 < picture.rgba.size(); at += 4) {
            magenta += picture.rgba[at] == 255 && picture.rgba[at + 1] == 0 && picture.rgba[at + 2] == 255 ? 1 : 0;
        }
        EXPECT_EQ(magenta, 0) << entry.path().filename();
        ++compared;
    }
    EXPECT_GT(compared, kRunFrames / 2);
}

// Without the tap the corner leads the packet into the lit channel: the script hears the loss and never the win.
// With the tap on a channel cell instead nothing turns: the board's pixels are those of the run without a tap up
// to the loss, and the hack fails the same.
TEST_F(HackRunTest, WithoutTheCornersTurnTheHackFails) {
    const SPoint channel = CellCentre(tools::kSampleBoardRow, 2);
    const SHackRun untapped = Run("untapped", WriteInput("untapped.input", WithBoardTap(m_script, nullptr)), false);
    const SHackRun misplaced = Run("channel", WriteInput("channel.input", WithBoardTap(m_script, &channel)), false);
    for (const SHackRun* run : {&untapped, &misplaced}) {
        EXPECT_NE(run->log.find(tools::kSampleHackFailedLine), std::string::npos) << run->log;
        EXPECT_EQ(run->log.find(tools::kSampleTerminalHackedLine), std::string::npos) << run->log;
    }
    const int lost = LossFrame(untapped, m_tap.press, kRunFrames);
    ASSERT_GT(lost, m_tap.release) << "the packet is lost after the tap's time";
    EXPECT_EQ(LossFrame(misplaced, m_tap.press, kRunFrames), lost);
    for (int frame = m_tap.press - 1; frame <= lost; ++frame) {
        const tests::PngPicture a = untapped.Frame(frame);
        const tests::PngPicture b = misplaced.Frame(frame);
        ASSERT_EQ(a.width, kWidth);
        ASSERT_EQ(b.width, kWidth);
        for (int y = kBoardY; y < kBoardY + kBoardHeight; ++y) {
            for (int x = kBoardX; x < kBoardX + kBoardWidth; ++x) {
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(a.At(x, y, c), b.At(x, y, c)) << "frame " << frame << " at " << x << ", " << y;
                }
            }
        }
    }
}

// The help button (minigame frame 17, above the quit button at the screen's lower left) shows the help overlay: its
// veil of alpha 200 darkens the board while shown (the help text aside, drawn over the screen's middle), and the
// packet waits under it.
TEST_F(HackRunTest, TheHelpOverlayCoversTheBoardWhileShown) {
    constexpr int kButton = 32;
    const SPoint help{10 + kButton / 2, kHeight - kButton - kButton - 20 + kButton / 2};
    const std::string script = WithBoardTap(m_script, nullptr) + TouchLine(m_tap.press, "began", 4, help) +
                               TouchLine(m_tap.press + 2, "ended", 4, help);
    const SHackRun run = Run("help", WriteInput("help.input", script), false, m_tap.press + 40);
    const tests::PngPicture open = run.Frame(m_tap.press - 1);
    const tests::PngPicture veiled = run.Frame(m_tap.press + 30);
    const tests::PngPicture later = run.Frame(m_tap.press + 38);
    ASSERT_EQ(veiled.width, kWidth);
    const auto underVeil = [](int value) { return value * (255 - 200) / 255; };
    int sampled = 0;
    int darkened = 0;
    for (int y = kBoardY; y < kBoardY + kBoardHeight; y += 3) {
        for (int x = kBoardX; x < kBoardX + kBoardWidth; x += 3) {
            bool dark = true;
            for (int c = 0; c < 3; ++c) {
                dark = dark && std::abs(veiled.At(x, y, c) - underVeil(open.At(x, y, c))) <= 3;
                ASSERT_EQ(veiled.At(x, y, c), later.At(x, y, c)) << "the packet waits; at " << x << ", " << y;
            }
            ++sampled;
            darkened += dark ? 1 : 0;
        }
    }
    EXPECT_GT(darkened, sampled * 8 / 10) << darkened << " of " << sampled << " pixels under the veil";

    // The buttons name what they do in dark letters on their faces (the help button above the quit button), and the
    // overlay shows the help text in light letters across the screen's middle.
    const auto count = [](const tests::PngPicture& picture, int x0, int y0, int x1, int y1, auto test) {
        int found = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                found += test(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2)) ? 1 : 0;
            }
        }
        return found;
    };
    const auto letter = [](int r, int g, int b) { return r + g + b < 150; };
    const auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const int helpTop = kHeight - kButton - kButton - 20;
    const int quitTop = kHeight - kButton - 10;
    // The letters' strokes are a pixel wide here: at least 10 dark pixels on a face that has none without them.
    EXPECT_GE(count(open, 12, helpTop + 2, 40, helpTop + kButton - 2, letter), 10) << "the help button's label";
    EXPECT_GE(count(open, 12, quitTop + 2, 40, quitTop + kButton - 2, letter), 10) << "the quit button's label";
    EXPECT_EQ(count(open, 60, 100, kWidth - 60, 190, light), 0) << "no help text before the overlay";
    EXPECT_GE(count(veiled, 20, 100, kWidth - 20, 190, light), 100) << "the help text";
}

} // namespace
} // namespace hackrun
} // namespace gametest

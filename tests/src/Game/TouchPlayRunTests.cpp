// The sample level played by touch alone, as a player would: the program itself with
// tools/bundle/touch-play.input on the default screen's points at scale 1 (480 x 320 landscape pixels), its frames
// checked where the layout puts the controls and the HUD; the level's message on the default screen (960 x 640).

#include "Device/ScreenSize.h"
#include "Game/GameFonts.h"
#include "tests/src/Game/RunFramePixels.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/bundle/SampleSprites.h"
#include "tools/fonts/TestFonts.h"
#include "tools/level/SampleHud.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
namespace {

// A screen drawn in landscape, in pixels, and its pixels to a point; the layout's unit is a point.
struct SScreen {
    int width = 0;
    int height = 0;
    int scale = 0;
};
// The default screen: 320 x 480 points at scale 2.
constexpr SScreen kDefaultScreen{960, 640, 2};
constexpr int kWidth = kDefaultScreen.width;
constexpr int kHeight = kDefaultScreen.height;
constexpr int kLayoutScale = kDefaultScreen.scale;
// The touch-play run takes every frame: it plays on the same points at scale 1, a quarter of the pixels to draw
// (the controls sheet, drawn for scale 2, is painted at half its size).
constexpr SScreen kPlayScreen{480, 320, 1};
const int kRunFrames = tests::FindSampleRun("touch-play").Frames();
// The table's touch-play script.
std::string TouchPlayInput() { return tests::FindSampleRun("touch-play").Input(); }

// A touch line of an input script ("FRAME touch-PHASE ID X Y"): X and Y are points of the portrait view.
struct STouchLine {
    int frame = 0;
    std::string phase;
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// A touch line read, and its point on the landscape screen.
struct STouch {
    STouchLine line;
    SPoint at;
};

// The script's lines, each touch line read (false for a comment or another line).
template <class Visit> void ForEachLine(const std::string& script, Visit visit) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        STouchLine touch;
        char phase[32] = {};
        const bool read = !line.empty() && line[0] != '#' &&
                          std::sscanf(line.c_str(), "%d touch-%31s %d %f %f", &touch.frame, phase, &touch.id, &touch.x,
                                      &touch.y) == 5;
        touch.phase = phase;
        visit(line, read ? &touch : nullptr);
    }
}

// The script's touch lines, placed on the screen; a line that is neither a touch nor a comment fails the test.
std::vector<STouch> TouchesOf(const std::string& script, const SScreen& screen) {
    std::vector<STouch> touches;
    ForEachLine(script, [&](const std::string& line, const STouchLine* touch) {
        if (touch != nullptr) {
            const SPoint at{static_cast<int>(touch->y) * screen.scale,
                            screen.height - static_cast<int>(touch->x) * screen.scale};
            touches.push_back({*touch, at});
        } else if (!line.empty() && line[0] != '#') {
            ADD_FAILURE() << "not a touch line: " << line;
        }
    });
    return touches;
}

// The script with every touch moved right on the landscape screen by that many points.
std::string MovedRight(const std::string& script, int points) {
    std::ostringstream moved;
    ForEachLine(script, [&](const std::string& line, const STouchLine* touch) {
        if (touch == nullptr) {
            moved << line << "\n";
            return;
        }
        moved << touch->frame << " touch-" << touch->phase << " " << touch->id << " " << touch->x << " "
              << touch->y + static_cast<float>(points) << "\n";
    });
    return moved.str();
}

struct SRect {
    int x0, y0, x1, y1;
    bool Contains(SPoint point) const { return point.x >= x0 && point.x < x1 && point.y >= y0 && point.y < y1; }
    SPoint Centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

// A length of the controls sheet (drawn for the default screen) as painted on the screen.
constexpr int SheetPixels(int pixels, const SScreen& screen) {
    return pixels * screen.scale / kDefaultScreen.scale;
}

// Where a controls-sheet frame painted at the point lies on the screen.
SRect FrameRect(int frame, SPoint point, const SScreen& screen) {
    const tools::SSampleControlFrame placed = tools::SampleControlFrame(frame);
    const int x = point.x + SheetPixels(placed.x, screen);
    const int y = point.y + SheetPixels(placed.y, screen);
    const int size = SheetPixels(placed.size, screen);
    return {x, y, x + size, y + size};
}

// The fire button's point: 75 points from the right side, 70 from the bottom.
constexpr SPoint FirePoint(const SScreen& screen) {
    return {screen.width - 75 * screen.scale, screen.height - 70 * screen.scale};
}
constexpr int kFireFrame = 0;
constexpr int kFirePressedFrame = 2;
constexpr int kIronSightFrame = 6;
constexpr int kStickBaseFrame = 10;
constexpr int kStickHeldKnobFrame = 12;
constexpr int kKnobRange = 40;

class TouchPlayRunTest : public ::testing::Test {
protected:
    // A run of the sample level from a fresh sandbox (the sample bundle, no saves), the level file written again
    // when one is given; the run's log, its status checked.
    // A run that writes no frame gets the default screen's points at scale 1 (the same layout, the touches landing
    // on the same controls), a quarter of the pixels to draw. The run ends after the frames given.
    std::string RunLevel(const std::filesystem::path& input, const std::vector<std::string>& more,
                         const std::string& levelFile = {}, int frames = kRunFrames) {
        const tests::TempSandbox sandbox;
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        if (!levelFile.empty()) {
            tools::SampleBundle bundle(sandbox.Root());
            EXPECT_TRUE(tools::WriteSampleLocation(bundle, levelFile));
        }
        std::vector<std::string> arguments = {
            "--sandbox", sandbox.Root().string(),    "--level",       "sample", "--input", input.string(),
            "--frames",  std::to_string(frames), "--virtual-time"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        if (std::find(more.begin(), more.end(), "--picture") == more.end() &&
            std::find(more.begin(), more.end(), "--frame-output") == more.end()) {
            arguments.insert(arguments.end(), {"--screen", "320x480@1"});
        }
        const tests::ProgramRun run = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
        EXPECT_EQ(run.status, 0) << run.output;
        // The sanitizers of CI's build report into the output.
        for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
            EXPECT_EQ(run.output.find(report), std::string::npos) << run.output;
        }
        return run.output;
    }

    tests::PngPicture Frame(int frame) const { return tests::ReadPngPicture(m_frames / FrameName(frame)); }

    const tests::TempSandbox m_outputs;
    const std::filesystem::path m_frames = m_outputs.Temp() / "frames";
    const std::string m_script = ReadText(TouchPlayInput());
};

// The run: the floating stick comes to the thumb and walks the player up to the dummy, the iron-sight button
// raises the sight and three taps on the fire button down the dummy. What the player sees: the stick under the
// thumb while it is held (its base centred where the thumb landed, its knob pushed up to its range) and fading out
// after the release, the fire button lit while each tap holds it, and the HUD's ammunition bar shortened by the
// three rounds, the crosshair at the screen centre and the hit marker over it after a hit. A second run gives the
// same frames, pixel for pixel.
TEST_F(TouchPlayRunTest, TheSampleLevelIsPlayedByTouchAloneTheSameInEveryRun) {
    const SScreen& screen = kPlayScreen;
    const std::vector<STouch> touches = TouchesOf(m_script, screen);
    ASSERT_EQ(m_script.find("control"), std::string::npos) << "touches only";
    const std::string log = RunLevel(TouchPlayInput(), {"--frame-output", m_frames.string(), "--screen", "320x480@1"});
    size_t from = 0;
    for (const char* line :
         {tools::kSampleLevelScriptLine, tools::kSampleTriggerLine, tools::kSampleTargetDownLine, "GAME END"}) {
        const size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        from = at;
    }

    // The stick: the thumb's first touch lands in the stick's part of the screen and moves up; the last frame
    // before it lets go shows the base's ring round where it landed and the held knob's colour at the knob's range
    // above it.
    ASSERT_FALSE(touches.empty());
    const STouch& press = touches.front();
    const auto release = std::find_if(touches.begin(), touches.end(), [&](const STouch& touch) {
        return touch.line.id == press.line.id && touch.line.phase == "ended";
    });
    ASSERT_NE(release, touches.end());
    ASSERT_LT(release->at.y, press.at.y - kKnobRange) << "pushed up past the knob's range";
    const tests::PngPicture held = Frame(release->line.frame - 1);
    ASSERT_EQ(held.width, screen.width);
    ASSERT_EQ(held.height, screen.height);
    // The ring's lowest point (the level's message line runs level with the thumb on this screen).
    const SPoint ring{press.at.x, press.at.y + SheetPixels(28, screen)};
    EXPECT_TRUE(NearColor(held, ring, tools::SampleControlFrame(kStickBaseFrame).rgba)) << ColorAt(held, ring);
    const SPoint knob{press.at.x, press.at.y - kKnobRange};
    EXPECT_TRUE(NearColor(held, knob, tools::SampleControlFrame(kStickHeldKnobFrame).rgba)) << ColorAt(held, knob);
    // After the release the base (its light ring over the darker wall) fades frame by frame: the ring's lead in
    // brightness over the wall beside the stick falls each frame until it is gone.
    const SPoint beside{press.at.x, press.at.y + SheetPixels(40, screen)};
    const auto lightLead = [&](int frame) {
        const tests::PngPicture picture = Frame(frame);
        int lead = 0;
        for (int c = 0; c < 3; ++c) {
            lead += picture.At(ring.x, ring.y, c) - picture.At(beside.x, beside.y, c);
        }
        return lead;
    };
    int lead = lightLead(release->line.frame - 1);
    EXPECT_GT(lead, 180);
    for (int frame = release->line.frame; frame < release->line.frame + 12; ++frame) {
        const int next = lightLead(frame);
        EXPECT_LT(next, lead) << "frame " << frame;
        lead = next;
    }
    EXPECT_LT(lightLead(release->line.frame + 20), 30) << "the stick has faded out";

    // The iron-sight button and the fire button, where the layout puts them: the script taps each at its frame.
    const SRect fire = FrameRect(kFireFrame, FirePoint(screen), screen);
    ASSERT_TRUE(std::any_of(touches.begin(), touches.end(), [&](const STouch& touch) {
        return touch.line.phase == "began" && FrameRect(kIronSightFrame, FirePoint(screen), screen).Contains(touch.at);
    })) << "a tap on the iron-sight button";
    std::vector<int> taps;
    for (const STouch& touch : touches) {
        if (touch.line.phase == "began" && fire.Contains(touch.at)) {
            taps.push_back(touch.line.frame);
        }
    }
    ASSERT_EQ(taps.size(), 3u) << "three taps on the fire button";
    const uint32_t idle = tools::SampleControlFrame(kFireFrame).rgba;
    const uint32_t pressed = tools::SampleControlFrame(kFirePressedFrame).rgba;
    ASSERT_EQ(FrameRect(kFirePressedFrame, FirePoint(screen), screen).x0, fire.x0);
    for (const int tap : taps) {
        for (const auto& [frame, color] : {std::pair{tap - 1, idle}, {tap, pressed}, {tap + 1, idle}}) {
            const tests::PngPicture picture = Frame(frame);
            EXPECT_TRUE(NearColor(picture, fire.Centre(), color))
                << "frame " << frame << ": " << ColorAt(picture, fire.Centre());
        }
    }

    // The crosshair on foot: before the first shot the pistol's crosshair centre stands where its aim point
    // projects, the screen centre, tinted red by the dummy it rests on. A hit shows the hit marker over it.
    const SPoint centre{screen.width / 2, screen.height / 2};
    const auto crosshairRed = [](const tests::PngPicture& picture, SPoint at) {
        return picture.At(at.x, at.y, 0) >= 200 && picture.At(at.x, at.y, 1) <= 60 && picture.At(at.x, at.y, 2) <= 60;
    };
    const tests::PngPicture aimed = Frame(taps.front() - 1);
    EXPECT_TRUE(crosshairRed(aimed, centre)) << ColorAt(aimed, centre);
    // One of the hit marker's strokes, 11 pixels down and right of its point.
    const SPoint stroke{centre.x + SheetPixels(11, screen), centre.y + SheetPixels(11, screen)};
    EXPECT_FALSE(NearColor(aimed, stroke, tools::kSampleHitMarkerRgba, 40)) << "no hit yet";
    int hitFrame = -1;
    for (int frame = taps.front(); frame < taps.front() + 10 && hitFrame < 0; ++frame) {
        if (NearColor(Frame(frame), stroke, tools::kSampleHitMarkerRgba, 40)) {
            hitFrame = frame;
        }
    }
    EXPECT_GE(hitFrame, 0) << "the first shot's hit shows the hit marker";

    // The ammunition bar (its colour added over the picture, at the HUD's upper right, above the ammunition
    // count, whose digits take the HUD texture too) loses a tenth of its length a shot: its pixels after the
    // third shot against those before the first.
    const auto ammoBar = [](int r, int g, int b) { return g >= 225 && b >= 225 && r <= 205; };
    const auto barPixels = [&](int frame) {
        const tests::PngPicture picture = Frame(frame);
        int count = 0;
        for (int y = 0; y < 45 * screen.scale; ++y) {
            for (int x = screen.width / 2; x < screen.width; ++x) {
                count += ammoBar(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2)) ? 1 : 0;
            }
        }
        return count;
    };
    const int full = barPixels(taps.front() - 1);
    EXPECT_GT(full, SheetPixels(SheetPixels(500, screen), screen)) << "the bar shows";
    const double expected = static_cast<double>(tools::kSamplePistolClipSize - 3) / tools::kSamplePistolClipSize;
    const double left = static_cast<double>(barPixels(taps.back() + 30)) / full;
    EXPECT_NEAR(left, expected, expected * 0.06);

    // The same frames again.
    const std::filesystem::path first = m_outputs.Temp() / "first";
    std::filesystem::rename(m_frames, first);
    RunLevel(TouchPlayInput(), {"--frame-output", m_frames.string(), "--screen", "320x480@1"});
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(first)) {
        const std::filesystem::path again = m_frames / entry.path().filename();
        ASSERT_TRUE(std::filesystem::exists(again)) << entry.path().filename();
        ASSERT_EQ(tests::ReadPngPicture(entry.path()).rgba, tests::ReadPngPicture(again).rgba)
            << entry.path().filename();
        ++compared;
    }
    EXPECT_GT(compared, kRunFrames / 2);
}

// The same touches 200 points to the right of the controls: the stick never comes, the buttons are never
// pressed, and the dummy stays up.
TEST_F(TouchPlayRunTest, TheSameTouchesBesideTheControlsDownNothing) {
    const std::filesystem::path moved = m_outputs.Write("temp/moved.input", MovedRight(m_script, 200));
    const std::string log = RunLevel(moved, {});
    EXPECT_NE(log.find("GAME END"), std::string::npos) << log;
    EXPECT_EQ(log.find(tools::kSampleTargetDownLine), std::string::npos) << log;
}

// The level's welcome message, in the sample bundle's face at the medium font's size, against the same frame of a
// level whose script shows none: the pixels that differ lie in one line centred at (480, 200), as wide as the
// advances the game takes of FreeType's glyphs, with the letter spacing that the level's outlined fonts take (a
// layout unit), and cover part of it.
// The line's box starts half the pixel size above 200 and is as high as the face's line.
TEST_F(TouchPlayRunTest, TheLevelsMessageIsOneCentredLineOfTrueTypeText) {
    constexpr int kFrame = 90;
    const std::filesystem::path shown = m_outputs.Temp() / "shown.png";
    const std::filesystem::path plain = m_outputs.Temp() / "plain.png";
    // Both runs end soon after the picture's frame.
    RunLevel(TouchPlayInput(), {"--picture", shown.string() + "@" + std::to_string(kFrame)}, {}, kFrame + 2);
    RunLevel(TouchPlayInput(), {"--picture", plain.string() + "@" + std::to_string(kFrame)},
             tools::WriteSampleLevel(tools::SampleLevelScript(false)), kFrame + 2);
    const tests::PngPicture with = tests::ReadPngPicture(shown);
    const tests::PngPicture without = tests::ReadPngPicture(plain);
    ASSERT_EQ(with.width, kWidth);
    ASSERT_EQ(without.width, kWidth);

    // The text's advances and the face's line at the size the level's fonts take on this screen.
    const int32_t savedWidth = ScreenWidth;
    const int32_t savedHeight = ScreenHeight;
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    const auto pixelSize = static_cast<int>(GetFontSize(1, 0, true));
    ScreenWidth = savedWidth;
    ScreenHeight = savedHeight;
    ASSERT_GT(pixelSize, 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::string sampleFace = tools::SampleFontFace();
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(sampleFace.data()),
                                 static_cast<FT_Long>(sampleFace.size()), 0, &face),
              0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)), 0);
    const std::string text = tools::kSampleWelcomeText;
    // The game advances by a glyph's image and left bearing (a blank, whose image is empty, by half the size).
    int width = (static_cast<int>(text.size()) - 1) * kLayoutScale;
    for (const char c : text) {
        ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        const int advance = static_cast<int>(face->glyph->bitmap.width) + face->glyph->bitmap_left;
        width += advance > 0 ? advance : pixelSize / 2;
    }
    const auto lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    constexpr int kSlack = 3;
    const int top = 200 - pixelSize / 2;
    const SRect box{kWidth / 2 - width / 2 - kSlack, top - kSlack, kWidth / 2 + (width + 1) / 2 + kSlack,
                    top + lineHeight + kSlack};
    int changed = 0;
    int outside = 0;
    SRect span{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                differs = differs || with.At(x, y, c) != without.At(x, y, c);
            }
            if (!differs) {
                continue;
            }
            ++changed;
            outside += box.Contains({x, y}) ? 0 : 1;
            span = {std::min(span.x0, x), std::min(span.y0, y), std::max(span.x1, x + 1), std::max(span.y1, y + 1)};
        }
    }
    EXPECT_EQ(outside, 0) << "changed from " << span.x0 << ", " << span.y0 << " to " << span.x1 << ", " << span.y1
                          << "; the box " << box.x0 << ", " << box.y0 << " to " << box.x1 << ", " << box.y1;
    const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
    EXPECT_GT(changed, area / 20) << "the text covers part of its box";
    EXPECT_LT(changed, area * 3 / 4);
    EXPECT_GE(span.x1 - span.x0, width - 4 * kSlack) << "the whole line";
}

} // namespace
} // namespace gametest

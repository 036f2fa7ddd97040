// guishow playing the sample layout by the sample script: the events it logs and the frames it writes, checked
// where the layout and the skin's sizes put the widgets.
#include "tools/gui/GuiSampleLayout.h"

#include "platform/app/InputScript.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Recording2DDriver.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tools::gui::GuiSampleLayout;
using vantor::core::rect;

constexpr int kFrames = 120;
// Frames the checks compare: before any input, after the check box's tap, after the drag, and the last (the
// edit box has lost the focus to the button, so no cursor shows).
constexpr int kBeforeInput = 5;
constexpr int kAfterTap = 15;
constexpr int kAfterDrag = 35;
constexpr int kLast = kFrames - 1;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> GuiLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[gui] ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The columns and rows where two frames differ inside the area, as a rectangle (empty when they are equal).
rect<int32_t> DifferenceBox(const tests::PngPicture& a, const tests::PngPicture& b, const rect<int32_t>& area) {
    rect<int32_t> box(area.LowerRightCorner.X, area.LowerRightCorner.Y, area.UpperLeftCorner.X, area.UpperLeftCorner.Y);
    for (int y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y) {
        for (int x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x) {
            bool same = true;
            for (int channel = 0; channel < 3; ++channel) {
                same = same && a.At(x, y, channel) == b.At(x, y, channel);
            }
            if (!same) {
                box.UpperLeftCorner.X = std::min(box.UpperLeftCorner.X, x);
                box.UpperLeftCorner.Y = std::min(box.UpperLeftCorner.Y, y);
                box.LowerRightCorner.X = std::max(box.LowerRightCorner.X, x + 1);
                box.LowerRightCorner.Y = std::max(box.LowerRightCorner.Y, y + 1);
            }
        }
    }
    return box;
}

bool Empty(const rect<int32_t>& box) {
    return box.LowerRightCorner.X <= box.UpperLeftCorner.X;
}

bool Inside(const rect<int32_t>& inner, const rect<int32_t>& outer) {
    return inner.UpperLeftCorner.X >= outer.UpperLeftCorner.X && inner.UpperLeftCorner.Y >= outer.UpperLeftCorner.Y &&
           inner.LowerRightCorner.X <= outer.LowerRightCorner.X && inner.LowerRightCorner.Y <= outer.LowerRightCorner.Y;
}

class GuiShowRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll()); }

    // guishow on the sample layout for the whole run, its frames in the folder.
    tests::ProgramRun Run(const std::string& name, const std::filesystem::path& input) {
        std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--layout",
                                              GuiSampleLayout::kFileName, "--frames",
                                              std::to_string(tests::FindSampleRun("gui-sample").Frames()),
                                              "--virtual-time", "--frame-output", Frames(name).string()};
        if (!input.empty()) {
            arguments.insert(arguments.end(), {"--input", input.string()});
        }
        return tests::RunProgram(GUISHOW_PROGRAM, arguments, sandbox.Temp() / (name + ".log"));
    }
    std::filesystem::path Frames(const std::string& name) const { return sandbox.Temp() / name; }
    tests::PngPicture Frame(const std::string& name, int frame) const {
        char file[32];
        std::snprintf(file, sizeof file, "frame-%05d.png", frame);
        return tests::ReadPngPicture(Frames(name) / file);
    }
    // The skin's sizes and the default font's measure of a text, as guishow's environment has them.
    static int32_t SkinSize(vantor::gui::E_GUI_SKIN_SIZE size) {
        const vantor::Ptr<tests::Recording2DDevice> device(new tests::Recording2DDevice);
        const vantor::Ptr<vantor::gui::CGUIEnvironment> environment(
            new vantor::gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), nullptr));
        return environment->getSkin()->getSize(size);
    }
    static int32_t DefaultFontWidth(const wchar_t* text) {
        const vantor::Ptr<tests::Recording2DDevice> device(new tests::Recording2DDevice);
        device->recorder->allowAnyTextureSize();
        const vantor::Ptr<vantor::gui::CGUIEnvironment> environment(
            new vantor::gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), nullptr));
        return environment->getDefaultFont()->getTextDimension(text).Width;
    }

    tests::TempSandbox sandbox;
};

TEST_F(GuiShowRunTest, TheSampleScriptClicksDragsTypesAndPressesAsTheFramesShow) {
    const tests::ProgramRun run = Run("played", tests::FindSampleRun("gui-sample").Input());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = GuiLines(run.output);
    ASSERT_FALSE(lines.empty()) << run.output;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[gui] GUI_EVENT_CHECKBOX_CHANGED id 2"), 1);
    EXPECT_EQ(lines.back(), "[gui] GUI_EVENT_BUTTON_CLICKED id 5"); // the typing came before it

    // The drag's start and end, from the script; the value the bar's formula gives for the end.
    std::vector<platform::app::InputStep> steps;
    std::string error;
    ASSERT_TRUE(platform::app::LoadInputScript(tests::FindSampleRun("gui-sample").Input(), steps, error)) << error;
    double dragStart = 0;
    double dragEnd = 0;
    for (const platform::app::InputStep& step : steps) {
        const bool onBar = step.values[1] >= GuiSampleLayout::kScrollBar.UpperLeftCorner.Y &&
                           step.values[1] < GuiSampleLayout::kScrollBar.LowerRightCorner.Y;
        if (onBar && step.action == platform::app::InputAction::TouchBegan) {
            dragStart = step.values[0];
        } else if (onBar && step.action == platform::app::InputAction::TouchEnded) {
            dragEnd = step.values[0];
        }
    }
    const int32_t thickness = GuiSampleLayout::kScrollBar.getHeight();
    const int32_t travel = GuiSampleLayout::kScrollBar.getWidth() - 3 * thickness;
    const auto value = static_cast<int32_t>(
        (static_cast<float>(dragEnd - GuiSampleLayout::kScrollBar.UpperLeftCorner.X) - 1.5f * thickness) / travel *
        GuiSampleLayout::kScrollBarMax);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[gui] GUI_EVENT_SCROLL_BAR_CHANGED id 3 value " + std::to_string(value)),
              lines.end());

    const tests::PngPicture before = Frame("played", kBeforeInput);
    const tests::PngPicture tapped = Frame("played", kAfterTap);
    const tests::PngPicture dragged = Frame("played", kAfterDrag);
    const tests::PngPicture last = Frame("played", kLast);
    ASSERT_EQ(before.width, GuiSampleLayout::kScreenWidth);
    ASSERT_EQ(before.height, GuiSampleLayout::kScreenHeight);

    // The check mark's ink appears inside the box at the check box's left, centred in its height.
    const rect<int32_t>& check = GuiSampleLayout::kCheckBox;
    const int32_t side = SkinSize(vantor::gui::EGDS_CHECK_BOX_WIDTH);
    const int32_t boxTop = check.UpperLeftCorner.Y + (check.getHeight() - side) / 2;
    const rect<int32_t> box(check.UpperLeftCorner.X, boxTop, check.UpperLeftCorner.X + side, boxTop + side);
    const rect<int32_t> mark = DifferenceBox(before, tapped, {0, 0, before.width, before.height});
    ASSERT_FALSE(Empty(mark));
    EXPECT_TRUE(Inside(mark, box));

    // The thumb moved as far as the finger: the changed span is the thumb's width plus the move.
    const rect<int32_t> moved = DifferenceBox(tapped, dragged, GuiSampleLayout::kScrollBar);
    ASSERT_FALSE(Empty(moved));
    EXPECT_NEAR(moved.getWidth() - thickness, dragEnd - dragStart, 1.0);

    // The typed text's ink spans the default font's measure of "abc", less the glyphs' side bearings: the built-in
    // font's three 9-pixel advances hold 24 pixels of ink.
    const rect<int32_t> text = DifferenceBox(before, last, GuiSampleLayout::kEditBox);
    ASSERT_FALSE(Empty(text));
    const int32_t measured = DefaultFontWidth(L"abc");
    EXPECT_LE(text.getWidth(), measured);
    EXPECT_GE(text.getWidth(), measured - 3);

    // A second run writes the same log and the same frames.
    const tests::ProgramRun again = Run("again", tests::FindSampleRun("gui-sample").Input());
    EXPECT_EQ(GuiLines(again.output), lines);
    for (const int frame : {kBeforeInput, kAfterTap, kAfterDrag, kLast}) {
        EXPECT_EQ(Frame("again", frame).rgba, Frame("played", frame).rgba) << frame;
    }
}

TEST_F(GuiShowRunTest, TouchesAwayFromTheWidgetsChangeNothingAndACutLayoutIsRefused) {
    // The sample script with every touch 300 pixels further right, past every widget.
    std::string moved;
    std::istringstream script(ReadText(tests::FindSampleRun("gui-sample").Input()));
    for (std::string line; std::getline(script, line);) {
        int frame = 0;
        char phase[32] = {};
        int finger = 0;
        int x = 0;
        int y = 0;
        if (std::sscanf(line.c_str(), "%d touch-%31s %d %d %d", &frame, phase, &finger, &x, &y) == 5) {
            line = std::to_string(frame) + " touch-" + phase + " " + std::to_string(finger) + " " +
                   std::to_string(x + 300) + " " + std::to_string(y);
        }
        moved += line + "\n";
    }
    const std::filesystem::path away = sandbox.Temp() / "away.input";
    std::ofstream(away) << moved;
    const tests::ProgramRun still = Run("still", "");
    const tests::ProgramRun missed = Run("missed", away);
    ASSERT_EQ(still.status, 0) << still.output;
    ASSERT_EQ(missed.status, 0) << missed.output;
    EXPECT_TRUE(GuiLines(missed.output).empty()) << missed.output;
    for (const int frame : {kAfterTap, kAfterDrag, kLast}) {
        EXPECT_EQ(Frame("missed", frame).rgba, Frame("still", frame).rgba) << frame;
    }

    // Half a layout file: a message, status 1 and no frame.
    const std::filesystem::path layout = sandbox.Bundle() / GuiSampleLayout::kFileName;
    const std::string whole = ReadText(layout);
    std::ofstream(layout, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    const tests::ProgramRun cut = Run("cut", "");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.output.find("cannot be read"), std::string::npos) << cut.output;
    EXPECT_TRUE(!std::filesystem::exists(Frames("cut")) || std::filesystem::is_empty(Frames("cut")));
}

} // namespace

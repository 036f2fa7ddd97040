// The animated button: touches move it between idle, active and pressed; the click comes at the pressed
// animation's end; records without a font are refused.
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/MenuWidgetText.h"

#include "Data/CDataStream.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuSpriteAnim.h"

#include "RecordingMenuObjects.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

constexpr int kLayoutFrame = 1;
// Animations: enter, idle, active, pressed (2 ticks).
constexpr int kEnter = 0;
// These number the sheet's animations in the order ButtonSheet adds them. The states of the same
// names belong to CMenuAnimatedButton and are written with its name in front.
constexpr int kIdle = 1;
constexpr int kActive = 2;
constexpr int kPressed = 3;
// The touch area lies at (100, 50) to (140, 70).
constexpr float kInX = 120.0f;
// The middle of the touch area, 20 and 10 pixels from its edges.
constexpr float kInY = 60.0f;
constexpr float kOutX = 10.0f;
constexpr float kOutY = 10.0f;

// The 1 x 1 module marks the area's top-left corner. The far corner comes from the size of the 40
// x 20 module at the same place, so both can sit at the origin.
SpriteSheet ButtonSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 1, 1}, {0, 0, 40, 20}};
    // Touch top-left, touch bottom-right, text box.
    sheet.AddFrame({{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}});
    // Frame 1 nests frame 0 moved by (100, 50), which puts the area's far corner at (100 + 40, 50
    // + 20) = (140, 70).
    sheet.AddFrame({{0, 100, 50, SpriteSheet::kNestedFrame}});
    sheet.AddAnimation({{0, 1}});
    sheet.AddAnimation({{0, 1}});
    sheet.AddAnimation({{0, 1}});
    sheet.AddAnimation({{0, 2}});
    return sheet;
}

class MenuAnimatedButtonTest : public MenuObjectTest {
protected:
    void SetUp() override {
        MenuObjectTest::SetUp();
        ASSERT_TRUE(sprite.Load(ReadBytes(tools::WriteSpriteSheet(ButtonSheet())).get()));
        screen = AddScreen(1);
        manager->GoToScreen(1);
        manager->Update(16);
    }

    // A button on the screen, set up from the sheet and idle.
    CMenuAnimatedButton* AddButton(bool slideIn) {
        // The tests do not delete the button themselves; where one must go early, it is destroyed
        // through the manager by its id, 7.
        auto* button = new CMenuAnimatedButton;
        button->SetId(7);
        screen->AddChild(button);
        CTemplateMenuAnimatedButton record;
        // A record without a font is refused on loading, so this one names font 0.
        record.fonts.fonts.push_back({0});
        record.slideIn = slideIn;
        record.id = 7;
        record.parentId = 1;
        button->ApplyTemplate(record);
        button->GetVisual()->Setup(&sprite, &sprite, kLayoutFrame, 0);
        // The sheet has four animations for five arguments, so idle serves twice. They are set
        // before SetState, so that entering idle can show its animation.
        button->SetStateAnimations(kEnter, kIdle, kActive, kPressed, kIdle);
        button->SetEnabled(true);
        button->SetState(CMenuAnimatedButton::kIdle);
        return button;
    }

    CSprite sprite;
    RecordingScreen* screen = nullptr;
};

TEST_F(MenuAnimatedButtonTest, TouchesChooseIdleActiveOrPressed) {
    // The slide-in flag decides what a release inside means when the press began outside: without
    // it the button stays idle, with it the release is enough to press. The far corner (140, 70)
    // still belongs to the area.
    const struct {
        const char* name;
        bool slideIn;
        std::vector<TouchStep> steps;
        int32_t state;
    } cases[] = {
        {"press in", false, {{'b', kInX, kInY}}, CMenuAnimatedButton::kActive},
        {"press in, move out, release out",
         false,
         {{'b', kInX, kInY}, {'m', kOutX, kOutY}, {'e', kOutX, kOutY}},
         CMenuAnimatedButton::kIdle},
        {"press in, release in", false, {{'b', kInX, kInY}, {'e', kInX, kInY}}, CMenuAnimatedButton::kPressed},
        {"press out, slide in, release in",
         false,
         {{'b', kOutX, kOutY}, {'m', kInX, kInY}, {'e', kInX, kInY}},
         CMenuAnimatedButton::kIdle},
        {"slide-in button: press out, release in",
         true,
         {{'b', kOutX, kOutY}, {'e', kInX, kInY}},
         CMenuAnimatedButton::kPressed},
        {"the touch area's corner counts", false, {{'b', 140.0f, 70.0f}}, CMenuAnimatedButton::kActive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuAnimatedButton* button = AddButton(c.slideIn);
        PlayTouches(*button, c.steps);
        EXPECT_EQ(button->GetState(), c.state);
        // The manager reports -1 when no button is pressed. Cases after a pressed one expect -1
        // again, so destroying a pressed button must also clear its id there.
        EXPECT_EQ(manager->GetPressedButtonId(), c.state == CMenuAnimatedButton::kPressed ? 7 : -1);
        // Frees id 7 for the next case's button, which then starts idle with no touch behind it.
        manager->DestroyObject(7);
    }
}

TEST_F(MenuAnimatedButtonTest, ThePressedAnimationHoldsTheMenusAndEndsInIdle) {
    CMenuAnimatedButton* button = AddButton(false);
    button->OnTouchBegan(kInX, kInY);
    button->OnTouchEnded(kInX, kInY);
    // The id is held from the release on, before the animation has run at all.
    ASSERT_EQ(manager->GetPressedButtonId(), 7);
    button->OnTouchBegan(kInX, kInY); // the pressed button takes no touch
    EXPECT_EQ(button->GetState(), CMenuAnimatedButton::kPressed);
    button->Update(42); // one tick of two
    EXPECT_EQ(button->GetState(), CMenuAnimatedButton::kPressed);
    // The second 42 ms completes the animation's two ticks, 84 ms in all. Only then does the
    // manager let go of the id.
    button->Update(42);
    EXPECT_EQ(button->GetState(), CMenuAnimatedButton::kIdle);
    EXPECT_EQ(manager->GetPressedButtonId(), -1);
}

TEST_F(MenuAnimatedButtonTest, CommandsHighlightRelabelAndDisable) {
    CMenuAnimatedButton* button = AddButton(false);
    // Starting hidden shows that both highlight commands bring the button into view: 1 makes it
    // active, and 0 makes it idle rather than hidden again.
    button->SetState(CMenuAnimatedButton::kHidden);
    button->OnCommand("SetHighlighted 1", 0);
    EXPECT_EQ(button->GetState(), CMenuAnimatedButton::kActive);
    button->OnCommand("SetHighlighted 0", 0);
    EXPECT_EQ(button->GetState(), CMenuAnimatedButton::kIdle);
    // The number is read up to the first character that is not a digit, so "12x" gives 12.
    button->OnCommand("SetStringId 12x", 0);
    EXPECT_EQ(button->GetStringId(), 12);
    button->OnCommand("SetAllAnimationsId 2", 0);
    EXPECT_EQ(button->GetStateAnimation(CMenuAnimatedButton::kEnter), 2);
    EXPECT_EQ(button->GetVisual()->GetAnimation(), 2) << "the state is entered again";
    button->OnCommand("SetEnabled 0", 0);
    EXPECT_FALSE(button->IsEnabled());
    // The point lies inside the area, so the disabled flag alone keeps the button idle.
    button->OnTouchBegan(kInX, kInY);
    EXPECT_EQ(button->GetState(), CMenuAnimatedButton::kIdle) << "a disabled button takes no touch";
}

// A tab row marks its selected tab by one frame on every state, the others by none; the kind parameter greys a
// button out without disabling it.
TEST_F(MenuAnimatedButtonTest, StateFramesAndTheGreyOutFlag) {
    CMenuAnimatedButton* button = AddButton(false);
    button->SetState(CMenuAnimatedButton::kIdle);
    // The second pass, with -1, also shows that a frame set earlier is taken away again.
    for (const int32_t frame : {0, -1}) {
        button->SetStateFrames(frame);
        // Relies on the states being numbered without gaps from kEnter to kExit.
        for (int32_t state = CMenuAnimatedButton::kEnter; state <= CMenuAnimatedButton::kExit; ++state) {
            EXPECT_EQ(button->GetStateAnimation(state), frame) << state;
        }
        // The visual follows at once, without another SetState.
        EXPECT_EQ(button->GetVisual()->GetAnimation(), frame);
    }
    button->SetEnabled(true);
    button->SetKindParameter({.flag = true});
    EXPECT_EQ(button->GetVisual()->GetColour(), menutext::ColourWord(menutext::kGrey));
    EXPECT_TRUE(button->IsEnabled());
    button->SetKindParameter({.flag = false});
    EXPECT_EQ(button->GetVisual()->GetColour(), menutext::ColourWord(menutext::kWhite));
}

// Both records lie back to back in one stream. A refused Load must still read its record to the
// end, or the next Load would start in the middle of it and not find id 21.
TEST_F(MenuAnimatedButtonTest, ARecordWithoutAFontIsRefusedAndTheNextOneReads) {
    CDataStream written(256);
    CTemplateMenuAnimatedButton noFont;
    noFont.id = 20;
    CTemplateMenuAnimatedButton withFont;
    withFont.fonts.fonts.push_back({3});
    withFont.id = 21;
    record::Write(written, noFont);
    record::Write(written, withFont);
    // The size is passed because the records can hold zero bytes, at which a plain C string would
    // end.
    std::string bytes(written.GetData(), static_cast<size_t>(written.GetSize()));
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CMenuAnimatedButton refused;
    EXPECT_FALSE(refused.Load(stream));
    CMenuAnimatedButton read;
    ASSERT_TRUE(read.Load(stream));
    EXPECT_EQ(read.GetId(), 21);
    EXPECT_EQ(read.GetFontId(), 3);
}

} // namespace
} // namespace menutest

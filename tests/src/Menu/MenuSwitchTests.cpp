// The switch: taps toggle it with its hook and sound, the commands set it silently, a disabled switch
// takes no touches and turns grey, and a record needs three fonts.
#include "Menu/CMenuSwitch.h"

#include "Menu/CMenuSpriteAnim.h"

#include "MenuWidgetTestSupport.h"

#include <string>
#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Animations: on, on pressed, off, off pressed.
constexpr int32_t kOnAnim = 0;
constexpr int32_t kOnPressedAnim = 1;
constexpr int32_t kOffAnim = 2;
constexpr int32_t kOffPressedAnim = 3;
// The switch's touch area lies at (100, 50) to (140, 70).
constexpr float kOnSwitchX = 120.0f;
constexpr float kOnSwitchY = 60.0f;
constexpr float kOffSwitchX = 10.0f;
constexpr float kOffSwitchY = 10.0f;

// Layout frame 0 places the switch as nested frame 1 at (100, 50) and the label at (10, 10); frame 1
// holds the touch corners and the places of the "on" and "off" texts.
SpriteSheet SwitchSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    // Module 0 is a single pixel used as a position mark; module 1, 10 x 10, is the label's
    // picture.
    sheet.modules = {{0, 0, 1, 1}, {0, 0, 10, 10}};
    // With the nested flag the leading 1 names frame 1, while in the label's entry, which has no
    // flag, it names module 1.
    sheet.AddFrame({{1, 100, 50, SpriteSheet::kNestedFrame}, {1, 10, 10, 0}});
    // The second mark stands at (39, 19) and is one pixel large, so the area ends at 39 + 1 = 40
    // and 19 + 1 = 20. Moved by the nested frame's (100, 50), that gives the corner (140, 70).
    sheet.AddFrame({{0, 0, 0, 0}, {0, 39, 19, 0}, {0, 5, 5, 0}, {0, 30, 5, 0}});
    // The four animations have the same content, so the tests can tell them apart only by their
    // index.
    for (int anim = 0; anim < 4; ++anim) {
        sheet.AddAnimation({{0, 1}});
    }
    return sheet;
}

class MenuSwitchTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(SwitchSheet());
    }

    static CTemplateMenuSwitch Record(bool on, bool slideIn) {
        CTemplateMenuSwitch record;
        // Three fonts are the fewest that load; the last test takes one away and expects a
        // refusal.
        record.fonts.fonts = {{0}, {1}, {2}};
        record.sprites.value1 = kMenuSpriteId;
        record.sprites.value2 = kMenuSpriteId;
        record.soundName = "click";
        // The hooks carry the record's id in their names, so Obj7_ must change together with the
        // id below. A Lua global starts as nil, hence the "or 0" before the first count.
        record.script = "function Obj7_OnSwitchOn() ons = (ons or 0) + 1 end\n"
                        "function Obj7_OnSwitchOff() offs = (offs or 0) + 1 end";
        record.on = on;
        record.slideIn = slideIn;
        record.layoutFrame = 0;
        record.switchModule = 0;
        record.labelModule = 1;
        record.onAnim = kOnAnim;
        record.onPressedAnim = kOnPressedAnim;
        record.offAnim = kOffAnim;
        record.offPressedAnim = kOffPressedAnim;
        record.id = 7;
        record.parentId = 1;
        return record;
    }
};

TEST_F(MenuSwitchTest, ATapInsideTogglesWithItsHookAndSound) {
    const struct {
        const char* name;
        bool slideIn;
        std::vector<TouchStep> steps;
        bool on;
    } cases[] = {
        {"tap inside", false, {{'b', kOnSwitchX, kOnSwitchY}, {'e', kOnSwitchX, kOnSwitchY}}, true},
        {"the corner counts", false, {{'b', 140.0f, 70.0f}, {'e', 140.0f, 70.0f}}, true},
        {"press in, move out, release out",
         false,
         {{'b', kOnSwitchX, kOnSwitchY}, {'m', kOffSwitchX, kOffSwitchY}, {'e', kOffSwitchX, kOffSwitchY}},
         false},
        {"press out, release in", false, {{'b', kOffSwitchX, kOffSwitchY}, {'e', kOnSwitchX, kOnSwitchY}}, false},
        {"slide-in: press out, release in", true, {{'b', kOffSwitchX, kOffSwitchY}, {'m', kOnSwitchX, kOnSwitchY}, {'e', kOnSwitchX, kOnSwitchY}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of sounds is shared by the cases, so what an earlier tap played must go first.
        sounds.played.clear();
        // Each case loads a new switch that is off. Several cases expect a count of exactly 1, so
        // the Lua counters must start again with each load.
        CMenuSwitch* widget = LoadWidget<CMenuSwitch>(Record(false, c.slideIn));
        ASSERT_NE(widget, nullptr);
        PlayTouches(*widget, c.steps);
        manager->Update(16);
        EXPECT_EQ(widget->IsOn(), c.on);
        // The switch has to come to rest in the cases that do not toggle it too: a finger lifted
        // outside must not leave it pressed.
        EXPECT_EQ(widget->GetState(), CMenuSwitch::kRest);
        EXPECT_EQ(widget->GetVisual()->GetAnimation(), c.on ? kOnAnim : kOffAnim);
        EXPECT_EQ(LuaNumber("ons"), c.on ? 1 : 0);
        EXPECT_EQ(sounds.played, c.on ? std::vector<std::string>{"4"} : std::vector<std::string>{});
    }
}

TEST_F(MenuSwitchTest, ATapOnAnOnSwitchTurnsItOff) {
    CMenuSwitch* widget = LoadWidget<CMenuSwitch>(Record(true, false));
    ASSERT_NE(widget, nullptr);
    widget->OnTouchBegan(kOnSwitchX, kOnSwitchY);
    // The press alone changes only the picture, to the pressed form of the state the switch still
    // has; the state turns on release.
    EXPECT_EQ(widget->GetVisual()->GetAnimation(), kOnPressedAnim);
    widget->OnTouchEnded(kOnSwitchX, kOnSwitchY);
    manager->Update(16);
    EXPECT_FALSE(widget->IsOn());
    EXPECT_EQ(LuaNumber("offs"), 1);
    EXPECT_EQ(LuaNumber("ons"), 0);
}

TEST_F(MenuSwitchTest, CommandsSetTheStateSilentlyAndKeepAPress) {
    CMenuSwitch* widget = LoadWidget<CMenuSwitch>(Record(true, false));
    ASSERT_NE(widget, nullptr);
    // The switch is already on, so this command must leave both state and picture as they are.
    widget->OnCommand("SwitchOn", 0);
    EXPECT_TRUE(widget->IsOn());
    EXPECT_EQ(widget->GetVisual()->GetAnimation(), kOnAnim);
    widget->OnCommand("SwitchOff", 0);
    EXPECT_FALSE(widget->IsOn());
    EXPECT_EQ(widget->GetVisual()->GetAnimation(), kOffAnim);
    widget->OnTouchBegan(kOnSwitchX, kOnSwitchY);
    // The command comes while the finger is down. The state goes from off to on, so the picture
    // moves from the off pressed animation to the on pressed one, and the press itself goes on.
    widget->OnCommand("SwitchOn", 0);
    EXPECT_EQ(widget->GetState(), CMenuSwitch::kPressed);
    EXPECT_EQ(widget->GetVisual()->GetAnimation(), kOnPressedAnim);
    manager->Update(16);
    // A sum of 0 shows that neither hook ran, as the counters only ever grow.
    EXPECT_EQ(LuaNumber("ons") + LuaNumber("offs"), 0);
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(MenuSwitchTest, ADisabledSwitchIsGreyAndTakesNoTouches) {
    CMenuSwitch* widget = LoadWidget<CMenuSwitch>(Record(false, false));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetVisual()->GetColour(), 0xFFFFFFFFu);
    widget->SetEnabled(false);
    // The three colour channels drop from 255 to 0x50, which is 80; the top byte keeps its full
    // value.
    EXPECT_EQ(widget->GetVisual()->GetColour(), 0xFF505050u);
    widget->OnTouchBegan(kOnSwitchX, kOnSwitchY);
    widget->OnTouchEnded(kOnSwitchX, kOnSwitchY);
    EXPECT_FALSE(widget->IsOn());
    EXPECT_EQ(widget->GetState(), CMenuSwitch::kRest);
}

TEST_F(MenuSwitchTest, ARecordWithFewerThanThreeFontsIsRefused) {
    CTemplateMenuSwitch record = Record(false, false);
    // The rest of the record is the one that loads in the other tests, so the missing font is the
    // only reason for the refusal.
    record.fonts.fonts = {{0}, {1}};
    EXPECT_EQ(LoadWidget<CMenuSwitch>(record), nullptr);
}

} // namespace
} // namespace menutest

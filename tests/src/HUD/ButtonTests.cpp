/*
 * Drives a CButton with touches sent through the game's touch root to the screen on top, and
 * checks when it counts as pressed, dragged, released and clicked. A control hears touches only
 * while it is among the listeners of that top screen, so the fixture enables its button once the
 * screen is up. The touch calls change the held state at once, but a click shows in IsActivated
 * only after the next Update, which is why the tests step frames after letting go. The later tests
 * cover edit mode, saved positions and click sounds on the same control position.
 */
#include "HUD/CButton.h"
#include "HUD/CTouchListenerList.h"
#include "TouchControlSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A control at (100, 100), its touch rectangle 90..110 both ways, noting its hooks.
class NotingButton : public CButton {
public:
    explicit NotingButton(int32_t soundKind = 0) : CButton(100, 100, soundKind) {}
    // Calls the base, unlike the other two hooks, since the sound test also expects what a press
    // plays.
    void OnPress() override {
        CButton::OnPress();
        ++presses;
    }
    void OnRelease() override { ++releases; }
    void OnDrag() override { ++drags; }

    int presses = 0;
    int releases = 0;
    int drags = 0;
};

class ButtonTest : public TouchScreenTest {
public: // the tables of cases drive the fixture
    void SetUp() override {
        TouchScreenTest::SetUp();
        // Made before the screen was pushed; enabling registers it with the screen now on top.
        button.SetEnabled(true);
    }
    // A touch is told apart by the pointer passed with it, so a whole gesture must use the same
    // one; the default is the first finger.
    void Began(int16_t x, int16_t y, const void* touch = &finger) { root.OnTouchBegan({x, y}, touch); }
    void Moved(int16_t x, int16_t y, const void* touch = &finger) { root.OnTouchMoved({x, y}, touch); }
    void Ended(int16_t x, int16_t y, const void* touch = &finger) { root.OnTouchEnded({x, y}, touch); }
    void Cancelled(int16_t x, int16_t y) { root.OnTouchCancelled({x, y}, &finger); }
    // The button's activation over the next frames.
    std::vector<bool> Frames(int count) {
        std::vector<bool> activated;
        for (int frame = 0; frame < count; ++frame) {
            // Activation is read after each Update, so entry 0 is the first frame after the
            // touches.
            button.Update();
            activated.push_back(button.IsActivated());
        }
        return activated;
    }

    // Only the addresses matter, as touch identities; the values are never read. They are static
    // because a default argument cannot name a non-static member.
    static inline int finger = 0;
    static inline int otherFinger = 0;
    NotingButton button;
};

TEST_F(ButtonTest, AReleaseOnTheControlActivatesItForTheNextFrameOnly) {
    EXPECT_TRUE(Top()->GetTouchListeners().Contains(&button));
    Began(105, 95);
    EXPECT_TRUE(button.IsHeld());
    Ended(110, 110); // the corner of the touch rectangle still counts
    // The release alone does not activate: the click waits for the next Update and the one after
    // clears it, giving true, false, false.
    EXPECT_FALSE(button.IsActivated());
    EXPECT_THAT(Frames(3), ElementsAre(true, false, false));
    EXPECT_EQ(button.presses, 1);
    EXPECT_EQ(button.releases, 1);
}

TEST_F(ButtonTest, EndsAndCancelsClickOnlyWhereTheyMayAndSlidingOffReleasesSilently) {
    struct Case {
        const char* what;
        std::function<void(ButtonTest&)> touches;
        bool clicked;
        int releases;
    };
    // With x 150 beyond the right edge at 110, a plain slide-off ends the press without calling
    // OnRelease, while keep-pressed holds it. Release-anywhere lets an end at (300, 300) click,
    // but a cancel there only releases.
    const std::vector<Case> cases = {
        {"slid off and released outside",
         [](ButtonTest& t) {
             t.Began(100, 100);
             t.Moved(150, 100);
             EXPECT_FALSE(t.button.IsPressed());
             t.Ended(150, 100);
         },
         false, 0},
        {"slid off with keep-pressed, back on and released",
         [](ButtonTest& t) {
             t.button.SetKeepPressed(true);
             t.Began(100, 100);
             t.Moved(150, 100);
             EXPECT_TRUE(t.button.IsPressed());
             t.Ended(100, 100);
         },
         true, 1},
        {"released outside with release-anywhere",
         [](ButtonTest& t) {
             t.button.SetReleaseAnywhere(true);
             t.button.SetKeepPressed(true);
             t.Began(100, 100);
             t.Ended(300, 300);
         },
         true, 1},
        {"cancelled inside",
         [](ButtonTest& t) {
             t.Began(100, 100);
             t.Cancelled(101, 101);
         },
         true, 1},
        {"cancelled outside with release-anywhere",
         [](ButtonTest& t) {
             t.button.SetReleaseAnywhere(true);
             t.button.SetKeepPressed(true);
             t.Began(100, 100);
             t.Cancelled(300, 300);
         },
         false, 1},
    };
    for (const Case& c : cases) {
        // The cases share one button, so its state, both options and the release count go back to
        // their starting values before each; presses keeps adding up and is not checked here.
        button.Reset();
        button.SetKeepPressed(false);
        button.SetReleaseAnywhere(false);
        button.releases = 0;
        c.touches(*this);
        EXPECT_EQ(Frames(1).front(), c.clicked) << c.what;
        EXPECT_EQ(button.releases, c.releases) << c.what;
    }
}

TEST_F(ButtonTest, AFingerSlidingOnPressesTheControlOnceUnlessALevelIsPlayed) {
    Began(300, 300);
    Moved(200, 100);
    Moved(100, 100);
    Moved(102, 100);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.presses, 1);
    // The move to (200, 100) is still outside and counts for nothing; those to 100 and 102 make
    // the two drags.
    EXPECT_EQ(button.drags, 2); // the move that pressed it and the one after
    Ended(102, 100);
    EXPECT_THAT(Frames(1), ElementsAre(true));

    // The game-play screen on top forbids sliding on.
    game->GetStateStack().PushState(new PlainState(CGame::STATE_IN_GAME));
    // Built after the push, so that it belongs to the game-play screen and not to the one below.
    NotingButton inGame;
    Began(300, 300);
    Moved(100, 100);
    EXPECT_FALSE(inGame.IsPressed());
    EXPECT_EQ(inGame.presses, 0);
}

TEST_F(ButtonTest, ASecondFingerOnlyTouchesAHeldControl) {
    Began(100, 100, &finger);
    Began(101, 101, &otherFinger);
    EXPECT_EQ(button.GetTouch(), &finger);
    EXPECT_TRUE(button.IsTouchInside());
    // Lifting the second finger neither releases nor clicks: the control stays with the finger
    // that pressed it first.
    Ended(101, 101, &otherFinger);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_THAT(Frames(1), ElementsAre(false));
    Ended(100, 100, &finger);
    EXPECT_THAT(Frames(1), ElementsAre(true));
    EXPECT_EQ(button.presses, 1);
}

TEST_F(ButtonTest, DisablingAHeldControlReleasesItAndStopsItsTouches) {
    Began(100, 100);
    button.SetEnabled(false);
    EXPECT_EQ(button.releases, 1);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(Top()->GetTouchListeners().Contains(&button));
    Began(100, 100);
    Ended(100, 100);
    // Still the one press from before disabling: the second touch never reached the control.
    EXPECT_EQ(button.presses, 1);
    EXPECT_THAT(Frames(1), ElementsAre(false));
    button.SetEnabled(true);
    EXPECT_TRUE(Top()->GetTouchListeners().Contains(&button));
}

TEST_F(ButtonTest, InEditModeTouchesMoveTheControlWithItsTouchRectangle) {
    button.SetEditMode(true);
    Began(100, 100);
    Moved(105, 102);
    EXPECT_EQ(button.GetX(), 105);
    EXPECT_EQ(button.GetY(), 102);
    // After the first move the rectangle spans 95..115 in x, so 112 is inside it though outside
    // the original 90..110.
    Moved(112, 104); // inside the rectangle that moved along
    Ended(115, 108);
    EXPECT_EQ(button.presses, 0);
    EXPECT_EQ(button.drags, 0);
    EXPECT_EQ(button.GetX(), 115);
    EXPECT_EQ(button.GetY(), 108);
    // Ten less than the new x of 115; the bottom edge below is ten more than the new y of 108. The
    // home position stays at 100.
    EXPECT_EQ(button.GetTouchRect().x0, 105);
    EXPECT_EQ(button.GetTouchRect().y1, 118);
    EXPECT_EQ(button.GetHomeX(), 100);
    EXPECT_THAT(Frames(1), ElementsAre(false));
}

TEST_F(ButtonTest, ALockedLayoutReadsItsRecordAndKeepsThePlace) {
    // Two records: (-2, 300) then (40, 50), x then y, two little-endian bytes each.
    const std::string records("\xFE\xFF\x2C\x01\x28\x00\x32\x00", 8);
    // Both loads read on from this one file: the locked one must still consume its four bytes, or
    // the second would get (-2, 300) instead of (40, 50).
    const auto file = ReadBytes(records);
    button.SetLayoutLocked(true);
    EXPECT_TRUE(button.LoadLayout(*file));
    EXPECT_EQ(button.GetX(), 100);
    button.SetLayoutLocked(false);
    EXPECT_TRUE(button.LoadLayout(*file));
    EXPECT_EQ(button.GetX(), 40);
    EXPECT_EQ(button.GetY(), 50);
    EXPECT_EQ(button.GetTouchRect().x0, 30);
    // A record cut short leaves the place as it was.
    const std::string shortRecord("\x01\x00\x02", 3);
    // Three bytes hold a whole x of 1 but half a y; x staying 40 shows that nothing is applied
    // from a partial record.
    const auto shortFile = ReadBytes(shortRecord);
    EXPECT_FALSE(button.LoadLayout(*shortFile));
    EXPECT_EQ(button.GetX(), 40);

    tools::StringWriteFile saved;
    EXPECT_TRUE(button.SaveLayout(saved));
    EXPECT_EQ(saved.getBytes(), std::string("\x28\x00\x32\x00", 4));
}

TEST_F(ButtonTest, TheClickPlaysTheSoundOfItsKindOnceUnlessMuted) {
    SoundLog sounds;
    button.SetEnabled(false); // the controls below take the presses
    struct Case {
        int32_t kind;
        std::vector<std::string> onPress;
        std::vector<std::string> onClick;
    };
    const std::vector<Case> cases = {
        {4, {"sfx_menu_browse"}, {}},         {5, {}, {"sfx_menu_in_game_menu_confirm"}},
        {6, {}, {"sfx_menu_in_game_select"}}, {7, {}, {"sfx_menu_in_game_slider_release"}},
        {8, {}, {"sfx_menu_browse"}},         {9, {}, {}},
    };
    for (const Case& c : cases) {
        NotingButton control(c.kind);
        sounds.played.clear();
        Began(100, 100);
        EXPECT_EQ(sounds.played, c.onPress) << c.kind;
        // Cleared between press and release, so that the second check sees only what the click
        // plays.
        sounds.played.clear();
        Ended(100, 100);
        control.Update();
        // The second Update would expose a click sound that repeats on later frames.
        control.Update();
        EXPECT_EQ(sounds.played, c.onClick) << c.kind;
    }
    // Kind 5 plays a confirm sound on its click in the table above, so silence here comes from the
    // mute; the click itself still activates.
    NotingButton muted(5);
    muted.SetMute(true);
    sounds.played.clear();
    Began(100, 100);
    Ended(100, 100);
    muted.Update();
    EXPECT_TRUE(muted.IsActivated());
    EXPECT_THAT(sounds.played, IsEmpty());
}

} // namespace

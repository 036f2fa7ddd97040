// The slide show: its path and scroll range, drags and taps, selection and confirmation, the looping strip,
// the slide bar, and the commands scripts send it.
#include "Menu/CMenuSlideBar.h"

#include "SlideShowTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace menutest {
namespace {

// A slide bar that keeps the positions it was given.
class PositionNotingSlideBar : public CMenuSlideBar {
public:
    // Keeps the value without calling the base class, so a test can check the last position the
    // slide show sent.
    void SetButtonPosition(float position) override { positions.push_back(position); }
    std::vector<float> positions;
};

// With no slides in the show, the path, the clip and the touch area can come only from the record.
TEST_F(SlideShowTest, ThePathAndClipComeFromTheLayout) {
    CMenuSlideShow* show = ShowWithSlides(0);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->GetState(), CMenuSlideShow::STATE_IDLE);
    EXPECT_FLOAT_EQ(show->GetPathLength(), 600.0f);
    EXPECT_EQ(show->GetClipRect().left, 50);
    EXPECT_EQ(show->GetClipRect().top, 100);
    EXPECT_EQ(show->GetClipRect().right, 750);
    EXPECT_EQ(show->GetClipRect().bottom, 300);
    // (60, 110) lies just inside the top-left corner at (50, 100). The three misses lie left of
    // it, below it and above it.
    const struct {
        int32_t x;
        int32_t y;
        bool inside;
    } points[] = {{400, 200, true}, {60, 110, true}, {40, 200, false}, {400, 320, false}, {400, 90, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(show->IsInTouchArea(p.x, p.y), p.inside);
    }
}

TEST_F(SlideShowTest, ShortContentStaysCentredAndDragsPullAtHalfForce) {
    CMenuSlideShow* show = ShowWithSlides(3);
    ASSERT_NE(show, nullptr);
    // 300 pixels of slides on a 600-pixel path: the first slide's centre may stand 200 pixels in.
    EXPECT_FLOAT_EQ(show->GetMinScroll(), 200.0f);
    // Equal limits leave one resting place. The three centres span 200 pixels, so (600 - 200) / 2
    // = 200 pixels stay free at either end.
    EXPECT_FLOAT_EQ(show->GetMaxScroll(), 200.0f);
    RestAt(*show, 200.0f);
    // GetX gives the left edge. The path starts at x = 100, so slide 0's centre is at 300 and its
    // edge at 250; slide 2 stands two slide lengths of 100 further on.
    EXPECT_FLOAT_EQ(show->GetSlide(0)->GetX(), 250.0f) << "slide 0 centred 200 pixels along the path";
    EXPECT_FLOAT_EQ(show->GetSlide(2)->GetX(), 450.0f);

    // No frame has run since the press when the first move comes, so its ten pixels count in full:
    // 200 + 10 = 210.
    show->OnTouchBegan(400.0f, kPathY);
    show->OnTouchMoved(410.0f, kPathY);
    EXPECT_FLOAT_EQ(show->GetScroll(), 210.0f);
    // This frame notices that 210 is beyond the limit of 200 and halves the drag factor, so the
    // next ten pixels give 210 + 5 = 215.
    show->Update(16);
    EXPECT_EQ(show->GetDragFactor(), 0.5f) << "pulled beyond its range";
    show->OnTouchMoved(420.0f, kPathY);
    EXPECT_FLOAT_EQ(show->GetScroll(), 215.0f) << "ten pixels of finger move it five";
    show->OnTouchEnded(420.0f, kPathY);
    for (int frame = 0; frame < 60; ++frame) {
        show->Update(16);
    }
    EXPECT_FLOAT_EQ(show->GetScroll(), 200.0f) << "the release pulls it back";
}

TEST_F(SlideShowTest, ASmallDragStaysATapAndSelectsTheSlideUnderTheFinger) {
    CTemplateMenuSlideShow record = SlideShowRecord();
    record.script = LoggingHooks(kShowId);
    // The hooks append each call to the Lua string log, so one comparison checks which hooks ran,
    // with what arguments and in what order.
    CMenuSlideShow* show = ShowWithSlides(3, record);
    ASSERT_NE(show, nullptr);
    RestAt(*show, 200.0f);
    show->OnTouchBegan(400.0f, kPathY);
    show->OnTouchMoved(401.0f, kPathY);
    EXPECT_FLOAT_EQ(show->GetScroll(), 200.0f) << "a velocity of one pixel does not move the strip";
    show->OnTouchEnded(401.0f, kPathY);
    // At scroll 200 slide 1 spans x = 350 to 450, so the release at 401 lies on it.
    EXPECT_EQ(show->GetSelectedSlide(), 1);
    EXPECT_TRUE(show->GetSlide(1)->IsSelected());
    // The hook gets the index and then the slide id. Indices count from 0 and ids from 1, and an
    // empty selection is index -1 with id 0.
    EXPECT_EQ(LuaString("log"), "select -1 0;select 1 2;");
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"4"})) << "the select sound of a new slide";
    // The tap can be read after this frame and is gone after the next one, so code that polls it
    // has to look once a frame.
    show->Update(16);
    EXPECT_TRUE(show->WasTapped());
    EXPECT_FALSE(show->WasConfirmed());
    show->Update(16);
    EXPECT_FALSE(show->WasTapped()) << "for one frame";
}

TEST_F(SlideShowTest, TappingTheSelectedSlideConfirmsItAfterItsPressedAnimation) {
    CTemplateMenuSlideShow record = SlideShowRecord();
    record.script = LoggingHooks(kShowId);
    record.selectionMandatory = true;
    CMenuSlideShow* show = ShowWithSlides(3, record);
    ASSERT_NE(show, nullptr);
    // Animation 0 becomes the slide's pressed animation, whose end the confirm hook has to wait
    // for.
    show->GetSlide(0)->SetPressedAnim(0);
    RestAt(*show, 200.0f);
    // The tap below confirms only because slide 0 is already selected, so these frames must run
    // first to let the mandatory selection take it.
    for (int frame = 0; frame < 10; ++frame) {
        show->Update(16);
    }
    EXPECT_EQ(show->GetSelectedSlide(), 0) << "a mandatory selection takes the first slide";
    EXPECT_FALSE(show->IsConfirmPending());
    EXPECT_EQ(LuaString("log"), "") << "taking the first slide confirms nothing: the player chose nothing yet";
    ClearLuaLog();

    // Slide 0's centre is at x = 100 + 200 = 300, so the tap lands on the selected slide and
    // starts a confirmation.
    Tap(*show, 300.0f);
    EXPECT_TRUE(show->IsConfirmPending());
    EXPECT_EQ(show->GetSlide(0)->GetVisual()->GetAnimation(), 0) << "the pressed animation plays";
    EXPECT_TRUE(show->GetSlide(0)->IsConfirmed());
    show->Update(16);
    // The flag reports the tap on the next frame, while the script's hook waits for the animation.
    // The two must not be taken for the same moment.
    EXPECT_TRUE(show->WasConfirmed());
    EXPECT_EQ(LuaString("log"), "") << "not before the animation ends";
    for (int frame = 0; frame < 10; ++frame) {
        show->Update(16);
    }
    EXPECT_FALSE(show->IsConfirmPending());
    EXPECT_EQ(LuaString("log"), "confirm 0;") << "once";
}

TEST_F(SlideShowTest, WithoutMandatorySelectionTappingTheSelectedSlideSelectsItAgain) {
    CTemplateMenuSlideShow record = SlideShowRecord();
    record.script = LoggingHooks(kShowId);
    CMenuSlideShow* show = ShowWithSlides(3, record);
    ASSERT_NE(show, nullptr);
    RestAt(*show, 200.0f);
    Tap(*show, 400.0f);
    // Drops what the first tap logged, so the string below comes from the second tap alone.
    ClearLuaLog();
    Tap(*show, 400.0f);
    // The second tap empties the selection and then takes slide 1 again. The unselect hook
    // therefore gets index 1 with id 0, the id of the empty selection, and not the slide's own id
    // 2.
    EXPECT_EQ(LuaString("log"), "select -1 0;unselect 1 0;select 1 2;") << "both hooks get the same slide id";
    EXPECT_FALSE(show->IsConfirmPending());
    show->Update(16);
    // The flag and the slide's mark still report a confirmation here, but nothing is pending and
    // the confirm hook stays silent, unlike with a mandatory selection.
    EXPECT_TRUE(show->WasConfirmed());
    EXPECT_TRUE(show->GetSlide(1)->IsConfirmed());
    for (int frame = 0; frame < 10; ++frame) {
        show->Update(16);
    }
    EXPECT_EQ(LuaString("log"), "select -1 0;unselect 1 0;select 1 2;") << "no confirmation follows";
}

TEST_F(SlideShowTest, AReleaseAfterTwentyPixelsDoesNotReachTheSlidesWidgets) {
    const struct {
        float travel;
        bool forwarded;
    } cases[] = {{19.0f, true}, {20.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        CMenuSlideShow* show = ShowWithSlides(3);
        ASSERT_NE(show, nullptr);
        // The widget sits in slide 1, which spans x = 350 to 450 at scroll 200, so the press at
        // 400 falls on that slide.
        RecordingWidget* button = AddWidget(*show->GetSlide(1), 90);
        RestAt(*show, 200.0f);
        Calls().clear();
        show->OnTouchBegan(400.0f, kPathY);
        show->OnTouchMoved(400.0f + c.travel, kPathY);
        show->OnTouchEnded(400.0f + c.travel, kPathY);
        const std::string ended = "90 ended " + Point(400.0f + c.travel, kPathY);
        // Counting the calls, instead of looking for one, also catches a release that is delivered
        // twice.
        EXPECT_EQ(std::count(Calls().begin(), Calls().end(), ended), c.forwarded ? 1 : 0);
        // The press reaches the widget in both cases, because the finger's travel is not known yet
        // when it comes down.
        EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "90 began 400,200"), 1);
        EXPECT_NE(button, nullptr);
    }
}

TEST_F(SlideShowTest, AFadedSlideCannotBeTapped) {
    CMenuSlideShow* show = ShowWithSlides(3);
    ASSERT_NE(show, nullptr);
    RestAt(*show, 200.0f);
    // A slide on the path has an alpha of 255 at most, so a minimum of 256 refuses even a fully
    // opaque one. With 100 the same tap selects it.
    show->SetMinTapAlpha(256);
    Tap(*show, 400.0f);
    EXPECT_EQ(show->GetSelectedSlide(), -1);
    show->SetMinTapAlpha(100);
    Tap(*show, 400.0f);
    EXPECT_EQ(show->GetSelectedSlide(), 1);
}

TEST_F(SlideShowTest, SlidesBeyondThePathFadeDownToTheLowestAlpha) {
    CMenuSlideShow* show = ShowWithSlides(10);
    ASSERT_NE(show, nullptr);
    RestAt(*show, 0.0f);
    // Slide i's centre stands 100 * i pixels along the 600-pixel path.
    EXPECT_EQ(show->GetSlide(0)->GetAlpha(), 255);
    // Slide 6's centre is exactly at 600, the end of the path, and the end itself does not fade.
    EXPECT_EQ(show->GetSlide(6)->GetAlpha(), 255);
    EXPECT_EQ(show->GetSlide(7)->GetAlpha(), 20) << "a slide length beyond the end: down to minAlpha";
    // Slide 7 is 100 pixels beyond the end, half of the new fade length: 255 * 0.5 = 127.5, cut to
    // 127. The fade runs towards 0 with minAlpha as its floor; a fade from 255 to 20 would give
    // 137.
    show->SetFadeLength(200);
    show->Update(16);
    EXPECT_EQ(show->GetSlide(7)->GetAlpha(), 127);
}

TEST_F(SlideShowTest, AFlingCarriesTheStripWithinTheClipLength) {
    // Twenty slides let the scroll go down to 600 - 1900 = -1300, far enough that the range does
    // not cut the fling short before the clip length does.
    CMenuSlideShow* show = ShowWithSlides(20);
    ASSERT_NE(show, nullptr);
    RestAt(*show, 0.0f);
    show->OnTouchBegan(600.0f, kPathY);
    // No frame runs between the two moves, so their steps add up to one velocity: -100 - 200 =
    // -300.
    show->OnTouchMoved(500.0f, kPathY);
    show->OnTouchMoved(300.0f, kPathY);
    ASSERT_FLOAT_EQ(show->GetVelocity(), -300.0f);
    show->OnTouchEnded(300.0f, kPathY);
    // Velocity -300 times 4 is held to the clip rectangle's 700-pixel width.
    EXPECT_FLOAT_EQ(show->GetTargetScroll(), -300.0f - 700.0f);
}

TEST_F(SlideShowTest, TheSlideBarFollowsTheScrollRange) {
    // The position is the share of the range already scrolled: ten slides run from 0 to -300, so
    // -150 gives 0.5. Three slides have a range of no length, which would leave a division by
    // zero, and the bar stands in the middle.
    const struct {
        int slides;
        float scroll;
        float position;
    } cases[] = {{10, 0.0f, 0.0f}, {10, -300.0f, 1.0f}, {10, -150.0f, 0.5f}, {3, 200.0f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slides) + " slides at " + std::to_string(c.scroll));
        CMenuSlideShow* show = ShowWithSlides(c.slides);
        ASSERT_NE(show, nullptr);
        auto* bar = new PositionNotingSlideBar;
        bar->SetId(70);
        // The command names the bar only by its id, so the bar has to be in the screen's group
        // before the command can find it.
        FindGroupOfScreen()->AddChild(bar);
        show->OnCommand("AttachSlideBar 70", 0);
        ASSERT_EQ(show->GetSlideBar(), bar);
        RestAt(*show, c.scroll);
        // Calling back() on an empty vector is undefined, so the test stops here if the bar was
        // told nothing.
        ASSERT_FALSE(bar->positions.empty());
        EXPECT_FLOAT_EQ(bar->positions.back(), c.position);
        show->OnCommand("DetachSlideBar", 0);
        EXPECT_EQ(show->GetSlideBar(), nullptr);
    }
}

TEST_F(SlideShowTest, ALoopingStripWrapsAndNeverSnaps) {
    CTemplateMenuSlideShow record = SlideShowRecord();
    record.looping = true;
    record.snapToSlides = true;
    CMenuSlideShow* show = ShowWithSlides(8, record);
    ASSERT_NE(show, nullptr);
    auto* bar = new PositionNotingSlideBar;
    bar->SetId(70);
    FindGroupOfScreen()->AddChild(bar);
    show->OnCommand("AttachSlideBar 70", 0);
    EXPECT_EQ(show->GetSlideBar(), nullptr) << "a looping strip takes no slide bar";

    // 800 pixels of content: an offset of 5000 shows what an offset of 200 shows.
    RestAt(*show, 200.0f);
    std::vector<float> near;
    for (int i = 0; i < show->GetSlideCount(); ++i) {
        near.push_back(show->GetSlide(i)->GetX());
    }
    // 5000 is six whole turns of 800 pixels plus 200, so each slide must stand where it stood
    // before.
    RestAt(*show, 5000.0f);
    for (int i = 0; i < show->GetSlideCount(); ++i) {
        EXPECT_FLOAT_EQ(show->GetSlide(i)->GetX(), near[static_cast<size_t>(i)]) << "slide " << i;
    }
    // 5037 is no multiple of the slide length of 100, so a snap would show as a change of the
    // scroll.
    show->SetScroll(5037.0f, true);
    for (int frame = 0; frame < 30; ++frame) {
        show->Update(16);
    }
    EXPECT_FLOAT_EQ(show->GetScroll(), 5037.0f) << "no limit and no snapping pull it";
    // Hidden slides leave no content to wrap over.
    for (int i = 0; i < show->GetSlideCount(); ++i) {
        show->SetSlideVisible(i, false);
    }
    // The content length is now 0, and wrapping an offset by it would divide by zero. The frames
    // and the drag below must get by without a wrap.
    EXPECT_EQ(show->GetVisibleSlideCount(), 0);
    show->Update(16);
    show->OnTouchBegan(400.0f, kPathY);
    show->OnTouchMoved(300.0f, kPathY);
    show->OnTouchEnded(300.0f, kPathY);
    show->Update(16);
    EXPECT_EQ(show->GetContentLength(), 0.0f);
}

TEST_F(SlideShowTest, APathOfNoLengthKeepsItsSlidesInPlace) {
    // The path's start and end marks (the clip's and the touch area's top-left) coincide.
    const struct {
        const char* name;
        bool looping;
    } cases[] = {{"bounded", false}, {"looping", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTemplateMenuSlideShow record = SlideShowRecord();
        record.startModule = 2;
        record.endModule = 4;
        record.looping = c.looping;
        record.snapToSlides = true;
        CMenuSlideShow* show = ShowWithSlides(3, record);
        ASSERT_NE(show, nullptr);
        EXPECT_EQ(show->GetPathLength(), 0.0f);
        // The drag gives the strip a movement to handle, although no position can be expressed as
        // a share of a path of length 0.
        show->OnTouchBegan(100.0f, kPathY);
        show->OnTouchMoved(60.0f, kPathY);
        show->OnTouchEnded(60.0f, kPathY);
        for (int frame = 0; frame < 5; ++frame) {
            show->Update(16);
        }
        for (int i = 0; i < show->GetSlideCount(); ++i) {
            // A division by the path's length would give infinity or NaN, and isfinite rejects
            // both.
            EXPECT_TRUE(std::isfinite(show->GetSlide(i)->GetX())) << "slide " << i;
            EXPECT_TRUE(std::isfinite(show->GetSlide(i)->GetY())) << "slide " << i;
        }
        EXPECT_TRUE(std::isfinite(show->GetScroll()));
    }
}

TEST_F(SlideShowTest, SnappingBringsTheCentredSlideToItsPlace) {
    CTemplateMenuSlideShow record = SlideShowRecord();
    record.snapToSlides = true;
    // Without a fling the strip comes to rest by snapping alone.
    record.flingFactor = 0;
    CMenuSlideShow* show = ShowWithSlides(10, record);
    ASSERT_NE(show, nullptr);
    RestAt(*show, 0.0f);
    // Dragged 204 pixels on, slide 2 stands nearest the focus; the drag leans one slide further its way.
    show->OnTouchBegan(400.0f, kPathY);
    show->OnTouchMoved(196.0f, kPathY);
    show->Update(16);
    show->OnTouchEnded(196.0f, kPathY);
    // At scroll -204 slide 2 stands at -4 and slide 3 at 96 along the path. Slide 2 is nearer the
    // focus at the path's start, but the drag to the left moves the choice on to slide 3.
    EXPECT_EQ(show->GetCentredSlide(), 3);
    for (int frame = 0; frame < 200; ++frame) {
        show->Update(16);
    }
    // Slide 3 comes to the path's start at 300 - 300 = 0. This is also the lowest scroll for ten
    // slides, 600 - 900.
    EXPECT_FLOAT_EQ(show->GetScroll(), -300.0f);
}

TEST_F(SlideShowTest, CommandsRunEveryMatchingLineAndCheckTheirIndices) {
    CTemplateMenuSlideShow record = SlideShowRecord();
    record.selectOnScroll = true;
    CMenuSlideShow* show = ShowWithSlides(10, record);
    ASSERT_NE(show, nullptr);
    AddWidget(*show, 91);
    Calls().clear();
    show->OnCommand("DisableSlideByIndex 2", 0);
    EXPECT_TRUE(show->GetSlide(2)->IsDisabled());
    // Indices beyond either end of the ten slides must be ignored, since scripts may send any
    // number.
    show->OnCommand("DisableSlideByIndex 99", 0);
    show->OnCommand("DisableSlideByIndex -1", 0);
    // With selectOnScroll set, scrolling to a slide also selects it. Its target is three slide
    // lengths back, -300.
    show->OnCommand("ScrollToSlide 3", 0);
    EXPECT_EQ(show->GetSelectedSlide(), 3);
    EXPECT_FLOAT_EQ(show->GetTargetScroll(), -300.0f);
    EXPECT_EQ(show->GetTargetSlide(), 3);
    // Slide 9 would need a scroll of -900, but the range ends at 600 - 900 = -300.
    show->OnCommand("ScrollToSlideInstant 9", 0);
    EXPECT_FLOAT_EQ(show->GetScroll(), -300.0f) << "held to the scroll range";
    // Slide 2 was disabled above. The refused request leaves nothing selected, not the slide
    // chosen earlier.
    show->OnCommand("SelectSlide 2", 0);
    EXPECT_EQ(show->GetSelectedSlide(), -1) << "a disabled slide cannot be selected";
    show->OnCommand("SelectSlide 42", 0);
    show->OnCommand("SetState 0", 0);
    EXPECT_EQ(show->GetState(), CMenuSlideShow::STATE_OFF);
    show->OnCommand("SelectSlide 4", 0);
    EXPECT_EQ(show->GetSelectedSlide(), -1) << "a slide show that is off ignores selection";
    show->OnCommand("SetState 1", 0);
    show->OnCommand("RemoveAllSlides 0", 0);
    EXPECT_EQ(show->GetSlideCount(), 0);
    EXPECT_FLOAT_EQ(show->GetMinScroll(), -300.0f) << "the range stays until a slide comes";
    // A frame and the text calls must also do nothing when there is no slide for them to work on.
    show->Update(16);
    show->AddTextToSlide(0, 5, 0, 1, 2, true, 0, 0, 0, 1.0f);
    show->RemoveTextFromSlide(3, 5);
    show->ChangeTextOfSlide(-1, 0, "none");
    EXPECT_EQ(show->GetSlide(0), nullptr);
    EXPECT_EQ(std::count_if(Calls().begin(), Calls().end(),
                            [](const std::string& call) { return call.find("91 command") == 0; }),
              0)
        << "commands do not reach the children";
}

TEST_F(SlideShowTest, SlidesAreClonedFromChildPrototypes) {
    CMenusWriter writer;
    WriteShowOfPrototypes(writer, {60, 61});
    LoadMenus(writer);
    auto* show = static_cast<CMenuSlideShow*>(manager->FindWidget(kShowId));
    ASSERT_NE(show, nullptr);
    // The slides are there to be counted once PostLoad has run. The two prototypes, 60 and 61,
    // become slides with the ids 1 and 2 in that order.
    show->PostLoad();
    ASSERT_EQ(show->GetSlideCount(), 2);
    EXPECT_EQ(show->GetSlide(0)->GetSlideId(), 1);
    EXPECT_EQ(show->GetSlide(1)->GetSlideId(), 2);
    EXPECT_EQ(show->GetSlide(0)->GetWidth(), 100);
    EXPECT_GE(show->GetSlide(0)->GetId(), IMenuObject::kFirstCloneId) << "a copy with an id of its own";
    // The search takes a widget's object id and gives back the slide id, which is a separate
    // number. An unknown object gives -1.
    EXPECT_EQ(show->FindSlideIdOfObject(show->GetSlide(1)->GetId()), 2);
    EXPECT_EQ(show->FindSlideIdOfObject(12345), -1);
}

} // namespace
} // namespace menutest

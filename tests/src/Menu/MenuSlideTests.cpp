// A slide of a slide show: what it paints at which alpha, its clipping, its hit rectangle, its texts and
// the indices scripts give it.
#include "Menu/MenuWidgetText.h"

#include "BoxFont.h"
#include "SlideShowTestSupport.h"

#include <string>
#include <vector>

namespace menutest {
namespace {

// The bytes are red, green, blue and alpha, in that order.
constexpr std::array<uint8_t, 4> kRed = {255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kWhiteColour = {255, 255, 255, 255};

class SlideTest : public SlideShowTest {
protected:
    // The first slide of a fresh slide show with one slide, standing at (100, 100).
    CMenuSlide* LoneSlide() {
        // A failed load gives a null pointer, so each test asserts the slide before it uses it.
        CMenuSlideShow* show = ShowWithSlides(1);
        if (show == nullptr) {
            return nullptr;
        }
        CMenuSlide* slide = show->GetSlide(0);
        // This replaces the place the slide show gave the slide. The tests here do not update the
        // show, so the slide stays put.
        slide->SetPosition(100.0f, 100.0f);
        return slide;
    }

    // Gives one alpha for each recorded draw, in painting order, taken from the draw's first
    // vertex.
    std::vector<int> DrawnAlphas() const {
        std::vector<int> alphas;
        for (const auto& draw : device->recorder->draws) {
            alphas.push_back(static_cast<int>(draw.colors[0].getAlpha()));
        }
        return alphas;
    }
};

TEST_F(SlideTest, ADisabledSlideDimsWithEachColourFrame) {
    RecordDraws();
    // Each colour frame halves the alpha before it is painted, with fractions cut off: 255, 127,
    // 63. The icon and the overlay come later and keep the last value. Without a colour frame a
    // disabled slide is not dimmed at all.
    const struct {
        const char* name;
        int colourFrames;
        std::vector<int> alphas;
    } cases[] = {
        // The frame (two modules), the colour frames, the icon and the overlay.
        {"two colour frames", 2, {255, 255, 127, 63, 63, 63}},
        {"no colour frame", 0, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuSlide* slide = LoneSlide();
        ASSERT_NE(slide, nullptr);
        slide->SetDisabled(true);
        for (int i = 0; i < c.colourFrames; ++i) {
            slide->AddColorFrame(5, kRed, 0, -1);
        }
        slide->AddIcon(6, -1, kWhiteColour);
        slide->SetOverlayFrames(7, 7);
        // Opens the clip to the whole screen, so that no expected draw is missing because of
        // clipping.
        SetClipRect(0, 0, 960, 640);
        device->recorder->draws.clear();
        slide->DrawSlide(true);
        EXPECT_EQ(DrawnAlphas(), c.alphas);
    }
}

TEST_F(SlideTest, ADisabledSlideShowDrawsItsSlidesDimmed) {
    RecordDraws();
    CMenuSlide* slide = LoneSlide();
    ASSERT_NE(slide, nullptr);
    SetClipRect(0, 0, 960, 640);
    device->recorder->draws.clear();
    // The argument tells whether the slide show is enabled. The slide itself is not disabled here,
    // so the dimming of its two frame modules comes from the show alone.
    slide->DrawSlide(false);
    EXPECT_EQ(DrawnAlphas(), (std::vector<int>{CMenuSlide::kDisabledShowAlpha, CMenuSlide::kDisabledShowAlpha}));
}

TEST_F(SlideTest, ASlideOutsideTheClipDrawsNothingNotEvenItsWidgets) {
    RecordDraws();
    // The slide is 100 pixels wide and the clip runs from 0 to 750. At -100 it ends exactly at 0
    // and at 750 it starts at the right edge, and merely touching an edge does not count; at -99
    // one pixel is left to draw.
    const struct {
        float x;
        bool drawn;
    } cases[] = {{699.0f, true}, {750.0f, false}, {-100.0f, false}, {-99.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        CMenuSlide* slide = LoneSlide();
        ASSERT_NE(slide, nullptr);
        RecordingWidget* button = AddWidget(*slide, 90);
        // An enabled widget would draw, so an empty call list shows that the slide's clipping held
        // it back.
        button->SetEnabled(true);
        slide->SetPosition(c.x, 150.0f);
        SetClipRect(0, 100, 750, 200);
        device->recorder->draws.clear();
        Calls().clear();
        slide->DrawSlide(true);
        EXPECT_EQ(device->recorder->draws.empty(), !c.drawn);
        EXPECT_EQ(Calls(), c.drawn ? std::vector<std::string>{"90 draw"} : std::vector<std::string>{});
    }
}

TEST_F(SlideTest, TheHitRectangleIsInclusive) {
    CMenuSlide* slide = LoneSlide();
    ASSERT_NE(slide, nullptr);
    // The slide covers 100 to 200 across and 100 to 150 down, and both far edges still count. On
    // the left 99.5 is a hit and 98.9 is not, so that edge has some slack, but less than 1.1
    // pixels.
    const struct {
        float x;
        float y;
        bool hit;
    } cases[] = {{100.0f, 100.0f, true}, {200.0f, 150.0f, true}, {201.0f, 150.0f, false}, {99.5f, 120.0f, true},
                 {98.9f, 120.0f, false}, {150.0f, 151.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(slide->HitTest(c.x, c.y), c.hit);
    }
}

TEST_F(SlideTest, ChildWidgetsFollowTheSlide) {
    CMenuSlide* slide = LoneSlide();
    ASSERT_NE(slide, nullptr);
    RecordingWidget* button = AddWidget(*slide, 90);
    button->MakeVisual();
    slide->SetAlpha(90);
    slide->SetPosition(40.5f, 60.0f);
    // The visual is read after its own update, by which time it must have the slide's place and
    // alpha. The half pixel of 40.5 is cut off.
    button->GetVisual()->Update(16);
    EXPECT_EQ(button->GetVisual()->GetX(), 40);
    EXPECT_EQ(button->GetVisual()->GetY(), 60);
    EXPECT_EQ(button->GetVisual()->GetSlideAlpha(), 90);
}

TEST_F(SlideTest, TextsAreRemovedByStringIdAndReplacedByKind) {
    CMenuSlide* slide = LoneSlide();
    ASSERT_NE(slide, nullptr);
    // Two equal ids stand side by side and one stands last, so a removal that skips the entry
    // after an erased one would leave a text behind.
    for (const int32_t id : {5, 5, 7, 5}) {
        slide->AddText(id, 0, 0, 0, 0, 1.0f, 0);
    }
    slide->RemoveTextsByStringId(5);
    ASSERT_EQ(slide->GetTexts().size(), 1u);
    EXPECT_EQ(slide->GetTextStringId(0), 7);

    slide->SetTextString(0, "custom");
    EXPECT_EQ(slide->GetTextStringId(0), 7) << "a text with a string id keeps showing the table's text";
    // This setter does replace the string id: the id becomes -1 and the text shows its own words.
    slide->SetTextCustom(0, "custom");
    EXPECT_EQ(slide->GetTextStringId(0), -1);
    EXPECT_EQ(slide->GetTextCustom(0), "custom");
}

TEST_F(SlideTest, IndicesOutsideTheListsChangeNothing) {
    CMenuSlide* slide = LoneSlide();
    ASSERT_NE(slide, nullptr);
    slide->AddCustomText("kept", 0, 0, 0, 0, 1.0f, 0);
    slide->AddColorFrame(5, kRed, 0, -1);
    slide->AddIcon(6, -1, kRed);
    // Each list has one entry, so 1 is the first index past the end, and -1 is what a failed
    // search may hand on.
    for (const int32_t index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        slide->SetTextStringId(index, 3);
        slide->SetTextCustom(index, "lost");
        slide->SetTextString(index, "lost");
        slide->SetTextColor(index, kWhiteColour);
        slide->SetTextSecondColor(index, kWhiteColour);
        slide->SetTextTwoColour(index, true);
        slide->SetTextOutline(index, true, kWhiteColour);
        slide->SetTextVisible(index, false);
        slide->SetTextAlignment(index, 1, 1);
        slide->SetTextScale(index, 2.0f);
        slide->SetColorFrameColor(index, kWhiteColour);
        slide->SetIconColor(index, kWhiteColour);
        slide->SetIconFrame(index, 7);
        // The getters answer a bad index with a neutral value: -1, an empty string or a null
        // pointer.
        EXPECT_EQ(slide->GetTextStringId(index), -1);
        EXPECT_EQ(slide->GetTextCustom(index), "");
        EXPECT_EQ(slide->GetTextFont(index), nullptr);
        EXPECT_EQ(slide->GetChildAt(index), nullptr);
    }
    // The one valid entry in each list must be untouched, so a bad index is not moved to the
    // nearest good one.
    EXPECT_EQ(slide->GetTextCustom(0), "kept");
    EXPECT_TRUE(slide->GetTexts()[0].visible);
    EXPECT_EQ(slide->GetColorFrames()[0].colour, kRed);
    EXPECT_EQ(slide->GetIcons()[0].colour, kRed);
    EXPECT_EQ(slide->GetIcons()[0].frame, 6);
}

TEST_F(SlideTest, TextsFadeWithTheSlideAndLeaveTheFontAsTheyFoundIt) {
    CMenuSlide* slide = LoneSlide();
    ASSERT_NE(slide, nullptr);
    BoxFont font;
    slide->SetFontOverride(&font);
    // AddCustomText returns the new text's index, which the setters below take.
    const int32_t shown = slide->AddCustomText("first", 0, 0, 0, 0, 1.0f, 0);
    const int32_t hidden = slide->AddCustomText("hidden", 0, 0, 0, 0, 1.0f, 0);
    slide->SetTextVisible(hidden, false);
    slide->SetTextColor(shown, {10, 20, 30, 255});
    slide->SetAlpha(128);
    SetClipRect(0, 0, 960, 640);
    slide->DrawSlide(true);
    slide->SetTextCustom(shown, "second");
    slide->DrawSlide(false);
    // Two draws of two texts would give four entries. There are two because the hidden text is
    // skipped each time.
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].text, "first");
    EXPECT_EQ(font.drawn[1].text, "second");
    // The slide's own alpha fades the colour, whether or not the slide show is enabled.
    for (const BoxFont::SDrawn& drawn : font.drawn) {
        EXPECT_EQ(drawn.colour, menutext::ColourWord({10, 20, 30, 128}));
        EXPECT_EQ(drawn.x, 100) << "the frame-module's corner, here the slide's own";
        EXPECT_EQ(drawn.y, 100);
    }
    EXPECT_EQ(font.colour, 0x11111111u) << "the font's colour comes back";
}

TEST_F(SlideTest, AlignmentFlagsCombineBothAxes) {
    // The upper hex digit holds the vertical flag and the lower one the horizontal flag, with 0, 1
    // and 2 giving 1, 2 and 4. So (2, 0) gives 0x40 + 0x01 = 0x41. A value outside 0 to 2 adds
    // nothing for its axis, as in (3, 1), which gives 0x02.
    const struct {
        int32_t vAlign;
        int32_t hAlign;
        uint32_t flags;
    } cases[] = {{0, 0, 0x11}, {1, 1, 0x22}, {2, 2, 0x44}, {2, 0, 0x41}, {3, 1, 0x02}, {-1, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vAlign) + "," + std::to_string(c.hAlign));
        EXPECT_EQ(CMenuSlide::AlignmentFlags(c.vAlign, c.hAlign), c.flags);
    }
}

} // namespace
} // namespace menutest

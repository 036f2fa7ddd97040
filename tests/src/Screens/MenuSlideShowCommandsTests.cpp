// The menu-script slide-show commands, each called from a Lua chunk on a slide show written by the menus
// writer: the selection read back, slides made by scripts, their texts, colours and tinted frames, the
// slide of a widget that a click hook names, and indices outside their lists.
#include "Screens/MenuSlideShowCommands.h"

#include "Menu/CMenuAnimatedButton.h"

#include "tests/src/Menu/SlideShowTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace menutest {
namespace {

using Colour = std::array<uint8_t, 4>;

// Ids for the prototype tests, chosen apart from the screen (1) and the show (50). The second
// prototype takes the next number, 61.
constexpr int32_t kPrototypeId = 60;
// This id names the button inside the prototype. Its clones in the slides have ids of their own,
// so a test asks a slide for its copy by this id and then reads the clone's id.
constexpr int32_t kSlideButtonId = 70;
constexpr int32_t kScreenButtonId = 80;

// Runs each command from a Lua chunk and checks the slide show behind it through its C++ getters,
// so both the value handed back to the script and the effect on the slides are seen.
class SlideShowCommandsTest : public SlideShowTest {
protected:
    // The show of the record with that many script-made slides, its commands registered on the menus' host.
    CMenuSlideShow* Show(int slideCount, const CTemplateMenuSlideShow& record = SlideShowRecord()) {
        // The show comes first because loading it provides the script host that the next line
        // dereferences. The result may be null, which is why the tests assert on it before use.
        CMenuSlideShow* show = ShowWithSlides(slideCount, record);
        RegisterSlideShowCommands(*CScriptManager::GetInstance());
        return show;
    }

    static void Run(const std::string& script) {
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.c_str(), script.size(), "test", true), 0) << script;
    }
    // The result of one command call, kept in a global.
    static int Result(const std::string& call) {
        // The answer travels through one shared global. If a chunk fails, the value of an earlier
        // call may still be there, so the failure reported by Run is the one to look at first.
        Run("result = " + call);
        return LuaNumber("result");
    }
};

TEST_F(SlideShowCommandsTest, TheSelectionReadsItsDefaultsUntilASlideIsSelected) {
    CTemplateMenuSlideShow record = SlideShowRecord();
    // The hooks write their calls to the Lua global "log", which shows below that a selection made
    // by a script triggers them.
    record.script = LoggingHooks(kShowId);
    CMenuSlideShow* show = Show(3, record);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(Result("Menu_GetSelectedSlideIdx(50)"), -1);
    EXPECT_EQ(Result("Menu_GetSelectedSlideID(50)"), 0) << "no selection gives slide id 0";
    EXPECT_EQ(Result("Menu_GetSlidesCount(50)"), 3);
    EXPECT_EQ(Result("Menu_GetCenteredSlideIdx(50)"), 0) << "the first slide added becomes the target";

    // Index and id differ by one here: the slides are numbered from 1, so index 1 holds slide id
    // 2, and the hook logs both.
    Run("Menu_SetSelectedSlide(50, 1)");
    EXPECT_EQ(LuaString("log"), "select 1 2;") << "the hooks run as for a touch";
    EXPECT_EQ(Result("Menu_GetSelectedSlideIdx(50)"), 1);
    EXPECT_EQ(Result("Menu_GetSelectedSlideID(50)"), 2);
    // Three slides allow indices 0 to 2. 3 is the first one outside, and the selection stays at 1
    // instead of being cleared.
    Run("Menu_SetSelectedSlide(50, 3)");
    EXPECT_EQ(Result("Menu_GetSelectedSlideIdx(50)"), 1) << "an index past the slides is ignored";
    // The scroll is made directly on the show. The centred index follows the scroll target and is
    // kept apart from the selected one.
    show->ScrollToSlide(2, false, true);
    EXPECT_EQ(Result("Menu_GetCenteredSlideIdx(50)"), 2);

    // Another kind of widget, or no widget, under the id: the defaults.
    const struct {
        const char* call;
        int result;
    } defaults[] = {{"Menu_GetSelectedSlideIdx(1)", -1}, {"Menu_GetSelectedSlideID(99)", 0},
                    {"Menu_GetCenteredSlideIdx(99)", -1}, {"Menu_GetSlidesCount(99)", 0},
                    {"Menu_CreateSlide(99, 1, 0, 1, 2, 3, 4)", -1}};
    for (const auto& c : defaults) {
        EXPECT_EQ(Result(c.call), c.result) << c.call;
    }
}

TEST_F(SlideShowCommandsTest, ScriptsAppendSlidesWithTheirIdAndFrames) {
    // Starts without slides, so the index returned by each creation can be read directly: 0 for
    // the first, then 1 and 2 in the shared chunk, then 3.
    CMenuSlideShow* show = Show(0);
    ASSERT_NE(show, nullptr);
    // The second argument is the slide id, and the third is not used: a string and a 0 work alike.
    // The fourth is the frame that gives the slide its size.
    EXPECT_EQ(Result("Menu_CreateSlide(50, 7, 'ignored', 1, 2, 3, 4)"), 0);
    Run("Menu_CreateSlide(50, 8, 0, 1, 2, 3, 4) Menu_CreateSlide(50, 9, 0, 1, 2, 3, 4)");
    EXPECT_EQ(Result("Menu_CreateSlide(50, 10, 0, 1, 2, 3, 4)"), 3);
    ASSERT_EQ(show->GetSlideCount(), 4);
    EXPECT_EQ(show->GetSlide(0)->GetSlideId(), 7);
    EXPECT_EQ(show->GetSlide(3)->GetSlideId(), 10);
    EXPECT_EQ(show->GetSlide(3)->GetWidth(), 100) << "the size of frame 1";
    Run("Menu_SetSlidePressedAnim(50, 3, 0)");
    EXPECT_EQ(show->GetSlide(3)->GetPressedAnim(), 0);
}

TEST_F(SlideShowCommandsTest, TextsAreAddedColouredAndChangedByIndex) {
    CMenuSlideShow* show = Show(1);
    ASSERT_NE(show, nullptr);
    // The three numbers after string id 12 are modules. Module 1 stands at (99, 49) and gives the
    // position; module 0 gives the left end of the box, 0, and module 1 again the right end, 99.
    // Then come the visible flag, font 3, the two alignment values and the scale. The result is
    // the text's index in the slide.
    EXPECT_EQ(Result("Menu_AddTextToSlide(50, 0, 12, 1, 0, 1, false, 3, 1, 2, 1.5)"), 0);
    EXPECT_EQ(Result("Menu_AddCustomTextToSlide(50, 0, 'Rifle', -1, -1, -1, 0, 0, 0, 0, 1)"), 1);
    // A reference to the slide's own list, so every later check sees the change made by the
    // command just before it. Elements are indexed anew each time, because adding or removing
    // texts can move them.
    const std::vector<SMenuSlideText>& texts = show->GetSlide(0)->GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].stringId, 12);
    EXPECT_EQ((std::array<int32_t, 2>{texts[0].x, texts[0].y}), (std::array<int32_t, 2>{99, 49})) << "module A";
    EXPECT_EQ(texts[0].boxLeft, 0) << "module B's left edge";
    EXPECT_EQ(texts[0].boxRight, 99) << "module C's left edge";
    EXPECT_FALSE(texts[0].visible);
    EXPECT_EQ(texts[0].font, 3);
    EXPECT_EQ(texts[0].alignment, 32u | 4u) << "centred vertically, right-aligned";
    EXPECT_FLOAT_EQ(texts[0].scale, 1.5f);
    EXPECT_EQ(texts[1].stringId, -1);
    EXPECT_EQ(texts[1].text, "Rifle");
    EXPECT_TRUE(texts[1].visible) << "0 is a true flag";
    EXPECT_EQ(texts[1].colour, (Colour{255, 255, 255, 255}));
    EXPECT_EQ(texts[1].outlineColour, (Colour{0, 0, 0, 255}));

    // Colours come alpha first.
    Run("Menu_SetSlideTextColor(50, 0, 1, 128, 10, 20, 30)");
    // The script passes alpha, red, green, blue, but the text stores red, green, blue, alpha: 128,
    // 10, 20, 30 becomes {10, 20, 30, 128}.
    EXPECT_EQ(texts[1].colour, (Colour{10, 20, 30, 128}));
    EXPECT_EQ(texts[1].secondColour, (Colour{255, 255, 255, 255})) << "seven arguments keep the second colour";
    EXPECT_FALSE(texts[1].gradient);
    // Four more arguments give a second colour and switch the gradient on. Only the low byte of a
    // component counts, so 256 + 6 is stored as 6.
    Run("Menu_SetSlideTextColor(50, 0, 1, 255, 1, 2, 3, 64, 4, 5, 256 + 6)");
    EXPECT_EQ(texts[1].colour, (Colour{1, 2, 3, 255}));
    EXPECT_EQ(texts[1].secondColour, (Colour{4, 5, 6, 64}));
    EXPECT_TRUE(texts[1].gradient);
    Run("Menu_SetSlideTextOutlined(50, 0, 1, true, 200, 7, 8, 9)");
    EXPECT_TRUE(texts[1].outline);
    EXPECT_EQ(texts[1].outlineColour, (Colour{7, 8, 9, 200}));

    Run("Menu_ChangeTextFromSlide(50, 0, 1, 'Shotgun')");
    EXPECT_EQ(texts[1].text, "Shotgun");
    // The last argument is a string id, not an index. The custom text has the id -1 and stays,
    // moving from index 1 to index 0.
    Run("Menu_RemoveTextFromSlide(50, 0, 12)");
    ASSERT_EQ(texts.size(), 1u) << "the texts of that string id go";
    EXPECT_EQ(texts[0].text, "Shotgun");
}

TEST_F(SlideShowCommandsTest, TintedFramesStandAtTheirModuleAndOnlyListedOnesTakeAColour) {
    CMenuSlideShow* show = Show(1);
    ASSERT_NE(show, nullptr);
    // After the frame number come alpha, red, green, blue, the blend mode and the module. Module
    // -1 leaves the first frame at the slide's corner, (0, 0); module 1 puts the second at (99,
    // 49).
    Run("Menu_AddColorImageToSlide(50, 0, 5, 255, 1, 2, 3, 2, -1) "
        "Menu_AddColorImageToSlide(50, 0, 6, 100, 4, 5, 6, 0, 1)");
    const std::vector<SMenuSlideColorFrame>& frames = show->GetSlide(0)->GetColorFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame, 5);
    EXPECT_EQ(frames[0].colour, (Colour{1, 2, 3, 255}));
    EXPECT_EQ(frames[0].blendMode, 2);
    EXPECT_EQ((std::array<int32_t, 2>{frames[0].x, frames[0].y}), (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ((std::array<int32_t, 2>{frames[1].x, frames[1].y}), (std::array<int32_t, 2>{99, 49}));

    // Two frames allow indices 0 and 1. The calls with 2 and -1 lie just outside on either side,
    // and their all-zero colour would show if it reached a frame.
    Run("Menu_SetSlideImageColor(50, 0, 1, 9, 10, 11, 12) Menu_SetSlideImageColor(50, 0, 2, 0, 0, 0, 0) "
        "Menu_SetSlideImageColor(50, 0, -1, 0, 0, 0, 0)");
    EXPECT_EQ(frames[0].colour, (Colour{1, 2, 3, 255}));
    EXPECT_EQ(frames[1].colour, (Colour{10, 11, 12, 9}));
}

TEST_F(SlideShowCommandsTest, IndicesOutsideTheirListsDoNothing) {
    CMenuSlideShow* show = Show(1);
    ASSERT_NE(show, nullptr);
    // One text and one tinted frame give the calls below something they could damage, and make 0
    // the only valid index in each list.
    Run("Menu_AddCustomTextToSlide(50, 0, 'kept', 0, 0, 0, true, 0, 0, 0, 1) "
        "Menu_AddColorImageToSlide(50, 0, 5, 255, 1, 2, 3, 0, 0)");
    // Commands that add a text report a failure as -1; the others return nothing, which is read as
    // 0. 2147483648 is one more than a 32-bit index can hold and must not turn into a usable one,
    // and a table is not accepted as a text.
    const struct {
        const char* call;
        int result;
    } calls[] = {
        {"Menu_AddTextToSlide(50, 1, 12, 0, 0, 0, true, 0, 0, 0, 1)", -1},
        {"Menu_AddCustomTextToSlide(50, -1, 'x', 0, 0, 0, true, 0, 0, 0, 1)", -1},
        {"Menu_AddCustomTextToSlide(50, 2147483648, 'x', 0, 0, 0, true, 0, 0, 0, 1)", -1},
        {"Menu_AddCustomTextToSlide(50, 0, {}, 0, 0, 0, true, 0, 0, 0, 1)", -1},
        {"Menu_SetSlideTextColor(50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)", 0},
        {"Menu_SetSlideTextColor(50, 0, -1, 0, 0, 0, 0)", 0},
        {"Menu_SetSlideTextColor(50, 5, 0, 0, 0, 0, 0)", 0},
        {"Menu_SetSlideTextOutlined(50, 0, 9, true, 0, 0, 0, 0)", 0},
        {"Menu_SetSlideTextOutlined(50, -3, 0, true, 0, 0, 0, 0)", 0},
        {"Menu_ChangeTextFromSlide(50, 0, 1, 'lost')", 0},
        {"Menu_ChangeTextFromSlide(50, 0, -1, 'lost')", 0},
        {"Menu_ChangeTextFromSlide(50, 1, 0, 'lost')", 0},
        {"Menu_RemoveTextFromSlide(50, 4, -1)", 0},
        {"Menu_AddColorImageToSlide(50, 1, 5, 0, 0, 0, 0, 0, 0)", 0},
        {"Menu_AddColorImageToSlide(50, 0, 5, 0, 0, 0, 0, 0, 999)", 0},
        {"Menu_SetSlideImageColor(50, 0, 1, 0, 0, 0, 0)", 0},
        {"Menu_SetSlideImageColor(50, 7, 0, 0, 0, 0, 0)", 0},
        {"Menu_SetSlidePressedAnim(50, 1, 0)", 0},
        {"Menu_SetSelectedSlide(50, 1)", 0},
        {"Menu_SetSlideTextColor(1, 0, 0, 0, 0, 0, 0)", 0},
    };
    for (const auto& c : calls) {
        // A command without a result gives nil, and "or 0" turns that into a number that can be
        // compared. A -1 passes through, since in Lua it counts as true.
        Run("result = 0 result = " + std::string(c.call) + " or 0");
        EXPECT_EQ(LuaNumber("result"), c.result) << c.call;
    }
    const CMenuSlide* slide = show->GetSlide(0);
    ASSERT_EQ(slide->GetTexts().size(), 1u);
    EXPECT_EQ(slide->GetTexts()[0].text, "kept");
    EXPECT_EQ(slide->GetTexts()[0].colour, (Colour{255, 255, 255, 255}));
    EXPECT_FALSE(slide->GetTexts()[0].outline);
    // One frame comes from the preparation and the other from the call with module 999, the one
    // call in the list that does add something.
    ASSERT_EQ(slide->GetColorFrames().size(), 2u) << "an unknown module places the frame at the corner";
    EXPECT_EQ(slide->GetColorFrames()[0].colour, (Colour{1, 2, 3, 255}));
    // -1 is the value of a slide without a pressed animation, and below of a show without a
    // selection; both are as they were before the calls.
    EXPECT_EQ(slide->GetPressedAnim(), -1);
    EXPECT_EQ(show->GetSelectedSlide(), -1);
}

// A slide prototype holding a button, cloned into two slides (slide ids 1 and 2), and a button on the screen.
class SlideWidgetLookupTest : public SlideShowCommandsTest {
protected:
    CMenuSlideShow* ShowOfPrototypes() {
        CMenusWriter writer;
        WriteShowOfPrototypes(writer, {kPrototypeId, kPrototypeId + 1});
        // One template serves for both buttons: only the id and the parent change between the two
        // AddWidget calls, so the buttons differ in nothing but where they stand.
        CTemplateMenuAnimatedButton button;
        button.fonts.fonts.push_back({0});
        button.id = kSlideButtonId;
        button.parentId = kPrototypeId;
        writer.AddWidget(CMenuAnimatedButton::kKind, button);
        button.id = kScreenButtonId;
        button.parentId = 1;
        writer.AddWidget(CMenuAnimatedButton::kKind, button);
        LoadMenus(writer);
        // The cast does not check the kind. It holds because the writer above put a slide show
        // under this id; a missing widget gives null, which the next line allows for.
        auto* show = static_cast<CMenuSlideShow*>(manager->FindWidget(kShowId));
        if (show != nullptr) {
            show->PostLoad();
            // Adds a third slide, from the first prototype again. The slides at index 0 and 2 thus
            // both hold a copy of the button, while the one at index 1 comes from prototype 61,
            // which has none.
            show->CreateSlideFromPrototypeId(kPrototypeId);
        }
        RegisterSlideShowCommands(*CScriptManager::GetInstance());
        return show;
    }
};

TEST_F(SlideWidgetLookupTest, AClickedWidgetNamesTheSlideHoldingTheObject) {
    CMenuSlideShow* show = ShowOfPrototypes();
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->GetSlideCount(), 3);
    // Both calls ask for the same prototype button but get different copies, and the ids of these
    // copies tell the slides apart.
    const IMenuObject* first = show->GetSlideWidget(0, kSlideButtonId);
    const IMenuObject* third = show->GetSlideWidget(2, kSlideButtonId);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    const std::string firstId = std::to_string(first->GetId());
    const std::string thirdId = std::to_string(third->GetId());

    // A click hook gets its widget as a number naming the widget's id, and passes it on.
    const struct {
        std::string call;
        int slideId;
    } cases[] = {
        {"Menu_GetSlideIndexForObjectId(" + thirdId + ", " + firstId + ")", 3},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", " + thirdId + ")", 1},
        {"Menu_GetSlideIndexForObjectId(" + std::to_string(show->GetSlide(1)->GetId()) + ", " + firstId + ")", 2},
        {"Menu_GetSlideIndexForObjectId(12345, " + firstId + ")", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", 80)", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", 50)", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", 12345)", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", 0)", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", -" + firstId + ")", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", " + firstId + " + 0.5)", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", 2^40)", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", '" + firstId + "')", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ", {})", -1},
        {"Menu_GetSlideIndexForObjectId(" + firstId + ")", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Result(c.call), c.slideId) << c.call;
    }

    // Once the slides are gone, the number a hook kept names nothing.
    show->RemoveAllSlides();
    // The update lets the show finish the removal before the lookup. From here on the widget
    // pointers taken above must not be used; the call needs only the id text copied from them
    // earlier.
    show->Update(16);
    EXPECT_EQ(Result("Menu_GetSlideIndexForObjectId(" + firstId + ", " + firstId + ")"), -1);
}

} // namespace
} // namespace menutest

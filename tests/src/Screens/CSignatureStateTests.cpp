// The kill-signature screen: its slides with their lock and new markers, a stored selection out of the table,
// the two options, and the sound preview of "SelectSlide " with its index checked.
#include "Screens/CSignatureState.h"

#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "tests/src/Screens/MenuCommandsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace signaturetest {
namespace {

// One signature prototype is enough for a slide per table row, while the options have a prototype
// each and so give two slides.
constexpr int32_t kSignaturePrototype = 60;
constexpr int32_t kOptionPrototypes[] = {61, 62};

// Keeps the stream calls in order.
class StreamRecorder : public CSoundManager {
public:
    // Nothing is played: the overrides just note the call, so a test can compare both which
    // streams were asked for and that the stop came before the play.
    void StopStreamGroups() override { calls.emplace_back("stop"); }
    int32_t PlayStream(const std::string& fileName) override {
        calls.push_back("play " + fileName);
        return 0;
    }
    std::vector<std::string> calls;
};

class CSignatureStateTest : public menucommandstest::MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        AddShow(writer, CSignatureState::kSignatureSlideShowId, {kSignaturePrototype});
        // The markers stand in the signature slide's prototype; every slide gets its own copies.
        for (const int32_t marker : {CSignatureState::kLockMarkerId, CSignatureState::kNewMarkerId}) {
            CTemplateMenuText text = TextWidget(marker);
            text.parentId = kSignaturePrototype;
            writer.AddWidget(CMenuText::kKind, text);
        }
        AddShow(writer, CSignatureState::kOptionSlideShowId, {kOptionPrototypes[0], kOptionPrototypes[1]});
        writer.AddWidget(CMenuText::kKind, TextWidget(CSignatureState::kSignatureNameId));
        LoadMenus(writer);
        // Widgets resolve once their screen shows, which the hub has done before it pushes the screen.
        Get<CMenuSlideShow>(CSignatureState::kSignatureSlideShowId).PostLoad();
        Get<CMenuSlideShow>(CSignatureState::kOptionSlideShowId).PostLoad();
        // Four signatures: unlock levels 1, 5, 1, 9; the first seen, the others not.
        CComponentMPUnlockTableKillSignatures table;
        const int32_t levels[] = {1, 5, 1, 9};
        for (int32_t index = 0; index < 4; ++index) {
            CContainerSignature signature;
            signature.requiredLevel = levels[index];
            // The digits are a text id, which the fixture's texts show with an S in front: row 2
            // holds "K102" and its name reads "S102".
            signature.text1 = ("K" + std::to_string(100 + index)).c_str();
            // This flag is what keeps the new marker off the first slide, which is unlocked just
            // like the third.
            signature.purchased = index == 0;
            signature.text2 = ("sig" + std::to_string(index) + ".ogg").c_str();
            table.signatures.push_back(signature);
        }
        session.LoadKillSignaturesTable(&table);
        // Level 3 reaches the rows that require 1 and falls short of those that require 5 and 9,
        // so rows 0 and 2 are open and rows 1 and 3 are locked.
        session.SetUnlockProgress(3, 0);
    }

    // The show takes its slides from its child widgets, so each prototype must name the show as
    // its parent.
    static void AddShow(CMenusWriter& writer, int32_t id, std::initializer_list<int32_t> prototypes) {
        CTemplateMenuSlideShow show;
        show.slidesFromChildren = true;
        show.id = id;
        show.parentId = kScreenId;
        writer.AddWidget(CMenuSlideShow::kKind, show);
        for (const int32_t prototype : prototypes) {
            CTemplateMenuSlide slide;
            slide.slide.values = {1, 2, 3, 4};
            slide.id = prototype;
            slide.parentId = id;
            writer.AddWidget(CMenuSlide::kKind, slide);
        }
    }

    // The stack takes the state over, so the reference is good only while the state stays there.
    CSignatureState& Push() {
        auto* state = new CSignatureState;
        game->GetStateStack().PushState(state);
        return *state;
    }
    CMenuSlideShow& Signatures() { return Get<CMenuSlideShow>(CSignatureState::kSignatureSlideShowId); }
    // Looks up the slide's own copy of the marker. A missing copy fails the test through the
    // EXPECT and reads as hidden, so the null pointer is never followed.
    bool MarkerVisible(int32_t slide, int32_t marker) {
        IMenuObject* widget = Signatures().GetSlideWidget(slide, marker);
        EXPECT_NE(widget, nullptr) << slide << " " << marker;
        return widget != nullptr && widget->IsVisible();
    }
};

TEST_F(CSignatureStateTest, SlidesShowTheirLockAndNewMarkers) {
    session.SetSelectedKillSignature(2);
    Push();
    ASSERT_EQ(Signatures().GetSlideCount(), 4);
    EXPECT_EQ(Signatures().GetSelectedSlide(), 2);
    // Slide 0 is open and seen, so it has no marker. Slide 2 is open and unseen, so it is new.
    // Slides 1 and 3 are locked, and the lock wins although they are unseen too.
    const struct {
        bool locked;
        bool fresh;
    } expected[] = {{false, false}, {true, false}, {false, true}, {true, false}};
    for (int32_t slide = 0; slide < 4; ++slide) {
        SCOPED_TRACE(slide);
        EXPECT_EQ(MarkerVisible(slide, CSignatureState::kLockMarkerId), expected[slide].locked);
        EXPECT_EQ(MarkerVisible(slide, CSignatureState::kNewMarkerId), expected[slide].fresh)
            << "a locked signature is never new";
    }
    // The markers above are read before the first update, because that update marks the selected
    // signature as seen and takes its new marker away.
    game->GetStateStack().UpdateTop();
    EXPECT_FALSE(MarkerVisible(2, CSignatureState::kNewMarkerId)) << "the selected one has been seen";
    EXPECT_EQ(Get<CMenuText>(CSignatureState::kSignatureNameId).GetCustomText(), "S102");
    EXPECT_EQ(Get<CMenuSlideShow>(CSignatureState::kOptionSlideShowId).GetSlideCount(), 2);
}

TEST_F(CSignatureStateTest, AStoredSelectionBeyondTheTableReadsZero) {
    session.SetProfileOption(1);
    // The selection is made while the table still has four rows, so that 3 is accepted; the
    // shorter table then leaves it out of range.
    session.SetSelectedKillSignature(3);
    ASSERT_EQ(session.GetSelectedKillSignature(), 3);
    // A data change leaves the stored selection past the table.
    CComponentMPUnlockTableKillSignatures shorter;
    shorter.signatures.resize(2);
    session.LoadKillSignaturesTable(&shorter);
    // Pushing the screen is enough to correct the selection, in the session as well as in the
    // slide show. The option is not touched and stays at 1.
    Push();
    EXPECT_EQ(session.GetSelectedKillSignature(), 0);
    EXPECT_EQ(Signatures().GetSelectedSlide(), 0);
    EXPECT_EQ(Get<CMenuSlideShow>(CSignatureState::kOptionSlideShowId).GetSelectedSlide(), 1);
}

TEST_F(CSignatureStateTest, SelectSlidePlaysTheSignaturesSoundOnlyForAnIndexInTheTable) {
    StreamRecorder streams;
    Push();
    // With four rows, 99 and -1 are out of range, and "junk" and "0x" hold no number; none of
    // these may even stop the running stream. The bare "SelectSlide" lacks the space and is not
    // taken as the command, so the one sent after it plays row 1.
    const struct {
        const char* command;
        std::vector<std::string> calls;
    } cases[] = {{"SelectSlide 3", {"stop", "play sig3.ogg"}},
                 {"SelectSlide 99", {}},
                 {"SelectSlide -1", {}},
                 {"SelectSlide junk", {}},
                 {"SelectSlide 0x", {}},
                 {"SelectSlide", {"stop", "play sig1.ogg"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        streams.calls.clear();
        game->GetStateStack().GetTop()->OnCommand(c.command);
        // A second valid command waits in the same frame. The first one recognised ends the
        // frame's handling even if its index is refused, so "SelectSlide 99" followed by this
        // plays nothing, and the rest of the queue is dropped.
        game->GetStateStack().GetTop()->OnCommand("SelectSlide 1");
        game->GetStateStack().UpdateTop();
        EXPECT_EQ(streams.calls, c.calls);
        EXPECT_TRUE(dynamic_cast<CMenuGameState*>(game->GetStateStack().GetTop())->GetPendingCommands().empty());
    }
}

TEST_F(CSignatureStateTest, PopStateLeaves) {
    Push();
    game->GetStateStack().GetTop()->OnCommand("PopState");
    game->GetStateStack().UpdateTop();
    // The cast gives null for another kind of state and for an empty stack alike, so the check
    // holds whatever is left below.
    EXPECT_EQ(dynamic_cast<CSignatureState*>(game->GetStateStack().GetTop()), nullptr);
}

} // namespace
} // namespace signaturetest

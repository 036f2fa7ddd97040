// Menu screens as cards: their moves and fades between placements, the cards they borrow, the placement
// lookup, the menu camera's field of view, screen commands and the menu rectangle's touches. Menus come
// from the menus writer and load through the manager's steps (no video device: cards are not drawn).
#include "Menu/CMenuCamera.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuObject3d.h"
#include "Menu/CMenuRectangle.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreenDummy.h"
#include "Menu/RegisterMenuObjects.h"
#include "Script/CScriptManager.h"

#include "RecordingMenuObjects.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tools/menus/CMenusWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <string>

namespace menutest {
namespace {

constexpr const char* kPlacement = "card";

uint32_t AlphaOf(const CMenuScreen& screen) {
    return screen.GetDisplayNode() != nullptr ? screen.GetDisplayNode()->GetColor() >> 24 : 0u;
}

class MenuCardTest : public MenuObjectTest {
protected:
    void SetUp() override {
        MenuObjectTest::SetUp();
        RegisterMenuObjects();
    }
    void TearDown() override {
        manager.reset();
        CScriptManager::DestroyInstance();
        MenuObjectTest::TearDown();
    }
    // Loads the menus (header and every step).
    void Load(const std::string& bytes) {
        m_bytes = bytes;
        CDataStream stream(m_bytes.data(), static_cast<int>(m_bytes.size()), false);
        ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
        manager->RestartLoading();
        for (int call = 0; call < 100 && manager->LoadStep(stream) == 0; ++call) {
        }
        ASSERT_TRUE(manager->IsLoaded());
    }
    // Screens 1 to count placed as "card", each move taking durationMs.
    static void AddCardScreens(CMenusWriter& writer, int32_t count, int32_t durationMs) {
        for (int32_t id = 1; id <= count; ++id) {
            CTemplateSimpleScreen screen;
            screen.id = id;
            screen.placementName = kPlacement;
            writer.AddScreen(screen);
        }
        writer.AddCardPlacements(kPlacement, 100, durationMs);
    }
    void LoadCards(int32_t durationMs) {
        CMenusWriter writer;
        AddCardScreens(writer, 4, durationMs);
        Load(writer.Build());
    }
    CMenuScreen& Screen(int32_t id) { return *manager->FindScreen(id); }
    float PlacementY(int32_t level) {
        return manager->FindScreenDummy(level, kPlacement)->GetSceneNode()->getRelativeTransformation()[13];
    }
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            manager->Update(1000);
        }
    }

    vantor::testing::ScopedCapturingLogSink log;

private:
    std::string m_bytes;
};

// A push moves the card from the way in to the front: halfway through its placement's duration the card
// stands halfway between the two placements at half alpha; a duration of 0 arrives in one update.
TEST_F(MenuCardTest, APushedCardMovesToTheFrontOverItsPlacementsDuration) {
    struct Case {
        int32_t duration;
        int32_t step;
        int32_t level;
        uint32_t alpha;
        float share;
    };
    for (const Case& c : {Case{0, 16, 1, 255, 1.0f}, Case{100, 50, 0, 127, 0.5f}, Case{100, 100, 1, 255, 1.0f}}) {
        SCOPED_TRACE(c.duration * 1000 + c.step);
        LoadCards(c.duration);
        manager->GoToScreen(1);
        ASSERT_NE(Screen(1).GetDisplayNode(), nullptr);
        EXPECT_EQ(AlphaOf(Screen(1)), 0u);
        manager->Update(c.step);
        EXPECT_EQ(Screen(1).GetCurrentLevel(), c.level);
        EXPECT_EQ(AlphaOf(Screen(1)), c.alpha);
        const float y = Screen(1).GetDisplayNode()->getRelativeTransformation()[13];
        EXPECT_NEAR(y, PlacementY(0) + c.share * (PlacementY(1) - PlacementY(0)), 0.01f);
        manager->Unload();
    }
}

// Pushed back to level 2 a card fades along the cube to (1 - 1/1.15)^3 of full alpha (vertex alpha 0), and
// comes back to full alpha when the screen above leaves. A target beyond level 3 is no move at all.
TEST_F(MenuCardTest, ACardPushedBackFadesAlongTheCubeAndATargetBeyondThreeIsIgnored) {
    LoadCards(0);
    manager->GoToScreen(1);
    Settle();
    manager->GoToScreen(2);
    Settle();
    EXPECT_EQ(Screen(1).GetCurrentLevel(), 2);
    EXPECT_NEAR(Screen(1).GetFade(), std::pow(1.0f - 1.0f / 1.15f, 3.0f), 1e-5f);
    EXPECT_EQ(AlphaOf(Screen(1)), 0u);
    EXPECT_NEAR(Screen(1).GetDisplayNode()->getRelativeTransformation()[13], PlacementY(2), 0.01f);

    manager->PrevScreen();
    Settle();
    EXPECT_EQ(manager->GetStack().size(), 1u);
    EXPECT_EQ(AlphaOf(Screen(1)), 255u);

    Screen(1).SetTargetLevel(4);
    Screen(1).UpdatePlacement(16);
    EXPECT_EQ(Screen(1).GetCurrentLevel(), 1);
    EXPECT_EQ(Screen(1).GetLevelTime(), 0);
    EXPECT_EQ(AlphaOf(Screen(1)), 255u);
}

// Three cards go round: a fourth push takes the first screen's render target and display node. A closed
// screen leaves the stack when pushed back, and its card is the next one handed out.
TEST_F(MenuCardTest, CardsAreLentRoundRobinAndAClosedScreensCardIsHandedOutNext) {
    LoadCards(0);
    for (int32_t id = 1; id <= 4; ++id) {
        manager->GoToScreen(id);
        Settle();
    }
    EXPECT_EQ(Screen(4).GetDisplayNode(), Screen(1).GetDisplayNode());
    EXPECT_EQ(Screen(4).GetRenderTarget(), Screen(1).GetRenderTarget());
    EXPECT_NE(Screen(4).GetDisplayNode(), Screen(3).GetDisplayNode());

    manager->Reset();
    manager->GoToScreen(2);
    Settle();
    CUnlitQuadSceneNode* closedCard = Screen(2).GetDisplayNode();
    CRTTMenuObject* closedTarget = Screen(2).GetRenderTarget();
    manager->SendCommand(2, "close_screen", 0);
    manager->GoToScreen(3);
    Settle();
    ASSERT_EQ(manager->GetStack().size(), 2u);
    EXPECT_EQ(manager->GetStack()[0], &Screen(1));
    EXPECT_EQ(Screen(1).GetTargetLevel(), 2);
    // The closed screen's card went back to the way in, hidden.
    EXPECT_EQ(AlphaOf(Screen(2)), 0u);
    EXPECT_NEAR(closedCard->getRelativeTransformation()[13], PlacementY(0), 0.01f);
    manager->GoToScreen(4);
    EXPECT_EQ(Screen(4).GetDisplayNode(), closedCard);
    EXPECT_EQ(Screen(4).GetRenderTarget(), closedTarget);
}

// The menus open with the screen whose record marks it as the start, else with the first screen.
TEST_F(MenuCardTest, TheMenusOpenWithTheMarkedScreenElseTheFirst) {
    for (const int32_t marked : {0, 3}) {
        CMenusWriter writer;
        for (int32_t id = 1; id <= 3; ++id) {
            CTemplateSimpleScreen screen;
            screen.id = id;
            screen.startScreen = id == marked;
            writer.AddScreen(screen);
        }
        Load(writer.Build());
        manager->Activate();
        ASSERT_NE(manager->GetTopScreen(), nullptr);
        EXPECT_EQ(manager->GetTopScreen()->GetId(), marked == 0 ? 1 : marked);
        manager->Reset();
        EXPECT_EQ(manager->GetTopScreen()->GetId(), marked == 0 ? 1 : marked);
        manager->Deactivate();
        manager->Unload();
    }
}

// A screen whose placements are missing logs it once per level and its card keeps its transform; the
// move itself still arrives.
TEST_F(MenuCardTest, AMissingPlacementIsLoggedOnceAndTheCardStays) {
    CMenusWriter writer;
    CTemplateSimpleScreen screen;
    screen.id = 1;
    screen.placementName = "lonely";
    writer.AddScreen(screen);
    CTemplateMenuScreenDummy only;
    only.base.position = vantor::core::vector3df(0.0f, 500.0f, 0.0f);
    only.name = "lonely";
    only.duration = 100;
    writer.AddWidget(CMenuScreenDummy::kKind, only);
    Load(writer.Build());
    manager->GoToScreen(1);
    manager->Update(10);
    manager->Update(10);
    EXPECT_EQ(Screen(1).GetCurrentLevel(), 1);
    EXPECT_NEAR(Screen(1).GetDisplayNode()->getRelativeTransformation()[13], 500.0f, 0.01f);
    int lines = 0;
    for (const auto& message : log->messages) {
        lines += message.text == "menus: screen 1 has no placement \"lonely\" for level 1; its card stays\n";
    }
    EXPECT_EQ(lines, 1);
}

// The index-th placement of a name; when fewer carry it, the placement at that index of the whole list.
TEST_F(MenuCardTest, PlacementsAreFoundByNameAndIndexThenByIndexAlone) {
    CMenusWriter writer;
    for (const char* name : {"a", "b", "a", "c", "d"}) {
        CTemplateMenuScreenDummy placement;
        placement.name = name;
        writer.AddWidget(CMenuScreenDummy::kKind, placement);
    }
    Load(writer.Build());
    const auto& dummies = manager->GetScreenDummies();
    ASSERT_EQ(dummies.size(), 5u);
    struct Case {
        int32_t index;
        const char* name;
        const CMenuScreenDummy* expected;
    };
    for (const Case& c : {Case{1, "a", dummies[2].get()}, Case{0, "c", dummies[3].get()},
                          Case{3, "zz", dummies[3].get()}, Case{5, "zz", nullptr}, Case{-1, "a", nullptr}}) {
        EXPECT_EQ(manager->FindScreenDummy(c.index, c.name), c.expected) << c.index << " " << c.name;
    }
}

// The field of view fits the screen: a known screen's factor, else 108 widened with the aspect beyond 3:2.
TEST(MenuCameraTest, TheFieldOfViewFitsTheScreen) {
    const CMenuCamera camera;
    struct Case {
        int32_t width;
        int32_t height;
        float degrees;
    };
    for (const Case& c : {Case{1024, 768, 78.0f}, Case{1136, 640, 72.0f}, Case{2048, 1536, 81.0f},
                          Case{480, 320, 40.0f}}) {
        EXPECT_NEAR(camera.FieldOfViewDegrees(c.width, c.height), c.degrees, 0.01f) << c.width << "x" << c.height;
    }
}

// "goto_screen:" with a number (and anything after it) navigates; without one it is a command for the
// children like any other.
TEST_F(MenuCardTest, GotoScreenCommandsNeedANumber) {
    LoadCards(0);
    RecordingWidget* child = AddWidget(Screen(1), 10);
    manager->GoToScreen(1);
    Settle();
    Screen(1).OnCommand("goto_screen:3rd", 0);
    EXPECT_EQ(manager->GetTopScreen(), &Screen(3));
    Screen(1).OnCommand("goto_screen:", 0);
    EXPECT_EQ(Calls().back(), "10 command goto_screen: 0");
    EXPECT_EQ(child->GetParent(), &Screen(1));
}

// The rectangle clicks when a touch pressed inside it is released inside it, also without an animation
// sprite (whose visual never ends an animation); a press that leaves and ends outside never clicks. Its
// size without a size module is the layout's bounds.
TEST_F(MenuCardTest, ARectangleClicksOnlyForATouchReleasedInside) {
    CMenusWriter writer;
    writer.AddScreen(1);
    CTemplateMenuRectangle rectangle;
    rectangle.id = 7;
    rectangle.parentId = 1;
    rectangle.script = "function Obj7_OnClick() clicked = (clicked or 0) + 1 end";
    writer.AddWidget(CMenuRectangle::kKind, rectangle);
    Load(writer.Build());
    auto* widget = static_cast<CMenuRectangle*>(manager->FindWidget(7));
    ASSERT_NE(widget, nullptr);
    // No layout sprite: the bounds are empty.
    EXPECT_EQ(widget->GetWidth(), 0);
    widget->PostLoad();
    widget->SetSize(100, 50);
    widget->SetPosition(20, 10);
    EXPECT_EQ(widget->GetRect(), (std::array<int32_t, 4>{20, 10, 120, 60}));
    manager->GoToScreen(1);
    Settle();
    struct Case {
        float moveX;
        float endX;
        int clicks;
    };
    int expected = 0;
    for (const Case& c : {Case{200, 200, 0}, Case{200, 50, 1}, Case{50, 120, 1}, Case{130, 121, 0}}) {
        widget->OnTouchBegan(50, 30);
        EXPECT_EQ(widget->GetState(), CMenuRectangle::kActive);
        widget->OnTouchMoved(c.moveX, 30);
        widget->OnTouchEnded(c.endX, 30);
        manager->Update(16);
        manager->Update(16);
        expected += c.clicks;
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "clicked");
        EXPECT_EQ(static_cast<int>(lua_tonumber(state, -1)), expected) << c.moveX << " " << c.endX;
        lua_pop(state, 1);
        EXPECT_EQ(widget->GetState(), CMenuRectangle::kIdle);
    }
}

// A background whose scene file does not build is logged and stands as an empty node with its record's
// place; unloading with three cards up lets every card and node go.
TEST_F(MenuCardTest, AMissingBackgroundSceneIsLoggedAndUnloadReleasesTheCards) {
    CMenusWriter writer;
    AddCardScreens(writer, 3, 0);
    CTemplateMenuBackground3d background;
    background.base.id = 9;
    background.base.position = vantor::core::vector3df(1.0f, 2.0f, 3.0f);
    background.mesh.fileName = "missing_backdrop.bdae";
    writer.AddWidget(CMenuBackground3d::kKind, background);
    Load(writer.Build());
    ASSERT_EQ(manager->GetBackgrounds().size(), 1u);
    const CMenuBackground3d& backdrop = *manager->GetBackgrounds().front();
    ASSERT_NE(backdrop.GetSceneNode(), nullptr);
    EXPECT_EQ(backdrop.GetSceneNode()->getID(), 9);
    EXPECT_EQ(backdrop.GetSceneNode()->getPosition(), vantor::core::vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(backdrop.GetCameraNode(), nullptr);
    EXPECT_TRUE(log->contains("menus: background 9: scene \"missing_backdrop.bdae\" does not build; placed empty\n"));
    manager->Activate();
    for (int32_t id = 1; id <= 3; ++id) {
        manager->GoToScreen(id);
        Settle();
    }
    EXPECT_EQ(manager->GetStack().size(), 3u);
    manager->Unload();
    EXPECT_TRUE(manager->GetDisplayNodes().empty());
    EXPECT_TRUE(manager->GetBackgrounds().empty());
    EXPECT_TRUE(manager->GetStack().empty());
}

} // namespace
} // namespace menutest

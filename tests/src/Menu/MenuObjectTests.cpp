// The menu object base: defaults, searches, the factory and its copies, and the script hooks named after
// an object's id.
#include "Menu/IMenuObject.h"

#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuObjectFactory.h"
#include "Script/CScriptManager.h"

#include "RecordingMenuObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace menutest {
namespace {

// Checks menu objects both standing alone and hung in a tree under the fixture's manager. Look-ups
// such as FindGroupById are static and take no manager, yet they follow the live one, so their
// answers change once it is gone. The factory tests lean on static state too: the table of
// registered kinds and the counter that numbers copies, which has to stand at its start for the
// expected ids to hold. Script hooks need a running CScriptManager with its chunk loaded before a
// hook is looked up.
TEST_F(MenuObjectTest, AFreshObjectHasNoIdNoParentAndIsVisibleButNotEnabled) {
    RecordingWidget widget;
    EXPECT_EQ(widget.GetKind(), kWidgetKind);
    EXPECT_EQ(widget.GetId(), -1);
    EXPECT_EQ(widget.GetParent(), nullptr);
    EXPECT_FALSE(widget.IsEnabled());
    EXPECT_TRUE(widget.IsVisible());
    EXPECT_EQ(widget.GetVisual(), nullptr);
}

TEST_F(MenuObjectTest, APlainWidgetFindsOnlyItselfByIdAndNeverAGroup) {
    RecordingWidget widget;
    widget.SetId(40);
    // Besides the object's own id, the list tries the unset id -1, zero, a neighbour and the first
    // clone id, so neither a default nor a near miss may match.
    for (const int32_t id : {40, -1, 0, 41, IMenuObject::kFirstCloneId}) {
        EXPECT_EQ(widget.FindObject(id), id == 40 ? &widget : nullptr) << id;
        EXPECT_EQ(widget.FindGroup(id), nullptr) << id;
    }
}

TEST_F(MenuObjectTest, TheFactoryBuildsRegisteredKindsOfItsTableOnly) {
    // Screens are the manager's own: the factory never makes them, even when asked to register one.
    RegisterMenuObject<RecordingGroup>(IMenuObject::kKindScreen);
    // An unregistered kind gives null instead of an error, so callers have to test the result
    // before using it.
    for (const int32_t kind : {IMenuObject::kKindScreen, 3005, 31011, 0, -1, 99999, 4109}) {
        EXPECT_EQ(CMenuManager::CreateMenuObject(kind, nullptr), nullptr) << kind;
    }
    EXPECT_FALSE(IsFactoryMenuKind(IMenuObject::kKindScreen));
    EXPECT_TRUE(IsFactoryMenuKind(245002));

    // The factory hands back a raw pointer that the caller must delete, hence the unique_ptr. With
    // no prototype the object is fresh and its id stays -1.
    std::unique_ptr<IMenuObject> made(CMenuManager::CreateMenuObject(kWidgetKind, nullptr));
    ASSERT_NE(dynamic_cast<RecordingWidget*>(made.get()), nullptr);
    EXPECT_EQ(made->GetKind(), kWidgetKind);
    EXPECT_EQ(made->GetId(), -1);
}

TEST_F(MenuObjectTest, CopiesGetConsecutiveCloneIdsAndAVisualOfTheirOwn) {
    RecordingWidget prototype;
    prototype.SetId(7);
    prototype.SetEnabled(true);
    // Both flags are set to the opposite of a fresh object's defaults, so a copy that was merely
    // default-built would fail the checks below.
    prototype.SetVisible(false);
    prototype.MakeVisual();
    prototype.GetVisual()->SetPosition(30, 40);

    // Passing a prototype selects copying: flags and visual carry over, but the id comes from the
    // counter, 500001 and then 500002, not the prototype's 7.
    std::unique_ptr<IMenuObject> first(CMenuManager::CreateMenuObject(kWidgetKind, &prototype));
    std::unique_ptr<IMenuObject> second(CMenuManager::CreateMenuObject(kWidgetKind, &prototype));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetId(), 500001);
    EXPECT_EQ(second->GetId(), 500002);
    EXPECT_EQ(prototype.GetId(), 7);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(first->IsVisible());
    // The copy's visual is a copy owned by the copy; the prototype keeps its own.
    ASSERT_NE(first->GetVisual(), nullptr);
    EXPECT_NE(first->GetVisual(), prototype.GetVisual());
    EXPECT_EQ(first->GetVisual()->GetOwner(), first.get());
    EXPECT_EQ(first->GetVisual()->GetX(), 30);
    EXPECT_EQ(prototype.GetVisual()->GetOwner(), &prototype);

    // The reset ignores copies that still exist: the next one gets 500001 again, the id that first
    // still holds. Clone ids are therefore unique only between resets.
    IMenuObject::ResetCloneCounter();
    std::unique_ptr<IMenuObject> afterReset(CMenuManager::CreateMenuObject(kWidgetKind, &prototype));
    EXPECT_EQ(afterReset->GetId(), 500001);
}

TEST_F(MenuObjectTest, AncestorsAreFoundByKindAboveTheObjectOnly) {
    // The tree is screen 1, group 2, group 3 and widget 4, each inside the one before, so two
    // ancestors of the widget share the group kind.
    RecordingScreen* screen = AddScreen(1);
    RecordingGroup* outer = AddGroup(*screen, 2);
    RecordingGroup* inner = AddGroup(*outer, 3);
    RecordingWidget* widget = AddWidget(*inner, 4);
    EXPECT_EQ(widget->FindAncestorOfKind(IMenuObject::kKindScreen), screen);
    // The nearest of the kind wins, and an object is not its own ancestor.
    EXPECT_EQ(widget->FindAncestorOfKind(kGroupKind), inner);
    EXPECT_EQ(inner->FindAncestorOfKind(kGroupKind), outer);
    EXPECT_EQ(widget->FindAncestorOfKind(kWidgetKind), nullptr);
    EXPECT_EQ(screen->FindAncestorOfKind(IMenuObject::kKindScreen), nullptr);
}

TEST_F(MenuObjectTest, GroupsAreFoundByIdInTheScreensThenTheTwoDimensionalScreens) {
    RecordingScreen* screen = AddScreen(1);
    RecordingGroup* list = AddGroup(*screen, 20);
    AddWidget(*list, 21);
    auto overlay = std::make_unique<CMenuScreen2d>();
    overlay->SetId(30);
    RecordingGroup* overlayList = AddGroup(*overlay, 31);
    // The same id in both: the screens come first.
    RecordingGroup* shadowed = AddGroup(*overlay, 20);
    // After the move the local pointer is empty; the raw pointers to its groups stay valid because
    // the manager now holds the same overlay.
    manager->AddLoadedScreen2d(std::move(overlay));

    EXPECT_EQ(IMenuObject::FindGroupById(20), list);
    EXPECT_NE(IMenuObject::FindGroupById(20), shadowed);
    EXPECT_EQ(IMenuObject::FindGroupById(31), overlayList);
    // A screen counts as a group itself, so its own id is found as well as those of the groups
    // inside it.
    EXPECT_EQ(IMenuObject::FindGroupById(1), screen);
    // A widget is no group.
    EXPECT_EQ(IMenuObject::FindGroupById(21), nullptr);
    // FindWidget does reach 21, which shows that the null above comes from its type and not from
    // its absence.
    EXPECT_EQ(manager->FindWidget(21)->GetParent(), list);
    EXPECT_EQ(IMenuObject::FindGroupById(99), nullptr);
    // The pointers taken above must not be followed from here on; the static look-up has to answer
    // null with no manager alive.
    manager.reset();
    EXPECT_EQ(IMenuObject::FindGroupById(20), nullptr);
}

TEST_F(MenuObjectTest, HooksNamedAfterTheIdStartWithTheIdAsOwnerAndMissingOnesNever) {
    CScriptManager host;
    ASSERT_TRUE(host.Init());
    // The yield keeps the coroutine unfinished, so its thread still reads as busy after the start.
    // Only OnClick is defined, which leaves OnSlide as the missing hook.
    const std::string chunk = "function Obj12_OnClick() clicked = 12 coroutine.yield(2, 1000) end";
    ASSERT_EQ(host.LoadChunk(chunk.data(), chunk.size(), "menu_test", true), 0);

    RecordingWidget widget;
    widget.SetId(12);
    // The id replaces %d, so id 12 turns the pattern into "Obj12_OnClick", the function in the
    // chunk.
    const ScriptRef click = widget.GetHookRef("Obj%d_OnClick");
    const ScriptRef slide = widget.GetHookRef("Obj%d_OnSlide");
    EXPECT_TRUE(click.IsFunction());
    EXPECT_EQ(slide.Get(), -1);

    // The missing hook is started first: it must take no thread, which leaves thread 0 free for
    // the click.
    widget.StartHook(slide);
    EXPECT_FALSE(host.GetThread(0).IsBusy());
    widget.StartHook(click);
    ASSERT_TRUE(host.GetThread(0).IsBusy());
    EXPECT_EQ(host.GetThread(0).GetOwner(), 12);
    // lua_getglobal pushes the value on the Lua stack, so the pop below is needed to keep the
    // stack balanced.
    lua_getglobal(host.GetState(), "clicked");
    EXPECT_EQ(lua_tointeger(host.GetState(), -1), 12);
    lua_pop(host.GetState(), 1);
    EXPECT_FALSE(host.GetThread(1).IsBusy());
    host.Shutdown();

    // Without a host there is nothing to name or start.
    EXPECT_FALSE(widget.GetHookRef("Obj%d_OnClick").IsFunction());
}

} // namespace
} // namespace menutest

// Menu containers: commands, drawing, touches, the enabled state, searches, copies, ownership, and hooks
// that destroy or add objects while the tree is walked.
#include "Menu/CMenuContainer.h"

#include "Menu/CMenuManager.h"
#include "Menu/CMenuWalk.h"

#include "RecordingMenuObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace menutest {
namespace {

using ::testing::ElementsAre;

// The ids of the dying widgets, in the order they died.
std::vector<int32_t>& Deaths() {
    static std::vector<int32_t> deaths;
    return deaths;
}

// Notes its destruction.
class DyingWidget : public RecordingWidget {
public:
    ~DyingWidget() override { Deaths().push_back(GetId()); }
};

TEST_F(MenuObjectTest, AQueuedCommandReachesEachChildOnceWithValueZeroBeforeItsUpdate) {
    RecordingGroup group;
    group.SetId(1);
    AddWidget(group, 2);
    RecordingGroup* inner = AddGroup(group, 3);
    AddWidget(*inner, 4);
    group.QueueCommand("SetStringId 5");
    group.QueueCommand("SwitchOn");
    group.Update(16);
    // The inner group passes each command on at once, as it passes on any command it is given.
    EXPECT_THAT(Calls(), ElementsAre("1 group update", "2 command SetStringId 5 0", "4 command SetStringId 5 0",
                                     "2 command SwitchOn 0", "4 command SwitchOn 0", "2 update 16", "3 group update",
                                     "4 update 16"));
    EXPECT_TRUE(group.GetPendingCommands().empty());
    Calls().clear();
    group.Update(16);
    EXPECT_THAT(Calls(), ElementsAre("1 group update", "2 update 16", "3 group update", "4 update 16"));

    // A command sent to a container reaches its children with value 0 at once.
    Calls().clear();
    group.OnCommand("SetValue", 77);
    EXPECT_THAT(Calls(), ElementsAre("2 command SetValue 0", "4 command SetValue 0"));
}

TEST_F(MenuObjectTest, OnlyEnabledChildrenAreDrawnAndTouchesReachEveryChild) {
    RecordingGroup group;
    RecordingWidget* shown = AddWidget(group, 2);
    RecordingWidget* disabled = AddWidget(group, 3);
    RecordingWidget* hidden = AddWidget(group, 4);
    shown->SetEnabled(true);
    hidden->SetEnabled(true);
    hidden->SetVisible(false);
    disabled->SetEnabled(false);
    group.Draw();
    // Widgets test their own visible flag; the container tests only the enabled one.
    EXPECT_THAT(Calls(), ElementsAre("2 draw", "4 draw"));

    Calls().clear();
    group.OnTouchBegan(10.5f, 20.0f);
    group.OnTouchMoved(11.0f, 21.0f);
    group.OnTouchEnded(12.0f, 22.0f);
    group.OnTouchCancelled();
    group.OnTwoTouchBegan(1, 2, 3, 4);
    group.OnTwoTouchMoved(5, 6, 7, 8);
    group.OnTwoTouchEnded(9, 10, 11, 12);
    std::vector<std::string> expected;
    for (const std::string call : {"began 10,20", "moved 11,21", "ended 12,22", "cancelled", "two began 1,2 3,4",
                                   "two moved 5,6 7,8", "two ended 9,10 11,12"}) {
        for (const char* id : {"2 ", "3 ", "4 "}) {
            expected.push_back(id + call);
        }
    }
    EXPECT_EQ(Calls(), expected);
}

TEST_F(MenuObjectTest, EnablingReachesTheWholeSubtreeAndVisibilityOnlyTheContainer) {
    RecordingGroup group;
    RecordingGroup* inner = AddGroup(group, 2);
    RecordingWidget* grandchild = AddWidget(*inner, 3);
    group.SetEnabled(true);
    EXPECT_TRUE(inner->IsEnabled());
    EXPECT_TRUE(grandchild->IsEnabled());
    group.SetEnabled(false);
    EXPECT_FALSE(group.IsEnabled());
    EXPECT_FALSE(grandchild->IsEnabled());
    group.SetVisible(false);
    EXPECT_FALSE(group.IsVisible());
    EXPECT_TRUE(inner->IsVisible());
    EXPECT_TRUE(grandchild->IsVisible());
}

TEST_F(MenuObjectTest, SearchesFindTheContainerFirstThenItsSubtreeDepthFirst) {
    RecordingGroup group;
    group.SetId(5);
    RecordingGroup* first = AddGroup(group, 6);
    RecordingWidget* deep = AddWidget(*first, 8);
    RecordingWidget* second = AddWidget(group, 8); // the same id later in the tree
    RecordingWidget* sameAsGroup = AddWidget(group, 5);
    EXPECT_EQ(group.FindObject(8), deep);
    EXPECT_NE(group.FindObject(8), second);
    EXPECT_EQ(group.FindObject(5), &group);
    EXPECT_NE(group.FindObject(5), sameAsGroup);
    EXPECT_EQ(group.FindObject(9), nullptr);
    EXPECT_EQ(group.FindGroup(6), first);
    EXPECT_EQ(group.FindGroup(5), &group);
    EXPECT_EQ(group.FindGroup(8), nullptr);
}

TEST_F(MenuObjectTest, AddingTwiceIsOnceAndRemovingLeavesTheChildAliveWithItsParent) {
    Deaths().clear();
    auto group = std::make_unique<RecordingGroup>();
    auto* kept = new DyingWidget;
    kept->SetId(2);
    group->AddChild(kept);
    group->AddChild(kept);
    AddWidget(*group, 3);
    ASSERT_EQ(group->GetChildren().size(), 2u);
    EXPECT_EQ(kept->GetParent(), group.get());

    group->RemoveChild(kept);
    EXPECT_THAT(group->GetChildren(), ElementsAre(group->FindObject(3)));
    EXPECT_EQ(kept->GetParent(), group.get());
    group->Update(1);
    EXPECT_THAT(Calls(), ElementsAre("-1 group update", "3 update 1"));

    // Deleting the container deletes its children, not the removed one.
    auto* owned = new DyingWidget;
    owned->SetId(4);
    group->AddChild(owned);
    group.reset();
    EXPECT_THAT(Deaths(), ElementsAre(4));
    delete kept;
    EXPECT_THAT(Deaths(), ElementsAre(4, 2));
}

TEST_F(MenuObjectTest, CopyingAContainerCopiesItsTreeWithNewIdsAndLeavesThePrototype) {
    RecordingGroup prototype;
    prototype.SetId(10);
    RecordingWidget* widget = AddWidget(prototype, 11);
    RecordingGroup* inner = AddGroup(prototype, 12);
    RecordingWidget* grandchild = AddWidget(*inner, 13);
    grandchild->MakeVisual();
    prototype.QueueCommand("ResetScroll");

    std::unique_ptr<IMenuObject> made(CMenuManager::CreateMenuObject(kGroupKind, &prototype));
    auto* copy = dynamic_cast<RecordingGroup*>(made.get());
    ASSERT_NE(copy, nullptr);
    // The container first, then its subtree depth first.
    EXPECT_EQ(copy->GetId(), 500001);
    ASSERT_EQ(copy->GetChildren().size(), 2u);
    IMenuObject* copiedWidget = copy->GetChildren()[0];
    auto* copiedInner = dynamic_cast<RecordingGroup*>(copy->GetChildren()[1]);
    ASSERT_NE(copiedInner, nullptr);
    ASSERT_EQ(copiedInner->GetChildren().size(), 1u);
    IMenuObject* copiedGrandchild = copiedInner->GetChildren()[0];
    EXPECT_EQ(copiedWidget->GetId(), 500002);
    EXPECT_EQ(copiedInner->GetId(), 500003);
    EXPECT_EQ(copiedGrandchild->GetId(), 500004);
    EXPECT_EQ(copiedWidget->GetParent(), copy);
    EXPECT_EQ(copiedInner->GetParent(), copy);
    EXPECT_EQ(copiedGrandchild->GetParent(), copiedInner);
    EXPECT_NE(copiedGrandchild, grandchild);
    EXPECT_EQ(copiedGrandchild->GetVisual()->GetOwner(), copiedGrandchild);
    EXPECT_THAT(copy->GetPendingCommands(), ElementsAre("ResetScroll"));

    EXPECT_EQ(prototype.GetId(), 10);
    EXPECT_THAT(prototype.GetChildren(), ElementsAre(widget, inner));
    EXPECT_THAT(inner->GetChildren(), ElementsAre(grandchild));
    EXPECT_EQ(grandchild->GetId(), 13);
    EXPECT_EQ(grandchild->GetParent(), inner);
    EXPECT_EQ(grandchild->GetVisual()->GetOwner(), grandchild);
    // Deleting the copy leaves the prototype's tree whole (the sanitizer would see a double free).
    made.reset();
    EXPECT_EQ(prototype.FindObject(13), grandchild);
}

// Hooks run inside Update: one destroys its own widget, one a later sibling, one adds a child.
TEST_F(MenuObjectTest, HooksThatDestroyOrAddObjectsDuringAnUpdateAreSafe) {
    Deaths().clear();
    RecordingScreen* screen = AddScreen(1);
    RecordingGroup* list = AddGroup(*screen, 2);
    const auto addDying = [&](int32_t id) {
        auto* widget = new DyingWidget;
        widget->SetId(id);
        list->AddChild(widget);
        return widget;
    };
    addDying(10)->onUpdate = [this](RecordingWidget& self) {
        manager->DestroyObject(self.GetId());
        // Asked for twice, carried out once.
        manager->DestroyObject(self.GetId());
        // A condemned object is not found any more.
        EXPECT_EQ(manager->FindWidget(10), nullptr);
    };
    addDying(11)->onUpdate = [this](RecordingWidget&) { manager->DestroyObject(13); };
    addDying(12)->onUpdate = [](RecordingWidget& self) {
        if (self.GetParent()->GetChildren().size() == 4) {
            auto* added = new RecordingWidget;
            added->SetId(14);
            self.GetParent()->AddChild(added);
        }
    };
    addDying(13);
    // The pressed button goes with it.
    manager->SetPressedButtonId(13);

    screen->Update(5);
    EXPECT_THAT(Calls(), ElementsAre("1 group update", "2 group update", "10 update 5", "11 update 5", "12 update 5"));
    EXPECT_THAT(Deaths(), ElementsAre(10, 13));
    EXPECT_EQ(manager->GetPressedButtonId(), -1);
    ASSERT_EQ(list->GetChildren().size(), 3u);
    EXPECT_EQ(manager->FindWidget(13), nullptr);

    Calls().clear();
    screen->Update(6);
    EXPECT_THAT(Calls(), ElementsAre("1 group update", "2 group update", "11 update 6", "12 update 6", "14 update 6"));
}

TEST_F(MenuObjectTest, DestroyingAContainerDuringItsChildsHookStopsTheWalkOfItsChildren) {
    Deaths().clear();
    RecordingScreen* screen = AddScreen(1);
    RecordingGroup* list = AddGroup(*screen, 2);
    RecordingGroup* after = AddGroup(*screen, 3);
    auto* first = new DyingWidget;
    first->SetId(20);
    list->AddChild(first);
    auto* second = new DyingWidget;
    second->SetId(21);
    list->AddChild(second);
    // The child condemns its own list and then one of its siblings: the list goes first and takes the
    // sibling with it, and the pending sibling is not deleted twice.
    first->onUpdate = [this, second](RecordingWidget&) {
        manager->DestroyObject(2);
        CMenuWalk::Destroy(*second);
    };
    screen->Update(1);
    EXPECT_THAT(Calls(), ElementsAre("1 group update", "2 group update", "20 update 1", "3 group update"));
    EXPECT_THAT(Deaths(), ElementsAre(20, 21));
    EXPECT_THAT(screen->GetChildren(), ElementsAre(after));
}

TEST_F(MenuObjectTest, RemovingAChildDuringAWalkNeitherSkipsNorRepeatsASibling) {
    RecordingScreen* screen = AddScreen(1);
    RecordingWidget* first = AddWidget(*screen, 2);
    RecordingWidget* second = AddWidget(*screen, 3);
    AddWidget(*screen, 4);
    second->onUpdate = [first](RecordingWidget& self) { self.GetParent()->RemoveChild(first); };
    screen->Update(1);
    EXPECT_THAT(Calls(), ElementsAre("1 group update", "2 update 1", "3 update 1", "4 update 1"));
    EXPECT_EQ(screen->GetChildren().size(), 2u);
    delete first;

    // Outside a walk a destruction happens at once; an object without a parent is left alone.
    Deaths().clear();
    auto* now = new DyingWidget;
    now->SetId(5);
    screen->AddChild(now);
    EXPECT_FALSE(CMenuWalk::IsWalking());
    manager->DestroyObject(5);
    EXPECT_THAT(Deaths(), ElementsAre(5));
    manager->DestroyObject(1);
    EXPECT_EQ(manager->FindWidget(1), screen);
}

} // namespace
} // namespace menutest

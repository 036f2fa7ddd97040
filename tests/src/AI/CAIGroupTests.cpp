#include "AI/CAIGroup.h"

#include "AI/CEnemyGroupComponent.h"
#include "Objects/Records/CComponentEnemyGroup.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

namespace {

class CAIGroupTest : public tests::AIWorldTest {
protected:
    // A member of the group, active.
    CGameObject& Member(CAIGroup& group, const vantor::core::vector3df& position, bool npc = true) {
        CGameObject& enemy = Enemy(position, npc);
        group.AddMember(&enemy);
        group.ActivateMember(&enemy);
        return enemy;
    }
};

TEST_F(CAIGroupTest, DeadKillTargetsEndTheObjectiveAtTheNextUpdateOfAnActiveGroup) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& target = Enemy({});
    group.AddKillTarget(&target);
    EXPECT_EQ(group.GetObjectiveState(), 1);
    EXPECT_TRUE(group.HasLiveKillTarget());
    Kill(target);
    EXPECT_FALSE(group.HasLiveKillTarget());
    group.Update(16); // not active: the objective stays
    EXPECT_EQ(group.GetObjectiveState(), 1);
    Member(group, {});
    group.Update(16);
    EXPECT_EQ(group.GetObjectiveState(), 0);
}

TEST_F(CAIGroupTest, EngagingThePlayerPicksTheNearestEligibleMemberThenHolds) {
    CAIGroup& group = *ai->CreateGroup(1, true, false);
    CGameObject& target = Enemy({});
    group.AddKillTarget(&target);
    CGameObject& playerKind = Member(group, {1.0f, 0.0f, 0.0f});
    playerKind.SetTargetClass(1);
    Member(group, {2.0f, 0.0f, 0.0f}, false); // no NPC behaviour
    CGameObject& dead = Member(group, {3.0f, 0.0f, 0.0f});
    Kill(dead);
    CGameObject& far = Member(group, {10.0f, 0.0f, 0.0f});
    CGameObject& near = Member(group, {0.0f, 5.0f, 0.0f});

    group.Update(16);
    EXPECT_EQ(Npc(near)->GetTarget(), player);
    EXPECT_EQ(Npc(far)->GetTarget(), nullptr);
    EXPECT_EQ(Npc(playerKind)->GetTarget(), nullptr);
    EXPECT_EQ(Npc(dead)->GetTarget(), nullptr);

    // A member has a target now: the next update changes nothing.
    player->SetPosition({10.0f, 0.0f, 0.0f});
    group.Update(16);
    EXPECT_EQ(Npc(far)->GetTarget(), nullptr);
}

TEST_F(CAIGroupTest, ActivatingANonMemberMarksTheGroupActiveAndDeactivatingClearsIt) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& stranger = Enemy({});
    group.ActivateMember(&stranger);
    EXPECT_TRUE(group.IsActive());
    group.DeactivateMember(&stranger);
    EXPECT_FALSE(group.IsActive());

    CGameObject& a = Member(group, {});
    CGameObject& b = Member(group, {});
    group.DeactivateMember(&a);
    EXPECT_TRUE(group.IsActive());
    group.DeactivateMember(&b);
    EXPECT_FALSE(group.IsActive());
    group.RemoveMember(&stranger);
    EXPECT_EQ(group.GetMembers().size(), 2u);
}

TEST_F(CAIGroupTest, TheNearestKillTargetComesOnlyWhileTheObjectiveRuns) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& member = Member(group, {});
    EXPECT_EQ(group.GetNearestKillTarget(&member), nullptr);
    CGameObject& far = Enemy({9.0f, 0.0f, 0.0f});
    CGameObject& near = Enemy({3.0f, 0.0f, 0.0f});
    CGameObject& tie = Enemy({-3.0f, 0.0f, 0.0f});
    group.AddKillTarget(&far);
    group.AddKillTarget(&near);
    group.AddKillTarget(&tie);
    EXPECT_EQ(group.GetNearestKillTarget(&member), &near);
    EXPECT_NE(group.GetMembers()[0].flags & CAIGroup::MEMBER_ASSIGNED, 0u);

    Kill(near);
    EXPECT_EQ(group.GetNearestKillTarget(&member), &tie);
    Kill(tie);
    Kill(far);
    group.Update(16);
    EXPECT_EQ(group.GetObjectiveState(), 0);
    EXPECT_EQ(group.GetNearestKillTarget(&member), nullptr);
}

TEST_F(CAIGroupTest, KillTargetsAreLockedByLivingActiveMembers) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& active = Member(group, {});
    CGameObject& inactive = Enemy({});
    group.AddMember(&inactive);
    CGameObject& target = Enemy({5.0f, 0.0f, 0.0f});
    group.AddKillTarget(&target);
    EXPECT_TRUE(Awareness(active).HasLockedEntry());
    EXPECT_FALSE(Awareness(inactive).HasLockedEntry());
}

TEST_F(CAIGroupTest, TheEnemyGroupBehaviourJoinsOrCreatesItsGroupAndActivatesWithTheDirector) {
    CComponentEnemyGroup& data = Keep(CComponentEnemyGroup{});
    data.groupId = 4;
    data.flag1 = true;
    CGameObject& a = Enemy({});
    CGameObject& b = Enemy({});
    AddComponent(a, CEnemyGroupComponent::kTypeId, &data)->Init();
    AddComponent(b, CEnemyGroupComponent::kTypeId, &data)->Init();
    CAIGroup* group = ai->FindGroup(4);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(ai->GetGroups().size(), 1u);
    EXPECT_TRUE(group->EngagesPlayer());
    EXPECT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(a.GetEnemyGroup(), group);

    ai->AddActiveEnemy(&a);
    EXPECT_TRUE(group->IsActive());
    ai->RemoveActiveEnemy(&a);
    EXPECT_FALSE(group->IsActive());

    // Initialised again with another id, the object leaves its old group.
    CComponentEnemyGroup& other = Keep(CComponentEnemyGroup{});
    other.groupId = -1;
    a.GetComponent(CEnemyGroupComponent::kTypeId)->SetData(&other);
    a.GetComponent(CEnemyGroupComponent::kTypeId)->Init();
    EXPECT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(a.GetEnemyGroup(), nullptr);
}

} // namespace

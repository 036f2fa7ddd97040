/*
 * Builds enemies and groups in a test world and checks how they act on each other. A group is
 * filled either by hand (made at the director, given members and kill targets) or by the enemy
 * group behaviour, which reads a record and finds or makes the group of that id. Two things decide
 * the outcomes: the order of the member list, and whether the group is active, since an inactive
 * group's Update leaves the objective alone. Queries see a target's death at once, while the
 * stored objective state waits for an Update.
 */
#include "AI/CAIGroup.h"

#include "AI/CEnemyGroupComponent.h"
#include "Objects/Records/CComponentEnemyGroup.h"

#include "AITestWorld.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class CAIGroupTest : public tests::AIWorldTest {
protected:
    // A member of the group, active.
    CGameObject& Member(CAIGroup& group, const vantor::core::vector3df& position, bool npc = true) {
        CGameObject& enemy = Enemy(position, npc);
        // Both calls are needed: activation also accepts an object that was never added, so it
        // does not replace AddMember, and a member that is merely added stays inactive and gets no
        // locked kill target.
        group.AddMember(&enemy);
        group.ActivateMember(&enemy);
        return enemy;
    }
};

TEST_F(CAIGroupTest, DeadKillTargetsEndTheObjectiveAtTheNextUpdateOfAnActiveGroup) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& target = Enemy({});
    group.AddKillTarget(&target);
    // Adding a kill target starts the objective by itself; the group has no member at this point.
    EXPECT_EQ(group.GetObjectiveState(), 1);
    EXPECT_TRUE(group.HasLiveKillTarget());
    Kill(target);
    EXPECT_FALSE(group.HasLiveKillTarget());
    group.Update(16); // not active: the objective stays
    EXPECT_EQ(group.GetObjectiveState(), 1);
    // One active member is the sole difference between the two Updates, so it is the group's
    // activity that lets the second one notice the dead target and end the objective.
    Member(group, {});
    group.Update(16);
    EXPECT_EQ(group.GetObjectiveState(), 0);
}

TEST_F(CAIGroupTest, EngagingThePlayerPicksTheNearestEligibleMemberThenHolds) {
    CAIGroup& group = *ai->CreateGroup(1, true, false);
    CGameObject& target = Enemy({});
    group.AddKillTarget(&target);
    CGameObject& playerKind = Member(group, {1.0f, 0.0f, 0.0f});
    // Alive, active and with NPC behaviour like the two candidates below, this member is set apart
    // by its target class.
    playerKind.SetTargetClass(1);
    Member(group, {2.0f, 0.0f, 0.0f}, false); // no NPC behaviour
    CGameObject& dead = Member(group, {3.0f, 0.0f, 0.0f});
    Kill(dead);
    CGameObject& far = Member(group, {10.0f, 0.0f, 0.0f});
    CGameObject& near = Member(group, {0.0f, 5.0f, 0.0f});

    group.Update(16);
    // The update gives the player to one member and leaves the others without a target, rather
    // than sending the whole group.
    EXPECT_EQ(Npc(near)->GetTarget(), player);
    EXPECT_EQ(Npc(far)->GetTarget(), nullptr);
    EXPECT_EQ(Npc(playerKind)->GetTarget(), nullptr);
    EXPECT_EQ(Npc(dead)->GetTarget(), nullptr);

    // A member has a target now: the next update changes nothing.
    player->SetPosition({10.0f, 0.0f, 0.0f});
    // The player now stands exactly where far is, at distance 0, and about 11.2 from near. A fresh
    // pick would take far, so its missing target shows that no second pick was made.
    group.Update(16);
    EXPECT_EQ(Npc(far)->GetTarget(), nullptr);
}

TEST_F(CAIGroupTest, ActivatingANonMemberMarksTheGroupActiveAndDeactivatingClearsIt) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& stranger = Enemy({});
    group.ActivateMember(&stranger);
    EXPECT_TRUE(group.IsActive());
    // A stranger's activation is undone by a single deactivation, just as a member's is.
    group.DeactivateMember(&stranger);
    EXPECT_FALSE(group.IsActive());

    CGameObject& a = Member(group, {});
    CGameObject& b = Member(group, {});
    group.DeactivateMember(&a);
    // The group stays active as long as one member is: with a and b active, taking a out leaves b
    // holding it, and b's deactivation ends it.
    EXPECT_TRUE(group.IsActive());
    group.DeactivateMember(&b);
    EXPECT_FALSE(group.IsActive());
    group.RemoveMember(&stranger);
    // Deactivated members remain on the list, and removing an object that was not added disturbs
    // neither of them.
    EXPECT_EQ(group.GetMembers().size(), 2u);
}

TEST_F(CAIGroupTest, TheNearestKillTargetComesOnlyWhileTheObjectiveRuns) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& member = Member(group, {});
    EXPECT_EQ(group.GetNearestKillTarget(&member), nullptr);
    CGameObject& far = Enemy({9.0f, 0.0f, 0.0f});
    CGameObject& near = Enemy({3.0f, 0.0f, 0.0f});
    // At x = -3 it is exactly as far from the member as near is at x = 3. The one added first
    // wins, so the result depends on the order of the AddKillTarget calls.
    CGameObject& tie = Enemy({-3.0f, 0.0f, 0.0f});
    group.AddKillTarget(&far);
    group.AddKillTarget(&near);
    group.AddKillTarget(&tie);
    EXPECT_EQ(group.GetNearestKillTarget(&member), &near);
    // The member is the group's only one, hence index 0. Its entry carries the assigned flag once
    // the query has found it a target.
    EXPECT_NE(group.GetMembers()[0].flags & CAIGroup::MEMBER_ASSIGNED, 0u);

    Kill(near);
    // No Update lies between the kill and this query: dead targets are passed over while
    // searching, not taken off beforehand.
    EXPECT_EQ(group.GetNearestKillTarget(&member), &tie);
    Kill(tie);
    Kill(far);
    // Member made the group active, which this Update needs in order to end the objective after
    // the last target has died.
    group.Update(16);
    EXPECT_EQ(group.GetObjectiveState(), 0);
    EXPECT_EQ(group.GetNearestKillTarget(&member), nullptr);
}

TEST_F(CAIGroupTest, KillTargetsAreLockedByLivingActiveMembers) {
    CAIGroup& group = *ai->CreateGroup(1, false, false);
    CGameObject& active = Member(group, {});
    CGameObject& inactive = Enemy({});
    // Added but not activated, and before the kill target arrives, so activation alone accounts
    // for the different locks checked below.
    group.AddMember(&inactive);
    CGameObject& target = Enemy({5.0f, 0.0f, 0.0f});
    group.AddKillTarget(&target);
    EXPECT_TRUE(Awareness(active).HasLockedEntry());
    EXPECT_FALSE(Awareness(inactive).HasLockedEntry());
}

TEST_F(CAIGroupTest, TheEnemyGroupBehaviourJoinsOrCreatesItsGroupAndActivatesWithTheDirector) {
    CComponentEnemyGroup& data = Keep(CComponentEnemyGroup{});
    data.groupId = 4;
    data.groupFlagA = true;
    CGameObject& a = Enemy({});
    CGameObject& b = Enemy({});
    AddComponent(a, CEnemyGroupComponent::kTypeId, &data)->Init();
    // Both behaviours point at one record. The first Init finds no group 4 and makes it; the
    // second finds that one and joins it, so the director still holds a single group.
    AddComponent(b, CEnemyGroupComponent::kTypeId, &data)->Init();
    CAIGroup* group = ai->FindGroup(4);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(ai->GetGroups().size(), 1u);
    EXPECT_TRUE(group->EngagesPlayer());
    EXPECT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(a.GetEnemyGroup(), group);

    // Enemies are activated at the director here, not at the group, and the group has to follow.
    // One of its two members is enough to make it active.
    ai->AddActiveEnemy(&a);
    EXPECT_TRUE(group->IsActive());
    ai->RemoveActiveEnemy(&a);
    EXPECT_FALSE(group->IsActive());

    // Initialised again with another record, the object leaves its old group.
    CComponentEnemyGroup& other = Keep(CComponentEnemyGroup{});
    // A negative id means no group, so the Init below takes the object out of group 4 without
    // putting it anywhere else.
    other.groupId = -1;
    a.GetComponent(CEnemyGroupComponent::kTypeId)->SetData(&other);
    a.GetComponent(CEnemyGroupComponent::kTypeId)->Init();
    EXPECT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(a.GetEnemyGroup(), nullptr);

    // A destroyed member leaves its group.
    a.GetComponent(CEnemyGroupComponent::kTypeId)->SetData(&data);
    a.GetComponent(CEnemyGroupComponent::kTypeId)->Init();
    // The object has just rejoined behind b, so the list holds b and then a. Destroying b must
    // remove the first entry and leave a in its place.
    Destroy(b);
    ASSERT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(group->GetMembers()[0].key, &a);
}

// Objects with enemy-group behaviours on records (objects naming one record share it, as the objects of
// one template share the template's), a sequence of steps, and the groups that result.
TEST_F(CAIGroupTest, EnemiesJoinTheGroupsOfTheirIdsAtInitialisationNodeChangesAndGroupValues) {
    struct TRecord {
        int32_t groupId;
        bool flagA;
        bool flagB;
    };
    // INIT and JOIN call the behaviour directly, while NODES_CHANGED and GROUP_VALUE go through
    // the object, which has to pass them on.
    enum EAction { INIT, NODES_CHANGED, JOIN, GROUP_VALUE };
    struct TStep {
        EAction action;
        int object;
        // Read by GROUP_VALUE alone, so the other steps leave it out.
        int32_t value = 0;
    };
    struct TGroup {
        int32_t id;
        bool flagA;
        bool flagB;
        std::vector<int> members; // object indices, in list order
    };
    struct TCase {
        const char* name;
        std::vector<TRecord> records;
        // One entry per enemy, giving an index into records: {0, 0, 0} makes three enemies that
        // share record 0.
        std::vector<int> recordOfObject;
        std::vector<TStep> steps;
        std::vector<TGroup> groups; // every group of the director, in creation order
    };
    // To trace the rejoining case: three INIT steps give 0, 1, 2; JOIN of 0 gives 1, 2, 0; the
    // node change of 1 gives 2, 0, 1. In the group value case, enemy 0 stays in group 9 after its
    // own node change although the shared record still says 0, so the value outranks the record
    // and must not be written into it.
    const TCase cases[] = {
        {"two members of one id share the group the first made with its flags",
         {{7, true, false}, {7, false, true}},
         {0, 1},
         {{INIT, 0}, {INIT, 1}},
         {{7, true, false, {0, 1}}}},
        {"joining the same group again moves the member to the end",
         {{7, false, false}},
         {0, 0, 0},
         {{INIT, 0}, {INIT, 1}, {INIT, 2}, {JOIN, 0}, {NODES_CHANGED, 1}},
         {{7, false, false, {2, 0, 1}}}},
        {"a negative id joins no group", {{-1, true, true}}, {0}, {{INIT, 0}, {NODES_CHANGED, 0}}, {}},
        {"a group value moves that enemy alone, for good",
         {{0, false, false}},
         {0, 0},
         {{INIT, 0}, {INIT, 1}, {GROUP_VALUE, 0, 9}, {NODES_CHANGED, 1}, {NODES_CHANGED, 0}},
         {{0, false, false, {1}}, {9, false, false, {0}}}},
        {"a negative group value takes the enemy out of its group",
         {{3, false, false}},
         {0, 0},
         {{INIT, 0}, {INIT, 1}, {GROUP_VALUE, 1, -1}, {NODES_CHANGED, 1}},
         {{3, false, false, {0}}}},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The number of groups is compared exactly, so groups of the case before must not be
        // counted again.
        ai->Clear();
        std::vector<CComponentEnemyGroup*> records;
        for (const TRecord& values : testCase.records) {
            CComponentEnemyGroup data;
            data.groupId = values.groupId;
            data.groupFlagA = values.flagA;
            data.groupFlagB = values.flagB;
            records.push_back(&Keep(data));
        }
        std::vector<CGameObject*> enemies;
        for (const int record : testCase.recordOfObject) {
            enemies.push_back(&Enemy({}));
            // Attached but not initialised: the steps decide when and in which order the enemies
            // join.
            AddComponent(*enemies.back(), CEnemyGroupComponent::kTypeId, records[static_cast<size_t>(record)]);
        }
        for (const TStep& step : testCase.steps) {
            CGameObject& enemy = *enemies[static_cast<size_t>(step.object)];
            auto& behaviour = *static_cast<CEnemyGroupComponent*>(enemy.GetComponent(CEnemyGroupComponent::kTypeId));
            switch (step.action) {
            case INIT:
                behaviour.Init();
                break;
            case NODES_CHANGED:
                enemy.OnNodesChanged();
                break;
            case JOIN:
                behaviour.JoinGroup();
                break;
            case GROUP_VALUE:
                enemy.SetEnemyGroupValue(step.value);
                break;
            }
        }
        // Asserted, because the loop below indexes the director's groups by the expected count.
        ASSERT_EQ(ai->GetGroups().size(), testCase.groups.size());
        for (size_t g = 0; g < testCase.groups.size(); ++g) {
            const TGroup& expected = testCase.groups[g];
            const CAIGroup& group = *ai->GetGroups()[g];
            EXPECT_EQ(group.GetId(), expected.id);
            EXPECT_EQ(group.EngagesPlayer(), expected.flagA);
            EXPECT_EQ(group.GetSecondFlag(), expected.flagB);
            std::vector<int> members;
            for (const CAIGroup::TGroupMember& member : group.GetMembers()) {
                // A member that is none of these enemies maps to enemies.size(), an index no
                // expected list holds, so it fails the comparison instead of being overlooked.
                const auto found = std::find(enemies.begin(), enemies.end(), member.key);
                members.push_back(static_cast<int>(found - enemies.begin()));
            }
            EXPECT_EQ(members, expected.members) << "group " << expected.id;
            for (const int member : expected.members) {
                EXPECT_EQ(enemies[static_cast<size_t>(member)]->GetEnemyGroup(), &group);
            }
        }
        for (size_t i = 0; i < enemies.size(); ++i) {
            // Enemies in no expected list must have lost their pointer to a group as well. For the
            // negative id, where no group is expected, this is the check that covers the enemy.
            const bool listed = std::any_of(testCase.groups.begin(), testCase.groups.end(), [i](const TGroup& group) {
                return std::count(group.members.begin(), group.members.end(), static_cast<int>(i)) > 0;
            });
            if (!listed) {
                EXPECT_EQ(enemies[i]->GetEnemyGroup(), nullptr) << "object " << i;
            }
        }
        for (CGameObject* enemy : enemies) {
            Destroy(*enemy);
        }
    }
}

TEST_F(CAIGroupTest, AGroupRecordCutShortIsRefusedAndItsEnemyJoinsNoGroup) {
    // The template's record names group 2; the object's own record is cut after its id.
    CComponentEnemyGroup& templateRecord = Keep(CComponentEnemyGroup{});
    templateRecord.groupId = 2;
    CComponentEnemyGroup own;
    own.groupId = 5;
    CDataStream written(16);
    own.Write(written);
    // The cut below relies on this layout: four bytes of id and one for each flag, so five bytes
    // keep the whole id and lose just the second flag.
    ASSERT_EQ(written.GetSize(), 6) << "an id and two flags";
    CDataStream cut(written.GetData(), 5, false);

    CGameObject& enemy = Enemy({});
    IComponent* behaviour = AddComponent(enemy, CEnemyGroupComponent::kTypeId, &templateRecord);
    vantor::testing::ScopedCapturingLogSink log;
    // The own record has to be read before Init, which is where a group is joined.
    behaviour->CreateData(&cut);
    behaviour->Init();
    EXPECT_TRUE(
        log->contains("CEnemyGroupComponent: enemy group record cut short, refused; the object joins no group\n"));
    EXPECT_FALSE(behaviour->OwnsData());
    // Neither id is used: not 5, although it was readable in the cut record, nor 2 from the
    // template, so a refused record does not fall back to the template's group.
    EXPECT_EQ(enemy.GetEnemyGroup(), nullptr);
    EXPECT_TRUE(ai->GetGroups().empty());

    // The whole record is taken.
    CDataStream whole(written.GetData(), 6, false);
    CGameObject& other = Enemy({});
    IComponent* complete = AddComponent(other, CEnemyGroupComponent::kTypeId, &templateRecord);
    complete->CreateData(&whole);
    complete->Init();
    ASSERT_NE(other.GetEnemyGroup(), nullptr);
    // An accepted own record takes precedence over the template's, which names group 2.
    EXPECT_EQ(other.GetEnemyGroup()->GetId(), 5);
}

} // namespace

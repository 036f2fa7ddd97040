// The sample soldier's rows as its template holds them: each plays a clip of the sample humanoid, the clips it
// names exist, the rows that end by themselves keep the soldier's 200 ms, and a row that leaves the soldier in a
// posture goes on to that posture's rest.
#include "tools/level/SampleSoldier.h"

#include "Objects/Records/CComponentStateSet.h"
#include "tools/bdae/SampleHumanoid.h"
#include "tools/level/SamplePlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const CComponentStateSet& StateSetOf(const CObjectLibraryWriter::STemplate& soldier) {
    for (const CObjectLibraryWriter::SComponent& component : soldier.components) {
        if (component.typeId == CComponentStateSet::kTypeId) {
            return static_cast<const CComponentStateSet&>(*component.record);
        }
    }
    static const CComponentStateSet none;
    ADD_FAILURE() << "the soldier has no state set";
    return none;
}

} // namespace

TEST(SampleSoldierRowsTest, TheRowsPlayTheHumanoidsClipsAndRestInTheirPosture) {
    const CObjectLibraryWriter::STemplate soldier = tools::SampleSoldierTemplate();
    const CComponentStateSet& states = StateSetOf(soldier);
    std::map<std::string, const tools::SHumanoidClip*> clips;
    for (const tools::SHumanoidClip& clip : tools::SampleHumanoidClips()) {
        clips[clip.name] = &clip;
    }
    std::map<std::string, const CContainerState*> rows;
    for (const CContainerState& state : states.states) {
        rows[state.name.c_str()] = &state;
        ASSERT_EQ(state.animations.size(), 1u) << state.name.c_str();
        const auto clip = clips.find(state.animations[0].clip.c_str());
        ASSERT_NE(clip, clips.end()) << state.name.c_str() << " plays " << state.animations[0].clip.c_str();
        if (!state.loop) {
            EXPECT_EQ(clip->second->end - clip->second->start, tools::kSoldierClipMs) << state.name.c_str();
        }
    }
    const struct {
        const char* row;
        const char* clip;
        const char* next;
    } cases[] = {
        {"Patrol", "Walk", nullptr},
        {"Walk", "Walk", nullptr},
        {"RunCoverFast", "Run", nullptr},
        {"Idle", "Idle", nullptr},
        {"Attack", "Fire", "Idle"},
        {"CrouchAttack", "CrouchFire", "Idle"},
        {"HurtFront", "Flinch", "Idle"},
        {"EnterCoverRight", "EnterCover", "CrouchIdle"},
        {"CrouchIdle", "CrouchIdle", nullptr},
        {"EnterLowCoverFireRight", "LeaveCover", "AttackIdle"},
        {"AttackIdle", "Aim", nullptr},
        {"ExitStandCoverLeft", "LeaveCover", "Idle"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(rows.count(c.row), 1u) << c.row;
        const CContainerState& row = *rows[c.row];
        EXPECT_STREQ(row.animations[0].clip.c_str(), c.clip) << c.row;
        if (c.next == nullptr) {
            EXPECT_TRUE(row.loop) << c.row;
        } else {
            ASSERT_GE(row.nextState, 0) << c.row;
            EXPECT_STREQ(states.states[static_cast<size_t>(row.nextState)].name.c_str(), c.next) << c.row;
        }
    }
    // The clips are the humanoid's, which the bundle writes with the humanoid's figure: the soldier's files hold
    // only its trees, and its animation names the humanoid's clips.
    for (const auto& [name, bytes] : tools::SampleSoldierFiles()) {
        EXPECT_NE(name, tools::kSampleHumanoidClipsFile);
    }
}

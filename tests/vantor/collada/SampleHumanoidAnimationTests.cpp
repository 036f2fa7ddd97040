// The sample humanoid's clips as the bdae tool writes them, read back through the engine's database loader: the
// clips come back with their names and bounds, and every bone's position and rotation tracks give the tool's
// model-space pose at each of the clip's keys.
#include "tests/vantor/collada/AnimationFixture.h"
#include "tools/bdae/SampleHumanoid.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::collada;
using core::quaternion;
using core::vector3df;

class SampleHumanoidAnimationTest : public tests::AnimationTest {};

TEST_F(SampleHumanoidAnimationTest, ItsClipsReadBackAndGiveTheToolsPosesAtEveryKey) {
    const tools::SAnimationDescription animation = tools::SampleHumanoidAnimation();
    const CColladaDatabase database = LoadAnimation(animation, "humanoid.bdae");
    const std::vector<tools::SHumanoidClip>& clips = tools::SampleHumanoidClips();
    ASSERT_EQ(clips.size(), 13u);
    for (size_t c = 0; c < clips.size(); ++c) {
        const TResRef<SAnimationClip> clip = database.getAnimationClip(static_cast<int32_t>(c));
        ASSERT_TRUE(clip) << clips[c].name;
        EXPECT_STREQ(clip.get(SAnimationClip::name), clips[c].name);
        EXPECT_EQ(clip.get(SAnimationClip::start), clips[c].start);
        EXPECT_EQ(clip.get(SAnimationClip::end), clips[c].end);
    }

    // Tracks come in bone order, a position then a rotation for each bone but the root.
    const std::vector<tools::SHumanoidBone>& bones = tools::SampleHumanoidBones();
    ASSERT_EQ(bones.size(), 20u);
    ASSERT_EQ(animation.tracks.size(), 2 * (bones.size() - 1));
    for (const tools::SHumanoidClip& clip : clips) {
        for (int32_t t = 0; clip.start + t <= clip.end; t += tools::kSampleHumanoidKeyStepMs) {
            const std::vector<tools::SHumanoidBonePose> pose = tools::SampleHumanoidPose(clip, t);
            const auto time = static_cast<float>(clip.start + t);
            for (size_t b = 1; b < bones.size(); ++b) {
                const auto track = static_cast<int32_t>(2 * (b - 1));
                const vector3df position = ValueAt<vector3df>(database, track, time);
                const quaternion rotation = ValueAt<quaternion>(database, track + 1, time);
                const auto& expected = pose[b];
                EXPECT_NEAR(position.X, expected.position[0], 1e-5f) << clip.name << " " << t << " " << bones[b].name;
                EXPECT_NEAR(position.Y, expected.position[1], 1e-5f) << clip.name << " " << t << " " << bones[b].name;
                EXPECT_NEAR(position.Z, expected.position[2], 1e-5f) << clip.name << " " << t << " " << bones[b].name;
                // The same rotation: q and -q alike.
                const float dot = rotation.X * expected.rotation[0] + rotation.Y * expected.rotation[1] +
                                  rotation.Z * expected.rotation[2] + rotation.W * expected.rotation[3];
                EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << clip.name << " " << t << " " << bones[b].name;
            }
        }
    }
}

// The poses the clips are made of: at rest the joints stand where the skeleton puts them; the walk moves the feet
// and brings them back after a step cycle; the fall ends with the head by the floor, beyond the feet.
TEST_F(SampleHumanoidAnimationTest, TheClipsMoveTheBonesAsTheirNamesSay) {
    const std::vector<tools::SHumanoidBone>& bones = tools::SampleHumanoidBones();
    const std::vector<tools::SHumanoidClip>& clips = tools::SampleHumanoidClips();
    const auto at = [](const std::vector<tools::SHumanoidBonePose>& pose, const char* bone) {
        const auto& p = pose[static_cast<size_t>(tools::SampleHumanoidBone(bone))].position;
        return vector3df(p[0], p[1], p[2]);
    };
    // The arms hang a little away from the body at rest; the trunk and legs stand on their joints.
    const std::vector<tools::SHumanoidBonePose> idle = tools::SampleHumanoidPose(clips[0], 0);
    for (const char* name : {"pelvis", "spine", "chest", "neck", "head", "l_thigh", "r_shin", "l_foot", "r_foot"}) {
        const tools::SHumanoidBone& bone = bones[static_cast<size_t>(tools::SampleHumanoidBone(name))];
        EXPECT_LT(at(idle, name).getDistanceFrom(vector3df(bone.joint[0], bone.joint[1], bone.joint[2])), 1e-5f)
            << name;
    }
    const tools::SHumanoidClip& walk = clips[1];
    const std::vector<tools::SHumanoidBonePose> stride = tools::SampleHumanoidPose(walk, 250);
    EXPECT_GT(at(stride, "l_foot").getDistanceFrom(at(idle, "l_foot")), 0.1f);
    EXPECT_GT(at(stride, "r_foot").getDistanceFrom(at(idle, "r_foot")), 0.1f);
    const std::vector<tools::SHumanoidBonePose> start = tools::SampleHumanoidPose(walk, 0);
    const std::vector<tools::SHumanoidBonePose> cycle = tools::SampleHumanoidPose(walk, walk.end - walk.start);
    EXPECT_LT(at(cycle, "l_foot").getDistanceFrom(at(start, "l_foot")), 1e-4f);

    const tools::SHumanoidClip& death = clips[3];
    const std::vector<tools::SHumanoidBonePose> down = tools::SampleHumanoidPose(death, death.end - death.start);
    EXPECT_LT(at(down, "head").Z, 0.3f);
    EXPECT_GT(at(down, "head").Y, 1.4f);
    EXPECT_LT(at(down, "chest").Z, 0.3f);
}

// The soldier's rows: the crouch brings the head down by more than a quarter of its standing height with the feet
// still on the floor, and the moves into and out of cover go between the standing pose and the crouch; the shots
// raise the hands before the chest; the run moves the feet further than the walk and cycles; every row that ends by
// itself lasts the soldier rows' 200 ms.
TEST_F(SampleHumanoidAnimationTest, TheSoldiersRowsCrouchAimFireAndRunAsTheirNamesSay) {
    const auto clip = [](const char* name) {
        for (const tools::SHumanoidClip& c : tools::SampleHumanoidClips()) {
            if (std::string(c.name) == name) {
                return c;
            }
        }
        ADD_FAILURE() << "no clip " << name;
        return tools::SHumanoidClip{};
    };
    const auto at = [](const std::vector<tools::SHumanoidBonePose>& pose, const char* bone) {
        const auto& p = pose[static_cast<size_t>(tools::SampleHumanoidBone(bone))].position;
        return vector3df(p[0], p[1], p[2]);
    };
    const auto pose = [&](const char* name, float share) {
        const tools::SHumanoidClip c = clip(name);
        return tools::SampleHumanoidPose(c, static_cast<int32_t>(share * static_cast<float>(c.end - c.start)));
    };
    const std::vector<tools::SHumanoidBonePose> standing = pose("Idle", 0.0f);
    const std::vector<tools::SHumanoidBonePose> crouched = pose("CrouchIdle", 0.0f);
    EXPECT_LT(at(crouched, "head").Z, 0.75f * at(standing, "head").Z);
    for (const char* foot : {"l_foot", "r_foot"}) {
        EXPECT_NEAR(at(crouched, foot).Z, at(standing, foot).Z, 0.08f) << foot;
    }
    for (const char* bone : {"head", "pelvis", "l_foot"}) {
        EXPECT_LT(at(pose("EnterCover", 0.0f), bone).getDistanceFrom(at(standing, bone)), 1e-4f) << bone;
        EXPECT_LT(at(pose("EnterCover", 1.0f), bone).getDistanceFrom(at(crouched, bone)), 0.05f) << bone;
        EXPECT_LT(at(pose("LeaveCover", 0.0f), bone).getDistanceFrom(at(crouched, bone)), 0.05f) << bone;
        EXPECT_LT(at(pose("LeaveCover", 1.0f), bone).getDistanceFrom(at(standing, bone)), 1e-4f) << bone;
    }
    for (const char* aiming : {"Fire", "Aim", "CrouchFire"}) {
        const std::vector<tools::SHumanoidBonePose> aimed = pose(aiming, 0.5f);
        // The humanoid faces -y: the hands are ahead of the chest, at about its height.
        EXPECT_LT(at(aimed, "r_hand").Y, at(aimed, "chest").Y - 0.3f) << aiming;
        EXPECT_GT(at(aimed, "r_hand").Z, at(aimed, "chest").Z - 0.3f) << aiming;
    }
    EXPECT_LT(at(pose("CrouchFire", 0.5f), "head").Z, 0.8f * at(standing, "head").Z);
    const std::vector<tools::SHumanoidBonePose> stride = pose("Run", 0.25f);
    EXPECT_GT(at(stride, "l_foot").getDistanceFrom(at(pose("Run", 0.75f), "l_foot")), 0.4f);
    EXPECT_LT(at(pose("Run", 1.0f), "l_foot").getDistanceFrom(at(pose("Run", 0.0f), "l_foot")), 1e-4f);
    for (const char* row : {"Fire", "CrouchFire", "EnterCover", "LeaveCover", "Flinch", "Stand"}) {
        const tools::SHumanoidClip c = clip(row);
        EXPECT_EQ(c.end - c.start, 200) << row;
        EXPECT_FALSE(c.loop) << row;
    }
}

} // namespace
